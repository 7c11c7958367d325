/*
 * Words the failures of a task's inputs for the user, showing a named file by its last path
 * component instead of the whole path.
 */
#include "session/run_failure_text.h"

#include "core/script_reader.h"

#include <QFileInfo>

namespace vorlane {

QString scriptReadFailureText(const Error& error) {
  const QString prefix = QStringLiteral("读取文稿失败：");
  if (const auto* reader = dynamic_cast<const ScriptReader::ReaderError*>(&error)) {
    const QString name = QFileInfo(reader->path()).fileName();
    switch (reader->errorCase()) {
      case ScriptReader::ReaderError::Case::unzipFailed:
        return prefix + QStringLiteral("文档“%1”无法解压或内容过大，请确认它是完好的 Word 文档，或另存为 .txt 后再试").arg(name);
      case ScriptReader::ReaderError::Case::convertFailed:
        return prefix + QStringLiteral("文档“%1”无法转换为文字，请另存为 .docx 或 .txt 后再试").arg(name);
    }
  }
  // Reached by errors of other types and by a reader case the switch does not handle; an empty
  // message falls through to the general wording.
  if (!error.message().isEmpty()) return prefix + error.message();
  return prefix + QStringLiteral("文稿无法读取");
}

QString missingMediaText(const QString& mediaPath) {
  return QStringLiteral("找不到原音频或视频“%1”：文件已被删除或移动。请把它放回原处，或重新选择源文件后再识别")
      .arg(QFileInfo(mediaPath).fileName());
}

}  // namespace vorlane
