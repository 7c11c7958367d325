#include "ui/main_window/session_dialogs.h"

#include "core/user_defaults.h"

#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QWindow>

namespace vorlane {
namespace {

// Qt's own dialog reads a name holding a double quote as a list of quoted
// names (`老王's "会议" 纪要` would save as `会议`). A save names one file:
// this one takes the name field's text as it stands, as the user sees it.
class SaveFileDialog : public QFileDialog {
 public:
  using QFileDialog::QFileDialog;

  // The path accepted from the name field as typed; none when the dialog
  // chose it itself.
  const std::optional<QString>& typedPath() const { return typedPath_; }

  void accept() override {
    typedPath_.reset();
    auto* field = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    const QString text = field != nullptr && field->isVisible() ? field->text() : QString();
    if (!text.contains(QLatin1Char('"'))) return QFileDialog::accept();
    QString path = text;
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
      path = QDir::homePath() + path.mid(1);
    path = QDir(directory().absolutePath()).absoluteFilePath(path);
    if (QFileInfo(path).isDir()) {
      // As for any other name: a folder is opened, not chosen.
      setDirectory(path);
      field->clear();
      return;
    }
    typedPath_ = path;
    QDialog::accept();
  }

 private:
  std::optional<QString> typedPath_;
};

}  // namespace

SessionDialogs::SessionDialogs(UserDefaults* defaults, QObject* parent)
    : QObject(parent), defaults_(defaults), saveDialog_(&SessionDialogs::runFileDialog) {}

SessionDialogs::~SessionDialogs() {
  if (loop_ != nullptr) loop_->quit();
}

std::optional<int> SessionDialogs::ask() {
  QEventLoop loop;
  loop_ = &loop;
  answer_ = -1;
  QPointer<SessionDialogs> self(this);
  Q_EMIT changed();
  loop.exec();
  if (!self) return std::nullopt;
  loop_ = nullptr;
  return answer_;
}

void SessionDialogs::clear() {
  kind_.clear();
  message_.clear();
  informativeText_.clear();
  buttons_.clear();
  warning_ = false;
  Q_EMIT changed();
  // QML may still read the form while the sheet closes.
  if (options_) options_.release()->deleteLater();
}

void SessionDialogs::answer(int button) {
  if (loop_ == nullptr) return;
  answer_ = button;
  loop_->quit();
}

std::optional<int> SessionDialogs::alert(const Alert& alert) {
  // One question at a time: a second one while a sheet is up counts as cancelled.
  if (loop_ != nullptr || alert.buttons.isEmpty()) return std::nullopt;
  kind_ = QStringLiteral("alert");
  message_ = alert.message;
  informativeText_ = alert.informativeText;
  buttons_ = alert.buttons;
  warning_ = alert.style == Alert::Style::warning;
  const std::optional<int> button = ask();
  if (!button) return std::nullopt;  // gone while asking: nothing of it is left to clear
  clear();
  if (*button < 0 || *button >= alert.buttons.size()) return std::nullopt;
  return button;
}

std::optional<SessionPrompter::FormatAnswer> SessionDialogs::chooseExportFormat(const FormatChoice& choice) {
  if (loop_ != nullptr || choice.optionTitles.isEmpty()) return std::nullopt;
  UserDefaults& defaults = defaults_ != nullptr ? *defaults_ : UserDefaults::standard();
  options_ = std::make_unique<SubtitleExportOptionsAccessory>(choice.optionTitles, choice.hasVideoChoice,
                                                              choice.canEmbedMedia, defaults);
  options_->setFrameRate(choice.frameRate);
  options_->setSelectedIndex(std::clamp(choice.selectedIndex, 0, int(choice.optionTitles.size()) - 1));
  kind_ = QStringLiteral("format");
  message_ = choice.message;
  informativeText_ = choice.informativeText;
  buttons_ = {QStringLiteral("继续"), QStringLiteral("取消")};
  warning_ = false;
  const std::optional<int> button = ask();
  if (!button) return std::nullopt;
  std::optional<FormatAnswer> answer;
  if (*button == 0 && options_) {
    answer = FormatAnswer{options_->selectedIndex(), options_->selectedTimeOffset(), options_->embedMediaChecked()};
  }
  clear();
  return answer;
}

std::optional<QString> SessionDialogs::chooseSaveLocation(const SaveLocation& location) {
  if (loop_ != nullptr || !saveDialog_) return std::nullopt;
  const std::optional<QString> chosen = saveDialog_(location, window_);
  if (!chosen || chosen->isEmpty()) return std::nullopt;
  return withExtension(*chosen, location.fileExtension);
}

QString SessionDialogs::withExtension(const QString& path, const QString& extension) {
  if (extension.isEmpty() || QFileInfo(path).suffix().compare(extension, Qt::CaseInsensitive) == 0) return path;
  // A name typed with a trailing dot gets the extension after that dot.
  return path + (path.endsWith(QLatin1Char('.')) ? QString() : QStringLiteral(".")) + extension;
}

std::optional<QString> SessionDialogs::runFileDialog(const SaveLocation& location, QWindow* parent) {
  SaveFileDialog dialog(nullptr, location.title);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite);  // the session asks itself, for every file it writes
  if (!location.folder.isEmpty() && QFileInfo(location.folder).isDir()) dialog.setDirectory(location.folder);
  if (!location.fileExtension.isEmpty()) {
    dialog.setNameFilter(location.fileExtension.toUpper() + QStringLiteral(" (*.") + location.fileExtension + QLatin1Char(')'));
    dialog.setDefaultSuffix(location.fileExtension);
  }
  dialog.selectFile(location.name);
  if (!location.prompt.isEmpty()) dialog.setLabelText(QFileDialog::Accept, location.prompt);
  // Qt's own dialog is a grid of widgets: the message goes above it.
  if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()); grid != nullptr && !location.message.isEmpty()) {
    auto* text = new QLabel(location.message, &dialog);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    grid->addWidget(text, grid->rowCount(), 0, 1, grid->columnCount());
  }
  dialog.setWindowModality(Qt::ApplicationModal);
  if (parent != nullptr) {
    dialog.winId();
    if (QWindow* handle = dialog.windowHandle()) handle->setTransientParent(parent);
  }
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  if (dialog.typedPath()) return QDir::cleanPath(*dialog.typedPath());
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty()) return std::nullopt;
  return QDir::cleanPath(files.constFirst());
}

}  // namespace vorlane
