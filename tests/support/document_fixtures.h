#pragma once

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

namespace vorlane::test {

// A zip archive holding the given entries uncompressed ("stored"), readable
// by unzip; enough to build a .docx without a zip program.
QByteArray storedZip(const std::vector<std::pair<QString, QByteArray>>& entries);

// A minimal binary Word 97 document whose body text is `text` (paragraphs
// separated by "\r"): one compound file holding a "WordDocument" stream
// with its file information block and a "1Table" stream with one piece.
QByteArray word97Document(const QString& text);

// Writes bytes to a file; false when it cannot.
bool writeFile(const QString& path, const QByteArray& bytes);

// Writes an executable /bin/sh script with the given body.
bool writeScript(const QString& path, const QByteArray& body);

}  // namespace vorlane::test
