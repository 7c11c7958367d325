// Audio extraction of one hour of stereo 48 kHz AAC (128 kb/s, a 440 Hz tone)
// into the 16 kHz mono recognition WAV, against the ffmpeg program doing the
// same conversion (-ac 1 -ar 16000 -c:a pcm_s16le) in the same run; the peak
// memory the extraction adds is reported beside its time. The hour is made
// once into media-cache/ beside this program. Also the flatness median over
// 10 s of 16 kHz audio (tone and noise), as the hybrid aligner asks for it.

#include "core/audio_extractor.h"
#include "core/spectral_flatness.h"
#include "support/media_fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>
#include <string>

namespace {

using namespace vorlane;

constexpr double kHourSeconds = 3600;

QString cacheFolder() {
  const auto self = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "media-cache";
  std::filesystem::create_directories(self);
  return QString::fromStdString(self.string());
}

// The hour of AAC, made on first use (a minute or so) and kept.
const QString& hourOfAac() {
  static const QString path = [] {
    const QString target = QDir(cacheFolder()).filePath("hour-stereo-48k.m4a");
    if (!QFileInfo::exists(target)) {
      const QString partial = target + ".part.m4a";
      test::makeToneAac(partial, kHourSeconds, 440, 48000, 2);
      QFile::rename(partial, target);
    }
    return target;
  }();
  return path;
}

// Kilobytes from /proc/self/status ("VmHWM" peak, "VmRSS" current).
long statusKilobytes(const std::string& key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(key + ":", 0) == 0) return std::stol(line.substr(key.size() + 1));
  return -1;
}

void BM_ExtractHourOfStereoAac(benchmark::State& state) {
  const QString source = hourOfAac();
  QTemporaryDir out(cacheFolder() + "/run-XXXXXX");
  const QString wav = out.filePath("hour.wav");
  const long residentBefore = statusKilobytes("VmRSS");
  for (auto _ : state) AudioExtractor::extract16kWav(source, wav);
  state.counters["wav_MB"] = double(QFileInfo(wav).size()) / 1e6;
  state.counters["peak_rss_growth_MB"] = double(statusKilobytes("VmHWM") - residentBefore) / 1024;
}
BENCHMARK(BM_ExtractHourOfStereoAac)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_FfmpegProgramHourOfStereoAac(benchmark::State& state) {
  const QString source = hourOfAac();
  QTemporaryDir out(cacheFolder() + "/run-XXXXXX");
  const QString wav = out.filePath("hour.wav");
  for (auto _ : state) {
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-hide_banner", "-nostdin", "-loglevel", "error", "-y", "-i", source, "-ac", "1", "-ar",
                            "16000", "-c:a", "pcm_s16le", wav});
    if (!ffmpeg.waitForFinished(-1) || ffmpeg.exitCode() != 0) state.SkipWithError("ffmpeg failed");
  }
  state.counters["wav_MB"] = double(QFileInfo(wav).size()) / 1e6;
}
BENCHMARK(BM_FfmpegProgramHourOfStereoAac)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_FlatnessMedianOverTenSeconds(benchmark::State& state) {
  constexpr int rate = 16000;
  std::vector<float> samples(size_t(10 * rate));
  std::mt19937 random(5);
  std::normal_distribution<float> noise(0, 0.05f);
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = float(0.3 * std::sin(2 * std::numbers::pi * 440 * double(i) / rate)) + noise(random);
  for (auto _ : state) benchmark::DoNotOptimize(SpectralFlatness::median(samples, rate, 0, 10));
  state.counters["frames"] = double((samples.size() - 512) / 256 + 1);
}
BENCHMARK(BM_FlatnessMedianOverTenSeconds)->Unit(benchmark::kMicrosecond);

}  // namespace
