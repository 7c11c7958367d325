// Seek-to-frame through the real review player: a two-hour 320×180 H.264
// video at 25 fps (groups of 250 frames), paused, seeked to scattered times;
// each iteration runs from the seek call until the video sink shows a frame
// starting within one frame of the target (aim: under 150 ms). The video is
// made once into media-cache/ beside this program (a few minutes) and kept.
// It runs on an X server (its own Xvfb when there is no DISPLAY): the
// offscreen platform delivers no video frames to the sink.

#include "core/scheduler.h"
#include "support/media_fixtures.h"
#include "support/view/view_test.h"
#include "ui/timeline/qt_media_backend.h"
#include "ui/timeline/subtitle_review_audio_player.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QVideoFrame>
#include <QVideoSink>

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <random>

namespace {

using namespace vorlane;

constexpr double kSeconds = 2 * 3600;
constexpr double kFps = 25;

QString cacheFolder() {
  const auto self = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "media-cache";
  std::filesystem::create_directories(self);
  return QString::fromStdString(self.string());
}

const QString& twoHourVideo() {
  static const QString path = [] {
    const QString target = QDir(cacheFolder()).filePath("two-hours-320x180.mp4");
    if (!QFileInfo::exists(target)) {
      const QString partial = target + ".part.mp4";
      test::runFfmpeg({"-f", "lavfi", "-i", QStringLiteral("testsrc2=size=320x180:rate=25:duration=%1").arg(kSeconds),
                       "-c:v", "libx264", "-preset", "ultrafast", "-g", "250", "-pix_fmt", "yuv420p", partial});
      QFile::rename(partial, target);
    }
    return target;
  }();
  return path;
}

// Runs the loop until `done` or `timeoutMs`; false on time-out.
template <typename Predicate>
bool spin(Predicate done, int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

void BM_SeekToFrame(benchmark::State& state) {
  test::ensureViewApplication();
  QtMediaBackend backend;  // silent
  SubtitleReviewAudioPlayer player(QUrl::fromLocalFile(twoHourVideo()), kSeconds, Scheduler::main(), backend);
  auto* media = qobject_cast<QMediaPlayer*>(player.videoSource());
  QVideoSink sink;
  media->setVideoSink(&sink);
  double shownStart = -1;
  QObject::connect(&sink, &QVideoSink::videoFrameChanged, &sink,
                   [&](const QVideoFrame& frame) { shownStart = frame.startTime() / 1e6; });
  if (!spin([&] { return media->duration() > 0 && media->mediaStatus() != QMediaPlayer::LoadingMedia; }, 20000)) {
    state.SkipWithError("the video did not load");
    return;
  }
  std::mt19937 random(7);
  std::uniform_real_distribution<double> anywhere(1, kSeconds - 1);
  int missed = 0;
  for (auto _ : state) {
    // A time on a frame start, so the frame that shows is the one aimed at.
    const double target = std::floor(anywhere(random) * kFps) / kFps;
    shownStart = -1;
    bool finished = false;
    player.seek(target, [&](bool f) { finished = f; });
    if (!spin([&] { return finished && std::abs(shownStart - target) < 1.0 / kFps; }, 5000)) ++missed;
  }
  state.counters["missed"] = missed;
}
BENCHMARK(BM_SeekToFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);

}  // namespace
