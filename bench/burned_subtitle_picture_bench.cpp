// One bilingual line with glow and outline, planned and drawn at 2 pixels per
// point on a 1920-point canvas (the burned-in video's pictures). Needs a
// QGuiApplication (offscreen platform).

#include "export/burned_subtitle_layers.h"
#include "support/gui_application.h"

#include <benchmark/benchmark.h>

namespace {

using namespace vorlane;

void BM_BilingualGlowLineDrawn(benchmark::State& state) {
  test::ensureGuiApplication();
  FCPXMLGenerator::Style style;
  style.glowEnabled = true;
  style.zhStrokeEnabled = true;
  const std::vector<SubtitleItem> items{SubtitleItem(QStringLiteral("今天我们来聊一聊这部电影的拍摄过程"), 0, 2)};
  const QStringList english{QStringLiteral("Today let's talk about how this film was shot")};
  for (auto _ : state) {
    for (const BurnedSubtitleLayer& layer : BurnedSubtitleLayers::plan(items, english, style, 1920, 1080, 10))
      if (layer.raster) benchmark::DoNotOptimize(layer.raster->render());
  }
}
BENCHMARK(BM_BilingualGlowLineDrawn)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {
void BM_PlanOnly(benchmark::State& state) {
  vorlane::test::ensureGuiApplication();
  vorlane::FCPXMLGenerator::Style style;
  style.glowEnabled = true;
  style.zhStrokeEnabled = true;
  const std::vector<vorlane::SubtitleItem> items{vorlane::SubtitleItem(QStringLiteral("今天我们来聊一聊这部电影的拍摄过程"), 0, 2)};
  const QStringList english{QStringLiteral("Today let's talk about how this film was shot")};
  for (auto _ : state) benchmark::DoNotOptimize(vorlane::BurnedSubtitleLayers::plan(items, english, style, 1920, 1080, 10));
}
BENCHMARK(BM_PlanOnly)->Unit(benchmark::kMillisecond);
}
