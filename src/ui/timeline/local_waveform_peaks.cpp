#include "ui/timeline/local_waveform_peaks.h"

#include "core/media_access.h"
#include "platform/media/audio_track_reader.h"
#include "platform/media/media_asset.h"
#include "platform/media/media_failure.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

#include <sys/stat.h>

namespace vorlane {
namespace {

constexpr int kSampleRate = 16'000;
constexpr int kSlices = 160;

// The file of the last window read, kept open: the view reads a recording
// window after window, and opening a long one (its container's sample
// tables) costs more than reading a window of it. It is kept while the same
// file stands at the path, unchanged.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  bool operator==(const FileIdentity& o) const {
    return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
           modified.tv_nsec == o.modified.tv_nsec;
  }
};

std::optional<FileIdentity> identityOf(const std::filesystem::path& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return FileIdentity{status.st_dev, status.st_ino, status.st_size, status.st_mtim};
}

struct KeptFile {
  std::filesystem::path path;
  FileIdentity identity;
  std::unique_ptr<media::MediaAsset> asset;
};

std::mutex keptMutex;
KeptFile kept;  // guarded by keptMutex; one reader at a time takes the asset

// The kept asset of the file when it is still that file, moved back to its
// start; otherwise the file opened afresh.
std::unique_ptr<media::MediaAsset> openFile(const std::filesystem::path& path, const std::optional<FileIdentity>& identity) {
  std::unique_ptr<media::MediaAsset> asset;
  {
    std::lock_guard lock(keptMutex);
    if (kept.asset && identity && kept.path == path && kept.identity == *identity) asset = std::move(kept.asset);
  }
  if (asset) {
    try {
      asset->rewind();
      return asset;
    } catch (const media::MediaFailure&) {
      // Opened afresh below.
    }
  }
  return std::make_unique<media::MediaAsset>(media::MediaAsset::open(path));
}

void keepFile(const std::filesystem::path& path, const std::optional<FileIdentity>& identity,
              std::unique_ptr<media::MediaAsset> asset) {
  if (!identity) return;
  std::lock_guard lock(keptMutex);
  kept = KeptFile{path, *identity, std::move(asset)};
}

}  // namespace

std::vector<double> readLocalWaveformPeaks(const QString& path, double lower, double upper) {
  std::vector<double> peaks;
  if (path.isEmpty() || !std::isfinite(lower) || !std::isfinite(upper)) return peaks;
  lower = std::max(lower, 0.0);
  if (upper <= lower) return peaks;
  try {
    const std::filesystem::path file = media_access::filePath(path);
    const std::optional<FileIdentity> identity = identityOf(file);
    std::unique_ptr<media::MediaAsset> opened = openFile(file, identity);
    media::MediaAsset& asset = *opened;
    if (asset.audioTracks().empty()) return peaks;
    {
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
    }
    // Only an asset whose reading went through is kept: a failure leaves it anywhere.
    keepFile(file, identity, std::move(opened));
  } catch (const media::MediaFailure&) {
    // An unreadable file gives no waveform; a failure part way keeps what was read.
  }
  return peaks;
}

}  // namespace vorlane
