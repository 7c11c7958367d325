/*
 * Buffers PCM bytes behind a 44-byte header and turns them into a WAV file by way of a hidden
 * temporary. The constructor opens the temporary and queues a header with zero sizes, append()
 * fills the buffer and flush() empties it to the descriptor, and finish() rewrites the header with
 * the real sizes before renaming. An open descriptor marks a writer that still accepts data: both
 * finish() and discard() leave it at -1, after which append() and finish() throw std::logic_error.
 */
#include "core/wav_file_writer.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <array>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace vorlane {

namespace {

constexpr size_t bufferBytes = 1 << 20;
constexpr size_t headerBytes = 44;

const char* caseText(WavFileWriter::WriteError::Case which) {
  using Case = WavFileWriter::WriteError::Case;
  switch (which) {
    case Case::createFailed: return "createFailed";
    case Case::writeFailed: return "writeFailed";
    case Case::tooLong: return "tooLong";
    case Case::badSampleRate: return "badSampleRate";
  }
  return "writeFailed";
}

QString messageFor(WavFileWriter::WriteError::Case which, const QString& path) {
  using Case = WavFileWriter::WriteError::Case;
  const QString name = QFileInfo(path).fileName();
  switch (which) {
    case Case::createFailed: return QStringLiteral("无法创建音频文件“%1”").arg(name);
    case Case::writeFailed: return QStringLiteral("写入音频文件“%1”失败").arg(name);
    case Case::tooLong: return QStringLiteral("音频过长，超出 WAV 文件的大小上限（16 kHz 时约 37 小时）");
    case Case::badSampleRate: return QStringLiteral("无效的音频采样率");
  }
  return {};
}

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

void putLittle32(char* at, uint32_t value) { qToLittleEndian(value, at); }
void putLittle16(char* at, uint16_t value) { qToLittleEndian(value, at); }

std::array<char, headerBytes> header(uint32_t dataBytes, uint32_t sampleRate) {
  std::array<char, headerBytes> h{};
  std::memcpy(h.data(), "RIFF", 4);
  // The RIFF size leaves out its own eight leading bytes, hence 44 - 8 = 36. One second at 16000
  // Hz has 32000 data bytes, so this field holds 32036 and the file is 32044 bytes long.
  putLittle32(h.data() + 4, dataBytes + 36);
  std::memcpy(h.data() + 8, "WAVE", 4);
  std::memcpy(h.data() + 12, "fmt ", 4);
  putLittle32(h.data() + 16, 16);
  putLittle16(h.data() + 20, 1);  // PCM
  putLittle16(h.data() + 22, 1);  // mono
  putLittle32(h.data() + 24, sampleRate);
  putLittle32(h.data() + 28, sampleRate * 2);
  putLittle16(h.data() + 32, 2);
  putLittle16(h.data() + 34, 16);
  std::memcpy(h.data() + 36, "data", 4);
  putLittle32(h.data() + 40, dataBytes);
  return h;
}

// A write may take only part of the data, so the loop advances by what was accepted and retries
// when a signal interrupts. On false, errno still holds the cause for the caller.
bool writeAll(int descriptor, const char* data, size_t count) {
  while (count > 0) {
    const ssize_t written = ::write(descriptor, data, count);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    count -= size_t(written);
  }
  return true;
}

}  // namespace

WavFileWriter::WriteError::WriteError(Case which, const QString& path, const QString& reason)
    : Error("WavFileWriter.WriteError", caseText(which), messageFor(which, path)),
      case_(which),
      path_(path),
      reason_(reason) {
  // The base class is named explicitly because what() here would return what_ itself, which is
  // still empty.
  what_ = Error::what();
  what_ += " [" + path_.toStdString() + "]";
  if (!reason_.isEmpty()) what_ += " (" + reason_.toStdString() + ")";
}

// Clamping the limit to maxDataBytes keeps the later narrowing of dataBytes_ to 32 bits lossless,
// whatever limit the caller passes.
WavFileWriter::WavFileWriter(const QString& path, int sampleRate, uint64_t dataLimit)
    : path_(path), dataLimit_(std::min(dataLimit, maxDataBytes)) {
  // R and R × 2 must fit the header's unsigned 32-bit fields.
  if (sampleRate < 0) throw WriteError(WriteError::Case::badSampleRate, path_);
  sampleRate_ = uint32_t(sampleRate);
  // Made absolute now, so a later change of working directory cannot redirect the rename.
  target_ = QFile::encodeName(QFileInfo(path).absoluteFilePath()).toStdString();
  const std::string folder = QFile::encodeName(QFileInfo(path).absolutePath()).toStdString();
  std::string base = QFile::encodeName(QFileInfo(path).fileName()).toStdString();
  if (base.size() > 200) base.resize(200);  // room for the suffix within a file name's limit
  // The temporary shares the target's folder, since rename() cannot cross file systems.
  std::string pattern = folder + "/." + base + ".XXXXXX";
  // mkostemp creates the file with mode 0600.
  descriptor_ = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (descriptor_ < 0) throw WriteError(WriteError::Case::createFailed, path_, systemReason(errno));
  temporary_ = pattern;
  buffer_.reserve(bufferBytes);
  const auto placeholder = header(0, sampleRate_);
  buffer_.insert(buffer_.end(), placeholder.begin(), placeholder.end());
}

WavFileWriter::~WavFileWriter() {
  if (!finished_) discard();
}

void WavFileWriter::discard() noexcept {
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
  buffer_.clear();
}

// Callers pass systemReason(errno) as an argument, so the reason is captured before discard() runs
// close() and unlink(), which may change errno.
void WavFileWriter::fail(WriteError::Case which, const QString& reason) {
  discard();
  throw WriteError(which, path_, reason);
}

void WavFileWriter::flush() {
  if (buffer_.empty()) return;
  if (!writeAll(descriptor_, buffer_.data(), buffer_.size())) fail(WriteError::Case::writeFailed, systemReason(errno));
  buffer_.clear();
}

void WavFileWriter::append(const char* bytes, size_t count) {
  if (finished_ || descriptor_ < 0) throw std::logic_error("WavFileWriter: append after finish or failure");
  // dataBytes_ never exceeds dataLimit_, so this subtraction cannot wrap, whereas adding count
  // could. With a limit of 100 and 96 bytes taken, 4 more pass and 6 fail.
  if (count > dataLimit_ - dataBytes_) fail(WriteError::Case::tooLong);
  dataBytes_ += count;
  while (count > 0) {
    // Room is never zero, because a full buffer is flushed at the end of each pass. The header
    // counts too, so the first flush comes after 1048576 - 44 = 1048532 data bytes.
    const size_t room = bufferBytes - buffer_.size();
    const size_t take = std::min(room, count);
    buffer_.insert(buffer_.end(), bytes, bytes + take);
    bytes += take;
    count -= take;
    if (buffer_.size() >= bufferBytes) flush();
  }
}

void WavFileWriter::append(const int16_t* samples, size_t count) {
  if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
    append(reinterpret_cast<const char*>(samples), count * sizeof(int16_t));
  } else {
    std::vector<int16_t> little(count);
    qToLittleEndian<int16_t>(samples, qsizetype(count), little.data());
    append(reinterpret_cast<const char*>(little.data()), count * sizeof(int16_t));
  }
}

void WavFileWriter::finish() {
  if (finished_ || descriptor_ < 0) throw std::logic_error("WavFileWriter: finish after finish or failure");
  // Must precede the header rewrite: in a short recording the placeholder is still buffered, and
  // flushing it later would write stale bytes.
  flush();
  const auto complete = header(uint32_t(dataBytes_), sampleRate_);
  if (::pwrite(descriptor_, complete.data(), complete.size(), 0) != ssize_t(complete.size()))
    fail(WriteError::Case::writeFailed, systemReason(errno));
  // close() is where some file systems report a full disk.
  const int closed = ::close(descriptor_);
  // Cleared before the result is checked, so that discard(), reached through fail(), does not
  // close the descriptor twice.
  descriptor_ = -1;
  if (closed != 0) fail(WriteError::Case::writeFailed, systemReason(errno));
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) fail(WriteError::Case::writeFailed, systemReason(errno));
  // The temporary's name no longer exists after the rename; forgetting it keeps a later discard()
  // from unlinking anything.
  temporary_.clear();
  finished_ = true;
}

}  // namespace vorlane
