#pragma once

// The floating ball: the task's progress as a ring with the percentage, a
// check when the task is done, the warm ring while it is paused. A press
// that moves at most 2 points is a click (restore); beyond that it is a drag
// that moves the ball's window with the pointer. Main thread only.

#include <QObject>
#include <QPointer>
#include <QPointF>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace vorlane {

class ProjectSession;

class FloatingWorkspaceView : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the main window when it shrinks to the ball")
  Q_PROPERTY(double progressFraction READ progressFraction NOTIFY progressChanged)
  Q_PROPERTY(bool done READ done NOTIFY progressChanged)
  Q_PROPERTY(bool paused READ paused NOTIFY progressChanged)
  Q_PROPERTY(QString percentText READ percentText NOTIFY progressChanged)
  Q_PROPERTY(QString accessibleName READ accessibleName NOTIFY progressChanged)

 public:
  static constexpr double clickSlop = 2;

  struct Actions {
    std::function<void()> restore;
    std::function<void()> dragStarted;
    std::function<void()> dragEnded;
    std::function<void(bool inside)> hoverChanged;
    // Moves the ball's window to a top-left corner (screen coordinates).
    std::function<void(QPointF origin)> moveTo;
    // The window's top-left corner now.
    std::function<QPointF()> origin;
  };

  FloatingWorkspaceView(ProjectSession* session, Actions actions, QObject* parent = nullptr);

  double progressFraction() const;
  bool done() const;
  bool paused() const;
  // The whole percentage, halves away from zero: "42%".
  static int percent(double fraction);
  QString percentText() const { return QString::number(percent(progressFraction())) + QLatin1Char('%'); }
  QString accessibleName() const;

  // The pointer in screen coordinates.
  Q_INVOKABLE void pressed(QPointF screen);
  Q_INVOKABLE void moved(QPointF screen);
  Q_INVOKABLE void released();
  Q_INVOKABLE void hover(bool inside);
  // The accessibility action.
  Q_INVOKABLE void restore();

 Q_SIGNALS:
  void progressChanged();

 private:
  QPointer<ProjectSession> session_;
  Actions actions_;
  std::optional<QPointF> pressAt_;
  QPointF startOrigin_;
  bool moved_ = false;
};

}  // namespace vorlane
