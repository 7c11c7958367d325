#pragma once

#include "core/error.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>

namespace vorlane {

// Turns a user's script file into plain text and normalises script text
// before it is aligned or turned into a prompt. Stateless; the converters run
// synchronously on the calling thread (usable from a worker without an event
// loop).
struct ScriptReader {
  // The extensions offered for scripts, in menu order.
  static const QStringList supportedExtensions;

  // A plain text file larger than this is refused before it is read: the
  // longest real subtitle file or transcript is a few MB, and reading a huge
  // file whole would take the machine's memory.
  static constexpr std::int64_t maxTextFileBytes = 64LL * 1024 * 1024;

  // A word-processor document that could not be turned into text. No message
  // of its own: the caller words the failure.
  class ReaderError : public Error {
   public:
    enum class Case { unzipFailed, convertFailed };

    ReaderError(Case errorCase, QString path);

    Case errorCase() const noexcept { return case_; }
    // The script file that failed.
    const QString& path() const noexcept { return path_; }

   private:
    Case case_;
    QString path_;
  };

  // The file could not be read, was larger than any script or subtitle file
  // (maxTextFileBytes), was not UTF-8 text, or a converter program could not
  // be started.
  class FileError : public Error {
   public:
    enum class Case { unreadable, tooLarge, notUTF8, launchFailed };

    FileError(Case errorCase, QString path, const QString& detail = {});

    Case errorCase() const noexcept { return case_; }
    // The file, or for launchFailed the program, concerned.
    const QString& path() const noexcept { return path_; }

   private:
    Case case_;
    QString path_;
  };

  // The converter programs and the limits on one converter run. Tests swap in
  // fakes; the application uses the defaults.
  struct Options {
    QString unzipProgram = QStringLiteral("/usr/bin/unzip");
    // Other .doc and .wps files: antiword first, catdoc when antiword refuses.
    QString antiwordProgram = QStringLiteral("/usr/bin/antiword");
    QString catdocProgram = QStringLiteral("/usr/bin/catdoc");
    // A converter still running after this long is killed and the read fails.
    std::chrono::milliseconds timeout{60'000};
    // A converter writing more than this is killed and the read fails, so a
    // crafted document cannot fill memory.
    std::int64_t maxOutputBytes = 64LL * 1024 * 1024;
  };

  // clean(readRaw(path)).
  static QString read(const QString& path);
  static QString read(const QString& path, const Options& options);

  // The file's text, not cleaned: .docx (and .doc/.wps that are zip
  // containers) through unzip, other .doc/.wps through a converter, anything
  // else decoded as UTF-8. Throws ReaderError or FileError.
  static QString readRaw(const QString& path);
  static QString readRaw(const QString& path, const Options& options);

  // A plain text file (a subtitle file, say) as strict UTF-8, a leading
  // byte-order mark dropped; never with replacement characters. Throws
  // FileError (unreadable, tooLarge, notUTF8).
  static QString readUTF8Text(const QString& path);

  // Drops 【notes】, blank lines and surrounding whitespace of each line, and
  // a short first line that is a question (a title such as "今天讲什么？").
  static QString clean(const QString& text);
};

QString toString(ScriptReader::ReaderError::Case errorCase);
QString toString(ScriptReader::FileError::Case errorCase);

}  // namespace vorlane
