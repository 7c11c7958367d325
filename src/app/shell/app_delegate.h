#pragma once

#include "core/scheduler.h"
#include "ui/main_window/workspace_window_host.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QScreen>
#include <QSizeF>
#include <QWindow>

#include <functional>
#include <optional>

namespace vorlane {

class UserDefaults;

// The application's delegate: the quit and close guards, the question asked
// before running work is abandoned, and the workspace window's frame rules
// (fitted to the screen's visible area at a height of 0.62 × width). It
// adopts the workspace window, sizes it once to the workbench size and keeps
// it fitted when its screen changes; the window manager keeps its own
// decorations. Main thread only; one per process, reached through
// `current()`. Frames are in Qt's top-left screen coordinates and include the
// window manager's frame.
class AppDelegate : public QObject, public WorkspaceWindowHost {
  Q_OBJECT

 public:
  static constexpr double frameRatio = 0.62;
  static constexpr double minimumFittedWidth = 960;
  // Where the screen has room (workspaceMinimumContentSize).
  static constexpr double minimumContentWidth = kWorkspaceMinimumContentSize.width();
  static constexpr double minimumContentHeight = kWorkspaceMinimumContentSize.height();
  static constexpr double enlargementWidth = 1560;
  static constexpr double enlargementHeight = 968;
  static constexpr double adoptionGuardWidth = 120;
  static constexpr std::chrono::milliseconds launchConfigurationDelay{300};
  // A user resize counts as finished after this long without another.
  static constexpr std::chrono::milliseconds resizeSettleDelay{300};
  static constexpr const char* promotedWindowKey = "vorl.didPromoteUnifiedWorkbenchWindowV2";

  struct Options {
    // Asks the abandon-work question; true: abandon. Empty: the modal message box.
    std::function<bool()> prompter;
    // Whether a task processes, translates or exports. Empty: BusyState::shared() lists one.
    std::function<bool()> hasRunningWork;
    // Empty: posts workspaceSaveRequested (synchronously: the saves have run
    // on return; every store tries again what it could not save).
    std::function<void()> requestWorkspaceSave;
    // Stops the running work the user gave up. Empty: posts
    // workspaceWorkAbandoned (synchronously: every task's work is cancelled
    // on return).
    std::function<void()> abandonRunningWork;
    // Whether a save of the user's work failed: the workspace, the glossary
    // or the settings. Empty: SaveFailures::shared() says so.
    std::function<bool()> workUnsaved;
    // Asks what to do with work that could not be saved; true: try again.
    // Empty: the modal message box ("再试一次" / "仍然退出").
    std::function<bool()> retryUnsavedPrompter;
    // The main loop's by default.
    Scheduler* scheduler = nullptr;
    // Where the one-time enlargement is remembered; the standard defaults when null.
    UserDefaults* defaults = nullptr;
  };

  // Records itself as current() and installs the abandon question for the
  // update controller.
  AppDelegate() : AppDelegate(Options()) {}
  explicit AppDelegate(Options options, QObject* parent = nullptr);
  ~AppDelegate() override;

  // The running delegate; null before it exists and after it is gone.
  static AppDelegate* current();

  // One modal warning: "继续生成" (first, default) or "放弃并关闭"; true only for the latter.
  bool confirmAbandonRunningWork();

  // The quit guard and the close guard, the same steps: while work runs and the
  // user keeps it, false with nothing posted; work the user gives up stops
  // at once (an export is never finished after it); then the save request is
  // posted and the answer is true, unless a save of the user's work failed
  // (of any kind): then the user is asked to try again (the save is posted
  // again) or to quit anyway.
  bool applicationShouldTerminate();
  bool windowShouldClose() { return applicationShouldTerminate(); }

  // Looks for the workspace window once, 0.3 s from now, and adopts it.
  void applicationDidFinishLaunching();
  // The focused window (or the window it belongs to), else the first visible
  // window that belongs to no other; adopted when found.
  void selectLaunchWindow();
  // Makes `window` (or the window it belongs to) the workspace window and
  // configures it, unless it is already that window or too narrow (a
  // maximum width of 120 or less: a utility window).
  void adoptWorkspaceWindow(QWindow* window) override;
  QWindow* workspaceWindow() const { return workspaceWindow_; }
  // The skin's background, a 960 × 595 minimum (less on a screen that holds
  // less), the one-time enlargement and a frame fitted to the window's screen; a window that answers its own
  // close request keeps doing so, any other gets the close guard.
  void configureWorkspaceWindow(QWindow& window);
  // The workspace window fitted again to its screen, its minimum too (its
  // screen or the screens' arrangement changed).
  void refitWorkspaceWindow();

  // The size a configuration gives a window of `current` size: at least
  // 1560 × 968 unless the enlargement was done and the window is larger
  // than 961 × 596.
  static QSizeF configuredSize(const QSizeF& current, bool promoted);

  // `frame` fitted into `visible` at the 0.62 ratio, never narrower than 960
  // unless the visible area is; no visible area: unchanged.
  static QRectF fittedFrame(const QRectF& frame, const std::optional<QRectF>& visible);
  // The screen's available geometry; no screen: the primary screen's; none: unchanged.
  static QRectF fittedFrame(const QRectF& frame, QScreen* screen);
  // The size a user resize ends at: at least 960 wide (or the visible width),
  // 0.62 × width high, kept inside the visible area when there is one.
  static QSizeF ratioLockedSize(const QSizeF& proposed, const std::optional<QRectF>& visible);
  // The zoomed frame: the ratio-locked size centred on the default frame's centre.
  static QRectF zoomedFrame(const QRectF& defaultFrame, const std::optional<QRectF>& visible);
  // The window's opaque background for the skin in force.
  static QColor workspaceBackgroundColor();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  static bool isAdoptable(const QWindow& window) { return window.maximumWidth() > adoptionGuardWidth; }
  Scheduler& scheduler() const;
  UserDefaults& defaults() const;
  void settleUserResize();

  Options options_;
  QPointer<QWindow> workspaceWindow_;
  bool guardsClose_ = false;
  bool launched_ = false;
  ScheduledTask resizeSettle_;
  QMetaObject::Connection screenChanged_;
};

}  // namespace vorlane
