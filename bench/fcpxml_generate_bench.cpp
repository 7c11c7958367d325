// One bilingual FCPXML document of 2,000 lines (a long interview): every
// tenth line with character styles, 100 overlay lines on two tracks, the
// default style with glow, laid out with the installed fonts.

#include "core/subtitle_item.h"
#include "support/gui_application.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace vorlane;
using Color = FCPXMLGenerator::FontColor;

constexpr int kLines = 2000;

std::vector<SubtitleItem> interview() {
  static const QString lines[] = {
      QStringLiteral("今天我们来聊一聊这部电影的拍摄过程，还有背后那些不为人知的故事"),
      QStringLiteral("其实一开始并没有想到会这么顺利"), QStringLiteral("大家好，欢迎回到我们的节目"),
      QStringLiteral("这一段的配乐是 2019 年录制的"), QStringLiteral("他说：“我们明天再试一次。”")};
  std::vector<SubtitleItem> items;
  items.reserve(kLines);
  for (int i = 0; i < kLines; ++i) {
    SubtitleItem item(lines[i % 5], i * 2.4, i * 2.4 + 2.1);
    if (i % 10 == 0)
      item.charStyles = {CharStyleSpan(0, 2, 1.2, Color(1, 0.8, 0, 1)),
                         CharStyleSpan(4, 3, std::nullopt, std::nullopt, QStringLiteral("Noto Serif CJK SC"))};
    items.push_back(std::move(item));
  }
  return items;
}

QStringList translations() {
  static const QString lines[] = {
      QStringLiteral("Today let's talk about how this film was shot, and the stories nobody has heard behind it"),
      QStringLiteral("Honestly, we never expected it to go so smoothly"),
      QStringLiteral("Hello everyone, welcome back to the show"),
      QStringLiteral("The music in this part was recorded in 2019"),
      QStringLiteral("He said: \"We'll try again tomorrow.\"")};
  QStringList out;
  for (int i = 0; i < kLines; ++i) out.append(lines[i % 5]);
  return out;
}

std::vector<SubtitleItem> overlays() {
  std::vector<SubtitleItem> out;
  for (int i = 0; i < 100; ++i)
    out.emplace_back(QStringLiteral("【现场】第 %1 段").arg(i), i * 48.0, i * 48.0 + 5, std::nullopt, true, 3 + i % 2);
  return out;
}

void BM_GenerateBilingual(benchmark::State& state) {
  test::ensureGuiApplication();
  FCPXMLGenerator::Style style;
  style.glowEnabled = true;
  const FCPXMLGenerator generator(FCPXMLGenerator::Mode::bilingual, FCPXMLGenerator::FrameRate::integer(25), 1920,
                                  1080, style, QStringLiteral("访谈_双语字幕"));
  const auto items = interview();
  const auto english = translations();
  const auto extra = overlays();
  for (auto _ : state)
    benchmark::DoNotOptimize(generator.generate(items, english, FCPXMLGenerator::defaultEffectUID(), extra));
}
BENCHMARK(BM_GenerateBilingual)->Unit(benchmark::kMillisecond);

}  // namespace
