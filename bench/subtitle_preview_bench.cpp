// The preview's subtitle line: a 16-character line at 48 points with an
// outline and a glow, wrapped within 900 points, drawn at 2 pixels a point.
// Aims: a cold render under 8 ms, one from the line cache under 0.5 ms.

#include "support/gui_application.h"
#include "ui/preview/subtitle_font_preview_item.h"

#include <benchmark/benchmark.h>

namespace {

vorlane::SubtitleFontPreview line(int i) {
  vorlane::SubtitleFontPreview p;
  p.text = QStringLiteral("这是第%1行用来测试预览速度的字幕").arg(i);
  p.fontName = QStringLiteral("PingFangSC-Semibold");
  p.fontSize = 48;
  p.strokeEnabled = true;
  p.strokeWidth = 3;
  p.glowEnabled = true;
  p.glowColor = {1, 0.6, 0.2, 0.9};
  p.glowRadius = 8;
  return p;
}

void BM_PreviewLineColdRender(benchmark::State& state) {
  vorlane::test::ensureGuiApplication();
  int i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(vorlane::subtitlePreviewRaster(line(i++), 900, 2).render().constBits());
}
BENCHMARK(BM_PreviewLineColdRender)->Unit(benchmark::kMillisecond);

void BM_PreviewLineFromCache(benchmark::State& state) {
  vorlane::test::ensureGuiApplication();
  vorlane::SubtitleLineCache& cache = vorlane::SubtitleLineCache::shared();
  for (int i = 0; i < 40; ++i) cache.picture(line(i), 900, 2);
  int i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(cache.picture(line(i++ % 40), 900, 2).constBits());
}
BENCHMARK(BM_PreviewLineFromCache)->Unit(benchmark::kMillisecond);

}  // namespace
