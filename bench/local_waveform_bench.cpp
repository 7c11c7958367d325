// The fine-tune view's peaks for the window around a line deep into a
// two-hour AAC file and a two-hour MP4 (video and AAC audio), and retiming
// one line among 5,000 as a drag event does (aims: each window below 50 ms,
// a retime below 0.5 ms). The windows are read again and again, as the view
// reads a file window after window (the file stays open); the first window
// of a file, which opens it, is measured apart. The media is made once into
// media-cache/ beside this program and kept.

#include "support/media_fixtures.h"
#include "ui/timeline/local_waveform_peaks.h"
#include "ui/timeline/local_waveform_timeline_view.h"
#include "ui/timeline/timing_boundary_links.h"
#include "ui/workbench/subtitle_review_draft.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

using namespace vorlane;

constexpr double kSeconds = 2 * 3600;

QString cacheFolder() {
  const auto self = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "media-cache";
  std::filesystem::create_directories(self);
  return QString::fromStdString(self.string());
}

QString cached(const QString& name, const QStringList& arguments) {
  const QString target = QDir(cacheFolder()).filePath(name);
  if (!QFileInfo::exists(target)) {
    const QString partial = target + ".part." + QFileInfo(name).suffix();
    test::runFfmpeg(QStringList(arguments) << partial);
    QFile::rename(partial, target);
  }
  return target;
}

const QString& twoHourAac() {
  static const QString path =
      cached("two-hours-tone.m4a", {"-f", "lavfi", "-i", QStringLiteral("sine=frequency=440:sample_rate=48000:duration=%1").arg(kSeconds),
                                    "-ac", "2", "-c:a", "aac", "-b:a", "96k"});
  return path;
}

const QString& twoHourMp4() {
  static const QString path = cached(
      "two-hours-av.mp4",
      {"-f", "lavfi", "-i", QStringLiteral("testsrc2=size=160x90:rate=10:duration=%1").arg(kSeconds), "-f", "lavfi", "-i",
       QStringLiteral("sine=frequency=440:sample_rate=48000:duration=%1").arg(kSeconds), "-c:v", "libx264", "-preset",
       "ultrafast", "-g", "100", "-pix_fmt", "yuv420p", "-ac", "2", "-c:a", "aac", "-b:a", "96k", "-shortest"});
  return path;
}

// A 3 s line at 1 h 31 min: a 8 s window.
void readWindow(benchmark::State& state, const QString& path) {
  const auto window = LocalWaveformTimelineView::visibleWindow(5460, 5463, kSeconds);
  for (auto _ : state) {
    const std::vector<double> peaks = readLocalWaveformPeaks(path, window.lower, window.upper);
    if (peaks.size() != 160) state.SkipWithError("the window did not give 160 peaks");
  }
}

void BM_WaveformWindowTwoHourAac(benchmark::State& state) { readWindow(state, twoHourAac()); }
BENCHMARK(BM_WaveformWindowTwoHourAac)->Unit(benchmark::kMillisecond);

void BM_WaveformWindowTwoHourMp4(benchmark::State& state) { readWindow(state, twoHourMp4()); }
BENCHMARK(BM_WaveformWindowTwoHourMp4)->Unit(benchmark::kMillisecond);

// The first window of a file: the two files in turn, so every window opens its file.
void BM_FirstWindowOfATwoHourFile(benchmark::State& state) {
  const auto window = LocalWaveformTimelineView::visibleWindow(5460, 5463, kSeconds);
  const QString* files[] = {&twoHourMp4(), &twoHourAac()};
  int next = 0;
  for (auto _ : state) {
    const std::vector<double> peaks = readLocalWaveformPeaks(*files[next], window.lower, window.upper);
    next = 1 - next;
    if (peaks.size() != 160) state.SkipWithError("the window did not give 160 peaks");
  }
}
BENCHMARK(BM_FirstWindowOfATwoHourFile)->Unit(benchmark::kMillisecond);

// 5,000 touching 1.4 s lines; each event drags line 2,500's start by a step.
void BM_RetimeDraftAmongFiveThousand(benchmark::State& state) {
  SubtitleReviewDrafts drafts;
  for (int i = 0; i < 5'000; ++i) drafts.append(SubtitleReviewDraft(QStringLiteral("第%1行").arg(i), i * 1.4, i * 1.4 + 1.4));
  const SubtitleTimingBoundaryLinks links{true, true};
  int step = 0;
  for (auto _ : state) {
    const double start = 2'500 * 1.4 - 0.3 + (step++ % 50) * 0.01;
    drafts = retimeDraft(drafts, 2'500, start, drafts[2'500].end(), kSeconds, links);
    benchmark::DoNotOptimize(drafts[2'500].start());
  }
}
BENCHMARK(BM_RetimeDraftAmongFiveThousand)->Unit(benchmark::kMicrosecond);

}  // namespace
