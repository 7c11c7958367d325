#pragma once

// The workbench tab button's press feedback for QML: set `pressed`, read the
// scale and opacity of workbenchTabButtonLook().

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace vorlane {

class WorkbenchTabPress : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool pressed READ pressed WRITE setPressed NOTIFY pressedChanged)
  Q_PROPERTY(double scale READ scale NOTIFY pressedChanged)
  Q_PROPERTY(double opacity READ opacity NOTIFY pressedChanged)

 public:
  using QObject::QObject;
  bool pressed() const { return pressed_; }
  void setPressed(bool pressed);
  double scale() const;
  double opacity() const;

 Q_SIGNALS:
  void pressedChanged();

 private:
  bool pressed_ = false;
};

}  // namespace vorlane
