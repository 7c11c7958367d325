// 2,000 bilingual subtitle lines (a long interview): SRT and WebVTT text,
// and the export validation for every file kind (format all).

#include "core/pipeline.h"
#include "export/srt.h"
#include "export/web_vtt.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace vorlane;

constexpr int kLines = 2000;

std::vector<SubtitleItem> interview() {
  static const QString lines[] = {
      QStringLiteral("今天我们来聊一聊这部电影的拍摄过程"), QStringLiteral("其实一开始并没有想到会这么顺利"),
      QStringLiteral("大家好，欢迎回到我们的节目"), QStringLiteral("这一段的配乐是 2019 年录制的"),
      QStringLiteral("他说：“我们明天再试一次。”")};
  std::vector<SubtitleItem> items;
  items.reserve(kLines);
  for (int i = 0; i < kLines; ++i) items.emplace_back(lines[i % 5], i * 2.4, i * 2.4 + 2.1);
  return items;
}

QStringList translations() {
  static const QString lines[] = {
      QStringLiteral("Today let's talk about how this film was shot"),
      QStringLiteral("Honestly, we never expected it to go so smoothly"),
      QStringLiteral("Hello everyone, welcome back to the show"),
      QStringLiteral("The music in this part was recorded in 2019"),
      QStringLiteral("He said: \"We'll try again tomorrow.\"")};
  QStringList out;
  for (int i = 0; i < kLines; ++i) out.append(lines[i % 5]);
  return out;
}

void BM_SRTRender(benchmark::State& state) {
  const auto items = interview();
  const auto english = translations();
  for (auto _ : state) benchmark::DoNotOptimize(SRT::render(items, english, false));
}
BENCHMARK(BM_SRTRender)->Unit(benchmark::kMillisecond);

void BM_WebVTTRender(benchmark::State& state) {
  const auto items = interview();
  const auto english = translations();
  for (auto _ : state) benchmark::DoNotOptimize(WebVTT::render(items, english, true));
}
BENCHMARK(BM_WebVTTRender)->Unit(benchmark::kMillisecond);

void BM_ValidateExportAll(benchmark::State& state) {
  const auto items = interview();
  Pipeline::Settings settings;
  settings.english = translations();
  settings.timeOffset = 3600;
  for (auto _ : state) benchmark::DoNotOptimize(Pipeline::validateExport(items, settings, Pipeline::ExportFormat::all));
}
BENCHMARK(BM_ValidateExportAll)->Unit(benchmark::kMillisecond);

}  // namespace
