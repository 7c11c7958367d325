// 2,000 bilingual subtitle lines (a long interview) laid out with the
// installed fonts and written as ASS, with glow and background on, as the
// bilingual export does. Needs a QGuiApplication (offscreen platform).

#include "export/ass.h"
#include "export/subtitle_horizontal_layout.h"
#include "support/gui_application.h"

#include "interview_subtitles.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace vorlane;

constexpr int kLines = 2000;

FCPXMLGenerator::Style style() {
  FCPXMLGenerator::Style s;
  s.glowEnabled = true;
  s.backgroundEnabled = true;
  s.zhStrokeEnabled = true;
  return s;
}

void BM_LayoutAndASSRender(benchmark::State& state) {
  test::ensureGuiApplication();
  const auto items = bench::interviewItems(kLines);
  const auto english = bench::interviewTranslations(kLines);
  const auto s = style();
  for (auto _ : state) benchmark::DoNotOptimize(ASS::render(items, english, false, 1920, 1080, s));
}
BENCHMARK(BM_LayoutAndASSRender)->Unit(benchmark::kMillisecond);

void BM_LayoutOnly(benchmark::State& state) {
  test::ensureGuiApplication();
  const auto items = bench::interviewItems(kLines);
  const auto english = bench::interviewTranslations(kLines);
  const auto s = style();
  for (auto _ : state) {
    for (int i = 0; i < kLines; ++i)
      benchmark::DoNotOptimize(SubtitleHorizontalLayout(items[i].text, english[i], s, 1920));
  }
}
BENCHMARK(BM_LayoutOnly)->Unit(benchmark::kMillisecond);

}  // namespace
