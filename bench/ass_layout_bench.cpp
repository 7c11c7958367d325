// 2,000 bilingual subtitle lines (a long interview) laid out with the
// installed fonts and written as ASS, with glow and background on, as the
// bilingual export does. Needs a QGuiApplication (offscreen platform).

#include "export/ass.h"
#include "export/subtitle_horizontal_layout.h"
#include "support/gui_application.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace vorlane;

constexpr int kLines = 2000;

std::vector<SubtitleItem> interview() {
  static const QString lines[] = {
      QStringLiteral("今天我们来聊一聊这部电影的拍摄过程，还有背后那些不为人知的故事"),
      QStringLiteral("其实一开始并没有想到会这么顺利"), QStringLiteral("大家好，欢迎回到我们的节目"),
      QStringLiteral("这一段的配乐是 2019 年录制的"), QStringLiteral("他说：“我们明天再试一次。”")};
  std::vector<SubtitleItem> items;
  items.reserve(kLines);
  for (int i = 0; i < kLines; ++i) items.emplace_back(lines[i % 5], i * 2.4, i * 2.4 + 2.1);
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

FCPXMLGenerator::Style style() {
  FCPXMLGenerator::Style s;
  s.glowEnabled = true;
  s.backgroundEnabled = true;
  s.zhStrokeEnabled = true;
  return s;
}

void BM_LayoutAndASSRender(benchmark::State& state) {
  test::ensureGuiApplication();
  const auto items = interview();
  const auto english = translations();
  const auto s = style();
  for (auto _ : state) benchmark::DoNotOptimize(ASS::render(items, english, false, 1920, 1080, s));
}
BENCHMARK(BM_LayoutAndASSRender)->Unit(benchmark::kMillisecond);

void BM_LayoutOnly(benchmark::State& state) {
  test::ensureGuiApplication();
  const auto items = interview();
  const auto english = translations();
  const auto s = style();
  for (auto _ : state) {
    for (int i = 0; i < kLines; ++i)
      benchmark::DoNotOptimize(SubtitleHorizontalLayout(items[i].text, english[i], s, 1920));
  }
}
BENCHMARK(BM_LayoutOnly)->Unit(benchmark::kMillisecond);

}  // namespace
