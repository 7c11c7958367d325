/*
 * Answers whether the system has a sound output by asking Qt Multimedia afresh on each call, and
 * forwards its change signal through one shared object.
 */
#include "ui/timeline/audio_output_devices.h"

#include <QCoreApplication>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QPointer>

namespace vorlane {

namespace {

class SystemAudioOutputDevices final : public AudioOutputDevices {
 public:
  explicit SystemAudioOutputDevices(QObject* parent) : AudioOutputDevices(parent) {
    connect(&devices_, &QMediaDevices::audioOutputsChanged, this, &AudioOutputDevices::changed);
  }
  bool hasOutput() const override { return !QMediaDevices::audioOutputs().isEmpty(); }

 private:
  QMediaDevices devices_;
};

}  // namespace

AudioOutputDevices& AudioOutputDevices::system() {
  // Goes with the application, while Qt Multimedia is still there.
  static QPointer<SystemAudioOutputDevices> devices;
  // The application object owns it; the QPointer turns null once it is deleted, so a later call
  // makes a new one.
  if (devices == nullptr) devices = new SystemAudioOutputDevices(QCoreApplication::instance());
  return *devices;
}

}  // namespace vorlane
