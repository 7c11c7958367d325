#pragma once

// The program's answer to a session's questions: the export-format alert
// with its options form, the session's other alerts as in-window sheets, and
// the save dialog. Each question waits in a local event loop, so the window
// keeps drawing and the session's flow reads straight on.

#include "session/session_prompter.h"
#include "snapshot/subtitle_export_options_accessory.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqml.h>

#include <functional>
#include <memory>
#include <optional>

class QEventLoop;
class QWindow;

namespace vorlane {

class UserDefaults;

class SessionDialogs : public QObject, public SessionPrompter {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the application")
  // "" (nothing asked), "alert" or "format".
  Q_PROPERTY(QString kind READ kind NOTIFY changed)
  Q_PROPERTY(QString message READ message NOTIFY changed)
  Q_PROPERTY(QString informativeText READ informativeText NOTIFY changed)
  Q_PROPERTY(QStringList buttons READ buttons NOTIFY changed)
  Q_PROPERTY(bool warning READ warning NOTIFY changed)
  Q_PROPERTY(vorlane::SubtitleExportOptionsAccessory* options READ options NOTIFY changed)

 public:
  // Shows the save dialog; the chosen path or none.
  using SaveDialog = std::function<std::optional<QString>(const SaveLocation&, QWindow* parent)>;

  // `defaults` holds the form's preferences; none: UserDefaults::standard().
  explicit SessionDialogs(UserDefaults* defaults = nullptr, QObject* parent = nullptr);
  ~SessionDialogs() override;

  // The window the dialogs belong to (the save dialog stays above it).
  void setWindow(QWindow* window) { window_ = window; }
  // In place of Qt's file dialog (tests).
  void setSaveDialog(SaveDialog dialog) { saveDialog_ = std::move(dialog); }

  std::optional<int> alert(const Alert& alert) override;
  std::optional<FormatAnswer> chooseExportFormat(const FormatChoice& choice) override;
  std::optional<QString> chooseSaveLocation(const SaveLocation& location) override;

  const QString& kind() const { return kind_; }
  const QString& message() const { return message_; }
  const QString& informativeText() const { return informativeText_; }
  const QStringList& buttons() const { return buttons_; }
  bool warning() const { return warning_; }
  SubtitleExportOptionsAccessory* options() const { return options_.get(); }
  bool asking() const { return loop_ != nullptr; }

  // The button pressed, by index; anything outside the buttons cancels.
  Q_INVOKABLE void answer(int button);
  // Closes whatever is asked as cancelled (Escape, the window closing).
  Q_INVOKABLE void cancel() { answer(-1); }

  // Qt's own save dialog: the title, the message above the fields, the
  // folder and name, the prompt on its accept button, and the extension.
  static std::optional<QString> runFileDialog(const SaveLocation& location, QWindow* parent);
  // The chosen path with the extension the format asks for.
  static QString withExtension(const QString& path, const QString& extension);

 Q_SIGNALS:
  void changed();

 private:
  // Shows the current question and waits for the button's index (-1:
  // closed another way); none when these dialogs were destroyed meanwhile.
  std::optional<int> ask();
  void clear();

  UserDefaults* defaults_;
  QPointer<QWindow> window_;
  SaveDialog saveDialog_;
  QString kind_;
  QString message_;
  QString informativeText_;
  QStringList buttons_;
  bool warning_ = false;
  std::unique_ptr<SubtitleExportOptionsAccessory> options_;
  QEventLoop* loop_ = nullptr;
  int answer_ = -1;
};

}  // namespace vorlane
