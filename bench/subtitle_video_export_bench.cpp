// Burned-in video export of 1080p25 with 30 lines over the clip, against the
// ffmpeg program's libx264 encode of the same clip with the same settings
// (CRF 18, yuv420p, audio copied, fast start) in the same run. The clips are
// made once into media-cache/ beside this program. Run /60 for the full aim;
// /10 is quicker.

#include "export/subtitle_video_exporter.h"
#include "support/gui_application.h"
#include "support/media_fixtures.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

using namespace vorlane;

QString clip(int seconds) {
  const auto folder = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "media-cache";
  std::filesystem::create_directories(folder);
  const QString path = QString::fromStdString((folder / ("1080p25-" + std::to_string(seconds) + "s.mp4")).string());
  if (!QFile::exists(path)) test::makeVideo(path, 1920, 1080, 25, seconds, true);
  return path;
}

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

BENCHMARK(BM_BurnedInExport)->Arg(10)->Arg(60)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_FfmpegProgramEncode)->Arg(10)->Arg(60)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
