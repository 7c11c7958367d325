// The recognition run's main-thread stretches on a two-hour recording
// (25,000 words, 2,000 lines), and the off-thread candidate lists:
//  - first publication: checkpoint, timing pass, raw track and report (aim < 50 ms);
//  - applying a 2,000-line proofreading reply (aim < 250 ms);
//  - candidate lists for 8 suspects of that reply (aim < 200 ms, off the main thread);
//  - the steps after the final re-cut: revisions, punctuation, re-indexing,
//    timing, display texts and publication (aim < 50 ms).

#include "core/text_util.h"
#include "interview_subtitles.h"
#include "session_bench_environment.h"
#include "segmentation/segmenter/subtitle_timing_refiner.h"
#include "session/project_session.h"
#include "session/proofread_reply.h"
#include "session/recognition_run.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace vorlane;

std::unique_ptr<ProjectSession> makeSession() { return bench::makeBenchSession(); }

// Word i starts at i * 0.288 s and lasts 0.25 s, which leaves a gap of 0.038 s before the next.
// The last word, i = 24,999, starts at 7199.712 s and ends at 7199.962 s, just inside the 7,200 s
// given as the media's length in BM_FirstPublication.
std::vector<TimedWord> twoHoursOfWords() {
  std::vector<TimedWord> words;
  words.reserve(25'000);
  for (int i = 0; i < 25'000; ++i) words.emplace_back(QStringLiteral("词语"), i * 0.288, i * 0.288 + 0.25);
  return words;
}

// The run's timing pass: the refiner's defaults.
SubtitleTimingRefiner::Options timingOptions() { return {}; }

void BM_FirstPublication(benchmark::State& state) {
  const std::vector<SubtitleItem> items = bench::interviewItems(2'000);
  const std::vector<SubtitleItem> recut = bench::interviewItems(2'100);
  const std::vector<TimedWord> words = twoHoursOfWords();
  PipelineQualityReport report;
  report.noScript = true;
  const MediaProbe::Info info(7200, 25.0, 1920, 1080);
  // One session serves all passes, so from the second pass on each publication also replaces the
  // data of the one before it.
  auto session = makeSession();
  for (auto _ : state) {
    // The checkpoint is moved into the session at the end of its setup, so each pass has to fill a
    // new one. Copying the items and the 25,000 words into it is therefore part of the measured
    // time.
    RecognitionCheckpoint checkpoint;
    checkpoint.identity = QString(64, QLatin1Char('a'));
    checkpoint.requestID = QString(32, QLatin1Char('B'));
    checkpoint.items = items;
    checkpoint.report = ProjectQualityReportSnapshot(report);
    checkpoint.words = words;
    checkpoint.mediaInfo = ProjectMediaInfoSnapshot(info);
    checkpoint.speechRegions = std::vector<RecognitionCheckpoint::SpeechRegion>(900, {1.0, 2.0});
    session->recognitionCheckpoint = std::move(checkpoint);
    session->setRawRecognitionItems(SubtitleTimingRefiner::refine(recut, timingOptions()));
    // The stages go into a copy. Inserted into report itself, they would already be there from the
    // second pass on.
    PipelineQualityReport working = report;
    working.completedStages.insert(PipelineQualityReport::Stage::asr);
    working.completedStages.insert(PipelineQualityReport::Stage::rawTrack);
    session->setReport(working);
    session->cachedWords = words;
    session->mediaInfo = info;
    benchmark::DoNotOptimize(session->rawRecognitionItems());
  }
}
BENCHMARK(BM_FirstPublication)->Unit(benchmark::kMillisecond);

// Every tenth line reworded by the service, every twentieth doubted.
Translator::ProofreadResult proofreadReply(const QStringList& sent) {
  Translator::ProofreadResult reply;
  for (int i = 0; i < sent.size(); ++i) {
    QString line = sent[i];
    if (i % 10 == 3 && line.size() > 2) line[1] = QChar(0x516C);  // 公
    if (i % 10 == 7) line += QStringLiteral("。");
    reply.sentences.push_back(line);
    // Doubted lines are 0, 20, 40 and so on, 100 in a reply of 2,000. None of them is a line
    // changed above, since those indices end in 3 or 7.
    if (i % 20 == 0) reply.suspectIndices.push_back(i);
  }
  // One empty list for each sent line, so that the candidates can be indexed like the sentences
  // although the reply offers none.
  reply.candidateSentences = std::vector<QStringList>(size_t(sent.size()));
  return reply;
}

// Keeps the order of the items, so index i in the result is the text of item i.
QStringList textsOf(const std::vector<SubtitleItem>& items) {
  QStringList texts;
  for (const auto& item : items) texts.push_back(item.text);
  return texts;
}

void BM_ApplyProofreadReply2000Lines(benchmark::State& state) {
  const QStringList sent = textsOf(bench::interviewItems(2'000));
  const Translator::ProofreadResult reply = proofreadReply(sent);
  for (auto _ : state) benchmark::DoNotOptimize(applyProofreadReply(sent, reply, false));
}
BENCHMARK(BM_ApplyProofreadReply2000Lines)->Unit(benchmark::kMillisecond);

void BM_CandidateListsFor8Suspects(benchmark::State& state) {
  const QStringList sent = textsOf(bench::interviewItems(2'000));
  const Translator::ProofreadResult reply = proofreadReply(sent);
  // A fixed set, used in place of the reply's own suspectIndices. It mixes the cases of
  // proofreadReply: 3 and 1333 fall on reworded lines, 777 on one with an added full stop, the
  // other five on unchanged lines. 1999 is the last valid index.
  const std::set<int> suspects{3, 250, 501, 777, 1000, 1333, 1666, 1999};
  for (auto _ : state)
    benchmark::DoNotOptimize(reviewCandidateSentences(sent, reply.sentences, reply.candidateSentences, suspects));
}
BENCHMARK(BM_CandidateListsFor8Suspects)->Unit(benchmark::kMillisecond);

void BM_StepsAfterTheFinalRecut2000Lines(benchmark::State& state) {
  const std::vector<SubtitleItem> items = bench::interviewItems(2'000);
  const std::vector<SubtitleItem> recut = bench::interviewItems(2'200);
  std::vector<int> sources(recut.size());
  for (size_t j = 0; j < sources.size(); ++j) sources[j] = int(j * 2'000 / recut.size());
  std::vector<WhisperRunner::SemanticAudioRevision> revisions;
  for (int i = 0; i < 8; ++i) revisions.push_back({i * 250, "", items[size_t(i * 250)].text + "吧", 0.9});
  QStringList proofread = textsOf(items);
  // With a full stop added to every line, the punctuation step meets a difference on all of them.
  for (QString& line : proofread) line += QStringLiteral("。");
  std::vector<ContextualASRCorrector::Change> corrections;
  for (int i = 0; i < 2'000; i += 10) corrections.push_back({i, "甲", "乙"});
  std::set<int> suspects;
  // Every twentieth line is doubted, and each of these 100 lines also carries one of the 200
  // corrections above.
  for (int i = 0; i < 2'000; i += 20) suspects.insert(i);
  const std::vector<TimedWord> words = twoHoursOfWords();
  auto session = makeSession();
  for (auto _ : state) {
    AudioRevisionOutcome revised = applyAudioRevisions(items, revisions);
    // Takes the revised items by move, so the audio revisions have to be applied first and again
    // in every pass.
    std::vector<SubtitleItem> adopted = adoptProofreadPunctuation(std::move(revised.items), proofread);
    PipelineQualityReport report;
    reindexReport(report, sources, suspects, corrections);
    // Works on the prepared re-cut, not on the adopted lines: those go only to the strict reviewed
    // track, while the refined ones feed the segmented track, the display texts and the preview
    // index.
    const std::vector<SubtitleItem> refined = SubtitleTimingRefiner::refine(recut, timingOptions());
    session->setStrictReviewedItems(adopted);
    session->setSemanticSegmentedItems(refined);
    session->setItems(TextUtil::displayTexts(refined));
    session->setReport(report);
    session->cachedWords = words;
    session->setPreviewIndex(longestItemIndex(refined));
    benchmark::DoNotOptimize(session->items());
  }
}
BENCHMARK(BM_StepsAfterTheFinalRecut2000Lines)->Unit(benchmark::kMillisecond);

}  // namespace
