#include "app/shell/app_delegate.h"

#include "appearance/app_skin.h"
#include "appearance/skin_palette.h"
#include "core/notification_center.h"
#include "core/save_failures.h"
#include "core/user_defaults.h"
#include "snapshot/busy_state.h"
#include "snapshot/workspace_notifications.h"
#include "ui/update/running_work_dialog.h"
#include "update/running_work_question.h"

#include <QEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QGuiApplication>
#include <QMetaMethod>
#include <QPointer>
#include <QQuickWindow>
#include <QScreen>

#include <algorithm>

namespace vorlane {

namespace {

QPointer<AppDelegate> currentDelegate;

// The ratio-locked size inside `visible`: the width first, then the height.
QSizeF fitInside(double width, const std::optional<QRectF>& visible) {
  constexpr double ratio = AppDelegate::frameRatio;
  double height = ratio * width;
  if (!visible) return {width, height};
  if (width > visible->width()) {
    width = visible->width();
    height = ratio * width;
  }
  if (height > visible->height()) {
    height = visible->height();
    // Never wider than the screen: a screen smaller than the minimum (a
    // large scale factor) gets the whole visible area.
    width = std::min(std::max(height / ratio, AppDelegate::minimumFittedWidth), visible->width());
  }
  return {width, height};
}

// The window manager's frame around the window: its geometry plus the frame margins.
QRectF frameOf(const QWindow& window) { return QRectF(window.frameGeometry()); }

void applyFrame(QWindow& window, const QRectF& frame) {
  const QMargins margins = window.frameMargins();
  const QRect content = frame.toRect().marginsRemoved(margins);
  if (content != window.geometry()) window.setGeometry(content);
}

std::optional<QRectF> visibleFrameOf(const QWindow& window) {
  QScreen* screen = window.screen() != nullptr ? window.screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return std::nullopt;
  return QRectF(screen->availableGeometry());
}

// A window that belongs to another (a dialog over it) stands for that one.
QWindow* owningWindow(QWindow* window) {
  while (window != nullptr && window->transientParent() != nullptr) window = window->transientParent();
  return window;
}

// Whether a signal of another object has a receiver: QObject keeps the
// question for itself and its subclasses, so it is asked through a pointer
// to the member taken in a subclass.
struct SignalReceivers : QObject {
  static bool connected(const QObject& object, const QMetaMethod& signal) {
    return (object.*&SignalReceivers::isSignalConnected)(signal);
  }
};

// A Qt Quick window whose closing signal is handled answers its own close requests.
bool answersItsOwnClose(const QWindow& window) {
  const auto* quick = qobject_cast<const QQuickWindow*>(&window);
  return quick != nullptr && SignalReceivers::connected(*quick, QMetaMethod::fromSignal(&QQuickWindow::closing));
}

// "修改未能保存", every file that failed and why, "再试一次" (the default) or
// "仍然退出"; true for the former.
bool askRetryUnsavedWork() {
  QMessageBox alert;
  alert.setObjectName(QStringLiteral("unsavedWorkQuestion"));
  alert.setIcon(QMessageBox::Warning);
  alert.setWindowModality(Qt::ApplicationModal);
  alert.setTextFormat(Qt::PlainText);
  alert.setText(QStringLiteral("修改未能保存"));
  alert.setInformativeText(SaveFailures::shared().unsavedChanges() +
                           QStringLiteral("\n问题解决后点“再试一次”即可保存；现在退出会丢掉未保存的修改。"));
  QPushButton* retry = alert.addButton(QStringLiteral("再试一次"), QMessageBox::AcceptRole);
  QPushButton* quit = alert.addButton(QStringLiteral("仍然退出"), QMessageBox::DestructiveRole);
  alert.setDefaultButton(retry);
  alert.setEscapeButton(retry);
  alert.exec();
  return alert.clickedButton() != quit;
}

}  // namespace

AppDelegate::AppDelegate(Options options, QObject* parent) : QObject(parent), options_(std::move(options)) {
  if (!options_.prompter) options_.prompter = [] { return askAbandonRunningWork(); };
  if (!options_.hasRunningWork) options_.hasRunningWork = [] { return !BusyState::shared().activeTasks.isEmpty(); };
  if (!options_.requestWorkspaceSave) {
    options_.requestWorkspaceSave = [] {
      NotificationCenter::shared().post(WorkspaceNotifications::workspaceSaveRequested);
    };
  }
  if (!options_.abandonRunningWork) {
    options_.abandonRunningWork = [] {
      NotificationCenter::shared().post(WorkspaceNotifications::workspaceWorkAbandoned);
    };
  }
  // Every kind counts (the workspace, the glossary and the settings), but
  // only for changes the user made: what the program noted by itself in a
  // record it may not write over is no loss to ask about at every close.
  if (!options_.workUnsaved) options_.workUnsaved = [] { return SaveFailures::shared().hasUnsavedChanges(); };
  if (!options_.retryUnsavedPrompter) options_.retryUnsavedPrompter = [] { return askRetryUnsavedWork(); };
  currentDelegate = this;
  setCurrent(this);
  RunningWorkQuestion::install([] {
    AppDelegate* delegate = AppDelegate::current();
    return delegate == nullptr || delegate->confirmAbandonRunningWork();
  });
}

AppDelegate::~AppDelegate() {
  resizeSettle_.cancel();
  if (workspaceWindow_ != nullptr) workspaceWindow_->removeEventFilter(this);
  leave(this);
  if (currentDelegate == this) {
    currentDelegate = nullptr;
    RunningWorkQuestion::install({});
  }
}

AppDelegate* AppDelegate::current() { return currentDelegate.data(); }

bool AppDelegate::confirmAbandonRunningWork() { return options_.prompter(); }

bool AppDelegate::applicationShouldTerminate() {
  if (options_.hasRunningWork()) {
    if (!confirmAbandonRunningWork()) return false;
    // Now, not when the program's objects go: an export that could still
    // finish in between would leave the video the user gave up.
    options_.abandonRunningWork();
  }
  options_.requestWorkspaceSave();
  while (options_.workUnsaved() && options_.retryUnsavedPrompter()) options_.requestWorkspaceSave();
  return true;
}

Scheduler& AppDelegate::scheduler() const {
  return options_.scheduler != nullptr ? *options_.scheduler : Scheduler::main();
}

UserDefaults& AppDelegate::defaults() const {
  return options_.defaults != nullptr ? *options_.defaults : UserDefaults::standard();
}

void AppDelegate::applicationDidFinishLaunching() {
  if (launched_) return;
  launched_ = true;
  // A change of the screens' arrangement or of the space panels leave.
  const auto watchScreen = [this](QScreen* screen) {
    connect(screen, &QScreen::availableGeometryChanged, this, &AppDelegate::refitWorkspaceWindow);
  };
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    for (QScreen* screen : QGuiApplication::screens()) watchScreen(screen);
    connect(app, &QGuiApplication::screenAdded, this, [this, watchScreen](QScreen* screen) {
      watchScreen(screen);
      refitWorkspaceWindow();
    });
    connect(app, &QGuiApplication::screenRemoved, this, &AppDelegate::refitWorkspaceWindow);
    connect(app, &QGuiApplication::primaryScreenChanged, this, &AppDelegate::refitWorkspaceWindow);
  }
  scheduler().after(launchConfigurationDelay, [this] { selectLaunchWindow(); }, this);
}

void AppDelegate::selectLaunchWindow() {
  QWindow* window = owningWindow(QGuiApplication::focusWindow());
  if (window == nullptr) {
    for (QWindow* candidate : QGuiApplication::topLevelWindows()) {
      if (candidate->isVisible() && candidate->transientParent() == nullptr) {
        window = candidate;
        break;
      }
    }
  }
  if (window != nullptr) adoptWorkspaceWindow(window);
}

void AppDelegate::adoptWorkspaceWindow(QWindow* window) {
  window = owningWindow(window);
  if (window == nullptr || window == workspaceWindow_ || !isAdoptable(*window)) return;
  if (workspaceWindow_ != nullptr) workspaceWindow_->removeEventFilter(this);
  disconnect(screenChanged_);
  resizeSettle_.cancel();
  workspaceWindow_ = window;
  configureWorkspaceWindow(*window);
}

QSizeF AppDelegate::configuredSize(const QSizeF& current, bool promoted) {
  const bool small = current.width() <= 961 && current.height() <= 596;
  if (promoted && !small) return current;
  return {std::max(enlargementWidth, current.width()), std::max(enlargementHeight, current.height())};
}

void AppDelegate::configureWorkspaceWindow(QWindow& window) {
  if (!isAdoptable(window)) return;
  // The window manager draws the titlebar and moves the window; the
  // full-size content and titlebar settings have no counterpart.
  if (auto* quick = qobject_cast<QQuickWindow*>(&window)) quick->setColor(workspaceBackgroundColor());
  window.show();
  window.raise();
  window.requestActivate();
  window.setSizeIncrement(QSize(1, 1));
  window.setMinimumSize(workspaceMinimumContentSize(window));

  const QRectF frame = frameOf(window);
  const bool promoted = defaults().boolValue(QString::fromLatin1(promotedWindowKey)).value_or(false);
  const QSizeF size = configuredSize(frame.size(), promoted);
  if (!promoted || size != frame.size())
    defaults().set(QString::fromLatin1(promotedWindowKey), true, SaveFailures::Changes::programs);
  applyFrame(window, fittedFrame(QRectF(frame.topLeft(), size), window.screen()));

  // The window's own close handling (the program's window asks the same
  // guard through the application) stays in place.
  guardsClose_ = !answersItsOwnClose(window);
  window.installEventFilter(this);
  screenChanged_ = connect(&window, &QWindow::screenChanged, this, &AppDelegate::refitWorkspaceWindow);
}

void AppDelegate::refitWorkspaceWindow() {
  QWindow* window = workspaceWindow_;
  if (window == nullptr || !isAdoptable(*window)) return;
  window->setMinimumSize(workspaceMinimumContentSize(*window));
  if (window->windowStates() & (Qt::WindowMaximized | Qt::WindowFullScreen)) return;
  applyFrame(*window, fittedFrame(frameOf(*window), window->screen()));
}

bool AppDelegate::eventFilter(QObject* watched, QEvent* event) {
  if (watched != workspaceWindow_) return false;
  if (event->type() == QEvent::Close && guardsClose_) {
    if (!windowShouldClose()) {
      event->ignore();
      return true;
    }
  } else if (event->type() == QEvent::Resize) {
    // The window manager resizes freely; the ratio is restored once the user lets go.
    resizeSettle_.cancel();
    resizeSettle_ = scheduler().after(resizeSettleDelay, [this] { settleUserResize(); }, this);
  }
  return false;
}

void AppDelegate::settleUserResize() {
  QWindow* window = workspaceWindow_;
  if (window == nullptr || !isAdoptable(*window)) return;
  // Maximised and full-screen frames are the window manager's; on Wayland
  // a client cannot size its window after the compositor's resize.
  if (window->windowStates() & (Qt::WindowMaximized | Qt::WindowFullScreen)) return;
  if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return;
  const QRectF frame = frameOf(*window);
  applyFrame(*window, QRectF(frame.topLeft(), ratioLockedSize(frame.size(), visibleFrameOf(*window))));
}

QRectF AppDelegate::fittedFrame(const QRectF& frame, const std::optional<QRectF>& visible) {
  if (!visible) return frame;
  const auto [width, height] = fitInside(std::max(frame.width(), minimumFittedWidth), visible);
  const double x = std::min(visible->right() - width, std::max(frame.x(), visible->left()));
  const double y = std::min(visible->bottom() - height, std::max(frame.y(), visible->top()));
  return {x, y, width, height};
}

QRectF AppDelegate::fittedFrame(const QRectF& frame, QScreen* screen) {
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return frame;
  return fittedFrame(frame, QRectF(screen->availableGeometry()));
}

QSizeF AppDelegate::ratioLockedSize(const QSizeF& proposed, const std::optional<QRectF>& visible) {
  return fitInside(std::max(minimumFittedWidth, proposed.width()), visible);
}

QRectF AppDelegate::zoomedFrame(const QRectF& defaultFrame, const std::optional<QRectF>& visible) {
  const QSizeF size = fitInside(std::max(minimumFittedWidth, defaultFrame.width()), visible);
  QRectF frame(QPointF(), size);
  frame.moveCenter(defaultFrame.center());
  return frame;
}

QColor AppDelegate::workspaceBackgroundColor() { return skinWorkspaceWindow(); }

}  // namespace vorlane
