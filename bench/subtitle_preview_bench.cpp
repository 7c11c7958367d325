// The preview's subtitle line: a 16-character line at 48 points with an
// outline and a glow, wrapped within 900 points, drawn at 2 pixels a point.
// Aims: a cold render under 8 ms, one from the line cache under 0.5 ms;
// what a canvas sees of a megabyte line under 1.5 s.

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

// What a 1920 × 1080 canvas sees of a cue of a megabyte (350,000
// characters wrapped into some 14,000 lines): laid out whole, drawn only
// where it is seen. Aim: under 1.5 s.
void BM_PreviewPartOfAMegabyteLine(benchmark::State& state) {
  vorlane::test::ensureGuiApplication();
  vorlane::SubtitleFontPreview p = line(0);
  const QString sentence = QStringLiteral("今天我们在这里讨论字幕的长度与画面的关系，");
  p.text = sentence.repeated((1 << 20) / (3 * sentence.size()) + 1);
  int i = 0;
  for (auto _ : state) {
    // A new text each round: nothing is kept between them.
    p.text[0] = QChar(u'今' + (i++ % 2));
    const vorlane::TextRaster plan = vorlane::subtitlePreviewRaster(p, 900, 2);
    benchmark::DoNotOptimize(plan.renderPart(QRectF(0, plan.size.height() / 2, 1920, 1080)).image.constBits());
  }
}
BENCHMARK(BM_PreviewPartOfAMegabyteLine)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

#include "ui/preview/emphasis_terms.h"

#include <QCoreApplication>

namespace {

// Key terms of 2,000 distinct lines, extracted on the worker over the
// installed dictionary. Aim: under 2 s, the main thread untouched.
void BM_EmphasisTermsOf2000Lines(benchmark::State& state) {
  vorlane::test::ensureGuiApplication();
  vorlane::EmphasisTerms& emphasis = vorlane::EmphasisTerms::shared();
  int round = 0;
  for (auto _ : state) {
    for (int i = 0; i < 2000; ++i)
      emphasis.emphasisTerms(QStringLiteral("第%1轮第%2行：注意这里的重点是字幕和时间轴的同步").arg(round).arg(i));
    emphasis.waitForWorker();
    QCoreApplication::processEvents();
    ++round;
  }
}
BENCHMARK(BM_EmphasisTermsOf2000Lines)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
