#include "core/script_reader.h"

#include "core/text_util.h"
#include "platform/transform/characters.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <algorithm>
#include <optional>

namespace vorlane {

namespace {

const QString kDocumentEntry = QStringLiteral("word/document.xml");

bool isWordProcessorExtension(const QString& ext) {
  return ext == QLatin1String("docx") || ext == QLatin1String("doc") || ext == QLatin1String("wps");
}

// Strict UTF-8: any malformed sequence makes the whole text unusable rather
// than silently becoming U+FFFD. An initial byte-order mark is dropped.
std::optional<QString> decodeUtf8(const QByteArray& bytes) {
  QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
  QString text = decoder.decode(bytes);
  if (decoder.hasError()) return std::nullopt;
  return text;
}

// UTF-16 without its byte-order mark, whose bytes all happen to be below
// 0x80, is valid UTF-8: every Latin letter, digit and line end of it comes
// with a NUL beside it. Its NULs then all stand on one side of the byte
// pairs, and at least one is a line end's; a stray NUL in UTF-8 text is
// not read as this.
bool looksLikeUtf16(const QByteArray& bytes) {
  qsizetype nulsAtEven = 0, nulsAtOdd = 0;
  bool littleEndianLineEnd = false, bigEndianLineEnd = false;
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\0') continue;
    const bool even = i % 2 == 0;
    (even ? nulsAtEven : nulsAtOdd) += 1;
    const char before = i > 0 ? bytes[i - 1] : 'x';
    const char after = i + 1 < bytes.size() ? bytes[i + 1] : 'x';
    if (!even && (before == '\n' || before == '\r')) littleEndianLineEnd = true;
    if (even && (after == '\n' || after == '\r')) bigEndianLineEnd = true;
  }
  return (nulsAtEven == 0 && littleEndianLineEnd) || (nulsAtOdd == 0 && bigEndianLineEnd);
}

QString trimmed(const QString& s) { return TextUtil::strip(s); }

struct ProgramRun {
  enum class Outcome { exited, notStarted, timedOut, tooMuchOutput };
  Outcome outcome = Outcome::notStarted;
  bool succeeded = false;  // exited normally with status 0
  QByteArray output;
  QString startError;
};

// Runs a converter to completion with its standard output collected.
// Standard input is empty and standard error goes to the null device, so a
// chatty child can never block on a full pipe. The run is bounded in time and
// in output size; either bound kills the child.
ProgramRun runProgram(const QString& program, const QStringList& arguments, const ScriptReader::Options& options) {
  ProgramRun run;
  QProcess process;
  process.setProgram(program);
  process.setArguments(arguments);
  process.setProcessChannelMode(QProcess::SeparateChannels);
  process.setStandardInputFile(QProcess::nullDevice());
  process.setStandardErrorFile(QProcess::nullDevice());
  process.start(QIODevice::ReadOnly);
  if (!process.waitForStarted(-1)) {
    run.outcome = ProgramRun::Outcome::notStarted;
    run.startError = process.errorString();
    return run;
  }

  const QDeadlineTimer deadline(options.timeout);
  const qint64 cap = std::max<std::int64_t>(options.maxOutputBytes, 0);
  auto stop = [&](ProgramRun::Outcome outcome) {
    process.kill();
    process.waitForFinished(-1);
    run.outcome = outcome;
    run.output.clear();
    return run;
  };

  for (;;) {
    run.output += process.readAllStandardOutput();
    if (run.output.size() > cap) return stop(ProgramRun::Outcome::tooMuchOutput);
    if (process.state() == QProcess::NotRunning) break;
    if (deadline.hasExpired()) return stop(ProgramRun::Outcome::timedOut);
    // Short slices so the deadline is honoured even while the child is silent.
    const qint64 slice = std::clamp<qint64>(deadline.remainingTime(), 1, 100);
    process.waitForReadyRead(static_cast<int>(slice));
  }
  run.output += process.readAllStandardOutput();
  if (run.output.size() > cap) {
    run.output.clear();
    run.outcome = ProgramRun::Outcome::tooMuchOutput;
    return run;
  }
  run.outcome = ProgramRun::Outcome::exited;
  run.succeeded = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
  return run;
}

QString decodeXmlEntities(QString text) {
  text.replace(QLatin1String("&quot;"), QLatin1String("\""));
  text.replace(QLatin1String("&lt;"), QLatin1String("<"));
  text.replace(QLatin1String("&gt;"), QLatin1String(">"));
  text.replace(QLatin1String("&apos;"), QLatin1String("'"));
  // Last, so "&amp;lt;" becomes the text "&lt;" and not "<".
  text.replace(QLatin1String("&amp;"), QLatin1String("&"));
  return text;
}

const QRegularExpression& documentTextPattern() {
  static const QRegularExpression pattern(QStringLiteral("<w:t[^>]*>([^<]*)</w:t>"),
                                          QRegularExpression::UseUnicodePropertiesOption);
  return pattern;
}

QString readZipContainer(const QString& path, const ScriptReader::Options& options) {
  // unzip treats its archive argument as a wildcard pattern and tries
  // "name.zip" when "name" is missing, so a user's file name could make it
  // read a different file. It only ever sees a fixed name in a private folder
  // that links to the real file.
  QTemporaryDir folder;
  if (!folder.isValid()) throw ScriptReader::ReaderError(ScriptReader::ReaderError::Case::unzipFailed, path);
  const QString link = folder.filePath(QStringLiteral("document.zip"));
  if (!QFile::link(QFileInfo(path).absoluteFilePath(), link))
    throw ScriptReader::ReaderError(ScriptReader::ReaderError::Case::unzipFailed, path);

  const ProgramRun run =
      runProgram(options.unzipProgram, {QStringLiteral("-p"), link, kDocumentEntry}, options);
  if (run.outcome == ProgramRun::Outcome::notStarted)
    throw ScriptReader::FileError(ScriptReader::FileError::Case::launchFailed, options.unzipProgram, run.startError);
  if (!run.succeeded) throw ScriptReader::ReaderError(ScriptReader::ReaderError::Case::unzipFailed, path);
  const std::optional<QString> xml = decodeUtf8(run.output);
  if (!xml) throw ScriptReader::ReaderError(ScriptReader::ReaderError::Case::unzipFailed, path);

  QStringList paragraphs;
  const QRegularExpression& pattern = documentTextPattern();
  for (const QString& piece : xml->split(QStringLiteral("</w:p>"))) {
    QString text;
    for (auto it = pattern.globalMatch(piece); it.hasNext();) text += it.next().captured(1);
    text = trimmed(text);
    if (!text.isEmpty()) paragraphs << text;
  }
  return decodeXmlEntities(paragraphs.join(QLatin1Char('\n')));
}

// The converted text, or none when this converter refused the file (so the
// next one may try). Time-outs and oversized output fail outright: a second
// converter would only repeat the wait.
std::optional<QString> convertWith(const QString& program, const QStringList& arguments, const QString& path,
                                   const ScriptReader::Options& options, QString* startError) {
  const ProgramRun run = runProgram(program, arguments, options);
  switch (run.outcome) {
    case ProgramRun::Outcome::notStarted:
      *startError = run.startError;
      return std::nullopt;
    case ProgramRun::Outcome::timedOut:
    case ProgramRun::Outcome::tooMuchOutput:
      throw ScriptReader::ReaderError(ScriptReader::ReaderError::Case::convertFailed, path);
    case ProgramRun::Outcome::exited:
      break;
  }
  if (!run.succeeded) return std::nullopt;
  std::optional<QString> text = decodeUtf8(run.output);
  if (!text || trimmed(*text).isEmpty()) return std::nullopt;
  text->replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text->replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

QString convertDocument(const QString& path, const ScriptReader::Options& options) {
  const QString absolute = QFileInfo(path).absoluteFilePath();  // never read as an option
  QString antiwordError;
  QString catdocError;
  // Both converters wrap lines by default; "0" / "-w" keep one paragraph per line.
  if (auto text = convertWith(options.antiwordProgram,
                              {QStringLiteral("-w"), QStringLiteral("0"), QStringLiteral("-m"),
                               QStringLiteral("UTF-8.txt"), absolute},
                              path, options, &antiwordError))
    return *text;
  if (auto text = convertWith(options.catdocProgram,
                              {QStringLiteral("-w"), QStringLiteral("-d"), QStringLiteral("utf-8"), absolute}, path,
                              options, &catdocError))
    return *text;
  if (!antiwordError.isEmpty() && !catdocError.isEmpty())
    throw ScriptReader::FileError(ScriptReader::FileError::Case::launchFailed, options.antiwordProgram,
                                  antiwordError);
  throw ScriptReader::ReaderError(ScriptReader::ReaderError::Case::convertFailed, path);
}

// The first bytes of the file; empty when it cannot be read.
QByteArray signature(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.read(8);
}

// The converters render any bytes as text, so only what Word and WPS really
// save as .doc and .wps reaches them: a compound document, or RTF.
bool isConvertibleDocument(const QByteArray& head) {
  static const QByteArray compoundFile = QByteArrayLiteral("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
  return head.startsWith(compoundFile) || head.startsWith(QByteArrayLiteral("{\\rtf"));
}

// Only regular files are read: a link to a device would never end, and a
// FIFO would block in open until someone writes to it.
void requireRegularFile(const QString& path) {
  const QFileInfo info(path);
  if (info.exists() && !info.isFile())
    throw ScriptReader::FileError(ScriptReader::FileError::Case::unreadable, path, QStringLiteral("不是普通文件"));
}

QString readUtf8File(const QString& path) {
  using FileError = ScriptReader::FileError;
  constexpr qint64 limit = ScriptReader::maxTextFileBytes;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw FileError(FileError::Case::unreadable, path, file.errorString());
  if (file.size() > limit) throw FileError(FileError::Case::tooLarge, path);
  // Read in blocks against the limit too: the file may grow while it is read.
  QByteArray bytes;
  bytes.reserve(file.size());
  for (;;) {
    const QByteArray block = file.read(1 << 20);
    if (block.isEmpty()) break;
    bytes += block;
    if (bytes.size() > limit) throw FileError(FileError::Case::tooLarge, path);
  }
  if (file.error() != QFileDevice::NoError) throw FileError(FileError::Case::unreadable, path, file.errorString());
  std::optional<QString> text = decodeUtf8(bytes);
  if (!text || looksLikeUtf16(bytes)) throw ScriptReader::FileError(ScriptReader::FileError::Case::notUTF8, path);
  return *text;
}

bool isLineBreak(char16_t u) {
  return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

}  // namespace

const QStringList ScriptReader::supportedExtensions = {QStringLiteral("docx"), QStringLiteral("doc"),
                                                       QStringLiteral("wps"), QStringLiteral("txt"),
                                                       QStringLiteral("md")};

QString toString(ScriptReader::ReaderError::Case errorCase) {
  switch (errorCase) {
    case ScriptReader::ReaderError::Case::unzipFailed: return QStringLiteral("unzipFailed");
    case ScriptReader::ReaderError::Case::convertFailed: return QStringLiteral("convertFailed");
  }
  return {};
}

QString toString(ScriptReader::FileError::Case errorCase) {
  switch (errorCase) {
    case ScriptReader::FileError::Case::unreadable: return QStringLiteral("unreadable");
    case ScriptReader::FileError::Case::tooLarge: return QStringLiteral("tooLarge");
    case ScriptReader::FileError::Case::notUTF8: return QStringLiteral("notUTF8");
    case ScriptReader::FileError::Case::launchFailed: return QStringLiteral("launchFailed");
  }
  return {};
}

ScriptReader::ReaderError::ReaderError(Case errorCase, QString path)
    : Error("ScriptReader.ReaderError", toString(errorCase).toStdString()), case_(errorCase), path_(std::move(path)) {}

namespace {

QString fileErrorMessage(ScriptReader::FileError::Case errorCase, const QString& path, const QString& detail) {
  QString message;
  switch (errorCase) {
    case ScriptReader::FileError::Case::unreadable:
      message = QStringLiteral("无法读取文件“%1”。").arg(path);
      break;
    case ScriptReader::FileError::Case::tooLarge:
      message = QStringLiteral("文件“%1”太大，超过 %2 MB，不像字幕或文稿文件。")
                    .arg(path)
                    .arg(ScriptReader::maxTextFileBytes / (1024 * 1024));
      break;
    case ScriptReader::FileError::Case::notUTF8:
      message = QStringLiteral("文件“%1”不是 UTF-8 编码的文本。").arg(path);
      break;
    case ScriptReader::FileError::Case::launchFailed:
      message = QStringLiteral("无法启动程序“%1”。").arg(path);
      break;
  }
  if (!detail.isEmpty()) message += QStringLiteral("（%1）").arg(detail);
  return message;
}

}  // namespace

ScriptReader::FileError::FileError(Case errorCase, QString path, const QString& detail)
    : Error("ScriptReader.FileError", toString(errorCase).toStdString(), fileErrorMessage(errorCase, path, detail)),
      case_(errorCase),
      path_(std::move(path)) {}

QString ScriptReader::read(const QString& path) { return read(path, Options{}); }

QString ScriptReader::read(const QString& path, const Options& options) { return clean(readRaw(path, options)); }

QString ScriptReader::readRaw(const QString& path) { return readRaw(path, Options{}); }

QString ScriptReader::readRaw(const QString& path, const Options& options) {
  requireRegularFile(path);
  const QString ext = QFileInfo(path).suffix().toLower();
  if (!isWordProcessorExtension(ext)) return readUtf8File(path);
  if (ext == QLatin1String("docx")) return readZipContainer(path, options);
  const QByteArray head = signature(path);
  if (head.startsWith(QByteArrayLiteral("PK"))) return readZipContainer(path, options);
  if (!isConvertibleDocument(head)) throw ReaderError(ReaderError::Case::convertFailed, path);
  return convertDocument(path, options);
}

QString ScriptReader::readUTF8Text(const QString& path) {
  requireRegularFile(path);
  return readUtf8File(path);
}

QString ScriptReader::clean(const QString& text) {
  static const QRegularExpression note(QStringLiteral("【[^】]*】"), QRegularExpression::UseUnicodePropertiesOption);
  QString rest = text;
  if (rest.contains(u'【')) rest.remove(note);

  // The non-empty lines, trimmed, joined by "\n" as they are found.
  QString out;
  out.reserve(rest.size());
  qsizetype firstLineEnd = -1;
  qsizetype lineStart = 0;
  auto takeLine = [&](qsizetype end) {
    const QStringView line = TextUtil::strippedView(QStringView(rest).mid(lineStart, end - lineStart));
    if (line.isEmpty()) return;
    if (firstLineEnd >= 0) out += u'\n';
    out += line;
    if (firstLineEnd < 0) firstLineEnd = out.size();
  };
  for (qsizetype i = 0; i < rest.size(); ++i) {
    if (isLineBreak(rest.at(i).unicode())) {
      takeLine(i);
      lineStart = i + 1;
    }
  }
  takeLine(rest.size());

  // A short opening question is a title ("今天讲什么？"), not spoken text.
  if (firstLineEnd >= 0) {
    const QStringView first = QStringView(out).left(firstLineEnd);
    if (unicodeScalars(first.toString()).size() <= 19 && first.contains(QStringLiteral("？")))
      out.remove(0, std::min(firstLineEnd + 1, out.size()));
  }
  return out;
}

}  // namespace vorlane
