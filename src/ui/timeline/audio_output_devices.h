#pragma once

#include <QObject>

namespace vorlane {

// Whether the machine has a sound output to play through, and word when that
// changes. The program's is the system's list; tests give their own. Main
// thread only.
class AudioOutputDevices : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  virtual bool hasOutput() const = 0;

  // The system's list (QMediaDevices), made on first use.
  static AudioOutputDevices& system();

 Q_SIGNALS:
  // Emitted after a device came or went.
  void changed();
};

}  // namespace vorlane
