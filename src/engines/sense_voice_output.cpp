/*
 * Turns the recogniser's captured output into payloads, builds the runner's errors, and finds the
 * sample data inside a WAV. parsePayloads decodes the whole output, picks the lines that begin
 * like results and reads each as JSON. The two wavDataRange overloads share one chunk walk and
 * differ only in how bytes are fetched, from memory or by seeking in a file. A returned list or
 * range is never empty, since both paths throw instead.
 */
#include "engines/sense_voice_runner.h"

#include <QFile>
#include <QStringDecoder>

#include <nlohmann/json.hpp>

#include <cstring>

namespace vorlane {

namespace {

const QString kResultPrefix = QStringLiteral("{\"lang\"");
const QString kRunErrorKind = QStringLiteral("SenseVoiceRunner.RunError");

const char* runErrorCaseName(SenseVoiceRunner::RunError::Case c) {
  switch (c) {
    case SenseVoiceRunner::RunError::Case::processFailed: return "processFailed";
    case SenseVoiceRunner::RunError::Case::badOutput: return "badOutput";
    case SenseVoiceRunner::RunError::Case::unavailable: return "unavailable";
    case SenseVoiceRunner::RunError::Case::cancelled: return "cancelled";
  }
  return "unknown";
}

bool isLineBreak(char16_t c) {
  return c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == u'\u0085' || c == u'\u2028' || c == u'\u2029';
}

// One element of the wrong type empties the whole list, because skipping it would shift every
// later token against its timestamp.
QStringList stringArray(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_array()) return {};
  QStringList out;
  out.reserve(static_cast<qsizetype>(it->size()));
  for (const auto& element : *it) {
    if (!element.is_string()) return {};
    out.append(QString::fromStdString(element.get<std::string>()));
  }
  return out;
}

std::vector<double> numberArray(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_array()) return {};
  std::vector<double> out;
  out.reserve(it->size());
  for (const auto& element : *it) {
    if (!element.is_number()) return {};
    out.push_back(element.get<double>());
  }
  return out;
}

// Going through unsigned char avoids sign extension of bytes above 127. Bytes 0x24 0x08 0x00 0x00
// give 36 + 8 * 256 = 2084. The caller must ensure that four bytes exist at `at`.
std::uint32_t readUInt32LE(const QByteArray& bytes, qsizetype at) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData()) + at;
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

bool hasTag(const QByteArray& bytes, qsizetype at, const char* tag) {
  return std::memcmp(bytes.constData() + at, tag, 4) == 0;
}

}  // namespace

// --- errors ---

SenseVoiceRunner::RunError::RunError(Case c, std::int32_t status, QString text)
    : Error(kRunErrorKind.toStdString(), runErrorCaseName(c)), case_(c), status_(status), text_(std::move(text)) {}

SenseVoiceRunner::RunError SenseVoiceRunner::RunError::processFailed(std::int32_t status, QString standardError) {
  return RunError(Case::processFailed, status, std::move(standardError));
}
SenseVoiceRunner::RunError SenseVoiceRunner::RunError::badOutput(QString detail) {
  return RunError(Case::badOutput, 0, std::move(detail));
}
SenseVoiceRunner::RunError SenseVoiceRunner::RunError::unavailable() { return RunError(Case::unavailable, 0, {}); }
SenseVoiceRunner::RunError SenseVoiceRunner::RunError::cancelled() { return RunError(Case::cancelled, 0, {}); }

SenseVoiceRunner::ResultLineError::ResultLineError(std::string detail)
    : Error("SenseVoiceRunner.ResultLineError", "dataCorrupted"), detail_(std::move(detail)) {}

SenseVoiceRunner::FileError::FileError(const char* caseName, QString path, QString reason)
    : Error("SenseVoiceRunner.FileError", caseName), path_(std::move(path)), reason_(std::move(reason)) {}

// --- result lines ---

std::vector<SenseVoiceRunner::Payload> SenseVoiceRunner::parsePayloads(const QByteArray& output) {
  // Stateless makes a UTF-8 sequence cut off at the end an error, rather than input still to be
  // continued. One bad byte rejects the whole output.
  QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
  const QString text = decoder(output);
  if (decoder.hasError()) throw RunError::badOutput(QStringLiteral("utf8"));

  std::vector<Payload> payloads;
  const char16_t* data = reinterpret_cast<const char16_t*>(text.constData());
  const qsizetype n = text.size();
  qsizetype lineStart = 0;
  // Running to i == n closes a last line that has no break: in "a\nb" the lines end at 1 and 3.
  for (qsizetype i = 0; i <= n; ++i) {
    if (i < n && !isLineBreak(data[i])) continue;
    const QStringView line(data + lineStart, i - lineStart);
    lineStart = i + 1;
    if (!line.startsWith(kResultPrefix)) continue;

    const std::string utf8 = line.toUtf8().toStdString();
    nlohmann::json object;
    try {
      // The prefix ensures that a line which parses is an object, so the lookups below are valid.
      object = nlohmann::json::parse(utf8);
    } catch (const nlohmann::json::exception& e) {
      // One malformed result line ends the call, and the payloads already read are dropped with
      // it.
      throw ResultLineError(e.what());
    }
    Payload payload;
    if (const auto lang = object.find("lang"); lang != object.end() && lang->is_string()) {
      payload.language = QString::fromStdString(lang->get<std::string>());
    }
    if (const auto t = object.find("text"); t != object.end() && t->is_string()) {
      payload.text = QString::fromStdString(t->get<std::string>());
    }
    payload.tokens = stringArray(object, "tokens");
    payload.timestamps = numberArray(object, "timestamps");
    payloads.push_back(std::move(payload));
  }
  // A result with empty text still counts as a payload; only output without any result line fails
  // here.
  if (payloads.empty()) throw RunError::badOutput(QStringLiteral("no result payload"));
  return payloads;
}

// --- WAV sample range ---

namespace {

// Walks the RIFF chunks to the data chunk of a file of `count` bytes;
// `read(at, n)` gives the n bytes at `at`, which lie within the file, so a
// file on disk is read a chunk header at a time.
template <class Read>
std::pair<qint64, qint64> dataChunkRange(qint64 count, Read&& read) {
  // These 12 bytes hold "RIFF", a size and "WAVE"; the size is not used, as `count` sets the
  // limit.
  if (count < 12) throw SenseVoiceRunner::RunError::badOutput(QStringLiteral("wav header"));
  const QByteArray head = read(0, 12);
  if (!hasTag(head, 0, "RIFF") || !hasTag(head, 8, "WAVE")) {
    throw SenseVoiceRunner::RunError::badOutput(QStringLiteral("wav header"));
  }
  qint64 p = 12;
  while (true) {
    // This also ends the search: p grows by at least 8 each round, so without a data chunk it runs
    // past the end. A chunk of 5 bytes at 12 has its body at 20 and the next header at 26.
    if (p + 8 > count) throw SenseVoiceRunner::RunError::badOutput(QStringLiteral("wav data chunk"));
    const QByteArray header = read(p, 8);
    const std::uint32_t size = readUInt32LE(header, 4);
    const qint64 body = p + 8;
    if (hasTag(header, 0, "data")) {
      // A data size beyond the end is cut to the bytes present: body 44, size 32000 and count
      // 20044 give 44 to 20044.
      const qint64 end = std::min<qint64>(body + static_cast<qint64>(size), count);
      if (body >= end) throw SenseVoiceRunner::RunError::badOutput(QStringLiteral("empty wav"));
      return {body, end};
    }
    // Chunks are padded to an even length.
    p = body + static_cast<qint64>(size) + static_cast<qint64>(size % 2);
  }
}

}  // namespace

std::pair<qsizetype, qsizetype> SenseVoiceRunner::wavDataRange(const QByteArray& bytes) {
  return dataChunkRange(bytes.size(), [&](qint64 at, qint64 n) { return bytes.mid(at, n); });
}

// The walk moves the file's position, so seek before reading samples afterwards.
std::pair<qint64, qint64> SenseVoiceRunner::wavDataRange(QFile& file) {
  return dataChunkRange(file.size(), [&](qint64 at, qint64 n) { return readWavBytes(file, at, at + n); });
}

QByteArray SenseVoiceRunner::readWavBytes(QFile& file, qint64 from, qint64 to) {
  QByteArray bytes;
  // A short read counts as a failure too, so callers get exactly to - from bytes.
  if (!file.seek(from) || (bytes = file.read(to - from)).size() != to - from) {
    throw FileError("readFailed", file.fileName(), file.errorString());
  }
  return bytes;
}

double SenseVoiceRunner::wavDuration(const QByteArray& bytes) {
  const auto [start, end] = wavDataRange(bytes);
  // 16000 samples of two bytes make 32000 bytes a second, so a range of 44 to 96044 is 3 s. The
  // format chunk is not read, so the input must already be in that format.
  return static_cast<double>(end - start) / 32000.0;
}

}  // namespace vorlane
