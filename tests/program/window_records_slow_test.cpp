// The program's records as an unlucky user may find them at start, in the
// whole program: something that is not a file where a record should be (a
// FIFO would block a plain open), a damaged workspace, a damaged record of
// the installed models. The program starts, tells the user once in the
// window what it kept, ends on a terminate signal, and leaves what it could
// not read as it was.

#include "support/program/program_under_test.h"
#include "support/test_paths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace vorlane {
namespace {

using namespace std::chrono_literals;
using test::AccessibleTree;
using test::button;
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

TEST(WindowRecords, AFifoWhereARecordShouldBeNeitherBlocksTheProgramNorIsTouched) {
  const struct {
    const char* name;
    QString path;  // under the program's home
  } records[] = {
      {"settings", QStringLiteral("config/Vorlane/Vorlane.json")},
      {"installed models", QStringLiteral("data/Vorlane/models/installed.json")},
      {"glossary", QStringLiteral("data/Vorlane/glossary/") + accountFolder() + QStringLiteral("/glossary.json")},
      {"workspace", QStringLiteral("data/Vorlane/projects/") + accountFolder() + QStringLiteral("/workspace.json")},
  };
  for (const auto& record : records) {
    SCOPED_TRACE(record.name);
    ProgramUnderTest program;
    const QString path = program.home(record.path);
    QFile::remove(path);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);

    ASSERT_TRUE(program.start()) << "no window";
    ASSERT_TRUE(program.signIn());
    EXPECT_TRUE(workspaceShown(program)) << program.notFound("the workspace").message();
    const auto told = program.waitFor(notice(QFileInfo(path).fileName() + QStringLiteral(" 无法读取（不是普通文件）")), 20s);
    EXPECT_TRUE(told) << program.notFound("the notice naming " + QFileInfo(path).fileName()).message();
    EXPECT_EQ(program.stop(), 0) << "a terminate signal ends it\n" << program.errors().toStdString();
    EXPECT_TRUE(isFifo(path)) << "the FIFO was replaced";
  }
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

}  // namespace
}  // namespace vorlane
