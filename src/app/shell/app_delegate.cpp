#include "app/shell/app_delegate.h"

#include "app/appearance/app_skin.h"
#include "core/notification_center.h"
#include "update/running_work_question.h"
#include "workspace/base/busy_state.h"
#include "workspace/base/workspace_notifications.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace vorlane {

namespace {

QPointer<AppDelegate> currentDelegate;

bool askWithMessageBox() {
  QMessageBox box(QMessageBox::Warning, QStringLiteral("字幕还在生成中"),
                  QStringLiteral("现在关闭会丢掉当前进度，确定要关闭吗？"));
  box.setObjectName(QStringLiteral("abandonRunningWork"));
  QPushButton* keep = box.addButton(QStringLiteral("继续生成"), QMessageBox::RejectRole);
  QPushButton* abandon = box.addButton(QStringLiteral("放弃并关闭"), QMessageBox::DestructiveRole);
  box.setDefaultButton(keep);
  box.setEscapeButton(keep);
  box.exec();
  return box.clickedButton() == abandon;
}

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
    width = std::max(height / ratio, AppDelegate::minimumFittedWidth);
  }
  return {width, height};
}

}  // namespace

AppDelegate::AppDelegate(Options options, QObject* parent) : QObject(parent), options_(std::move(options)) {
  if (!options_.prompter) options_.prompter = &askWithMessageBox;
  if (!options_.hasRunningWork) options_.hasRunningWork = [] { return !BusyState::shared().activeTasks.isEmpty(); };
  if (!options_.requestWorkspaceSave) {
    options_.requestWorkspaceSave = [] {
      NotificationCenter::shared().post(WorkspaceNotifications::workspaceSaveRequested);
    };
  }
  currentDelegate = this;
  RunningWorkQuestion::install([] {
    AppDelegate* delegate = AppDelegate::current();
    return delegate == nullptr || delegate->confirmAbandonRunningWork();
  });
}

AppDelegate::~AppDelegate() {
  if (currentDelegate == this) {
    currentDelegate = nullptr;
    RunningWorkQuestion::install({});
  }
}

AppDelegate* AppDelegate::current() { return currentDelegate.data(); }

bool AppDelegate::confirmAbandonRunningWork() { return options_.prompter(); }

bool AppDelegate::applicationShouldTerminate() {
  if (options_.hasRunningWork() && !confirmAbandonRunningWork()) return false;
  options_.requestWorkspaceSave();
  return true;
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

QColor AppDelegate::workspaceBackgroundColor() {
  const AppSkin skin = AppSkin::current();
  if (skin == AppSkin::forest) return QColor::fromRgbF(0.045f, 0.128f, 0.1f);
  if (skin == AppSkin::business) return QColor::fromRgbF(0.72f, 0.75f, 0.8f);
  return QColor::fromRgbF(0.855f, 0.925f, 0.89f);
}

}  // namespace vorlane
