// Burned-in subtitle reading: one 1280×720 frame with a two-line caption
// through the text recogniser (the per-frame cost; a scan does at most two
// per item), the replacement choice for 5,000 items with three observed
// lines each, and a whole scan of 100 one-second items of a 100 s 1080p
// H.264 video (10 fps, a key frame every 5 s): its frame grabbing alone, with
// one generator (as the scan does) and with the file opened and sought for
// every sample, per grabbed frame (aim: at most 20 ms); and the scan itself,
// recognition included (two frames per item, as no caption is found).

#include "core/media_probe.h"
#include "platform/ocr/text_recognizer.h"
#include "repair/burned_subtitle_ocr.h"
#include "support/media_fixtures.h"

#include <benchmark/benchmark.h>

#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>

namespace {

using namespace vorlane;

void ensureGuiApplication() {
  if (QGuiApplication::instance()) return;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "burned_subtitle_ocr_bench";
  static char* argv[] = {name, nullptr};
  new QGuiApplication(argc, argv);  // kept for the process
}

QImage captionFrame() {
  ensureGuiApplication();
  QImage image(1280, 720, QImage::Format_RGB32);
  image.fill(QColor(70, 90, 110));
  QPainter painter(&image);
  QFont font(QStringLiteral("Noto Sans CJK SC"));
  font.setPixelSize(44);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(QRect(0, 540, 1280, 60), Qt::AlignCenter, QStringLiteral("我们今天去公园散步"));
  painter.drawText(QRect(0, 610, 1280, 60), Qt::AlignCenter, QStringLiteral("明天再见"));
  return image;
}

void BM_RecognizeCaptionFrame(benchmark::State& state) {
  const QImage frame = captionFrame();
  TextRecognizer::Options options;
  options.minimumTextHeight = BurnedSubtitleOCR::kMinimumTextHeight;
  options.regionOfInterest = QRectF(BurnedSubtitleOCR::kRegionX, BurnedSubtitleOCR::kRegionY,
                                    BurnedSubtitleOCR::kRegionWidth, BurnedSubtitleOCR::kRegionHeight);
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

constexpr int kItems = 100;

const QString& video1080p() {
  static QTemporaryDir folder;
  static const QString path = [] {
    const QString file = folder.filePath(QStringLiteral("scan.mp4"));
    test::runFfmpeg({"-f", "lavfi", "-i", QStringLiteral("testsrc2=size=1920x1080:rate=10:duration=%1").arg(kItems),
                     "-c:v", "libx264", "-preset", "ultrafast", "-g", "50", "-pix_fmt", "yuv420p", file});
    return file;
  }();
  return path;
}

std::vector<SubtitleItem> items() {
  std::vector<SubtitleItem> out;
  for (int k = 0; k < kItems; ++k) out.emplace_back(QStringLiteral("这是第%1句字幕").arg(k), k, k + 1.0);
  return out;
}

// The scan's sample times: 50 % and 72 % of each item.
std::vector<double> sampleTimes() {
  std::vector<double> times;
  for (const SubtitleItem& item : items()) {
    times.push_back(item.start + BurnedSubtitleOCR::kFirstSample * (item.end - item.start));
    times.push_back(item.start + BurnedSubtitleOCR::kSecondSample * (item.end - item.start));
  }
  return times;
}

void BM_GrabFrames1080p_OneGenerator(benchmark::State& state) {
  const QString& video = video1080p();
  const std::vector<double> times = sampleTimes();
  for (auto _ : state) {
    MediaProbe::FrameGenerator frames(video);
    for (double at : times) benchmark::DoNotOptimize(frames.sample(at, 1 / BurnedSubtitleOCR::kFrameTolerance, 0));
  }
  // Wall time per grabbed frame, in milliseconds (the decoder uses threads).
  state.counters["ms_per_frame"] = benchmark::Counter(double(times.size()) * double(state.iterations()) / 1000.0,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GrabFrames1080p_OneGenerator)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_GrabFrames1080p_OpenAndSeekEach(benchmark::State& state) {
  const QString& video = video1080p();
  const std::vector<double> times = sampleTimes();
  for (auto _ : state)
    for (double at : times)
      benchmark::DoNotOptimize(MediaProbe::frameSample(video, at, 1 / BurnedSubtitleOCR::kFrameTolerance, 0));
  // Wall time per grabbed frame, in milliseconds (the decoder uses threads).
  state.counters["ms_per_frame"] = benchmark::Counter(double(times.size()) * double(state.iterations()) / 1000.0,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GrabFrames1080p_OpenAndSeekEach)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_Correct1080p100Items(benchmark::State& state) {
  ensureGuiApplication();
  const QString& video = video1080p();
  const std::vector<SubtitleItem> list = items();
  for (auto _ : state) benchmark::DoNotOptimize(BurnedSubtitleOCR::correct(video, list));
}
BENCHMARK(BM_Correct1080p100Items)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
