// Records the program could not read at start, in the whole program, as an
// ordinary user meets them (a mode that refuses its owner): the window says
// what to do; once the user has done it, nothing of the run is lost. The
// workspace's next save keeps the file's tasks and this run's, and the
// window shows them; the quit question's "再试一次" saves the glossary with
// the file's terms and this run's.

#include "support/program/program_under_test.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <sys/stat.h>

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

AccessibleTree::Query containing(const QString& text) {
  AccessibleTree::Query query;
  query.nameContains = text;
  return query;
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

TEST(WindowRecordsFixed, AWorkspaceReadableAgainComesBackBesideThisRunsTask) {
  ProgramUnderTest program(asOrdinaryUser());
  const QString path = program.home("data/Vorlane/projects/" + accountFolder() + "/workspace.json");
  writeUnreadable(path, earlierWorkspace());
  ASSERT_TRUE(program.startOnAFinishedTask(5.0));
  const auto told = program.waitFor(containing("workspace.json 无法读取（没有读取权限）"), 20s);
  ASSERT_TRUE(told) << program.notFound("the notice of the unreadable workspace").message();
  EXPECT_TRUE(program.tree().name(*told).contains("请检查文件权限")) << program.tree().name(*told).toStdString();

  // The finished task cannot be saved over the file: said, with what to do.
  ASSERT_TRUE(program.typeIntoTheFirstLine("x"));
  const auto failed = program.waitFor(containing("项目未能保存"), 20s);
  ASSERT_TRUE(failed) << program.notFound("the save failure").message();
  EXPECT_TRUE(program.tree().name(*failed).contains("请检查文件权限")) << program.tree().name(*failed).toStdString();
  EXPECT_FALSE(program.find(containing("旧访谈")));

  giveTheModeBack(path);
  ASSERT_TRUE(program.typeIntoTheFirstLine("y"));
  EXPECT_TRUE(program.gone(containing("项目未能保存"), 20s)) << "the failure stayed after the fix";
  EXPECT_TRUE(program.gone(containing("workspace.json 无法读取"), 10s)) << "still told it cannot be read";
  EXPECT_TRUE(program.waitFor(containing("旧访谈"), 20s)) << program.notFound("the earlier task in the window").message();
  EXPECT_TRUE(program.find(button("导出"))) << "this run's task stays the one shown";
  EXPECT_EQ(program.stop(), 0) << program.errors().toStdString();

  const QJsonArray saved = program.savedTasks();
  // This run's task (named after its media, no name of its own), then the file's.
  EXPECT_EQ(taskNames(saved), QStringList({"", "旧访谈"}));
  EXPECT_TRUE(QJsonDocument(saved[0].toObject()).toJson().contains("开会xy")) << "this run's edits";
  EXPECT_EQ(saved[1].toObject()["items"][0]["text"].toString(), "上次的一句");
  EXPECT_TRUE(QDir(QFileInfo(path).absolutePath()).entryList({"workspace.json.*"}, QDir::Files).isEmpty())
      << "nothing set aside: the file was joined";
}

TEST(WindowRecordsFixed, TryingAgainAtQuitSavesTheGlossaryWithItsTermsAndThisRunsOnes) {
  ProgramUnderTest program(asOrdinaryUser());
  const QString path = program.home("data/Vorlane/glossary/" + accountFolder() + "/glossary.json");
  writeUnreadable(path, R"({"entries":[{"source":"manual","term":"维兰德"}],"pending":[]})");
  ASSERT_TRUE(program.start());
  ASSERT_TRUE(program.signIn());
  const auto told = program.waitFor(containing("glossary.json 无法读取（没有读取权限）"), 20s);
  ASSERT_TRUE(told) << program.notFound("the notice of the unreadable glossary").message();
  EXPECT_TRUE(program.tree().name(*told).contains("请检查文件权限")) << program.tree().name(*told).toStdString();

  ASSERT_TRUE(program.clickButton("管理词库…"));
  ASSERT_TRUE(program.typeInto(named("每行一个词，例如：黄浦江"), "Zorvex"));
  ASSERT_TRUE(program.clickButton("添加"));
  ASSERT_TRUE(program.waitFor(containing("词库未能保存"), 20s)) << program.notFound("the glossary's failure").message();
  ASSERT_TRUE(program.clickButton("完成"));

  AccessibleTree::Query question;
  question.role = AccessibleRole::alert;
  question.name = "修改未能保存";
  ASSERT_TRUE(program.closeWindow());
  auto asked = program.waitFor(question, 20s);
  ASSERT_TRUE(asked) << program.notFound("the quit question").message();
  EXPECT_TRUE(program.waitFor(containing("请检查文件权限"), 5s, asked)) << program.notFound("what to do, in the question").message();
  // Tried again before the fix: asked again.
  ASSERT_TRUE(program.answerAlert("修改未能保存", "再试一次"));
  asked = program.waitFor(question, 20s);
  ASSERT_TRUE(asked) << program.notFound("the quit question again").message();

  giveTheModeBack(path);
  ASSERT_TRUE(program.answerAlert("修改未能保存", "再试一次"));
  EXPECT_EQ(program.waitForEnd(20s), 0) << program.errors().toStdString();
  QStringList terms;
  for (const QJsonValue& entry : readJson(path)["entries"].toArray()) terms << entry["term"].toString();
  EXPECT_EQ(terms, QStringList({"维兰德", "Zorvex"}));
}

}  // namespace
}  // namespace vorlane
