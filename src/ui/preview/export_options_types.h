#pragma once

#include "snapshot/subtitle_export_options_accessory.h"

#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqml.h>

namespace vorlane {

// The form's model as QML sees it; the export alert creates it.
struct SubtitleExportOptionsAccessoryForeign {
  Q_GADGET
  QML_FOREIGN(vorlane::SubtitleExportOptionsAccessory)
  QML_NAMED_ELEMENT(SubtitleExportOptionsAccessory)
  QML_UNCREATABLE("made by the export alert")
};

// Runs the form's timecode dialog modally: attach() hands the accessory a
// prompt that shows this object's fields in the QML dialog and waits in a
// local event loop until answer() is called.
class ExportTimecodePrompt : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool showing READ showing NOTIFY changed)
  Q_PROPERTY(QString message READ message NOTIFY changed)
  Q_PROPERTY(QString informativeText READ informativeText NOTIFY changed)
  Q_PROPERTY(QString placeholder READ placeholder NOTIFY changed)
  Q_PROPERTY(QString text READ text NOTIFY changed)
  Q_PROPERTY(QStringList buttons READ buttons NOTIFY changed)

 public:
  using QObject::QObject;
  ~ExportTimecodePrompt() override;

  bool showing() const { return loop_ != nullptr; }
  const QString& message() const { return prompt_.message; }
  const QString& informativeText() const { return prompt_.informativeText; }
  const QString& placeholder() const { return prompt_.placeholder; }
  const QString& text() const { return prompt_.text; }
  const QStringList& buttons() const { return prompt_.buttons; }

  Q_INVOKABLE void attach(vorlane::SubtitleExportOptionsAccessory* accessory);
  // `button` is the index in `buttons`; anything else counts as cancel.
  Q_INVOKABLE void answer(int button, const QString& text);

 Q_SIGNALS:
  void changed();

 private:
  SubtitleTimecodePrompt::Answer run(const SubtitleTimecodePrompt& prompt);

  SubtitleTimecodePrompt prompt_;
  SubtitleTimecodePrompt::Answer answer_;
  QEventLoop* loop_ = nullptr;
};

}  // namespace vorlane
