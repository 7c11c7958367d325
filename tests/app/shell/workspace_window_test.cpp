// The workspace window on a real X server (1920 × 1080, no window manager):
// adoption, the one-time enlargement, the fitted frame, the ratio after a
// user resize and the close guard.

#include "app/shell/app_delegate.h"

#include "appearance/app_skin.h"
#include "core/manual_scheduler.h"
#include "core/user_defaults.h"
#include "platform/process/private_temporary_folder.h"
#include "support/test_paths.h"
#include "support/view/view_test.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace vorlane {
namespace {

// An upper limit and not a delay: the waits return as soon as their condition holds.
constexpr int waitMs = 10'000;
constexpr const char* promotedKey = AppDelegate::promotedWindowKey;

// Every test gets its own settings file and counters. The callbacks made by options() read and
// write the fixture's fields, so a test steers a delegate by changing running_ and abandon_, even
// after the delegate is built.
class WorkspaceWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ensureViewApplication();
    // Otherwise closing the last window in one test would ask the shared application to quit.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    folder_ = std::make_unique<PrivateTemporaryFolder>(PrivateTemporaryFolder::create(test::uniqueName("window")));
    defaults_ = std::make_unique<UserDefaults>(folder_->filePath(QStringLiteral("defaults.json")));
  }

  // Without an argument the delegate gets the manual scheduler, and its delayed work waits until
  // the test advances the time. Pass a real scheduler where that work must run by itself.
  AppDelegate::Options options(Scheduler* scheduler = nullptr) {
    AppDelegate::Options o;
    o.prompter = [this] {
      ++asked_;
      return abandon_;
    };
    o.hasRunningWork = [this] { return running_; };
    o.requestWorkspaceSave = [this] { ++saves_; };
    o.scheduler = scheduler != nullptr ? scheduler : &scheduler_;
    o.defaults = defaults_.get();
    return o;
  }

  // The window is returned hidden; a test shows it or leaves that to adoption.
  std::unique_ptr<QQuickWindow> window(QRect geometry) {
    auto made = std::make_unique<QQuickWindow>();
    made->setGeometry(geometry);
    return made;
  }

  // The X server applies a resize asynchronously, so the size is waited for, and a failure reports
  // the size last seen.
  static ::testing::AssertionResult hasSize(QWindow& window, QSize size) {
    if (QTest::qWaitFor([&] { return window.geometry().size() == size; }, waitMs))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "size " << window.width() << " × " << window.height() << ", expected "
                                         << size.width() << " × " << size.height();
  }

  ManualScheduler scheduler_;
  // Declared before defaults_ and so destroyed after it: the folder outlives the object whose file
  // lies in it.
  std::unique_ptr<PrivateTemporaryFolder> folder_;
  std::unique_ptr<UserDefaults> defaults_;
  int asked_ = 0;
  int saves_ = 0;
  bool running_ = false;
  bool abandon_ = false;
};

TEST_F(WorkspaceWindowTest, ConfigurationEnlargesOnceAndFitsTheScreen) {
  // The expected sizes and positions rest on this screen with no panel taking space, so another
  // screen stops the test here.
  ASSERT_EQ(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 1920, 1080));
  struct Case {
    const char* name;
    // Empty means that the key is absent, as before the first configuration.
    std::optional<bool> promoted;
    QSize size;
    QSize expected;
  };
  // Heights are whole pixels here: 1560 × 0.62 = 967.2 gives 967. At 961 × 596 a window is
  // enlarged again although the key is set, while 1000 × 500 keeps its width and only gets the
  // height 1000 × 0.62 = 620.
  const std::vector<Case> cases = {
      {"first configuration", std::nullopt, {800, 600}, {1560, 967}},
      {"already enlarged", true, {1200, 800}, {1200, 744}},
      {"small again", true, {961, 596}, {1560, 967}},
      {"wide but low", true, {1000, 500}, {1000, 620}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows share one settings object and each leaves the key true, so it has to be set or
    // removed anew.
    if (c.promoted) defaults_->set(QString::fromLatin1(promotedKey), *c.promoted);
    else defaults_->remove(QString::fromLatin1(promotedKey));
    AppDelegate delegate(options());
    std::unique_ptr<QQuickWindow> w = window({QPoint(100, 100), c.size});
    delegate.adoptWorkspaceWindow(w.get());
    EXPECT_EQ(delegate.workspaceWindow(), w.get());
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(hasSize(*w, c.expected));
    EXPECT_EQ(w->position(), QPoint(100, 100));
    EXPECT_EQ(w->minimumSize(), QSize(960, 595));
    EXPECT_EQ(w->color(), AppDelegate::workspaceBackgroundColor());
    EXPECT_EQ(defaults_->boolValue(QString::fromLatin1(promotedKey)), std::optional<bool>(true));
  }
}

TEST_F(WorkspaceWindowTest, UtilityWindowsAreLeftAloneAndAWindowIsConfiguredOnce) {
  AppDelegate delegate(options());
  std::unique_ptr<QQuickWindow> utility = window({100, 100, 100, 300});
  // Capped at 100, this window could never take the workspace's minimum width of 960.
  utility->setMaximumWidth(100);
  utility->show();
  delegate.adoptWorkspaceWindow(utility.get());
  EXPECT_EQ(delegate.workspaceWindow(), nullptr);
  EXPECT_EQ(utility->geometry(), QRect(100, 100, 100, 300));

  // A dialog stands for the window it belongs to.
  std::unique_ptr<QQuickWindow> main = window({50, 60, 1200, 800});
  QQuickWindow dialog;
  dialog.setTransientParent(main.get());
  delegate.adoptWorkspaceWindow(&dialog);
  EXPECT_EQ(delegate.workspaceWindow(), main.get());
  // Also shows that the utility window did not use up the one-time enlargement: with the key set,
  // 1200 × 800 would have become 1200 × 744.
  ASSERT_TRUE(hasSize(*main, QSize(1560, 967)));

  // Deliberately off the ratio, which would give 620, so a second configuration would be noticed.
  // The manual scheduler is not advanced, so no delayed work changes the size either.
  main->resize(1000, 900);
  ASSERT_TRUE(hasSize(*main, QSize(1000, 900)));
  delegate.adoptWorkspaceWindow(main.get());
  // An unwanted resize would arrive late, so it gets 50 ms to show before the size is checked.
  QTest::qWait(50);
  EXPECT_EQ(main->size(), QSize(1000, 900));
}

TEST_F(WorkspaceWindowTest, TheLaunchWindowIsLookedForOnceAfterThreeTenths) {
  AppDelegate delegate(options());
  std::unique_ptr<QQuickWindow> w = window({0, 0, 1200, 800});
  w->show();
  // Reporting the launch twice must still give adoption at 300 ms, neither earlier nor later.
  delegate.applicationDidFinishLaunching();
  delegate.applicationDidFinishLaunching();
  scheduler_.advance(std::chrono::milliseconds(299));
  EXPECT_EQ(delegate.workspaceWindow(), nullptr);
  scheduler_.advance(std::chrono::milliseconds(1));
  EXPECT_EQ(delegate.workspaceWindow(), w.get());
  EXPECT_TRUE(hasSize(*w, QSize(1560, 967)));
  scheduler_.advance(std::chrono::seconds(1));
  // Once the window is found, no repeated search may be left waiting.
  EXPECT_EQ(scheduler_.pendingCount(), 0);
}

TEST_F(WorkspaceWindowTest, AFinishedUserResizeEndsAtTheRatio) {
  // The real scheduler, because the correction after a resize has to come without the test
  // advancing a clock.
  AppDelegate delegate(options(&Scheduler::main()));
  std::unique_ptr<QQuickWindow> w = window({0, 0, 1560, 968});
  delegate.adoptWorkspaceWindow(w.get());
  ASSERT_TRUE(hasSize(*w, QSize(1560, 967)));
  // The width is kept and the height follows: 1300 × 0.62 = 806. The next resize falls below the
  // minimum and ends at 960 × 595.
  w->resize(1300, 700);
  EXPECT_TRUE(hasSize(*w, QSize(1300, 806)));
  w->resize(700, 300);
  EXPECT_TRUE(hasSize(*w, QSize(960, 595)));
}

TEST_F(WorkspaceWindowTest, ARefitPullsTheWindowBackInsideItsScreen) {
  AppDelegate delegate(options());
  delegate.refitWorkspaceWindow();  // nothing adopted yet: nothing happens
  std::unique_ptr<QQuickWindow> w = window({0, 0, 1560, 968});
  delegate.adoptWorkspaceWindow(w.get());
  ASSERT_TRUE(hasSize(*w, QSize(1560, 967)));
  w->setPosition(1500, 900);
  // The refit starts from the window's position, so the move has to be reported before it is
  // called.
  ASSERT_TRUE(QTest::qWaitFor([&] { return w->position() == QPoint(1500, 900); }, waitMs));
  delegate.refitWorkspaceWindow();
  // The window is pushed back just far enough to touch the right and bottom edges: x = 360 and y =
  // 113.
  EXPECT_TRUE(QTest::qWaitFor([&] { return w->position() == QPoint(1920 - 1560, 1080 - 967); }, waitMs))
      << w->x() << ", " << w->y();
  EXPECT_EQ(w->size(), QSize(1560, 967));
}

TEST_F(WorkspaceWindowTest, TheCloseGuardAsksOnlyWindowsWithoutTheirOwnAnswer) {
  AppDelegate delegate(options());
  std::unique_ptr<QQuickWindow> w = window({0, 0, 1200, 800});
  delegate.adoptWorkspaceWindow(w.get());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));

  running_ = true;
  abandon_ = false;
  // close() returns false when the close request is refused; the window stays open and nothing is
  // saved.
  EXPECT_FALSE(w->close());
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(asked_, 1);
  EXPECT_EQ(saves_, 0);
  abandon_ = true;
  EXPECT_TRUE(w->close());
  // The counters run on through the test: the second question makes two, and only the close that
  // went ahead saved.
  EXPECT_EQ(asked_, 2);
  EXPECT_EQ(saves_, 1);

  // A window that answers its own close request keeps that answer.
  AppDelegate second(options());
  // Declared before the window made from it, so that the engine is destroyed last.
  QQmlEngine engine;
  QQmlComponent component(&engine);
  component.setData("import QtQuick\nWindow { width: 1200; height: 800; property int answered: 0\n"
                    "  onClosing: answered++ }", QUrl());
  // create() hands the object to the caller, so the unique_ptr owns it; the cast gives null if the
  // component did not produce a window.
  std::unique_ptr<QQuickWindow> own(qobject_cast<QQuickWindow*>(component.create()));
  ASSERT_NE(own, nullptr) << component.errorString().toStdString();
  second.adoptWorkspaceWindow(own.get());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(own.get()));
  EXPECT_TRUE(own->close());
  EXPECT_EQ(own->property("answered").toInt(), 1);
  // running_ is still true, so a guard on this window would have asked a third time.
  EXPECT_EQ(asked_, 2);
}

}  // namespace
}  // namespace vorlane
