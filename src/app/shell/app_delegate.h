#pragma once

#include <QColor>
#include <QObject>
#include <QRectF>
#include <QSizeF>

#include <functional>
#include <optional>

class QScreen;

namespace vorlane {

// The application's delegate: the quit and close guards, the question asked
// before running work is abandoned, and the workspace window's frame rules
// (fitted to the screen's visible area at a height of 0.62 × width). Main
// thread only; one per process, reached through `current()`. Frames are in
// Qt's top-left screen coordinates.
class AppDelegate : public QObject {
  Q_OBJECT

 public:
  static constexpr double frameRatio = 0.62;
  static constexpr double minimumFittedWidth = 960;
  static constexpr double minimumContentWidth = 960;
  static constexpr double minimumContentHeight = 595;
  static constexpr double enlargementWidth = 1560;
  static constexpr double enlargementHeight = 968;
  static constexpr double adoptionGuardWidth = 120;
  static constexpr int launchConfigurationDelayMs = 300;
  static constexpr const char* promotedWindowKey = "vorl.didPromoteUnifiedWorkbenchWindowV2";

  struct Options {
    // Asks the abandon-work question; true: abandon. Empty: the modal message box.
    std::function<bool()> prompter;
    // Whether a task processes, translates or exports. Empty: BusyState::shared() lists one.
    std::function<bool()> hasRunningWork;
    // Empty: posts workspaceSaveRequested (synchronously: the save has run on return).
    std::function<void()> requestWorkspaceSave;
  };

  // Records itself as current() and installs the abandon question for the
  // update controller.
  explicit AppDelegate(Options options = {}, QObject* parent = nullptr);
  ~AppDelegate() override;

  // The running delegate; null before it exists and after it is gone.
  static AppDelegate* current();

  // One modal warning: "继续生成" (first, default) or "放弃并关闭"; true only for the latter.
  bool confirmAbandonRunningWork();

  // The quit guard and the close guard, the same steps: while work runs and the
  // user keeps it, false with nothing posted; otherwise the save request is
  // posted and the answer is true.
  bool applicationShouldTerminate();
  bool windowShouldClose() { return applicationShouldTerminate(); }

  // `frame` fitted into `visible` at the 0.62 ratio, never narrower than 960;
  // no visible area: unchanged.
  static QRectF fittedFrame(const QRectF& frame, const std::optional<QRectF>& visible);
  // The screen's available geometry; no screen: the primary screen's; none: unchanged.
  static QRectF fittedFrame(const QRectF& frame, QScreen* screen);
  // The size a user resize ends at: at least 960 wide, 0.62 × width high, kept
  // inside the visible area when there is one.
  static QSizeF ratioLockedSize(const QSizeF& proposed, const std::optional<QRectF>& visible);
  // The zoomed frame: the ratio-locked size centred on the default frame's centre.
  static QRectF zoomedFrame(const QRectF& defaultFrame, const std::optional<QRectF>& visible);
  // The window's opaque background for the skin in force.
  static QColor workspaceBackgroundColor();

 private:
  Options options_;
};

}  // namespace vorlane
