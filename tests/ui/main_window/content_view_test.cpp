#include "app/shell/app_delegate.h"
#include "appearance/animation_clock.h"
#include "appearance/skin_controller.h"
#include "core/notification_center.h"
#include "main_window_test_support.h"
#include "platform/files/file_revealer.h"
#include "service/account_session.h"
#include "snapshot/workspace_notifications.h"
#include "support/view/view_test.h"
#include "ui/main_window/content_view.h"
#include "ui/main_window/floating_dock.h"
#include "ui/main_window/floating_workspace_view.h"
#include "ui/workbench/workbench_services.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <limits>

using namespace vorlane;
using test::centreOf;
using test::CountingBeeper;
using test::findNamed;
using namespace Qt::StringLiterals;
using Stage = ProjectSession::Stage;
using Notes = WorkspaceNotifications;

namespace {

class RecordingRevealer final : public FileRevealer {
 public:
  // One entry per call, so a single reveal of two files can be told from two reveals of one.
  void reveal(const QStringList& files) override { revealed.push_back(files); }
  std::vector<QStringList> revealed;
};

// A ball window that only remembers where it was put, on a screen whose
// visible frame the test chooses.
class FakePanel final : public FloatingPanel {
 public:
  FakePanel(QRectF frame, std::optional<QRectF> visible) : frame_(frame), visible_(visible) {}
  QRectF frame() const override { return frame_; }
  // The new frame counts at once even when animated, so a test reads the destination straight
  // after the call and finds the animation request in lastAnimated.
  void setFrame(const QRectF& frame, bool animated) override {
    frame_ = frame;
    lastAnimated = animated;
  }
  std::optional<QRectF> visibleFrame() const override { return visible_; }
  void show() override { shown = true; }
  // Closing just sets the flag; the object lives until the view lets go of its unique_ptr.
  void close() override { closed = true; }

  // Public so that a test can move the ball as a drag would, without going through setFrame.
  QRectF frame_;
  std::optional<QRectF> visible_;
  bool lastAnimated = false;
  bool shown = false;
  bool closed = false;
};

class ContentViewTest : public test::WorkspaceViewTest {
 protected:
  // The view goes before the window it holds a raw pointer to, and both go before the base class
  // takes down the store and services the view was given. The skin is shared by the whole process,
  // so it is put back for the next test.
  void TearDown() override {
    view_.reset();
    window_.reset();
    SkinController::shared().setSkin(AppSkin::business);
    WorkspaceViewTest::TearDown();
  }

  // Builds the view on the first call and returns the same one afterwards. Whatever the view reads
  // while it is constructed, such as a saved snapshot, has to be written before that call.
  ContentView& view() {
    if (!view_) {
      ContentView::Services s;
      s.store = store_.get();
      s.workspace = services();
      // No dialog opens: the request is kept and the answer callback is parked in pendingChoice_.
      // A test plays the user by calling it, at once or after the workspace has changed. A second
      // request would replace the parked callback.
      s.workspace.chooseFiles = [this](const TaskWorkspaceOpenPanelRequest& request,
                                       std::function<void(const QStringList&)> chosen) {
        requests_.push_back(request);
        pendingChoice_ = std::move(chosen);
      };
      s.scheduler = &scheduler_;
      s.beeper = &beeper_;
      s.revealer = &revealer_;
      s.defaults = defaults_.get();
      s.stage.glossary = glossary_.get();
      // The view owns the returned panel; panel_ and ball_ are borrowed pointers to the latest
      // pair and are overwritten when another panel is made. The panel copies visible_ here, so
      // changing that field later does not affect a panel already made.
      s.makeFloatingPanel = [this](const QRectF& frame, FloatingWorkspaceView& ball) {
        ++panelsMade_;
        ball_ = &ball;
        auto panel = std::make_unique<FakePanel>(frame, visible_);
        panel_ = panel.get();
        return panel;
      };
      view_ = std::make_unique<ContentView>(s, nullptr);
      window_ = std::make_unique<QQuickWindow>();
      // The right edge lies at 100 + 1200 = 1300 and the top at 100, which the expected starting
      // place of the ball relies on.
      window_->setGeometry(100, 100, 1200, 800);
      view_->setWindow(window_.get());
    }
    return *view_;
  }
  // The workspace inside the view, not the one the base fixture offers through workspace().
  // Calling this builds the view if there is none yet.
  TaskWorkspace& ws() { return *view().workspace(); }
  // Looked up afresh on each call, so the result changes after a new task or another selection.
  // Tests that must follow one task keep its address instead.
  ProjectSession& current() { return *ws().currentSession(); }

  // Observers run inside the call, which is why tests can check the effect on the very next line.
  void post(const QString& name, const QVariant& object = {}) { NotificationCenter::shared().post(name, object); }

  std::unique_ptr<ContentView> view_;
  std::unique_ptr<QQuickWindow> window_;
  CountingBeeper beeper_;
  RecordingRevealer revealer_;
  std::vector<TaskWorkspaceOpenPanelRequest> requests_;
  std::function<void(const QStringList&)> pendingChoice_;
  int panelsMade_ = 0;
  FakePanel* panel_ = nullptr;
  FloatingWorkspaceView* ball_ = nullptr;
  std::optional<QRectF> visible_ = QRectF(0, 25, 1440, 835);  // a top panel and a dock taken off
};

// Every step shares one view and one beep counter, so the order matters: later checks compare with
// a count taken along the way.
TEST_F(ContentViewTest, MenuRequestsActOnlyInTheirStagesAndBeepOtherwise) {
  view();
  for (const Stage stage : {Stage::processing, Stage::done}) {
    current().setStage(stage);
    post(Notes::workspaceBrowseRequested);
  }
  EXPECT_EQ(beeper_.beeps, 2);
  EXPECT_TRUE(requests_.empty()) << "no panel outside idle";

  current().setStage(Stage::idle);
  post(Notes::workspaceBrowseRequested);
  ASSERT_EQ(requests_.size(), 1u);
  EXPECT_TRUE(requests_[0].allowsMultipleSelection);
  for (const QString& ext : {u"mp4"_s, u"wav"_s, u"docx"_s, u"md"_s, u"srt"_s, u"webvtt"_s})
    EXPECT_TRUE(requests_[0].allowedExtensions.contains(ext)) << ext.toStdString();
  // The task that was current when the panel opened receives the files.
  ProjectSession* opener = &current();
  // The opener gets media and a second task becomes current before the chooser is answered. The
  // inequality check matters: if both were the same task, the script checks below would not show
  // who received the file.
  giveMedia(*opener, u"first.mp4"_s);
  ws().newTask();
  ASSERT_NE(&current(), opener);
  const QString script = folder_.filePath(u"稿.txt"_s);
  // Opening for writing creates an empty file, so the chosen path exists on disk; the temporary
  // closes it at the end of the statement.
  QFile(script).open(QIODevice::WriteOnly);
  pendingChoice_({script});
  EXPECT_EQ(opener->scriptURL(), script);
  EXPECT_FALSE(current().scriptURL());

  // Export: only when done.
  const int beeps = beeper_.beeps;
  // Two refusals are expected here, one in the new task's starting stage and one while processing,
  // hence beeps + 2.
  post(Notes::workspaceExportRequested);
  current().setStage(Stage::processing);
  post(Notes::workspaceExportRequested);
  EXPECT_EQ(beeper_.beeps, beeps + 2);
  current().setStage(Stage::done);
  PipelineQualityReport failed;
  // A failed review makes the export stop with an error message. The message without another beep
  // shows that the request was accepted and the flow entered, as opposed to being turned away by
  // the stage check.
  failed.semanticReviewFailed = true;
  current().setReport(failed);
  post(Notes::workspaceExportRequested);
  EXPECT_EQ(beeper_.beeps, beeps + 2);
  ASSERT_TRUE(current().errorMessage()) << "the export flow ran (and refused)";

  // Reveal: only with exports.
  post(Notes::workspaceRevealExportsRequested);
  // The task is done but has no exported files yet, so the request beeps once more and the
  // revealer is not called.
  EXPECT_EQ(beeper_.beeps, beeps + 3);
  EXPECT_TRUE(revealer_.revealed.empty());
  current().setExportedURLs({folder_.filePath(u"a_中文.srt"_s), folder_.filePath(u"a_双语.srt"_s)});
  post(Notes::workspaceRevealExportsRequested);
  ASSERT_EQ(revealer_.revealed.size(), 1u);
  EXPECT_EQ(revealer_.revealed[0], current().exportedURLs());

  // A new task; floating twice makes one ball.
  const std::size_t open = ws().openSessionIDs().size();
  post(Notes::newParallelTaskRequested);
  EXPECT_EQ(ws().openSessionIDs().size(), open + 1);
  // The second request arrives while the view is already floating and must leave the existing ball
  // alone; panelsMade_ would otherwise reach 2.
  post(Notes::workspaceEnterFloatingRequested);
  post(Notes::workspaceEnterFloatingRequested);
  EXPECT_EQ(panelsMade_, 1);
  EXPECT_TRUE(view().floatingMode());
  // A later start of the program brings the window back from the ball.
  post(Notes::workspaceRestoreRequested);
  EXPECT_FALSE(view().floatingMode());
  EXPECT_TRUE(window_->isVisible());
  post(Notes::workspaceRestoreRequested);  // not floating: nothing
  EXPECT_FALSE(view().floatingMode());
}

// The chooser's answer can come long after the request, so it must not outlive its task in a
// harmful way nor fall through to whichever task is current.
TEST_F(ContentViewTest, TheChooserAnswerIsDroppedWhenItsTaskIsGone) {
  view();
  current().setStage(Stage::idle);
  post(Notes::workspaceBrowseRequested);
  ASSERT_TRUE(pendingChoice_);
  // Taken for the closeTab call; it must not be dereferenced after that, because the session may
  // be gone.
  ProjectSession* opener = &current();
  ws().closeTab(opener);  // a blank task: removed from the workspace
  settle();
  const QString media = folder_.filePath(u"late.mp4"_s);
  QFile(media).open(QIODevice::WriteOnly);
  pendingChoice_({media});
  // The workspace still has a current task after its sole tab was closed, and the late file must
  // not land in it.
  EXPECT_FALSE(current().mediaURL());
}

// Checks that the host is swapped with the selection, and that padding and backdrop blur follow
// the stage of the selected task.
TEST_F(ContentViewTest, TheStageFollowsTheCurrentTaskAndItsPadding) {
  view();
  EXPECT_EQ(window_->minimumSize(), QSize(960, 595));
  giveMedia(current(), u"one.mp4"_s);
  ws().newTask();
  giveMedia(current(), u"two.mp4"_s);
  SessionStageHost* second = view().stageHost();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->session(), &current());
  ws().setSelectedID(ws().openSessionIDs().front());
  EXPECT_NE(view().stageHost(), second) << "another task, another host";

  current().setStage(Stage::processing);
  EXPECT_EQ(view().stagePaddingHorizontal(), 48);
  EXPECT_EQ(view().stagePaddingTop(), 0);
  EXPECT_EQ(view().stagePaddingBottom(), 32);
  EXPECT_TRUE(view().reduceBackdropBlur());
  // Attached after the switch to processing, so it counts just the change to done. At least one
  // signal is required, not exactly one, since several paddings change together.
  QSignalSpy padding(&view(), &ContentView::stagePaddingChanged);
  current().setStage(Stage::done);
  EXPECT_GE(padding.count(), 1);
  EXPECT_EQ(view().stagePaddingHorizontal(), 0);
  EXPECT_EQ(view().stagePaddingTop(), 26);
  EXPECT_EQ(view().stagePaddingBottom(), 0);
  EXPECT_FALSE(view().reduceBackdropBlur());
}

TEST_F(ContentViewTest, ItsWindowBecomesTheWorkspaceWindowButADialogsNever) {
  // Declared first and so destroyed last, after the defaults and the delegate that use its folder.
  QTemporaryDir settings;
  UserDefaults shellDefaults(settings.filePath(u"defaults.json"_s));
  AppDelegate::Options options;
  options.scheduler = &scheduler_;
  options.defaults = &shellDefaults;
  AppDelegate delegate(options);
  view();
  EXPECT_EQ(delegate.workspaceWindow(), nullptr) << "handed over on the next turn";
  // The handover is queued on the scheduler, which is why the delegate had no window a moment ago
  // and has one after this turn.
  scheduler_.runUntilIdle();
  EXPECT_EQ(delegate.workspaceWindow(), window_.get());
  EXPECT_EQ(view().titlebarChrome()->window(), window_.get());
  EXPECT_EQ(view().titlebarChrome()->observerCount(), 5);
  EXPECT_FALSE(view().titlebarChrome()->hasBand());
  EXPECT_EQ(view().layout()->topInset(), 0);

  // The same view inside a sheet's window: neither adopted nor followed.
  QQuickWindow sheet;
  // The transient parent is what marks this window as a dialog of the main one. The view must then
  // leave both the delegate and the title bar chrome on the first window.
  sheet.setTransientParent(window_.get());
  view().setWindow(&sheet);
  scheduler_.runUntilIdle();
  EXPECT_EQ(delegate.workspaceWindow(), window_.get());
  EXPECT_EQ(view().titlebarChrome()->window(), window_.get());
}

TEST_F(ContentViewTest, ASkinSwitchRecoloursEveryWindowRebuildsTheBarAndLeavesTheBallClear) {
  view();
  window_->show();
  // A plain window the view did not create. Its 76 by 76 size is all the test sets to make it pass
  // for the ball, and that must be enough to keep it transparent when the other windows are
  // recoloured.
  QQuickWindow ballWindow;
  ballWindow.setMaximumSize(QSize(76, 76));
  ballWindow.resize(76, 76);
  ballWindow.show();
  scheduler_.runUntilIdle();
  EXPECT_EQ(window_->color(), QColor::fromRgbF(0.72f, 0.75f, 0.8f));
  // Kept for comparing addresses; it is not dereferenced after the switch, when the old bar may
  // have been deleted.
  WorkspaceTopBar* before = view().topBar();
  QSignalSpy rebuilt(&view(), &ContentView::topBarChanged);
  SkinController::shared().setSkin(AppSkin::forest);
  scheduler_.runUntilIdle();
  // One skin switch must give exactly one rebuild, even though several windows are recoloured.
  EXPECT_EQ(rebuilt.count(), 1);
  EXPECT_NE(view().topBar(), before);
  EXPECT_EQ(window_->color(), QColor::fromRgbF(0.045f, 0.128f, 0.1f));
  EXPECT_EQ(ballWindow.color().alpha(), 0);
  EXPECT_DOUBLE_EQ(view().glowOpacity(), 0.62);
}

// Builds several content views in turn over the same store and changes one condition at a time: a
// local snapshot, an expired sign-in, the end-to-end flag, and no snapshot.
TEST_F(ContentViewTest, StartUpRestoresTheSignedInAccountsTasks) {
  // Signed out: the "local" snapshot.
  {
    // Written through the fixture's own workspace, which is dropped before the view exists,
    // because the view restores its tasks during construction.
    ProjectSession& task = addTaskWithMedia(u"local.mp4"_s);
    task.setProjectName(u"本地任务"_s);
    workspace().saveNow(false);
    workspace_.reset();
  }
  ContentView& v = view();
  EXPECT_EQ(ws().accountKey(), u"local"_s);
  ASSERT_EQ(ws().savedSessions().size(), 1u);
  EXPECT_EQ(ws().savedSessions()[0]->projectName(), u"本地任务"_s);
  EXPECT_FALSE(ws().hasPendingSave()) << "the initial selection and tabs schedule no save";
  ws().setSelectedID(ws().openSessionIDs().front());
  ws().newTask();
  EXPECT_TRUE(ws().hasPendingSave()) << "the first change does";
  NotificationCenter::shared().post(Notes::workspaceSaveRequested);
  EXPECT_FALSE(ws().hasPendingSave()) << "written at once, the debounce cancelled";
  EXPECT_TRUE(store_->load(u"local"_s));
  Q_UNUSED(v);
  // The first view is released before others are built on the same store.
  view_.reset();

  // An expired session counts as none.
  AccountSession::save(AccountSession::Stored{u"old@example.com"_s, u"t"_s, 1, std::nullopt});
  // Starts from an empty set of services with no revealer, beeper or panel maker; construction and
  // restoring have to work without them.
  ContentView::Services s;
  s.store = store_.get();
  s.workspace = services();
  s.scheduler = &scheduler_;
  ContentView expired(s, nullptr);
  EXPECT_EQ(expired.workspace()->accountKey(), u"local"_s);

  // The local end-to-end environment ignores the snapshot.
  s.workspace.localE2ETest = true;
  // The snapshot saved above is still on disk, so a single blank task here proves that it was
  // skipped and not merely absent.
  ContentView e2e(s, nullptr);
  ASSERT_EQ(e2e.workspace()->sessions().size(), 1u);
  EXPECT_TRUE(TaskWorkspace::isBlank(*e2e.workspace()->currentSession()));
  EXPECT_EQ(e2e.workspace()->openSessionIDs().size(), 1u);

  // No snapshot: one open, selected, blank task.
  QDir(folder_.filePath(u"projects"_s)).removeRecursively();
  // Switched back off so that the blank task below comes from the missing snapshot and not from
  // the end-to-end flag.
  s.workspace.localE2ETest = false;
  ContentView fresh(s, nullptr);
  ASSERT_EQ(fresh.workspace()->sessions().size(), 1u);
  EXPECT_EQ(fresh.workspace()->selectedID(), fresh.workspace()->sessions()[0]->id());
  EXPECT_TRUE(TaskWorkspace::isBlank(*fresh.workspace()->currentSession()));
}

// Checks the docking arithmetic alone, with no view or panel. The visible frame covers x from 0 to
// 1440 and y from 25 to 860.
TEST_F(ContentViewTest, DockingUsesTheVisibleFrame) {
  const QRectF visible(0, 25, 1440, 835);
  // The ball is drawn 9 points inside its 76 point frame, and docks when its edge is at most 28
  // points from the screen's. On the left, a frame at 19 has the ball's edge at 28 and docks at
  // -9, which puts that edge at 0; a frame at 20 gives 29 and stays. On the right, a frame at 1345
  // ends the ball at 1412, 28 short of 1440, and docks at 1373.
  const struct {
    double x;
    std::optional<FloatingDockEdge> edge;
    double placedX;
  } table[] = {
      {0 + 28 - 9, FloatingDockEdge::left, -9},  // the ball's left edge 28 in
      {0 + 29 - 9, std::nullopt, 20},
      {-200, FloatingDockEdge::left, -9},
      {1440 - 28 - 76 + 9, FloatingDockEdge::right, 1440 - 76 + 9},
      {1440 - 29 - 76 + 9, std::nullopt, 1440 - 29 - 76 + 9},
      {600, std::nullopt, 600},
  };
  for (const auto& row : table) {
    // Each row is dropped at y = 10, above the visible top, so the vertical clamp to 25 is checked
    // whether or not the ball docks.
    const FloatingDock::Placement p = FloatingDock::afterDrag(QRectF(row.x, 10, 76, 76), visible);
    EXPECT_EQ(p.edge, row.edge) << row.x;
    EXPECT_DOUBLE_EQ(p.frame.x(), row.placedX) << row.x;
    EXPECT_DOUBLE_EQ(p.frame.y(), 25) << "clamped below the top panel";
    // Animation goes with docking: a ball that stays where it was dropped is placed without it.
    EXPECT_EQ(p.animated, row.edge.has_value());
  }
  // Kept inside at the bottom too.
  EXPECT_DOUBLE_EQ(FloatingDock::afterDrag(QRectF(600, 900, 76, 76), visible).frame.y(), 860 - 76);
  // Hidden: 18 points of the ball stay on screen.
  const QRectF left = FloatingDock::hidden(FloatingDockEdge::left, QRectF(-9, 300, 76, 76), visible);
  // The frame's right edge must be at 27, because its outer 9 points are empty; that puts the
  // frame's x at -49.
  EXPECT_DOUBLE_EQ(left.right() - 9, 18);
  const QRectF right = FloatingDock::hidden(FloatingDockEdge::right, QRectF(1373, 300, 76, 76), visible);
  // The mirror case: the frame starts at 1413, the ball at 1422, and 1440 - 1422 leaves 18.
  EXPECT_DOUBLE_EQ(1440 - (right.left() + 9), 18);
}

// Follows one ball through docking, hiding, hovering and restoring. The steps build on each
// other's timer state, so they cannot be reordered.
TEST_F(ContentViewTest, ADockedBallHidesAfterThePointerLeavesUnlessItComesBack) {
  view().enterFloatingMode();
  ASSERT_NE(panel_, nullptr);
  EXPECT_TRUE(panel_->shown);
  EXPECT_FALSE(window_->isVisible());
  EXPECT_EQ(panel_->frame(), QRectF(1300 - 76, 100, 76, 76)) << "at the window's top-right corner";

  // Dropped near the left edge: docked; the pointer is outside, so it hides.
  view().floatingDragStarted();
  // Moves the frame between the start and end of the drag, as the pointer would. At x = 10 the
  // ball's edge is at 19, within the 28 points that dock it.
  panel_->frame_.moveTo(10, 300);
  view().floatingDragEnded();
  EXPECT_EQ(view().floatingDockEdge(), FloatingDockEdge::left);
  EXPECT_DOUBLE_EQ(panel_->frame().x(), -9);
  // One millisecond short of the delay nothing may have moved; the next advance reaches 450 and
  // the ball hides.
  scheduler_.advance(std::chrono::milliseconds(449));
  EXPECT_DOUBLE_EQ(panel_->frame().x(), -9);
  scheduler_.advance(std::chrono::milliseconds(1));
  EXPECT_DOUBLE_EQ(panel_->frame().right() - 9, 18) << "18 points of the ball stay visible";

  // Over the sliver: out again; leaving and coming back within 0.45 s keeps it.
  view().floatingHoverChanged(true);
  EXPECT_DOUBLE_EQ(panel_->frame().x(), -9);
  view().floatingHoverChanged(false);
  // The hide is pending for 300 of its 450 ms when the pointer returns. Another 600 ms then pass,
  // well beyond the old deadline, so a hide that was not called off would show in the last check.
  scheduler_.advance(std::chrono::milliseconds(300));
  view().floatingHoverChanged(true);
  scheduler_.advance(std::chrono::milliseconds(600));
  EXPECT_DOUBLE_EQ(panel_->frame().x(), -9);

  // A restore with a hide pending: the hide does nothing.
  view().floatingHoverChanged(false);
  // Held across the restore so its closed flag can be read afterwards. This needs the view to keep
  // the panel object alive until the restore call has returned and to delete it later.
  FakePanel* panel = panel_;
  view().restoreFromFloatingMode();
  EXPECT_TRUE(panel->closed);
  EXPECT_TRUE(window_->isVisible());
  EXPECT_FALSE(view().floatingMode());
  // Runs past the 450 ms of the hide that was pending at the restore; it must find no panel to
  // move, and the view must have dropped its pointer.
  scheduler_.advance(std::chrono::milliseconds(600));
  EXPECT_EQ(view().floatingPanel(), nullptr);
}

TEST_F(ContentViewTest, TheBallRestoresOnAClickAndMovesOnADrag) {
  view().enterFloatingMode();
  ASSERT_NE(ball_, nullptr);
  // The starting corner, x = 1224. It also serves the second half, because the window has not
  // moved and the ball opens at the same place again, so the drag ends at 1227.
  const QPointF start = panel_->frame().topLeft();
  ball_->pressed(QPointF(500, 500));
  // Two points on each axis is about 2.8 in a straight line, still under the 3 that make a drag
  // below, so this counts as a click by either measure.
  ball_->moved(QPointF(502, 498));
  ball_->released();
  EXPECT_FALSE(view().floatingMode()) << "2 points is a click";

  view().enterFloatingMode();
  ball_->pressed(QPointF(500, 500));
  ball_->moved(QPointF(503, 500));
  ball_->released();
  EXPECT_TRUE(view().floatingMode()) << "3 points is a drag";
  EXPECT_DOUBLE_EQ(panel_->frame().x(), start.x() + 3);
}

TEST_F(ContentViewTest, TheBallShowsTheTasksProgress) {
  ProjectSession& task = current();
  FloatingWorkspaceView ball(&task, {});
  EXPECT_EQ(ball.percentText(), u"0%"_s) << "idle";
  task.setStage(Stage::processing);
  // Percentages round half up and stay within 0 and 100: 0.425 is 42.5 and shows 43, 0.005 is 0.5
  // and shows 1, 0.0049 shows 0. NaN compares false with any bound, so a plain range check can let
  // it through; it has to read as 0.
  const std::pair<double, QString> table[] = {{0.425, u"43%"_s}, {0.005, u"1%"_s}, {0.0049, u"0%"_s},
                                              {1.7, u"100%"_s}, {-1, u"0%"_s},
                                              {std::numeric_limits<double>::quiet_NaN(), u"0%"_s}};
  for (const auto& [progress, text] : table) {
    task.setProgress(progress);
    EXPECT_EQ(ball.percentText(), text) << progress;
  }
  task.setProgress(0.42);
  EXPECT_EQ(ball.accessibleName(), u"恢复完整窗口，当前进度 42%"_s);
  task.setIsPaused(true);
  EXPECT_TRUE(ball.paused());
  // Progress is still 0.42 and the task is still marked paused, yet done must win and fill the
  // ring completely.
  task.setStage(Stage::done);
  EXPECT_TRUE(ball.done());
  EXPECT_DOUBLE_EQ(ball.progressFraction(), 1);
}

// Views.

class ContentViewViewTest : public ContentViewTest {
 protected:
  void SetUp() override {
    ContentViewTest::SetUp();
    // Animated parts are drawn from this clock, so a fixed time makes the grabbed pictures
    // repeatable. The clock is shared by the process and is released again in TearDown.
    AnimationClock::shared().freeze(800000000.3);
  }
  void TearDown() override {
    AnimationClock::shared().unfreeze();
    ContentViewTest::TearDown();
  }
  // The signed-in window's whole layout in the fixture (its coachmark
  // already seen); its root item, or none when it failed to load.
  static QQuickItem* showLayout(test::ViewFixture& fixture) {
    // Set before loading, as the layout creates its own content view that reads the application's
    // defaults and not the fixture's defaults_.
    UserDefaults::standard().set(u"didShowParallelTaskCoachmarkV2"_s, true);
    return fixture.loadQml(QByteArrayLiteral("import QtQuick\nimport Vorlane.MainWindow\n"
                                             "ContentViewLayout {}"));
  }
};

TEST_F(ContentViewViewTest, TheBallAtFortyTwoPercentAndDone) {
  ProjectSession& task = current();
  task.setStage(Stage::processing);
  task.setProgress(0.42);
  FloatingWorkspaceView ball(&task, {});
  for (const bool done : {false, true}) {
    if (done) task.setStage(Stage::done);
    // A new scene for each state, so the done picture holds nothing of an animation begun at 42
    // percent.
    test::ViewFixture fixture(QSize(76, 76));
    QQuickItem* root = fixture.loadQml(
        QByteArrayLiteral("import QtQuick\nimport Vorlane.MainWindow\n"
                          "Item { property alias model: face.model\n FloatingBall { id: face; anchors.centerIn: parent } }"),
        {{u"model"_s, QVariant::fromValue(&ball)}});
    ASSERT_NE(root, nullptr);
    fixture.advance(std::chrono::milliseconds(200));
    EXPECT_TRUE(test::matchesReference(fixture.grab(), done ? u"ui/main_window/references/ball_done.png"_s
                                                            : u"ui/main_window/references/ball_42.png"_s,
                                       {8, 0.02}));
  }
}

// The ball's own window as the program makes it: the restore runs inside the
// window's pointer handler, and the second click of a double click still
// reaches the window on its way out.
TEST_F(ContentViewViewTest, AClickOrDoubleClickOnTheBallsWindowBringsTheWorkspaceBack) {
  test::ViewFixture fixture(QSize(1200, 760));
  QQuickItem* root = showLayout(fixture);
  ASSERT_NE(root, nullptr);
  // The view the layout made for itself. The fixture's view() and its fake panel take no part
  // here, so a real ball window appears.
  auto* content = root->property("model").value<ContentView*>();
  ASSERT_NE(content, nullptr);
  // Finds the ball among the application's windows, since panel_ is filled by the fake maker
  // alone. Returns null when no ball is visible.
  auto shownBall = []() -> QQuickWindow* {
    for (QWindow* window : QGuiApplication::topLevelWindows())
      if (window->isVisible() && ContentView::isFloatingPanelWindow(*window)) return qobject_cast<QQuickWindow*>(window);
    return nullptr;
  };

  for (const bool doubleClick : {false, true}) {
    SCOPED_TRACE(doubleClick ? "double click" : "click");
    content->enterFloatingMode();
    ASSERT_TRUE(content->floatingMode());
    EXPECT_FALSE(fixture.window().isVisible());
    // A QPointer turns null when the window is deleted, which is how the end of the loop can check
    // for deletion; a raw pointer would dangle.
    QPointer<QQuickWindow> ball = shownBall();
    ASSERT_NE(ball, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ball.data()));
    const QPoint centre(38, 38);
    // Qt's simulated double click also sends the first press and release, so the restore begins
    // before the remaining events arrive at the same window.
    if (doubleClick)
      QTest::mouseDClick(ball.data(), Qt::LeftButton, {}, centre);
    else
      QTest::mouseClick(ball.data(), Qt::LeftButton, {}, centre);
    EXPECT_FALSE(content->floatingMode());
    EXPECT_TRUE(fixture.window().isVisible());
    // The workspace is back as soon as the click returns, but the ball's window may be deleted
    // only after its own handler has finished, so pending work has to run first.
    settle();
    EXPECT_TRUE(ball.isNull()) << "the ball's window is gone once its click is over";
    EXPECT_EQ(shownBall(), nullptr);
  }
}

TEST_F(ContentViewViewTest, TheWholeWindowWithTasks) {
  // Saved and released before view() is first called in the loop, so the view starts by restoring
  // these two tasks.
  for (const QString& name : {u"采访 01"_s, u"发布会"_s}) addTaskWithMedia(name + u".mp4"_s);
  workspace().saveNow(false);
  workspace_.reset();
  defaults_->set(u"didShowParallelTaskCoachmarkV2"_s, true);
  for (const AppSkin skin : {AppSkin::business, AppSkin::forest}) {
    const QString skinName = skin == AppSkin::forest ? u"forest"_s : u"business"_s;
    SkinController::shared().setSkin(skin);
    test::ViewFixture fixture(QSize(1200, 760));
    // Shows the top bar and the stage host side by side without the full layout. Both models are
    // read anew for each skin, because a skin switch replaces the top bar.
    QQuickItem* root = fixture.loadQml(QByteArrayLiteral(
        "import QtQuick\nimport Vorlane.MainWindow\n"
        "Item { property alias model: topBar.model; property alias stage: stage.model\n"
        "  WorkspaceTopBarView { id: topBar; x: 56; width: parent.width - 56 }\n"
        "  SessionStageHostView { id: stage; x: 48; y: 44; width: parent.width - 96; height: parent.height - 76 } }"),
        {{u"model"_s, QVariant::fromValue(view().topBar())}, {u"stage"_s, QVariant::fromValue(view().stageHost())}});
    ASSERT_NE(root, nullptr);
    fixture.advance(std::chrono::milliseconds(400));
    EXPECT_TRUE(test::matchesReference(fixture.grab(), u"ui/main_window/references/window_"_s + skinName + u".png"_s,
                                       {10, 0.05}));
  }
}

TEST_F(ContentViewViewTest, TheEmptyWorkspaceWindowScalesItsDesignAtBothSizes) {
  // The layout's own content view reads the application's defaults (a private test home).
  UserDefaults::standard().set(u"didShowParallelTaskCoachmarkV2"_s, true);
  for (const AppSkin skin : {AppSkin::business, AppSkin::forest}) {
    const QString skinName = skin == AppSkin::forest ? u"forest"_s : u"business"_s;
    SkinController::shared().setSkin(skin);
    // The width is part of the reference picture's name, so sizes listed here need different
    // widths.
    for (const QSize size : {QSize(1560, 968), QSize(960, 595)}) {
      SCOPED_TRACE(QStringLiteral("%1 %2").arg(skinName).arg(size.width()).toStdString());
      test::ViewFixture fixture(size);
      QQuickItem* root = fixture.loadQml(QByteArrayLiteral("import QtQuick\nimport Vorlane.MainWindow\n"
                                                           "ContentViewLayout {}"));
      ASSERT_NE(root, nullptr);
      fixture.advance(std::chrono::milliseconds(400));
      // The design fits the window's height (868 + 44) and is centred across.
      const double scale = std::min(size.width() / 1400.0, size.height() / 912.0);
      QQuickItem* stage = findNamed(root, u"vorl.main.stage"_s);
      ASSERT_NE(stage, nullptr);
      // Mapping to the scene applies the design's scaling, which width() leaves out. Height is the
      // tighter limit at both sizes: 968 / 912 is about 1.061 and makes the 1304 wide stage about
      // 1384, while 595 / 912 is about 0.652 and makes it about 851.
      const QRectF shown = stage->mapRectToScene(QRectF(0, 0, stage->width(), stage->height()));
      EXPECT_NEAR(shown.width(), (1400 - 96) * scale, 0.5);
      EXPECT_NEAR(shown.center().x(), size.width() / 2.0, 0.5);
      EXPECT_NEAR(shown.bottom(), (912 - 32) * scale, 0.5);
      // The reference is half size too; smooth scaling averages neighbouring pixels, so small
      // differences in edge drawing weigh less.
      const QImage small = fixture.grab().scaled(size / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      EXPECT_TRUE(test::matchesReference(
          small, QStringLiteral("ui/main_window/references/empty_window_%1_%2.png").arg(size.width()).arg(skinName),
          {10, 0.02}));
    }
  }
}

// The window's backdrop draws its lighter blur exactly while the current
// task is processing.
TEST_F(ContentViewViewTest, TheBackdropReducesItsBlurWhileTheTaskProcesses) {
  test::ViewFixture fixture(QSize(1200, 760));
  QQuickItem* root = showLayout(fixture);
  ASSERT_NE(root, nullptr);
  auto* content = root->property("model").value<ContentView*>();
  ASSERT_NE(content, nullptr);
  QQuickItem* backdrop = findNamed(root, u"matteGradientBackground"_s);
  ASSERT_NE(backdrop, nullptr);
  ProjectSession& task = *content->workspace()->currentSession();
  EXPECT_FALSE(backdrop->property("reduceProgressBlur").toBool());
  // Processing comes twice so that the blur must also switch back after having been restored, and
  // both other stages are seen to end it.
  for (const auto& [stage, reduced] : {std::pair{Stage::processing, true}, std::pair{Stage::done, false},
                                       std::pair{Stage::processing, true}, std::pair{Stage::idle, false}}) {
    task.setStage(stage);
    EXPECT_EQ(backdrop->property("reduceProgressBlur").toBool(), reduced) << int(stage);
  }
}

TEST_F(ContentViewViewTest, TheWholeWindowRestoresItsTasksInEachSkin) {
  UserDefaults::standard().set(u"didShowParallelTaskCoachmarkV2"_s, true);
  {
    // The application's own store, which the layout's content view restores from.
    TaskWorkspace saved(ProjectSnapshotStore::shared(), services());
    giveMedia(*saved.currentSession(), u"采访 01.mp4"_s);
    saved.newTask();
    giveMedia(*saved.currentSession(), u"发布会.mp4"_s);
    saved.saveNow(false);
  }
  for (const AppSkin skin : {AppSkin::business, AppSkin::forest}) {
    const QString skinName = skin == AppSkin::forest ? u"forest"_s : u"business"_s;
    SkinController::shared().setSkin(skin);
    test::ViewFixture fixture(QSize(1560, 968));
    QQuickItem* root = fixture.loadQml(QByteArrayLiteral("import QtQuick\nimport Vorlane.MainWindow\n"
                                                         "ContentViewLayout {}"));
    ASSERT_NE(root, nullptr);
    fixture.advance(std::chrono::milliseconds(400));
    auto* content = root->property("model").value<ContentView*>();
    ASSERT_NE(content, nullptr);
    // Each skin loads a new layout, so the two tasks are restored from the store afresh in both
    // rounds.
    EXPECT_EQ(content->workspace()->openSessionIDs().size(), 2u);
    const QImage small = fixture.grab().scaled(QSize(780, 484), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_TRUE(test::matchesReference(small, u"ui/main_window/references/window_tasks_"_s + skinName + u".png"_s,
                                       {10, 0.02}));
  }
}

}  // namespace
