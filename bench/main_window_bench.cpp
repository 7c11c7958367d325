// The main window's hot paths: the result screen's count badge over 5,000
// lines (aim < 1 ms), and a redraw with the same lines (only a comparison).

#include "ui/main_window/subtitle_count_badge.h"

#include <benchmark/benchmark.h>

using namespace vorlane;

namespace {

SubtitleCountBadge fiveThousandLines() {
  SubtitleCountBadge badge;
  const QString texts[] = {QStringLiteral("今天我们来聊一聊，城市里的公园"), QStringLiteral("The NBA 总决赛第 7 场"),
                           QStringLiteral("“真的吗？” 他问道"), QStringLiteral("  好  ")};
  for (int i = 0; i < 5000; ++i) badge.items.emplace_back(texts[i % 4], i * 2.0, i * 2.0 + 1.8);
  return badge;
}

void BM_CountBadge5000Lines(benchmark::State& state) {
  const SubtitleCountBadge badge = fiveThousandLines();
  for (auto _ : state) benchmark::DoNotOptimize(badge.counts());
}
BENCHMARK(BM_CountBadge5000Lines)->Unit(benchmark::kMicrosecond);

void BM_UnchangedBadgeRedraw5000Lines(benchmark::State& state) {
  const SubtitleCountBadge shown = fiveThousandLines();
  const SubtitleCountBadge next = fiveThousandLines();
  for (auto _ : state) benchmark::DoNotOptimize(shown == next);
}
BENCHMARK(BM_UnchangedBadgeRedraw5000Lines)->Unit(benchmark::kMicrosecond);

}  // namespace
