#include "ui/timeline/local_waveform_peaks.h"

#include "core/media_access.h"
#include "platform/media/audio_track_reader.h"
#include "platform/media/media_asset.h"
#include "platform/media/media_failure.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace vorlane {
namespace {

constexpr int kSampleRate = 16'000;
constexpr int kSlices = 160;

}  // namespace

std::vector<double> readLocalWaveformPeaks(const QString& path, double lower, double upper) {
  std::vector<double> peaks;
  if (path.isEmpty() || !std::isfinite(lower) || !std::isfinite(upper)) return peaks;
  lower = std::max(lower, 0.0);
  if (upper <= lower) return peaks;
  try {
    media::MediaAsset asset = media::MediaAsset::open(media_access::filePath(path));
    if (asset.audioTracks().empty()) return peaks;
    media::AudioTrackReader reader(asset, asset.audioTracks().front(), kSampleRate);
    reader.setTimeRange(lower, upper);
    reader.startReading();
    const auto first = static_cast<long long>(lower * kSampleRate);
    const auto last = static_cast<long long>(upper * kSampleRate);
    const long long slice = std::max<long long>((last - first) / kSlices, 1);
    peaks.reserve(kSlices);
    long long filled = 0;
    int peak = 0;
    media::AudioTrackReader::Chunk chunk;
    while (static_cast<int>(peaks.size()) < kSlices && reader.readNext(chunk)) {
      for (const int16_t sample : chunk.samples) {
        peak = std::max(peak, std::abs(static_cast<int>(sample)));
        if (++filled == slice) {
          peaks.push_back(std::min(peak / 32768.0, 1.0));
          if (static_cast<int>(peaks.size()) == kSlices) break;
          filled = 0;
          peak = 0;
        }
      }
    }
    // The track's last, shorter slice.
    if (filled > 0 && static_cast<int>(peaks.size()) < kSlices) peaks.push_back(std::min(peak / 32768.0, 1.0));
  } catch (const media::MediaFailure&) {
    // An unreadable file gives no waveform; a failure part way keeps what was read.
  }
  return peaks;
}

}  // namespace vorlane
