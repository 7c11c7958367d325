// Evaluation metrics on two-hour sized inputs: a two-hour sample has about
// 40,000 reference characters, 2,000 subtitle lines and 25,000 words.

#include "evaluation/confidence_interval.h"
#include "evaluation/sample_run.h"
#include "evaluation/segmentation_score.h"
#include "evaluation/text_score.h"
#include "evaluation/timing_score.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <random>

namespace vorlane::EvalMetrics {
namespace {

// Chinese text with punctuation, some Traditional characters and numerals.
QString chineseText(int characters, unsigned seed) {
  // Every character here fits in one UTF-16 unit, so picking single QChars never splits one, and
  // the result has exactly the requested number of characters.
  static const QString pool = QStringLiteral(
      "我们今天来讨论一下这个问题的时候大家都觉得很有意思然后就开始研究了二〇二四年三月十五日這個說話時間經過"
      "人工智能北京大学的研究生在实验室里面做了很多工作，。！？");
  std::mt19937 random(seed);
  // The bounds are inclusive, hence the last index and not the size.
  std::uniform_int_distribution<int> pick(0, static_cast<int>(pool.size()) - 1);
  QString out;
  out.reserve(characters);
  for (int i = 0; i < characters; ++i) out.append(pool.at(pick(random)));
  return out;
}

// A hypothesis that differs from the reference at about one character in ten.
QString recognised(const QString& reference, unsigned seed) {
  std::mt19937 random(seed);
  // Three of the thirty rolls change something, which gives the one in ten: a deletion, an
  // insertion and a substitution at one in thirty each. For example, 我们走 with the rolls 1, 0, 2
  // becomes 的我得.
  std::uniform_int_distribution<int> roll(0, 29);
  QString out;
  for (QChar c : reference) {
    const int r = roll(random);
    if (r == 0) continue;                     // deletion
    // The extra character goes in front of the current one, which is still appended below, so an
    // insertion never loses a reference character.
    if (r == 1) out.append(QChar(u'的'));     // insertion
    // Where the reference already has 得, the substitution leaves the text as it was.
    out.append(r == 2 ? QChar(u'得') : c);    // substitution
  }
  return out;
}

// The text is generated before the loop, as in the other benchmarks here, so its cost stays out of
// the timing.
void BM_Normalize40000(benchmark::State& state) {
  const QString text = chineseText(40000, 1);
  for (auto _ : state) benchmark::DoNotOptimize(normalize(text, true));
}
BENCHMARK(BM_Normalize40000)->Unit(benchmark::kMillisecond);

void BM_ScoreText(benchmark::State& state) {
  const QString reference = chineseText(static_cast<int>(state.range(0)), 2);
  const QString hypothesis = recognised(reference, 3);
  for (auto _ : state) benchmark::DoNotOptimize(scoreText(reference, hypothesis, true));
}
BENCHMARK(BM_ScoreText)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

void BM_ComparableScoreWithLoop(benchmark::State& state) {
  // 40,000 characters of which a 2,000-fold decoder loop of one phrase.
  const QString reference = chineseText(32000, 4);
  // The loop adds 2,000 × 4 = 8,000 characters between two recognised halves of about 16,000 each,
  // so there is matching text on both sides of it.
  const QString hypothesis = recognised(reference.left(16000), 5) + QStringLiteral("我们走吧").repeated(2000) +
                             recognised(reference.mid(16000), 6);
  for (auto _ : state) benchmark::DoNotOptimize(scoreComparableText(reference, hypothesis, 8, true));
}
BENCHMARK(BM_ComparableScoreWithLoop)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CollapseLoop(benchmark::State& state) {
  // The repetition collapse alone on a 40,000-character hypothesis.
  const QString reference = chineseText(4000, 4);
  // The long part comes from another seed than the reference, so the two are unrelated texts from
  // the same pool. 走 and 吧 are not in that pool, so the looped phrase never occurs in the
  // reference.
  const QString hypothesis = recognised(chineseText(32000, 7), 5) + QStringLiteral("我们走吧").repeated(2000);
  for (auto _ : state) benchmark::DoNotOptimize(collapsingUnsupportedRepeats(reference, hypothesis, true));
}
BENCHMARK(BM_CollapseLoop)->Unit(benchmark::kMillisecond);

// 2,000 subtitle lines of 8 to 24 characters, one every 3.6 s.
std::vector<SubtitleItem> subtitleLines(unsigned seed, double shift) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> length(8, 24);
  std::vector<SubtitleItem> items;
  for (int k = 0; k < 2000; ++k) {
    items.emplace_back(chineseText(length(random), seed * 7919 + k), k * 3.6 + shift, k * 3.6 + 3.0 + shift);
  }
  return items;
}

void BM_ScoreTiming2000(benchmark::State& state) {
  const std::vector<SubtitleItem> reference = subtitleLines(1, 0);
  std::vector<SubtitleItem> hypothesis = reference;
  for (std::size_t k = 0; k < hypothesis.size(); ++k) {
    hypothesis[k].text = recognised(hypothesis[k].text, static_cast<unsigned>(k));
    // Only the start moves, so a hypothesis line is 2.88 s long and ends together with its
    // reference line.
    hypothesis[k].start += 0.12;
  }
  for (auto _ : state) benchmark::DoNotOptimize(scoreTiming(reference, hypothesis));
}
BENCHMARK(BM_ScoreTiming2000)->Unit(benchmark::kMillisecond);

void BM_ScoreSegmentation2000(benchmark::State& state) {
  const std::vector<SubtitleItem> items = subtitleLines(2, 0);
  // The 16 lies inside the 8 to 24 characters of the lines, so there are lines on either side of
  // it.
  for (auto _ : state) benchmark::DoNotOptimize(scoreSegmentation(items, 16));
}
BENCHMARK(BM_ScoreSegmentation2000)->Unit(benchmark::kMillisecond);

void BM_ScoreHallucination(benchmark::State& state) {
  // 25,000 words over 2,000 speech regions.
  std::vector<SpeechRegion> regions;
  // Speech of 3.2 s every 3.6 s leaves silences of 0.4 s, long enough to hold a whole word of 0.25
  // s: word 24, at 6.912 to 7.162 s, falls entirely between the regions ending at 6.8 s and
  // starting at 7.2 s.
  for (int k = 0; k < 2000; ++k) regions.push_back({k * 3.6, k * 3.6 + 3.2});
  std::vector<TimedWord> words;
  for (int k = 0; k < 25000; ++k) words.emplace_back(QStringLiteral("我们"), k * 0.288, k * 0.288 + 0.25);
  for (auto _ : state) benchmark::DoNotOptimize(scoreHallucination(words, regions));
}
BENCHMARK(BM_ScoreHallucination)->Unit(benchmark::kMillisecond);

void BM_BootstrapCER(benchmark::State& state) {
  // 2,000 resamples of 500 samples.
  std::mt19937 random(9);
  std::vector<BootstrapCase> cases;
  // Between 0 and 49 errors on 200 to 999 characters. The braces evaluate the two draws from left
  // to right, so the cases come out the same on every run.
  for (int k = 0; k < 500; ++k) cases.push_back({std::int64_t(random() % 50), std::int64_t(200 + random() % 800)});
  for (auto _ : state) benchmark::DoNotOptimize(bootstrapCER(cases, 2000, 20260803));
}
BENCHMARK(BM_BootstrapCER)->Unit(benchmark::kMillisecond);

void BM_AssembleTwoHourSampleReport(benchmark::State& state) {
  // The report of a two-hour sample: 40,000 reference characters, 2,000 lines and
  // 25,000 words with confidences over 2,000 speech regions; recognition excluded.
  EvalRunner::RunOutcome outcome;
  outcome.media = QStringLiteral("/data/two hours.mp4");
  outcome.reference.path = QStringLiteral("/data/two hours.txt");
  outcome.reference.text = chineseText(40000, 11);
  outcome.config = EvalRunner::Config(QStringLiteral("base"), EvalRunner::ScriptMode::transcribe);
  outcome.lines = subtitleLines(12, 0);
  QString hypothesis;
  for (const SubtitleItem& line : outcome.lines) hypothesis += line.text;
  // The reference is derived from the hypothesis, not the other way round, so a character dropped
  // here shows up as an insertion in the lines.
  outcome.reference.text = recognised(hypothesis, 13);
  for (int k = 0; k < 25000; ++k) {
    // The confidences cycle through seven values from 0.3 to 0.9.
    outcome.result.words.emplace_back(QStringLiteral("我们"), k * 0.288, k * 0.288 + 0.25, 0.3 + (k % 7) * 0.1);
  }
  for (int k = 0; k < 2000; ++k) outcome.whisperStats.speechRegions.push_back({k * 3.6, k * 3.6 + 3.2});
  // 7,200 s is exactly the span of the 2,000 lines at 3.6 s each.
  outcome.result.mediaInfo = MediaProbe::Info(7200);
  outcome.hardMax = 16;
  for (auto _ : state) {
    // Renewed in each pass, so the start time lies after the set-up above.
    outcome.start = EvalRunner::Clock::now();
    benchmark::DoNotOptimize(EvalRunner::assembleReport(outcome));
  }
}
BENCHMARK(BM_AssembleTwoHourSampleReport)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace vorlane::EvalMetrics
