#pragma once

#include "core/cancellation_token.h"
#include "core/error.h"
#include "core/processing_pause_gate.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace vorlane {

// The single audio front end: any audio or video file becomes the
// recognition WAV (16 kHz, mono, signed 16-bit little-endian, canonical
// 44-byte header).
struct AudioExtractor {
  // Failures of the extraction itself; the caller words them for the user.
  class ExtractError : public Error {
   public:
    enum class Case { readerFailed, noAudioTrack };

    static ExtractError readerFailed(QString description);
    // The reader of `path` failed: description is why, in the user's words,
    // and what to do; detail is the decoder's own (English) text, for the log.
    // The message names the file.
    static ExtractError readerFailed(const QString& path, QString description, QString detail);
    static ExtractError noAudioTrack();
    // readerFailed for a whole track that decodes to no samples.
    static ExtractError noSamples();

    Case which() const noexcept { return case_; }
    // For readerFailed: the reader's reason in the user's words, or "unknown".
    const QString& description() const noexcept { return description_; }
    // For readerFailed: the decoder's own text (English), when there is one.
    const QString& detail() const noexcept { return detail_; }
    // The file has no sound to recognise (no audio track, or one without
    // samples): not a failure that trying again mends.
    bool meansNoSound() const noexcept { return case_ == Case::noAudioTrack || noSamples_; }
    const char* what() const noexcept override { return what_.c_str(); }

   private:
    ExtractError(Case which, QString description, QString detail = {}, QString userMessage = {});
    Case case_;
    QString description_;
    QString detail_;
    bool noSamples_ = false;
    std::string what_;
  };

  // A closed range of seconds on the media's timeline.
  struct TimeRange {
    double lowerBound = 0;
    double upperBound = 0;
  };

  // Decodes the first audio track of `from` into `to` (created or replaced).
  // The file appears only once the whole stream has been read; decoding,
  // resampling and writing stream, so memory stays bounded.
  // - pauseGate: waited on before every decoded buffer.
  // - timeRange: only that stretch, sample-accurate; the start is raised to 0,
  //   an end at or past the media's duration (or not a number) reads to the
  //   end of the track, and an end before the start gives an empty file.
  // - progress: after every buffer, its time over the whole file's duration
  //   (also with a time range), in 0…1; not called when the duration is unknown.
  // - cancel: checked around every buffer, also while paused.
  // A file whose header states a longer duration than its audio has (an
  // estimate, a broken encoder's header) gives the audio that is there.
  // Throws ExtractError (noAudioTrack; readerFailed for a damaged, truncated or
  // undecodable stream, for a file whose own index lists audio beyond its
  // end, and for a whole track without samples), MediaError
  // when the file cannot be opened,
  // CancellationError, WavFileWriter::WriteError.
  static void extract16kWav(const QString& from, const QString& to,
                            const std::shared_ptr<ProcessingPauseGate>& pauseGate = nullptr,
                            std::optional<TimeRange> timeRange = std::nullopt,
                            const std::function<void(double)>& progress = {},
                            const std::shared_ptr<CancellationToken>& cancel = nullptr);

  // Wraps 16-bit mono PCM bytes in the canonical 44-byte header and writes the
  // file (replacing any), through a temporary sibling so no partial file is
  // ever seen. Throws WavFileWriter::WriteError (tooLong beyond the RIFF size
  // limit, badSampleRate for a negative rate, create or write failures).
  static void writeWav(const QByteArray& pcm, int sampleRate, const QString& to);
};

}  // namespace vorlane
