// 2,000 bilingual subtitle lines (a long interview): SRT and WebVTT text,
// and the export validation for every file kind (format all).

#include "core/pipeline.h"
#include "export/srt.h"
#include "export/web_vtt.h"

#include "interview_subtitles.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace vorlane;

// Items and translations are both requested with this count; change it here to keep the two in
// step.
constexpr int kLines = 2000;

void BM_SRTRender(benchmark::State& state) {
  const auto items = bench::interviewItems(kLines);
  const auto english = bench::interviewTranslations(kLines);
  // The inputs are made once outside the loop, so a round covers rendering and releasing the
  // result. DoNotOptimize keeps the otherwise unused result from being dropped.
  for (auto _ : state) benchmark::DoNotOptimize(SRT::render(items, english, false));
}
BENCHMARK(BM_SRTRender)->Unit(benchmark::kMillisecond);

void BM_WebVTTRender(benchmark::State& state) {
  const auto items = bench::interviewItems(kLines);
  const auto english = bench::interviewTranslations(kLines);
  // The last argument is true here and false in the SRT run, so the two times differ by more than
  // the format.
  for (auto _ : state) benchmark::DoNotOptimize(WebVTT::render(items, english, true));
}
BENCHMARK(BM_WebVTTRender)->Unit(benchmark::kMillisecond);

void BM_ValidateExportAll(benchmark::State& state) {
  const auto items = bench::interviewItems(kLines);
  // One settings object, with translations and a non-zero offset, serves every round; filling it
  // is not timed.
  Pipeline::Settings settings;
  settings.english = bench::interviewTranslations(kLines);
  settings.timeOffset = 3600;
  for (auto _ : state) benchmark::DoNotOptimize(Pipeline::validateExport(items, settings, Pipeline::ExportFormat::all));
}
BENCHMARK(BM_ValidateExportAll)->Unit(benchmark::kMillisecond);

}  // namespace
