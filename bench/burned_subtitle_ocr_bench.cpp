// Burned-in subtitle reading: one 1280×720 frame with a two-line caption
// through the text recogniser (the per-frame cost; a scan does at most two
// per item), and the replacement choice for 5,000 items with three observed
// lines each.

#include "platform/ocr/text_recognizer.h"
#include "repair/burned_subtitle_ocr.h"

#include <benchmark/benchmark.h>

#include <QFont>
#include <QGuiApplication>
#include <QPainter>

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

}  // namespace
