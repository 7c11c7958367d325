// Burned-in video export of 1080p25 with 30 lines over the clip, against the
// ffmpeg program's libx264 encode of the same clip with the same settings
// (CRF 18, yuv420p, audio copied, fast start) in the same run. The clips are
// made once into media-cache/ beside this program. Run /60 for the full aim;
// /10 is quicker. Also the peak memory of a 400 s export with 20 or 2,000
// bilingual glow lines drawn on a 1920 x 1080 canvas: run each size in its
// own process (--benchmark_filter=PeakMemory/20, then /2000), since the
// process's peak only grows.

#include "export/subtitle_video_exporter.h"
#include "support/gui_application.h"
#include "support/media_fixtures.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <filesystem>

#include <sys/resource.h>

namespace {

using namespace vorlane;

// A 25 fps test clip of that height (16:9), made once into media-cache/.
QString cachedClip(int height, int seconds, bool withAudio) {
  const auto folder = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "media-cache";
  std::filesystem::create_directories(folder);
  const std::string name = std::to_string(height) + "p25-" + std::to_string(seconds) + "s.mp4";
  const QString path = QString::fromStdString((folder / name).string());
  if (!QFile::exists(path)) test::makeVideo(path, height * 16 / 9, height, 25, seconds, withAudio);
  return path;
}

QString clip(int seconds) { return cachedClip(1080, seconds, true); }

std::vector<SubtitleItem> lines(int seconds) {
  std::vector<SubtitleItem> items;
  const double step = seconds / 30.0;
  for (int i = 0; i < 30; ++i) {
    SubtitleItem item;
    item.text = QStringLiteral("这是第%1行用来测试烧录字幕的文字").arg(i + 1);
    item.start = i * step;
    item.end = i * step + step * 0.8;
    items.push_back(item);
  }
  return items;
}

void BM_BurnedInExport(benchmark::State& state) {
  test::ensureGuiApplication();
  const int seconds = static_cast<int>(state.range(0));
  const QString source = clip(seconds);
  QTemporaryDir dir;
  SubtitleVideoExporter::Request request;
  request.sourcePath = source;
  request.outputPath = dir.filePath("out.mp4");
  request.items = lines(seconds);
  for (auto _ : state) SubtitleVideoExporter::export_(request);
}

void BM_FfmpegProgramEncode(benchmark::State& state) {
  const int seconds = static_cast<int>(state.range(0));
  const QString source = clip(seconds);
  QTemporaryDir dir;
  for (auto _ : state)
    test::runFfmpeg({"-i", source, "-c:v", "libx264", "-crf", "18", "-pix_fmt", "yuv420p", "-c:a", "copy", "-movflags",
                     "+faststart", dir.filePath("ref.mp4")});
}

void BM_BurnedInExportPeakMemory(benchmark::State& state) {
  test::ensureGuiApplication();
  constexpr int kSeconds = 400;
  const int count = static_cast<int>(state.range(0));
  const QString source = cachedClip(180, kSeconds, false);
  QTemporaryDir dir;
  SubtitleVideoExporter::Request request;
  request.sourcePath = source;
  request.outputPath = dir.filePath("out.mp4");
  request.canvasSize = QSizeF(1920, 1080);
  request.style.glowEnabled = true;
  request.style.zhStrokeEnabled = true;
  QStringList english;
  const double step = static_cast<double>(kSeconds) / count;
  for (int i = 0; i < count; ++i) {
    request.items.emplace_back(QStringLiteral("这是第%1行用来测试烧录字幕的文字").arg(i + 1), i * step, i * step + step * 0.9);
    english << QStringLiteral("This is line %1 of the burned-in subtitle test").arg(i + 1);
  }
  request.english = english;
  for (auto _ : state) SubtitleVideoExporter::export_(request);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_BurnedInExportPeakMemory)->Arg(20)->Arg(2000)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

BENCHMARK(BM_BurnedInExport)->Arg(10)->Arg(60)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_FfmpegProgramEncode)->Arg(10)->Arg(60)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
