// Burned-in subtitle reading. The scan cases: a 25 s, 100 s or 200 s
// 1920×1080 H.264 video (25 fps, a key frame every 10 s) with a caption line
// every 2.4 s (2.2 s on screen each; 10, 41 or 83 lines) burned in by libass,
// over a busy picture (the moving test pattern with its noise field, calm:0)
// or a calm one (slowly moving dark colour gradients, calm:1), and one
// recognised item per caption on its times: a third read exactly as shown, a
// third with a same-sounding slip the picture corrects and a third worded
// otherwise (no caption matches, so both frames are read). Reported: the
// scan's wall time as a ratio of the media's duration (aims: at most 0.05 on
// the calm picture, 0.08 on the busy one from 100 s, on an 8-core machine),
// its peak resident memory (peak_MB, at most 1024), the corrections it gets
// right (the caption exactly), wrong (any other change) and the slips it
// misses, the processor time of all its threads (cpu_s) and that time spread
// over 8 cores as a ratio of the duration (cpu_8_cores_ratio: what an idle
// 8-core machine would need at least; a shared, loaded machine stretches the
// wall time, not this); then its frame grabbing alone (one generator, as each
// of the scan's decoders does, against the ffmpeg program decoding the same
// frames in the same rounds: aim at most 1.2 times its time; and the file
// opened and sought for every sample), one grabbed frame through the text
// recogniser, and the replacement choice for 5,000 items with three observed
// lines each.

#include "core/media_probe.h"
#include "platform/ocr/text_recognizer.h"
#include "repair/burned_subtitle_ocr.h"
#include "support/gui_application.h"
#include "support/media_fixtures.h"

#include "peak_memory.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QFont>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <map>
#include <stdexcept>
#include <string>

#include <sys/resource.h>

namespace {

using namespace vorlane;
using bench::peakMemoryMB;
using bench::resetPeakMemory;

constexpr double kDuration = 100;   // seconds of media, for the grabbing and recognition cases
constexpr double kLineEvery = 2.4;  // seconds from one caption's start to the next
constexpr double kOnScreen = 2.2;   // seconds each caption shows

// Captions that fit in `duration` seconds.
int linesIn(double duration) { return int((duration - kOnScreen) / kLineEvery) + 1; }

struct Line {
  QString shown;   // burned into the picture
  QString heard;   // the recognised item's text
  bool slip = false;  // heard with a same-sounding slip that the picture mends
};

// Cycled over the lines: exact, a same-sounding slip, otherwise worded.
const Line& line(int k) {
  static const Line lines[] = {
      {QStringLiteral("大家好，欢迎收看本期节目"), QStringLiteral("大家好，欢迎收看本期节目")},
      {QStringLiteral("我们今天去公园散步"), QStringLiteral("我们今天去公圆散步"), true},
      {QStringLiteral("这部电影的拍摄过程很有意思"), QStringLiteral("后面还有很多精彩内容")},
      {QStringLiteral("这个问题其实并不复杂"), QStringLiteral("这个问题其实并不复杂")},
      {QStringLiteral("我们先来看一下今天的天气"), QStringLiteral("我们先来看一下今天的天汽"), true},
      {QStringLiteral("请大家记得点赞和关注"), QStringLiteral("谢谢你们一直以来的支持")},
      {QStringLiteral("明天我们继续聊这个话题"), QStringLiteral("明天我们继续聊这个话题")},
      {QStringLiteral("他说这件事情已经解决了"), QStringLiteral("他说这件事情已经解绝了"), true},
      {QStringLiteral("下面进入今天的正题"), QStringLiteral("刚才那段可以跳过去")},
  };
  return lines[k % std::size(lines)];
}

double lineStart(int k) { return k * kLineEvery; }

QString srtTime(double seconds) {
  const int ms = int(seconds * 1000 + 0.5);
  return QStringLiteral("%1:%2:%3,%4")
      .arg(ms / 3600000, 2, 10, QLatin1Char('0'))
      .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
      .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
      .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

// Seconds of processor time the process has used, all threads.
double processSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

const QString& scanVideo(bool calm = false, double duration = kDuration) {
  static QTemporaryDir folder;
  static std::map<std::pair<bool, double>, QString> paths;
  QString& path = paths[{calm, duration}];
  if (path.isEmpty()) path = [calm, duration] {
    const QString name = QStringLiteral("%1-%2").arg(calm ? "calm" : "busy").arg(duration);
    const QString srt = folder.filePath(name + QStringLiteral(".srt"));
    QFile file(srt);
    if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write the captions");
    for (int k = 0; k < linesIn(duration); ++k)
      file.write(QStringLiteral("%1\n%2 --> %3\n%4\n\n")
                     .arg(k + 1)
                     .arg(srtTime(lineStart(k)), srtTime(lineStart(k) + kOnScreen), line(k).shown)
                     .toUtf8());
    file.close();
    const QString video = folder.filePath(name + QStringLiteral(".mp4"));
    const QString source = calm ? QStringLiteral(
                                        "gradients=size=1920x1080:rate=25:duration=%1:speed=0.02:c0=0x203a55:"
                                        "c1=0x553a20:nb_colors=2:seed=1")
                                : QStringLiteral("testsrc2=size=1920x1080:rate=25:duration=%1");
    test::runFfmpeg({"-f", "lavfi", "-i", source.arg(duration), "-vf",
                     QStringLiteral("subtitles=%1:force_style='FontName=Noto Sans CJK SC,FontSize=16'").arg(srt),
                     "-c:v", "libx264", "-preset", "veryfast", "-g", "250", "-pix_fmt", "yuv420p", video});
    return video;
  }();
  return path;
}

std::vector<SubtitleItem> scanItems(double duration = kDuration) {
  std::vector<SubtitleItem> out;
  for (int k = 0; k < linesIn(duration); ++k) out.emplace_back(line(k).heard, lineStart(k), lineStart(k) + kOnScreen);
  return out;
}

// The scan's sample times: 50 % and 72 % of each item.
std::vector<double> sampleTimes() {
  std::vector<double> times;
  for (const SubtitleItem& item : scanItems()) {
    times.push_back(item.start + BurnedSubtitleOCR::kFirstSample * (item.end - item.start));
    times.push_back(item.start + BurnedSubtitleOCR::kSecondSample * (item.end - item.start));
  }
  return times;
}

TextRecognizer::Options scanRecognition() {
  TextRecognizer::Options options;
  options.minimumTextHeight = BurnedSubtitleOCR::kMinimumTextHeight;
  options.regionOfInterest = QRectF(BurnedSubtitleOCR::kRegionX, BurnedSubtitleOCR::kRegionY,
                                    BurnedSubtitleOCR::kRegionWidth, BurnedSubtitleOCR::kRegionHeight);
  return options;
}

void BM_Correct1080pLineEvery2_4s(benchmark::State& state) {
  test::ensureGuiApplication();
  const double duration = double(state.range(1));
  const QString& video = scanVideo(state.range(0) != 0, duration);
  const std::vector<SubtitleItem> items = scanItems(duration);
  std::vector<BurnedSubtitleOCR::Change> changes;
  double processor = 0, peak = 0;
  for (auto _ : state) {
    resetPeakMemory();
    const double before = processSeconds();
    changes = BurnedSubtitleOCR::correct(video, items);
    processor += processSeconds() - before;
    peak = std::max(peak, peakMemoryMB());
  }
  // Right: the caption exactly; wrong: any other change; missed: a slip the
  // caption would mend, left as heard.
  auto isSlip = [](int k) { return line(k).slip; };
  int right = 0, wrong = 0, slips = 0;
  for (const auto& change : changes)
    (isSlip(change.itemIndex) && change.replacement == line(change.itemIndex).shown ? right : wrong)++;
  for (int k = 0; k < int(items.size()); ++k) slips += isSlip(k);
  const double scans = double(state.iterations());
  state.counters["changes"] = double(changes.size());
  state.counters["right"] = right;
  state.counters["wrong"] = wrong;
  state.counters["missed"] = slips - right;
  state.counters["peak_MB"] = peak;
  // Wall time of one scan over the media's duration.
  state.counters["ratio_to_duration"] =
      benchmark::Counter(scans * duration, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["cpu_s"] = processor / scans;
  state.counters["cpu_8_cores_ratio"] = processor / scans / 8 / duration;
}
BENCHMARK(BM_Correct1080pLineEvery2_4s)
    ->ArgNames({"calm", "seconds"})
    ->ArgsProduct({{0, 1}, {25, 100, 200}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// The ffmpeg program decoding the same video up to the last sample, skipping
// the pictures no other refers to as the generator does before each sample,
// as one whole process: the floor one decoder of this machine can reach.
bool ffmpegDecodeToTheLastSample(const QString& video, const std::vector<double>& times) {
  const double until = *std::max_element(times.begin(), times.end()) + BurnedSubtitleOCR::kFrameTolerance;
  QProcess ffmpeg;
  ffmpeg.start("ffmpeg", {"-hide_banner", "-nostdin", "-loglevel", "error", "-skip_frame", "noref", "-i", video, "-t",
                          QString::number(until), "-f", "null", "-"});
  return ffmpeg.waitForFinished(-1) && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
}

double wallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Each round grabs the frames and then runs the ffmpeg program on the same
// frames, so that both meet the same load; ratio_to_ffmpeg is the fastest
// round of one against the fastest of the other.
void BM_GrabFrames1080p_OneGenerator(benchmark::State& state) {
  const QString& video = scanVideo();
  const std::vector<double> times = sampleTimes();
  double fastest = 1e9, fastestFfmpeg = 1e9;
  for (auto _ : state) {
    const double start = wallSeconds();
    MediaProbe::FrameGenerator frames(video);
    for (double at : times) benchmark::DoNotOptimize(frames.sample(at, 1 / BurnedSubtitleOCR::kFrameTolerance, 0));
    fastest = std::min(fastest, wallSeconds() - start);
    state.PauseTiming();
    const double ffmpegStart = wallSeconds();
    if (!ffmpegDecodeToTheLastSample(video, times)) state.SkipWithError("ffmpeg failed");
    fastestFfmpeg = std::min(fastestFfmpeg, wallSeconds() - ffmpegStart);
    state.ResumeTiming();
  }
  // Wall time per grabbed frame, in milliseconds (the decoder uses threads).
  state.counters["ms_per_frame"] = benchmark::Counter(double(times.size()) * double(state.iterations()) / 1000.0,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["ffmpeg_ms"] = fastestFfmpeg * 1e3;
  state.counters["ratio_to_ffmpeg"] = fastest / fastestFfmpeg;
}
BENCHMARK(BM_GrabFrames1080p_OneGenerator)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_FfmpegProgramDecodeToTheLastSample(benchmark::State& state) {
  const QString& video = scanVideo();
  const std::vector<double> times = sampleTimes();
  for (auto _ : state) {
    if (!ffmpegDecodeToTheLastSample(video, times)) state.SkipWithError("ffmpeg failed");
  }
}
BENCHMARK(BM_FfmpegProgramDecodeToTheLastSample)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_GrabFrames1080p_OpenAndSeekEach(benchmark::State& state) {
  const QString& video = scanVideo();
  const std::vector<double> times = sampleTimes();
  for (auto _ : state)
    for (double at : times)
      benchmark::DoNotOptimize(MediaProbe::frameSample(video, at, 1 / BurnedSubtitleOCR::kFrameTolerance, 0));
  state.counters["ms_per_frame"] = benchmark::Counter(double(times.size()) * double(state.iterations()) / 1000.0,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GrabFrames1080p_OpenAndSeekEach)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// One frame of the scan (a caption over the moving pattern) through the recogniser.
void BM_RecognizeScanFrame1080p(benchmark::State& state) {
  const auto frame = MediaProbe::frameSample(scanVideo(), lineStart(1) + 1.1, std::nullopt, 0);
  if (!frame) return state.SkipWithError("no frame");
  const TextRecognizer::Options options = scanRecognition();
  TextRecognizer::recognize(frame->image, options);  // loads the language data
  for (auto _ : state) benchmark::DoNotOptimize(TextRecognizer::recognize(frame->image, options));
}
BENCHMARK(BM_RecognizeScanFrame1080p)->Unit(benchmark::kMillisecond)->UseRealTime();

// A 1280×720 two-line caption on a flat background.
void BM_RecognizeCaptionFrame(benchmark::State& state) {
  test::ensureGuiApplication();
  QImage frame(1280, 720, QImage::Format_RGB32);
  frame.fill(QColor(70, 90, 110));
  QPainter painter(&frame);
  QFont font(QStringLiteral("Noto Sans CJK SC"));
  font.setPixelSize(44);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(QRect(0, 540, 1280, 60), Qt::AlignCenter, QStringLiteral("我们今天去公园散步"));
  painter.drawText(QRect(0, 610, 1280, 60), Qt::AlignCenter, QStringLiteral("明天再见"));
  painter.end();
  const TextRecognizer::Options options = scanRecognition();
  TextRecognizer::recognize(frame, options);  // loads the language data
  for (auto _ : state) benchmark::DoNotOptimize(TextRecognizer::recognize(frame, options));
}
BENCHMARK(BM_RecognizeCaptionFrame)->Unit(benchmark::kMillisecond);

void BM_ChooseReplacement5000Items(benchmark::State& state) {
  const std::vector<BurnedSubtitleOCR::Observation> observations = {
      {QStringLiteral("欢迎收看本期节目"), 0.9f},
      {QStringLiteral("我们今天去公园散步"), 0.85f},
      {QStringLiteral("明天再见。"), 0.8f},
  };
  const QString items[] = {QStringLiteral("我们今天去公圆散步"), QStringLiteral("明天在见"),
                           QStringLiteral("这是另外一句话")};
  for (auto _ : state) {
    for (int i = 0; i < 5000; ++i)
      benchmark::DoNotOptimize(BurnedSubtitleOCR::chooseReplacement(items[i % 3], observations));
  }
}
BENCHMARK(BM_ChooseReplacement5000Items)->Unit(benchmark::kMillisecond);

}  // namespace
