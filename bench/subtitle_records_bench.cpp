// 5,000 subtitle lines (a feature-length film): JSON encoding plus decoding,
// and one preview key per line. Every tenth line carries character styles,
// every fiftieth a style override, every twentieth sits on an overlay lane.

#include "core/subtitle_item.h"

#include <nlohmann/json.hpp>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace vorlane;
using Color = FCPXMLGenerator::FontColor;

// Lines last 2.1 s and start every 2.4 s, so neighbours leave a 0.3 s gap and the last of 5,000
// starts at 11,997.6 s. The content depends on the index alone, so each run measures the same
// data.
std::vector<SubtitleItem> film(int count) {
  static const QString lines[] = {
      QStringLiteral("今天我们来聊一聊这部电影的拍摄过程"), QStringLiteral("其实一开始并没有想到会这么顺利"),
      QStringLiteral("大家好，欢迎回到我们的节目"), QStringLiteral("这一段的配乐是 2019 年录制的"),
      QStringLiteral("他说：“我们明天再试一次。”")};
  std::vector<SubtitleItem> items;
  items.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    SubtitleItem item(lines[i % 5], i * 2.4, i * 2.4 + 2.1);
    // The three conditions nest on multiples of ten: item 50 gets spans and an override, item 100
    // gets the overlay lane as well. Since 10 is a multiple of 5, styled items always carry the
    // first sentence.
    if (i % 10 == 0) {
      // One span sets a number and a colour, the other leaves both empty and names a font, so set
      // and unset optionals both occur.
      item.charStyles = {CharStyleSpan(0, 2, 1.2, Color(1, 0.8, 0, 1)),
                         CharStyleSpan(4, 3, std::nullopt, std::nullopt, QStringLiteral("Noto Serif CJK SC"))};
    }
    if (i % 50 == 0) {
      FCPXMLGenerator::Style style;
      style.zhSize = 60;
      style.posY = -400;
      item.styleOverride = style;
    }
    if (i % 20 == 0) {
      item.isOverlay = true;
      item.track = 3;
    }
    items.push_back(std::move(item));
  }
  return items;
}

void BM_EncodeDecode5000Items(benchmark::State& state) {
  // Built before the loop, so making the items is not timed.
  const std::vector<SubtitleItem> items = film(5000);
  for (auto _ : state) {
    nlohmann::json array = nlohmann::json::array();
    for (const SubtitleItem& item : items) array.push_back(item);
    // Going through text puts serialising and parsing into the time, beyond the conversion to and
    // from JSON values.
    const std::string text = array.dump();
    const nlohmann::json parsed = nlohmann::json::parse(text);
    std::vector<SubtitleItem> back;
    back.reserve(parsed.size());
    for (const nlohmann::json& j : parsed) back.push_back(j.get<SubtitleItem>());
    benchmark::DoNotOptimize(back.data());
  }
  // The 5,000 must match the count given to film(), or the reported items per second are wrong.
  state.SetItemsProcessed(state.iterations() * 5000);
}
BENCHMARK(BM_EncodeDecode5000Items)->Unit(benchmark::kMillisecond);

void BM_PreviewKey5000Items(benchmark::State& state) {
  const std::vector<SubtitleItem> items = film(5000);
  for (auto _ : state) {
    std::uint64_t combined = 0;
    // Folding each key into one value keeps every call's result in use. Equal keys cancel in
    // pairs, so the total is no check of uniqueness.
    for (const SubtitleItem& item : items) combined ^= item.previewKey();
    benchmark::DoNotOptimize(combined);
  }
  state.SetItemsProcessed(state.iterations() * 5000);
}
BENCHMARK(BM_PreviewKey5000Items)->Unit(benchmark::kMicrosecond);

}  // namespace
