/*
 * Builds a modal Qt dialog from a request and hands the confirmed paths to the callback before the
 * call returns, so nothing here outlives it.
 */
#include "ui/main_window/file_chooser.h"

#include <QApplication>
#include <QFileDialog>

namespace vorlane {

QString nameFilter(const TaskWorkspaceOpenPanelRequest& request) {
  QStringList patterns;
  for (const QString& extension : request.allowedExtensions) {
    // "mp4" gives "*.mp4 *.MP4", while "MP4" gives one pattern. With the message "Pick", the
    // result is "Pick (*.mp4 *.MP4)"; Qt takes the patterns from inside the parentheses.
    patterns << QStringLiteral("*.") + extension;
    // The file system is case-sensitive; a file named "A.MP4" is still media.
    if (extension.toUpper() != extension) patterns << QStringLiteral("*.") + extension.toUpper();
  }
  return request.message + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

TaskWorkspaceFileChooser systemFileChooser() {
  return [](const TaskWorkspaceOpenPanelRequest& request, std::function<void(const QStringList&)> chosen) {
    QFileDialog dialog(QApplication::activeWindow(), request.message);
    dialog.setFileMode(request.allowsMultipleSelection ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog.setNameFilter(nameFilter(request));
    dialog.setLabelText(QFileDialog::Accept, request.prompt);
    dialog.setOption(QFileDialog::ReadOnly);
    // Cancelling returns without calling chosen, so a caller must not wait for an answer.
    if (dialog.exec() != QDialog::Accepted) return;
    const QStringList files = dialog.selectedFiles();
    if (!files.isEmpty() && chosen) chosen(files);
  };
}

}  // namespace vorlane
