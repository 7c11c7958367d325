// What the window's notice and the quit question are told: failures kept
// per file (one account's success does not clear another's failure), a
// closed notice that comes back only when a failure changes, and records
// that could not be read, told once and named by their file.

#include "core/save_failures.h"

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using Kind = SaveFailures::Kind;

// kA and kB end in the same file name and differ only in the account's folder, so a record kept by
// name alone would mix them up. The tests pass these paths as plain strings and create no files at
// them.
const QString kA = QStringLiteral("/home/u/.local/share/Vorlane/projects/aaaa1111/workspace.json");
const QString kB = QStringLiteral("/home/u/.local/share/Vorlane/projects/bbbb2222/workspace.json");
const QString kGlossary = QStringLiteral("/home/u/.local/share/Vorlane/glossary/aaaa1111/glossary.json");

TEST(SaveFailures, AFailureIsKeptPerFileUntilThatFileIsSaved) {
  SaveFailures failures;
  failures.failed(Kind::workspace, kA, QStringLiteral("磁盘已满"), QStringLiteral("任务“访谈”"));
  // Each of these two successes matches the failure in one half only: the first has its kind but
  // another path, the second its path but another kind. Neither may clear it, so a failure is
  // identified by kind and path together.
  failures.succeeded(Kind::workspace, kB);
  failures.succeeded(Kind::glossary, kA);
  EXPECT_TRUE(failures.hasFailure(Kind::workspace, kA));
  EXPECT_TRUE(failures.hasFailure(Kind::workspace));
  EXPECT_FALSE(failures.hasFailure(Kind::glossary));
  // A line reads reason, what was not saved, the detail after a colon, then the bare file name in
  // brackets. Without a detail, as for the glossary below, the colon and the detail are left out.
  EXPECT_EQ(failures.failures(), QStringLiteral("磁盘已满，项目未能保存：任务“访谈”（workspace.json）"));

  failures.failed(Kind::glossary, kGlossary, QStringLiteral("没有写入权限"));
  // Failures are joined by line breaks with none at the end, so the number of pieces is the number
  // of failures.
  EXPECT_EQ(failures.failures().split(u'\n').size(), 2);
  EXPECT_TRUE(failures.failures().contains(QStringLiteral("没有写入权限，词库未能保存（glossary.json）")));
  failures.succeeded(Kind::workspace, kA);
  EXPECT_FALSE(failures.hasFailure(Kind::workspace));
  EXPECT_TRUE(failures.hasFailure());
  // Only the glossary's failure is left here, and its path also runs through aaaa1111, so the
  // check still has something to catch.
  EXPECT_FALSE(failures.notice().contains(QStringLiteral("aaaa1111"))) << "the account's folder tells the user nothing";
}

TEST(SaveFailures, OnlyFailuresHoldingTheUsersChangesAreUnsavedChanges) {
  SaveFailures failures;
  const QString settings = QStringLiteral("/home/u/.config/Vorlane/Vorlane.json");
  // The empty argument is the detail. The last one marks the change as the program's own; a call
  // that omits it counts as holding the user's changes, as the later calls show.
  failures.failed(Kind::settings, settings, QStringLiteral("原有设置文件无法读取，未覆盖"), {},
                  SaveFailures::Changes::programs);
  EXPECT_TRUE(failures.hasFailure());
  EXPECT_FALSE(failures.hasUnsavedChanges());
  EXPECT_EQ(failures.unsavedChanges(), QString());
  EXPECT_FALSE(failures.notice().isEmpty()) << "the window still tells it";

  failures.failed(Kind::workspace, kA, QStringLiteral("磁盘已满"), QStringLiteral("任务“访谈”"));
  EXPECT_TRUE(failures.hasUnsavedChanges());
  // The settings failure is still recorded at this point but is left out of this list, which holds
  // the workspace line alone.
  EXPECT_EQ(failures.unsavedChanges(), QStringLiteral("磁盘已满，项目未能保存：任务“访谈”（workspace.json）"));
  // The same file failing again with the user's change in it.
  failures.failed(Kind::settings, settings, QStringLiteral("原有设置文件无法读取，未覆盖"));
  // Kind, path and reason are the same as in the first report, and only whose change it holds
  // differs. That must move the existing entry into the unsaved list: one line for the workspace
  // and one for the settings.
  EXPECT_EQ(failures.unsavedChanges().split(u'\n').size(), 2);
  failures.succeeded(Kind::workspace, kA);
  failures.succeeded(Kind::settings, settings);
  EXPECT_FALSE(failures.hasUnsavedChanges());
}

TEST(SaveFailures, AClosedNoticeComesBackOnlyWhenAFailureChanges) {
  SaveFailures failures;
  int changed = 0;
  // Connected without a context object, the lambda runs directly inside the emitting call, so the
  // count is current as soon as that call returns.
  QObject::connect(&failures, &SaveFailures::changed, [&] { ++changed; });
  failures.failed(Kind::workspace, kA, QStringLiteral("磁盘已满"));
  ASSERT_FALSE(failures.notice().isEmpty());
  failures.dismissNotice();
  EXPECT_TRUE(failures.notice().isEmpty());
  EXPECT_TRUE(failures.hasFailure()) << "the quit question still asks";
  EXPECT_FALSE(failures.failures().isEmpty());
  // Taken after the dismissal, so that a signal sent by closing the notice is not counted against
  // the repeated failure.
  const int told = changed;
  // The same failure again (the next save of the same edit) stays closed.
  failures.failed(Kind::workspace, kA, QStringLiteral("磁盘已满"));
  EXPECT_TRUE(failures.notice().isEmpty());
  EXPECT_EQ(changed, told);
  // Another reason, or another file, shows it again.
  failures.failed(Kind::workspace, kA, QStringLiteral("没有写入权限"));
  EXPECT_TRUE(failures.notice().contains(QStringLiteral("没有写入权限")));
  failures.dismissNotice();
  failures.failed(Kind::settings, QStringLiteral("/home/u/.config/Vorlane/Vorlane.json"), QStringLiteral("磁盘已满"));
  // The workspace line was dismissed just before, yet it returns beside the new settings line: a
  // new failure reopens the whole notice, not only its own part.
  EXPECT_EQ(failures.notice().split(u'\n').size(), 2);
}

TEST(SaveFailures, ARecordThatCouldNotBeReadIsToldOnceByItsFileName) {
  SaveFailures failures;
  // Each row pairs the arguments of one report with the exact line expected for it. With a path in
  // aside, the line names the copy; with nullopt, it gives the reason in brackets instead. Advice
  // in whatToDo is added only where it is not empty.
  const struct {
    Kind kind;
    QString path;
    QString reason;
    std::optional<QString> aside;
    QString whatToDo;
    QString line;
  } table[] = {
      {Kind::workspace, kA, {}, kA + QStringLiteral(".unreadable-20250101T000000Z"), {},
       QStringLiteral("项目文件无法读取，已另存为 workspace.json.unreadable-20250101T000000Z；已从空白工作区开始")},
      {Kind::glossary, kGlossary, QStringLiteral("没有读取权限"), std::nullopt, QStringLiteral("请检查文件权限"),
       QStringLiteral("词库文件 glossary.json 无法读取（没有读取权限）：已保留原文件，不会覆盖它；已从空词库开始。"
                      "请检查文件权限，改好后修改会与原文件合并保存")},
      {Kind::settings, QStringLiteral("/home/u/.config/Vorlane/Vorlane.json"), QStringLiteral("不是普通文件"), std::nullopt,
       {}, QStringLiteral("设置文件 Vorlane.json 无法读取（不是普通文件）：已保留原文件，不会覆盖它；已恢复默认设置")},
      {Kind::models, QStringLiteral("/home/u/.local/share/Vorlane/models/installed.json"), QStringLiteral("内容无法识别"),
       std::nullopt, {}, QStringLiteral("模型记录 installed.json 无法读取（内容无法识别）：识别模型需要重新下载")},
  };
  // Every row is reported twice in a row, yet four lines are expected below, not eight.
  for (const auto& row : table) {
    failures.recordNotUsed(row.kind, row.path, row.reason, row.aside, row.whatToDo);
    failures.recordNotUsed(row.kind, row.path, row.reason, row.aside, row.whatToDo);
  }
  QStringList expected;
  for (const auto& row : table) expected << row.line;
  // Comparing the joined text also fixes the order: lines appear in the order the records were
  // reported.
  EXPECT_EQ(failures.notice(), expected.join(u'\n'));
  EXPECT_FALSE(failures.hasFailure()) << "nothing unsaved: quitting need not ask";
  failures.dismissNotice();
  EXPECT_TRUE(failures.notice().isEmpty());
  // Read again (the guard looks at the workspace before each save): not told again.
  failures.recordNotUsed(Kind::glossary, kGlossary, QStringLiteral("没有读取权限"), std::nullopt, QStringLiteral("请检查文件权限"));
  EXPECT_TRUE(failures.notice().isEmpty());
}

// A record kept unread that reads again: what was told of it is over, that
// file's alone; one that cannot be joined says where its bytes went.
TEST(SaveFailures, ARecordReadAgainIsNoLongerToldAndOneNotJoinedSaysWhereItWent) {
  SaveFailures failures;
  int changed = 0;
  QObject::connect(&failures, &SaveFailures::changed, [&] { ++changed; });
  failures.recordNotUsed(Kind::glossary, kGlossary, QStringLiteral("没有读取权限"), std::nullopt, QStringLiteral("请检查文件权限"));
  failures.recordNotUsed(Kind::workspace, kA, QStringLiteral("没有读取权限"), std::nullopt, QStringLiteral("请检查文件权限"));
  ASSERT_EQ(failures.notice().split(u'\n').size(), 2);
  const int told = changed;
  failures.recordReadAgain(Kind::glossary, kGlossary);
  // Taking back a told record signals exactly once, so a listener knows to refresh the notice; the
  // repeated call below finds no entry and must stay silent.
  EXPECT_EQ(changed, told + 1);
  EXPECT_FALSE(failures.notice().contains(QStringLiteral("glossary.json")));
  EXPECT_TRUE(failures.notice().contains(QStringLiteral("workspace.json")));
  failures.recordReadAgain(Kind::glossary, kGlossary);
  EXPECT_EQ(changed, told + 1) << "nothing left to take back";

  // The glossary's line is already gone, so taking back the workspace's too leaves the notice
  // empty. The comparison below can then expect the conflict line as the whole text.
  failures.recordReadAgain(Kind::workspace, kA);
  failures.recordNotJoined(Kind::workspace, kA, kA + QStringLiteral(".unreadable-20250101T000000Z"));
  EXPECT_EQ(failures.notice(), QStringLiteral("项目文件 workspace.json 中有与本次修改冲突的内容，未能合并：原文件已另存为 "
                                              "workspace.json.unreadable-20250101T000000Z"));
}

}  // namespace
}  // namespace vorlane
