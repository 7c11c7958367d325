// One bilingual FCPXML document of 2,000 lines (a long interview): every
// tenth line with character styles, 100 overlay lines on two tracks, the
// default style with glow, laid out with the installed fonts.

#include "core/subtitle_item.h"
#include "support/gui_application.h"

#include "interview_subtitles.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace vorlane;
using Color = FCPXMLGenerator::FontColor;

// Used for both the lines and the translations, so that the two lists are requested at the same
// length.
constexpr int kLines = 2000;

std::vector<SubtitleItem> overlays() {
  std::vector<SubtitleItem> out;
  // The last argument alternates between 3 and 4, which spreads the overlays over the two tracks.
  // At 5 s every 48 s they never overlap; the last one runs from 4752 to 4757 s.
  for (int i = 0; i < 100; ++i)
    out.emplace_back(QStringLiteral("【现场】第 %1 段").arg(i), i * 48.0, i * 48.0 + 5, std::nullopt, true, 3 + i % 2);
  return out;
}

void BM_GenerateBilingual(benchmark::State& state) {
  // Laying out text with installed fonts needs a QGuiApplication, so this comes before any
  // generator is made.
  test::ensureGuiApplication();
  FCPXMLGenerator::Style style;
  style.glowEnabled = true;
  const FCPXMLGenerator generator(FCPXMLGenerator::Mode::bilingual, FCPXMLGenerator::FrameRate::integer(25), 1920,
                                  1080, style, QStringLiteral("访谈_双语字幕"));
  auto items = bench::interviewItems(kLines);
  for (std::size_t i = 0; i < items.size(); i += 10)
    items[i].charStyles = {CharStyleSpan(0, 2, 1.2, Color(1, 0.8, 0, 1)),
                           CharStyleSpan(4, 3, std::nullopt, std::nullopt, QStringLiteral("Noto Serif CJK SC"))};
  const auto english = bench::interviewTranslations(kLines);
  const auto extra = overlays();
  for (auto _ : state)
    benchmark::DoNotOptimize(generator.generate(items, english, FCPXMLGenerator::defaultEffectUID(), extra));
}
BENCHMARK(BM_GenerateBilingual)->Unit(benchmark::kMillisecond);

// Besides the translations, this run also leaves out the character styles, the overlays and the
// explicit glow, so its difference from the bilingual time is not the cost of the English alone.
void BM_GenerateChineseOnly(benchmark::State& state) {
  test::ensureGuiApplication();
  const FCPXMLGenerator generator(FCPXMLGenerator::Mode::zh, FCPXMLGenerator::FrameRate::integer(25), 1920, 1080,
                                  FCPXMLGenerator::Style(), QStringLiteral("访谈_纯中文字幕"));
  const auto items = bench::interviewItems(kLines);
  for (auto _ : state)
    benchmark::DoNotOptimize(generator.generate(items, std::nullopt, FCPXMLGenerator::defaultEffectUID(), {}));
}
BENCHMARK(BM_GenerateChineseOnly)->Unit(benchmark::kMillisecond);

}  // namespace
