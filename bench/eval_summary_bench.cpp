// Summarising one evaluation: 500 samples under 4 configurations (2,000
// sample reports, each with its error kinds, timing and segmentation figures).

#include "evaluation/eval_summary.h"

#include <benchmark/benchmark.h>

#include <random>

namespace vorlane::EvalRunner {
namespace {

// Builds samples × configs reports, configuration by configuration, so all samples of one
// configuration stand together. The generator is seeded afresh on each call, so repeated calls
// return the same figures.
std::vector<SampleReport> evaluationReports(int samples, int configs) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> errors(0, 400);
  std::uniform_real_distribution<double> fraction(0, 1);
  std::vector<SampleReport> reports;
  for (int c = 0; c < configs; ++c) {
    for (int s = 0; s < samples; ++s) {
      SampleReport r;
      r.sample = QStringLiteral("sample_%1").arg(s, 4, 10, QLatin1Char('0'));
      // Only the first configuration is a transcribe one; the others are hybrid, so the summary
      // meets both modes.
      r.config = Config(QStringLiteral("config-%1").arg(c), c == 0 ? ScriptMode::transcribe : ScriptMode::hybrid);
      r.mediaSeconds = 600;
      r.text.referenceCharacters = 3000;
      r.text.errors = errors(random);
      // Integer division: 100 errors give 33 deletions, 33 insertions and 33 homophones, and the
      // one left over has no kind. Equal deletions and insertions also keep the hypothesis at the
      // reference's 3,000 characters.
      r.text.deletions = r.text.errors / 3;
      r.text.insertions = r.text.errors / 3;
      r.text.hypothesisCharacters = 3000;
      r.text.errorsByKind = {{"homophone", r.text.errors / 3}, {"deletion", r.text.deletions},
                             {"insertion", r.text.insertions}};
      r.rtf = fraction(random);
      r.anchorRatio = fraction(random);
      r.timingSanity.coverage = fraction(random);
      r.timingSanity.outOfSpeechRatio = fraction(random);
      r.segmentation.overLimitRatio = fraction(random);
      r.segmentation.widthP90 = 10 + fraction(random) * 10;
      r.properNouns.spanCount = 3;
      r.properNouns.occurrenceCount = 5;
      r.properNouns.coveredCharacters = 12;
      r.properNouns.verbatimRecall = fraction(random);
      // The timing score has to be assigned before the arrow accesses below can fill it in.
      r.timing = EvalMetrics::TimingScore{};
      r.timing->matched = 100;
      r.timing->startMedianMs = fraction(random) * 400;
      reports.push_back(std::move(r));
    }
  }
  return reports;
}

void BM_Summarize500Samples4Configs(benchmark::State& state) {
  // Built once, outside the loop, so that only the summarising is timed.
  const std::vector<SampleReport> reports = evaluationReports(500, 4);
  for (auto _ : state) {
    benchmark::DoNotOptimize(summarize(reports, QStringLiteral("data"), QStringLiteral("t"), {}, std::nullopt));
  }
}
BENCHMARK(BM_Summarize500Samples4Configs)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorlane::EvalRunner
