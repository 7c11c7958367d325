#pragma once

#include "core/error.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vorlane {

// Writes a canonical 44-byte-header RIFF/WAVE file of 16-bit mono PCM as the
// samples arrive. Everything goes to a private (0600) temporary sibling of
// the destination, which replaces the destination only when finish()
// succeeds; a failure, a cancel (destroying the writer unfinished) or a full
// disk leaves the destination untouched and no temporary behind.
class WavFileWriter {
 public:
  // The RIFF size field holds data bytes + 36 in 32 bits.
  static constexpr uint64_t maxDataBytes = 0xFFFFFFFFull - 36;  // about 37.3 hours at 16 kHz

  class WriteError : public Error {
   public:
    enum class Case { createFailed, writeFailed, tooLong, badSampleRate };
    WriteError(Case which, const QString& path, const QString& reason = {});
    Case which() const noexcept { return case_; }
    const QString& path() const noexcept { return path_; }
    // The system's reason for a failed create or write; empty otherwise.
    const QString& reason() const noexcept { return reason_; }
    const char* what() const noexcept override { return what_.c_str(); }

   private:
    Case case_;
    QString path_;
    QString reason_;
    std::string what_;
  };

  // Throws WriteError (badSampleRate when the rate is negative; createFailed
  // when the temporary cannot be created). `dataLimit` lowers the size limit.
  WavFileWriter(const QString& path, int sampleRate, uint64_t dataLimit = maxDataBytes);
  ~WavFileWriter();
  WavFileWriter(const WavFileWriter&) = delete;
  WavFileWriter& operator=(const WavFileWriter&) = delete;

  // PCM bytes, little-endian 16-bit, appended unchanged. Throws WriteError
  // (tooLong beyond the size limit, writeFailed); the writer is then
  // discarded.
  void append(const char* bytes, size_t count);
  void append(const int16_t* samples, size_t count);

  uint64_t dataBytes() const noexcept { return dataBytes_; }

  // Completes the header and moves the file into place. Throws WriteError.
  void finish();
  // Drops the temporary; the destination is left as it was.
  void discard() noexcept;

 private:
  void flush();
  [[noreturn]] void fail(WriteError::Case which, const QString& reason = {});

  QString path_;
  std::string target_;
  std::string temporary_;
  int descriptor_ = -1;
  uint32_t sampleRate_ = 0;
  uint64_t dataLimit_ = maxDataBytes;
  uint64_t dataBytes_ = 0;
  std::vector<char> buffer_;
  bool finished_ = false;
};

}  // namespace vorlane
