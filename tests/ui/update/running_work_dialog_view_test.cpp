/*
 * Checks the modal question asked before running work is abandoned: its texts and buttons, the
 * answer each button gives, and how it follows the shared BusyState while open. The asking call
 * blocks until the alert closes, so each test first schedules a helper that polls from timers,
 * finds the alert inside its own event loop and acts on it. Tasks and the installed question are
 * global, and the fixture clears both after every test.
 */
#include "ui/update/running_work_dialog.h"

#include "support/view/view_test.h"
#include "update/running_work_question.h"
#include "update/update_controller.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace vorlane;

namespace {

// Answers the next alert once it shows, by the button's object name; records what it showed.
struct Answer {
  QString text, informative;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QStringList buttons;
  // Stays empty when the alert has no default button.
  QString defaultButton;
};

// Call this before the question is asked, as nothing after the question runs until the alert
// closes. `seen` is held by reference and must live until then, and `button` must name a push
// button of the alert.
void answerNextAlert(const QString& button, Answer& seen) {
  // The function refers to itself only weakly; a strong pointer in its own capture would be a
  // cycle that never frees it. The pending timer holds the strong one.
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [button, &seen, weak = std::weak_ptr(poll)] {
    auto* alert = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (alert == nullptr) {
      // The lock succeeds here because the timer callback now running still owns the function. It
      // looks again every 10 ms until an alert is up.
      if (auto again = weak.lock()) QTimer::singleShot(10, [again] { (*again)(); });
      return;
    }
    seen.text = alert->text();
    seen.informative = alert->informativeText();
    seen.icon = alert->icon();
    // Buttons are appended, so an Answer used for two alerts holds the labels of both.
    for (QAbstractButton* b : alert->buttons()) seen.buttons << b->text();
    if (alert->defaultButton() != nullptr) seen.defaultButton = alert->defaultButton()->text();
    // The click ends the alert's event loop, so everything is recorded before it.
    alert->findChild<QPushButton*>(button)->click();
  };
  QTimer::singleShot(10, [poll] { (*poll)(); });
}

class RunningWorkDialog : public ::testing::Test {
 protected:
  void SetUp() override { test::ensureViewApplication(); }
  void TearDown() override {
    RunningWorkQuestion::install(nullptr);
    // values() gives a separate list, so setWork can remove tasks while the loop runs.
    for (const QUuid& task : BusyState::shared().activeTasks.values()) BusyState::shared().setWork(task, std::nullopt);
  }
};

// No task is registered here, so this also covers the fallback wording, that of the subtitles. The
// answer is true only for the abandon button.
TEST_F(RunningWorkDialog, AsksWithItsTextsAndAnswersPerButton) {
  for (const auto& [button, abandon] : {std::pair{"keepRunningWork", false}, std::pair{"abandonRunningWork", true}}) {
    SCOPED_TRACE(button);
    Answer seen;
    answerNextAlert(QString::fromLatin1(button), seen);
    EXPECT_EQ(askAbandonRunningWork(), abandon);
    EXPECT_EQ(seen.text, QStringLiteral("字幕还在生成中"));
    EXPECT_EQ(seen.informative, QStringLiteral("现在关闭会丢掉当前进度，确定要关闭吗？"));
    EXPECT_EQ(seen.icon, QMessageBox::Warning);
    EXPECT_EQ(seen.buttons, (QStringList{QStringLiteral("继续生成"), QStringLiteral("放弃并关闭")}));
    // Keeping the work is the default, so the Return key does not abandon it.
    EXPECT_EQ(seen.defaultButton, QStringLiteral("继续生成"));
  }
}

TEST_F(RunningWorkDialog, NamesTheWorkThatRuns) {
  using Work = BusyState::Work;
  const QString lose = QStringLiteral("现在关闭会丢掉当前进度，确定要关闭吗？");
  const struct {
    std::vector<Work> running;  // one task each
    QString title, informative, keep;
  } rows[] = {
      {{}, QStringLiteral("字幕还在生成中"), lose, QStringLiteral("继续生成")},
      {{Work::subtitles}, QStringLiteral("字幕还在生成中"), lose, QStringLiteral("继续生成")},
      {{Work::videoExport}, QStringLiteral("视频还在导出中"),
       QStringLiteral("现在关闭会中止视频导出，已导出的部分不会保留，确定要关闭吗？"), QStringLiteral("继续导出")},
      {{Work::subtitleExport}, QStringLiteral("字幕还在导出中"), QStringLiteral("现在关闭会中止字幕导出，确定要关闭吗？"),
       QStringLiteral("继续导出")},
      {{Work::translation}, QStringLiteral("译文还在生成中"), lose, QStringLiteral("继续生成")},
      // Several tasks: what is lost first is named.
      {{Work::translation, Work::videoExport}, QStringLiteral("视频还在导出中"),
       QStringLiteral("现在关闭会中止视频导出，已导出的部分不会保留，确定要关闭吗？"), QStringLiteral("继续导出")},
      {{Work::videoExport, Work::subtitles}, QStringLiteral("字幕还在生成中"), lose, QStringLiteral("继续生成")},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.title.toStdString() + " of " + std::to_string(row.running.size()));
    std::vector<QUuid> tasks;
    // Each task needs its own id, as BusyState records work per task; a shared id could not stand
    // for two running tasks.
    for (const Work work : row.running) {
      tasks.push_back(QUuid::createUuid());
      BusyState::shared().setWork(tasks.back(), work);
    }
    Answer seen;
    answerNextAlert(QStringLiteral("keepRunningWork"), seen);
    EXPECT_FALSE(askAbandonRunningWork());
    EXPECT_EQ(seen.text, row.title);
    EXPECT_EQ(seen.informative, row.informative);
    EXPECT_EQ(seen.buttons, (QStringList{row.keep, QStringLiteral("放弃并关闭")}));
    EXPECT_EQ(seen.defaultButton, row.keep);
    // The row's tasks end here, or the next row would be asked about them as well.
    for (const QUuid& task : tasks) BusyState::shared().setWork(task, std::nullopt);
    EXPECT_TRUE(BusyState::shared().activeTasks.isEmpty());
  }
}

// Calls `act` with the alert once it shows.
void onNextAlert(std::function<void(QMessageBox&)> act) {
  // Same polling as in answerNextAlert, but `act` decides what happens, and it need not close the
  // alert.
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [act = std::move(act), weak = std::weak_ptr(poll)] {
    auto* alert = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (alert == nullptr) {
      if (auto again = weak.lock()) QTimer::singleShot(10, [again] { (*again)(); });
      return;
    }
    act(*alert);
  };
  QTimer::singleShot(10, [poll] { (*poll)(); });
}

// The question follows the work it names: work that ends while it is open
// takes it away (nothing is left to lose: the close goes on), and while
// other work still runs it names that instead.
TEST_F(RunningWorkDialog, FollowsTheWorkItNames) {
  using Work = BusyState::Work;
  const QUuid exporting = QUuid::createUuid();
  BusyState::shared().setWork(exporting, Work::videoExport);
  bool shown = false;
  onNextAlert([&](QMessageBox& alert) {
    shown = alert.text() == QStringLiteral("视频还在导出中");
    // No button is clicked: ending the last task is what closes the alert, and the call then
    // returns true as if the work had been abandoned.
    BusyState::shared().setWork(exporting, std::nullopt);
  });
  EXPECT_TRUE(askAbandonRunningWork()) << "the close did not go on";
  EXPECT_TRUE(shown);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

  const QUuid recognising = QUuid::createUuid();
  BusyState::shared().setWork(recognising, Work::subtitles);
  // Subtitles are named although the export was added later, so the choice goes by kind of work
  // and not by order of arrival.
  BusyState::shared().setWork(exporting, Work::videoExport);
  Answer before, after;
  onNextAlert([&](QMessageBox& alert) {
    before.text = alert.text();
    // The alert must change its wording within setWork itself, as the new text is read on the next
    // line with no events run between.
    BusyState::shared().setWork(recognising, std::nullopt);
    after.text = alert.text();
    after.informative = alert.informativeText();
    for (QAbstractButton* b : alert.buttons()) after.buttons << b->text();
    // The keep button has a new label by now but the same object name, which is why the helpers
    // look buttons up by name.
    alert.findChild<QPushButton*>(QStringLiteral("keepRunningWork"))->click();
  });
  EXPECT_FALSE(askAbandonRunningWork());
  EXPECT_EQ(before.text, QStringLiteral("字幕还在生成中"));
  EXPECT_EQ(after.text, QStringLiteral("视频还在导出中"));
  EXPECT_EQ(after.informative, QStringLiteral("现在关闭会中止视频导出，已导出的部分不会保留，确定要关闭吗？"));
  EXPECT_EQ(after.buttons, (QStringList{QStringLiteral("继续导出"), QStringLiteral("放弃并关闭")}));
}

TEST_F(RunningWorkDialog, TheControllerAsksTheInstalledQuestion) {
  // Without a shell nobody is asked and the work may go.
  EXPECT_TRUE(UpdateController::defaultConfirmAbandon());
  installRunningWorkDialog();
  Answer seen;
  answerNextAlert(QStringLiteral("keepRunningWork"), seen);
  EXPECT_FALSE(UpdateController::defaultConfirmAbandon());
  EXPECT_EQ(seen.text, QStringLiteral("字幕还在生成中"));
  // The second question goes through confirmAbandonRunningWork, which reaches the same installed
  // dialog. `seen` is reused, so its button list is not checked here.
  answerNextAlert(QStringLiteral("abandonRunningWork"), seen);
  EXPECT_TRUE(confirmAbandonRunningWork());
}

}  // namespace
