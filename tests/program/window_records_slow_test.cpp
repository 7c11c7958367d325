// The program's records as an unlucky user may find them at start, in the
// whole program: something that is not a file where a record should be (a
// FIFO would block a plain open), a damaged workspace, a damaged record of
// the installed models. The program starts, tells the user once in the
// window what it kept, ends on a terminate signal, and leaves what it could
// not read as it was. A record that an ordinary user's program may not read
// (a mode that refuses its owner): the window says what to do, and once the
// user has done it nothing of the run is lost; the workspace's next save
// keeps the file's tasks and this run's, and the window shows them; the quit
// question's "再试一次" saves the workspace and the glossary with the
// file's tasks or terms and this run's.

#include "support/program/program_under_test.h"
#include "support/test_paths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <vector>

namespace vorlane {
namespace {

using namespace std::chrono_literals;
namespace AccessibleRole = test::AccessibleRole;
using test::AccessibleTree;
using test::button;
using test::named;
using test::ProgramUnderTest;

const QString kEmail = QStringLiteral("user@example.com");

QString accountFolder() {
  return QString::fromLatin1(QCryptographicHash::hash(kEmail.toUtf8(), QCryptographicHash::Sha256).toHex());
}

AccessibleTree::Query notice(const QString& containing) {
  AccessibleTree::Query query;
  query.nameContains = containing;
  return query;
}

bool isFifo(const QString& path) {
  struct stat st {};
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

// The window as it stands, for a look at it.
void keepPicture(ProgramUnderTest& program, const QString& name) {
  const QString pictures = test::binaryDir() + "/program_pictures";
  QDir().mkpath(pictures);
  program.grabScreen().save(pictures + "/" + name + ".png");
}

// The import screen, whatever its start button says while the models are readied.
bool workspaceShown(ProgramUnderTest& program) {
  return program.waitUntil([&] {
    return program.find(button("生成字幕")) || program.find(button("正在准备")) || program.find(button("模型未就绪"));
  }, 30s);
}

// Every record the program reads at start, under its home.
struct Record {
  const char* name;
  QString path;
};
std::vector<Record> records() {
  return {
      {"settings", QStringLiteral("config/Vorlane/Vorlane.json")},
      {"installed models", QStringLiteral("data/Vorlane/models/installed.json")},
      {"glossary", QStringLiteral("data/Vorlane/glossary/") + accountFolder() + QStringLiteral("/glossary.json")},
      {"workspace", QStringLiteral("data/Vorlane/projects/") + accountFolder() + QStringLiteral("/workspace.json")},
  };
}

// For each record: `make` puts at its path what the program cannot read;
// the program starts, tells once in the window that it could not read the
// record and why, and ends on a terminate signal; then `kept` looks at what
// is there.
void startsOverEachUnreadableRecord(const std::function<void(const QString& path)>& make, const QString& reason,
                                    const std::function<void(const QString& path)>& kept) {
  for (const Record& record : records()) {
    SCOPED_TRACE(record.name);
    ProgramUnderTest program;
    const QString path = program.home(record.path);
    QFile::remove(path);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    make(path);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(program.start()) << "no window\n" << program.errors().toStdString();
    ASSERT_TRUE(program.signIn());
    EXPECT_TRUE(workspaceShown(program)) << program.notFound("the workspace").message();
    const auto told = program.waitFor(notice(QFileInfo(path).fileName() + QStringLiteral(" 无法读取（%1）").arg(reason)), 20s);
    EXPECT_TRUE(told) << program.notFound("the notice naming " + QFileInfo(path).fileName()).message();
    EXPECT_EQ(program.stop(), 0) << "a terminate signal ends it\n" << program.errors().toStdString();
    kept(path);
  }
}

TEST(WindowRecords, AFifoWhereARecordShouldBeNeitherBlocksTheProgramNorIsTouched) {
  startsOverEachUnreadableRecord(
      [](const QString& path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); },
      QStringLiteral("不是普通文件"), [](const QString& path) { EXPECT_TRUE(isFifo(path)) << "the FIFO was replaced"; });
}

TEST(WindowRecords, AHugeSparseRecordIsKeptUnreadAndTheProgramStarts) {
  // 100 GB that take no disk space: read whole, such a file took all memory
  // and ended every start.
  constexpr qint64 huge = qint64(100) << 30;
  startsOverEachUnreadableRecord(
      [](const QString& path) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(huge));
      },
      QStringLiteral("文件大于 256 MB"),
      [](const QString& path) { EXPECT_EQ(QFileInfo(path).size(), huge) << "the record was replaced"; });
}

TEST(WindowRecords, ADamagedWorkspaceIsKeptAsideAndTheWindowSaysWhere) {
  ProgramUnderTest program;
  const QString path = program.home(QStringLiteral("data/Vorlane/projects/") + accountFolder() + QStringLiteral("/workspace.json"));
  const QByteArray damaged = "{\"version\":3,\"sessions\":[{\"id\":\"9B3C";
  ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(damaged);
  }
  ASSERT_TRUE(program.start());
  ASSERT_TRUE(program.signIn());
  const auto told = program.waitFor(notice(QStringLiteral("项目文件无法读取，已另存为 workspace.json.unreadable-")), 30s);
  ASSERT_TRUE(told) << program.notFound("the notice of the kept workspace").message();
  EXPECT_TRUE(program.tree().name(*told).contains(QStringLiteral("已从空白工作区开始")));
  keepPicture(program, QStringLiteral("damaged_workspace_notice"));
  const QStringList aside =
      QDir(QFileInfo(path).absolutePath()).entryList({QStringLiteral("workspace.json.unreadable-*")}, QDir::Files);
  ASSERT_EQ(aside.size(), 1);
  EXPECT_TRUE(program.tree().name(*told).contains(aside[0])) << "the notice names the kept copy";
  QFile kept(QFileInfo(path).absolutePath() + u'/' + aside[0]);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), damaged);

  // Told once: closed, it does not come back.
  ASSERT_TRUE(program.clickButton("关闭提示"));
  EXPECT_TRUE(program.gone(notice(QStringLiteral("项目文件无法读取")), 10s));
  EXPECT_EQ(program.stop(), 0) << program.errors().toStdString();
  EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList({QStringLiteral("workspace.json.unreadable-*")}, QDir::Files),
            aside);
}

TEST(WindowRecords, ADamagedModelsRecordOffersTheModelsAsToANewUser) {
  ProgramUnderTest program;
  const QString record = program.home(QStringLiteral("data/Vorlane/models/installed.json"));
  {
    QFile file(record);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("{\"ggml-small-q5_1\": {\"revision\": 1, \"sha");
  }
  // The service offers every model; here their files cannot be fetched.
  nlohmann::json models = nlohmann::json::array();
  for (const char* name :
       {"ggml-silero-v5.1.2", "ggml-small-q5_1", "ggml-large-v3-turbo-q5_0", "ggml-large-v3-q5_0", "sensevoice-small-int8"})
    models.push_back({{"name", name}, {"revision", 2}, {"downloadURL", std::string("https://127.0.0.1:1/") + name},
                      {"sha256", std::string(64, 'a')}, {"sizeBytes", 1000}});
  program.service().script("/v1/app/models", test::FakeService::Reply::json(200, {{"models", models}}));
  ASSERT_TRUE(program.start());
  ASSERT_TRUE(program.signIn());
  // Waiting while the models are readied, then failed.
  ASSERT_TRUE(workspaceShown(program)) << program.notFound("the waiting start").message();
  EXPECT_TRUE(program.waitFor(notice(QStringLiteral("installed.json 无法读取")), 20s))
      << program.notFound("the notice of the models record").message();
  // Not a silent wait: the start says what it waits for, and why it failed.
  const auto status = program.waitFor(notice(QStringLiteral("识别模型未能准备好")), 30s);
  ASSERT_TRUE(status) << program.notFound("the models' status").message();
  ASSERT_TRUE(program.waitFor(button("重试"), 10s));
  // Nothing is being readied any more: the start no longer says so beside the retry.
  EXPECT_TRUE(program.waitFor(button("模型未就绪"), 10s)) << program.notFound("the start after the failure").message();
  EXPECT_FALSE(program.find(button("正在准备")));
  keepPicture(program, QStringLiteral("damaged_models_record"));
  const std::size_t asked = program.service().requests("/v1/app/models").size();
  EXPECT_GE(asked, 1u);
  ASSERT_TRUE(program.clickButton("重试"));
  EXPECT_TRUE(program.waitUntil([&] { return program.service().requests("/v1/app/models").size() > asked; }, 20s))
      << "the retry asked the service again";
  EXPECT_EQ(program.stop(), 0) << program.errors().toStdString();
}

ProgramUnderTest::Options asOrdinaryUser() {
  ProgramUnderTest::Options options;
  options.speech = {{"大家", 0.5, 0.9}, {"好", 0.9, 1.2}, {"今天", 1.6, 2.0}, {"开会", 2.0, 2.6}};
  options.ordinaryUser = true;
  return options;
}

// The record, written and then refused to everyone by its mode.
void writeUnreadable(const QString& path, const QByteArray& bytes) {
  ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_EQ(file.write(bytes), bytes.size());
  file.close();
  ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0), 0);
}

// What the user does about it.
void giveTheModeBack(const QString& path) { ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0600), 0); }

QJsonObject readJson(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

// A workspace of an earlier run: one finished task, "旧访谈", with a line.
QByteArray earlierWorkspace() {
  const QJsonObject style{{"enColor", QJsonArray{1.0, 1.0, 1.0, 1.0}}, {"enFont", "Inter"}, {"enSize", 40},
                          {"zhColor", QJsonArray{1.0, 1.0, 1.0, 1.0}}, {"zhFont", "SourceHanSansCN-Bold"},
                          {"zhSize", 55}, {"fontSpacing", 2}, {"secondLanguageOnTop", false}};
  const QString id = QStringLiteral("7C1E2B3A-4D5F-4E6A-9B8C-0D1E2F3A4B5C");
  const QJsonObject task{{"alignMode", "strict"}, {"cachedWords", QJsonArray()}, {"chineseConfirmed", false},
                         {"createdAt", "2026-01-01T00:00:00Z"}, {"dialectOutput", "普通话"}, {"followSpeech", false},
                         {"frameRate", "25"}, {"id", id},
                         {"items", QJsonArray{QJsonObject{{"end", 2.0}, {"start", 0.5}, {"text", "上次的一句"}}}},
                         {"pastedScript", "上次的文稿。"}, {"previewFrameTime", 0.0}, {"previewIndex", 0},
                         {"progress", 0.0}, {"projectName", "旧访谈"}, {"resolution", "1080p"}, {"stage", "done"},
                         {"style", style}, {"targetLanguage", "en"}, {"updatedAt", "2026-01-01T00:00:00Z"},
                         {"zhVariant", "simplified"}};
  const QJsonObject workspace{{"openSessionIDs", QJsonArray{id}}, {"selectedID", id},
                              {"sessions", QJsonArray{task}}, {"version", 3}};
  return QJsonDocument(workspace).toJson(QJsonDocument::Compact);
}

QStringList taskNames(const QJsonArray& tasks) {
  QStringList names;
  for (const QJsonValue& task : tasks) names << task["projectName"].toString();
  return names;
}

// Closes the window on work that cannot be saved over `path`: the quit
// question says what to do; "再试一次" before the fix asks again, and after
// the user gives the mode back it saves, and the program ends.
void quitTryingAgainUntilFixed(ProgramUnderTest& program, const QString& path) {
  AccessibleTree::Query question;
  question.role = AccessibleRole::alert;
  question.name = "修改未能保存";
  ASSERT_TRUE(program.closeWindow());
  const auto asked = program.waitFor(question, 20s);
  ASSERT_TRUE(asked) << program.notFound("the quit question").message();
  EXPECT_TRUE(program.waitFor(notice("请检查文件权限"), 5s, asked)) << program.notFound("what to do, in the question").message();
  // Each answer goes to the question it is meant for: the next one is a new
  // alert, which may show while the last one is still in the tree.
  const auto tryAgainIn = [&](const AccessibleTree::Node& alert) {
    const auto retry = program.waitFor(button("再试一次"), 5s, alert);
    if (retry) program.input().click(program.tree().extents(*retry).center());
    return retry.has_value();
  };
  // Tried again before the fix: asked again, by a new question.
  ASSERT_TRUE(tryAgainIn(*asked)) << program.notFound("再试一次 in the question").message();
  std::optional<AccessibleTree::Node> again;
  ASSERT_TRUE(program.waitUntil([&] { return (again = program.find(question)) && *again != *asked; }, 20s))
      << program.notFound("the quit question again").message();

  giveTheModeBack(path);
  ASSERT_TRUE(tryAgainIn(*again)) << program.notFound("再试一次 in the second question").message();
  EXPECT_EQ(program.waitForEnd(20s), 0) << program.errors().toStdString();
}

TEST(WindowRecords, AWorkspaceReadableAgainComesBackBesideThisRunsTask) {
  ProgramUnderTest program(asOrdinaryUser());
  const QString path = program.home("data/Vorlane/projects/" + accountFolder() + "/workspace.json");
  writeUnreadable(path, earlierWorkspace());
  ASSERT_TRUE(program.startOnAFinishedTask(5.0));
  const auto told = program.waitFor(notice("workspace.json 无法读取（没有读取权限）"), 20s);
  ASSERT_TRUE(told) << program.notFound("the notice of the unreadable workspace").message();
  EXPECT_TRUE(program.tree().name(*told).contains("请检查文件权限")) << program.tree().name(*told).toStdString();

  // The finished task cannot be saved over the file: said, with what to do.
  ASSERT_TRUE(program.typeIntoTheFirstLine("x"));
  const auto failed = program.waitFor(notice("项目未能保存"), 20s);
  ASSERT_TRUE(failed) << program.notFound("the save failure").message();
  EXPECT_TRUE(program.tree().name(*failed).contains("请检查文件权限")) << program.tree().name(*failed).toStdString();
  keepPicture(program, QStringLiteral("unreadable_workspace_notice"));
  // The earlier task's tab, by the name it shows.
  const AccessibleTree::Query earlierTask = notice("任务 2，旧访谈");
  EXPECT_FALSE(program.find(earlierTask));

  giveTheModeBack(path);
  ASSERT_TRUE(program.typeIntoTheFirstLine("y"));
  EXPECT_TRUE(program.gone(notice("项目未能保存"), 20s)) << "the failure stayed after the fix";
  EXPECT_TRUE(program.gone(notice("workspace.json 无法读取"), 10s)) << "still told it cannot be read";
  EXPECT_TRUE(program.waitFor(earlierTask, 20s)) << program.notFound("the earlier task in the window").message();
  EXPECT_TRUE(program.find(button("导出"))) << "this run's task stays the one shown";
  keepPicture(program, QStringLiteral("workspace_readable_again"));
  EXPECT_EQ(program.stop(), 0) << program.errors().toStdString();

  const QJsonArray saved = program.savedTasks();
  // This run's task (named after its media, no name of its own), then the file's.
  EXPECT_EQ(taskNames(saved), QStringList({"", "旧访谈"}));
  EXPECT_TRUE(QJsonDocument(saved[0].toObject()).toJson().contains("开会xy")) << "this run's edits";
  EXPECT_EQ(saved[1].toObject()["items"][0]["text"].toString(), "上次的一句");
  EXPECT_TRUE(QDir(QFileInfo(path).absolutePath()).entryList({"workspace.json.*"}, QDir::Files).isEmpty())
      << "nothing set aside: the file was joined";
}

TEST(WindowRecords, TryingAgainAtQuitSavesTheWorkspaceWithItsTasksAndThisRunsOnes) {
  ProgramUnderTest program(asOrdinaryUser());
  const QString path = program.home("data/Vorlane/projects/" + accountFolder() + "/workspace.json");
  writeUnreadable(path, earlierWorkspace());
  ASSERT_TRUE(program.startOnAFinishedTask(5.0));
  ASSERT_TRUE(program.typeIntoTheFirstLine("x"));
  ASSERT_TRUE(program.waitFor(notice("项目未能保存"), 20s)) << program.notFound("the save failure").message();
  quitTryingAgainUntilFixed(program, path);
  if (HasFatalFailure()) return;

  const QJsonArray saved = program.savedTasks();
  EXPECT_EQ(taskNames(saved), QStringList({"", "旧访谈"}));
  EXPECT_TRUE(QJsonDocument(saved[0].toObject()).toJson().contains("开会x")) << "this run's edit";
  EXPECT_EQ(saved[1].toObject()["items"][0]["text"].toString(), "上次的一句");
}

TEST(WindowRecords, TryingAgainAtQuitSavesTheGlossaryWithItsTermsAndThisRunsOnes) {
  ProgramUnderTest program(asOrdinaryUser());
  const QString path = program.home("data/Vorlane/glossary/" + accountFolder() + "/glossary.json");
  writeUnreadable(path, R"({"entries":[{"source":"manual","term":"维兰德"}],"pending":[]})");
  ASSERT_TRUE(program.start());
  ASSERT_TRUE(program.signIn());
  const auto told = program.waitFor(notice("glossary.json 无法读取（没有读取权限）"), 20s);
  ASSERT_TRUE(told) << program.notFound("the notice of the unreadable glossary").message();
  EXPECT_TRUE(program.tree().name(*told).contains("请检查文件权限")) << program.tree().name(*told).toStdString();

  ASSERT_TRUE(program.clickButton("管理词库…"));
  ASSERT_TRUE(program.typeInto(named("每行一个词，例如：黄浦江"), "Zorvex"));
  ASSERT_TRUE(program.clickButton("添加"));
  ASSERT_TRUE(program.waitFor(notice("词库未能保存"), 20s)) << program.notFound("the glossary's failure").message();
  ASSERT_TRUE(program.clickButton("完成"));

  quitTryingAgainUntilFixed(program, path);
  if (HasFatalFailure()) return;
  QStringList terms;
  for (const QJsonValue& entry : readJson(path)["entries"].toArray()) terms << entry["term"].toString();
  EXPECT_EQ(terms, QStringList({"维兰德", "Zorvex"}));
}

}  // namespace
}  // namespace vorlane
