// The evaluation's review stages without the service and the audio: a
// two-hour sample's 2,000 lines accepted against a fixed reply, the rescue's
// revisions applied, and the lines re-cut and re-timed.

#include "evaluation/review_stages.h"

#include "interview_subtitles.h"

#include <benchmark/benchmark.h>

namespace vorlane {
namespace {

std::vector<TimedWord> twoHoursOfWords() {
  std::vector<TimedWord> words;
  words.reserve(25'000);
  for (int i = 0; i < 25'000; ++i) words.emplace_back(QStringLiteral("词语"), i * 0.288, i * 0.288 + 0.25);
  return words;
}

// Every tenth line reworded, every twentieth doubted, punctuation added to some.
Translator::ProofreadResult fixedReply(const std::vector<SubtitleItem>& lines) {
  Translator::ProofreadResult reply;
  for (size_t i = 0; i < lines.size(); ++i) {
    QString line = lines[i].text;
    if (i % 10 == 3 && line.size() > 2) line[1] = QChar(0x516C);  // 公
    if (i % 10 == 7) line += QStringLiteral("。");
    reply.sentences.push_back(line);
    if (i % 20 == 0) reply.suspectIndices.push_back(int(i));
  }
  reply.candidateSentences = std::vector<QStringList>(lines.size());
  return reply;
}

void BM_AcceptAndResegment2000ReviewedLines(benchmark::State& state) {
  const std::vector<SubtitleItem> lines = bench::interviewItems(2'000);
  const Translator::ProofreadResult reply = fixedReply(lines);
  const std::vector<TimedWord> words = twoHoursOfWords();
  std::vector<WhisperRunner::SemanticAudioRevision> revisions;
  for (int i = 0; i < 8; ++i) revisions.push_back({i * 250, "", lines[size_t(i * 250)].text + "吧", 0.9});
  PipelineQualityReport report;
  report.noScript = true;
  for (auto _ : state) {
    EvalRunner::ReviewState reviewed = EvalRunner::acceptProofreading(lines, report, reply, false, false);
    EvalRunner::applyRescue(reviewed, revisions);
    benchmark::DoNotOptimize(EvalRunner::resegmentReview(reviewed, words, {20, 30}, report));
  }
}
BENCHMARK(BM_AcceptAndResegment2000ReviewedLines)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorlane
