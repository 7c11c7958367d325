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
  QString defaultButton;
};

void answerNextAlert(const QString& button, Answer& seen) {
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [button, &seen, weak = std::weak_ptr(poll)] {
    auto* alert = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (alert == nullptr) {
      if (auto again = weak.lock()) QTimer::singleShot(10, [again] { (*again)(); });
      return;
    }
    seen.text = alert->text();
    seen.informative = alert->informativeText();
    seen.icon = alert->icon();
    for (QAbstractButton* b : alert->buttons()) seen.buttons << b->text();
    if (alert->defaultButton() != nullptr) seen.defaultButton = alert->defaultButton()->text();
    alert->findChild<QPushButton*>(button)->click();
  };
  QTimer::singleShot(10, [poll] { (*poll)(); });
}

class RunningWorkDialog : public ::testing::Test {
 protected:
  void SetUp() override { test::ensureViewApplication(); }
  void TearDown() override { RunningWorkQuestion::install(nullptr); }
};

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
    EXPECT_EQ(seen.defaultButton, QStringLiteral("继续生成"));
  }
}

TEST_F(RunningWorkDialog, TheControllerAsksTheInstalledQuestion) {
  // Without a shell nobody is asked and the work may go.
  EXPECT_TRUE(UpdateController::defaultConfirmAbandon());
  installRunningWorkDialog();
  Answer seen;
  answerNextAlert(QStringLiteral("keepRunningWork"), seen);
  EXPECT_FALSE(UpdateController::defaultConfirmAbandon());
  EXPECT_EQ(seen.text, QStringLiteral("字幕还在生成中"));
  answerNextAlert(QStringLiteral("abandonRunningWork"), seen);
  EXPECT_TRUE(confirmAbandonRunningWork());
}

}  // namespace
