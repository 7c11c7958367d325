// One bilingual line with glow and outline, planned and drawn at 2 pixels per
// point on a 1920-point canvas (the burned-in video's pictures): the same
// line again and again (its glyphs cached, as most characters of a long
// export are), and a line of characters never drawn before each time. Needs
// a QGuiApplication (offscreen platform).

#include "export/burned_subtitle_layers.h"
#include "support/gui_application.h"

#include <benchmark/benchmark.h>

namespace {

using namespace vorlane;

FCPXMLGenerator::Style glowStyle() {
  FCPXMLGenerator::Style style;
  style.glowEnabled = true;
  style.zhStrokeEnabled = true;
  return style;
}

void drawLine(const QString& text, const FCPXMLGenerator::Style& style) {
  const std::vector<SubtitleItem> items{SubtitleItem(text, 0, 2)};
  const QStringList english{QStringLiteral("Today let's talk about how this film was shot")};
  for (const BurnedSubtitleLayer& layer : BurnedSubtitleLayers::plan(items, english, style, 1920, 1080, 10, 2))
    if (layer.raster) benchmark::DoNotOptimize(layer.raster->render());
}

void BM_BilingualGlowLineDrawn(benchmark::State& state) {
  test::ensureGuiApplication();
  const FCPXMLGenerator::Style style = glowStyle();
  for (auto _ : state) drawLine(QStringLiteral("今天我们来聊一聊这部电影的拍摄过程"), style);
}
BENCHMARK(BM_BilingualGlowLineDrawn)->Unit(benchmark::kMillisecond);

// 17 ideographs not drawn before in this process for every line.
void BM_BilingualGlowLineOfNewCharactersDrawn(benchmark::State& state) {
  test::ensureGuiApplication();
  const FCPXMLGenerator::Style style = glowStyle();
  char32_t next = 0x4E00;
  for (auto _ : state) {
    state.PauseTiming();
    QString text;
    for (int i = 0; i < 17; ++i) text += QString::fromUcs4(&++next, 1);
    if (next > 0x9F00) next = 0x4E00;
    state.ResumeTiming();
    drawLine(text, style);
  }
}
BENCHMARK(BM_BilingualGlowLineOfNewCharactersDrawn)->Unit(benchmark::kMillisecond);

void BM_PlanOnly(benchmark::State& state) {
  test::ensureGuiApplication();
  const FCPXMLGenerator::Style style = glowStyle();
  const std::vector<SubtitleItem> items{SubtitleItem(QStringLiteral("今天我们来聊一聊这部电影的拍摄过程"), 0, 2)};
  const QStringList english{QStringLiteral("Today let's talk about how this film was shot")};
  for (auto _ : state) benchmark::DoNotOptimize(BurnedSubtitleLayers::plan(items, english, style, 1920, 1080, 10));
}
BENCHMARK(BM_PlanOnly)->Unit(benchmark::kMillisecond);

}  // namespace
