#include "app/entry/cursor_blink_rest.h"

#include <QEvent>
#include <QGuiApplication>
#include <QtGui/qevent.h>
#include <QStyleHints>

namespace vorlane {

namespace {

// Input that someone gives the window, and the window coming to the front:
// pointer moves and the program's own events leave a resting cursor alone.
bool wakesTheCursor(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
      return true;
    case QEvent::ApplicationStateChange:
      return static_cast<QApplicationStateChangeEvent*>(event)->applicationState() == Qt::ApplicationActive;
    case QEvent::FocusIn:
      return watched->isWindowType();
    default:
      return false;
  }
}

}  // namespace

CursorBlinkRest::CursorBlinkRest(QGuiApplication& application, Scheduler& scheduler,
                                 std::chrono::milliseconds timeout)
    : application_(application),
      scheduler_(scheduler),
      timeout_(timeout),
      flashTime_(QGuiApplication::styleHints()->cursorFlashTime()) {
  application_.installEventFilter(this);
  wake();
}

CursorBlinkRest::~CursorBlinkRest() {
  application_.removeEventFilter(this);
  check_.cancel();
  if (resting_) QGuiApplication::styleHints()->setCursorFlashTime(flashTime_);
}

bool CursorBlinkRest::eventFilter(QObject* watched, QEvent* event) {
  if (wakesTheCursor(watched, event)) wake();
  return QObject::eventFilter(watched, event);
}

void CursorBlinkRest::wake() {
  lastInput_ = scheduler_.clock().monotonic();
  if (resting_) {
    resting_ = false;
    QGuiApplication::styleHints()->setCursorFlashTime(flashTime_);
  }
  // One check at a time: a burst of typing moves the time, not the task.
  if (!check_.pending()) check_ = scheduler_.after(timeout_, [this] { restWhenDue(); }, this);
}

void CursorBlinkRest::restWhenDue() {
  const std::chrono::milliseconds quiet = scheduler_.clock().monotonic() - lastInput_;
  if (quiet < timeout_) {
    check_ = scheduler_.after(timeout_ - quiet, [this] { restWhenDue(); }, this);
    return;
  }
  resting_ = true;
  QGuiApplication::styleHints()->setCursorFlashTime(0);
}

}  // namespace vorlane
