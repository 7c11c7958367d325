#pragma once

// A copy of the source video with the subtitle lines drawn into the picture,
// as MP4, MOV or M4V. Runs synchronously on the caller's worker thread.

#include "core/cancellation_token.h"
#include "core/error.h"
#include "core/fcpxml_style.h"
#include "core/subtitle_item.h"

#include <QSizeF>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vorlane {

class TemporaryFile;

namespace media {
class VideoExportControl;
}

class SubtitleVideoExporter {
 public:
  enum class Format { mp4, mov, m4v };
  static constexpr std::array<Format, 3> allCases{Format::mp4, Format::mov, Format::m4v};
  static QString fileExtension(Format format);
  static QString displayName(Format format);

  class ExportError : public Error {
   public:
    using Error::Error;
    static ExportError unsupportedFormat(const QString& displayName);
    static ExportError exportFailed(const QString& reason);
    static ExportError noVideoTrack();
    static ExportError cannotCreateCompositionTrack();
    static ExportError cannotCreateExportSession();
    static ExportError invalidDuration();
  };

  // The running export session; a cancel of the calling token stops it
  // through the box at its next frame.
  struct ExportSessionBox {
    std::shared_ptr<media::VideoExportControl> value;
  };

  struct Request {
    QString sourcePath;
    QString outputPath;
    std::vector<SubtitleItem> items;
    std::optional<QStringList> english;  // used only with one line per item
    // The overlay track's lines, drawn alone under the main lines.
    std::vector<SubtitleItem> overlays;
    FCPXMLGenerator::Style style;
    std::optional<QSizeF> canvasSize;
    Format format = Format::mp4;
    std::function<void(double)> progress;  // 0 first, about every 150 ms, 1 only on success
  };

  // Writes the video through replaceFileAtomically: the destination
  // (request.outputPath) changes only when a finished file, synced to disk,
  // replaces it. Throws ExportError, CancellationError or FileWriteError
  // (a file that could not be written, full disk included).
  static void export_(const Request& request, const std::shared_ptr<CancellationToken>& cancel = nullptr);
  // The write step: encodes the video into the writer's temporary.
  static void encode(const Request& request, TemporaryFile& output,
                     const std::shared_ptr<CancellationToken>& cancel = nullptr);

  // Test seam: FFmpeg muxer and encoder names used in place of the format's
  // and libx264 (none: the real ones).
  static void setSessionNamesForTesting(std::optional<std::string> muxer, std::optional<std::string> encoder);

  // The lines as burned: a line starting later than the one before and less
  // than 1 s after its end makes that one end where it starts.
  static std::vector<SubtitleItem> preparedLines(const std::vector<SubtitleItem>& items);
};

}  // namespace vorlane
