// Evaluation metrics on two-hour sized inputs: a two-hour sample has about
// 40,000 reference characters, 2,000 subtitle lines and 25,000 words.

#include "evaluation/text_score.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <random>

namespace vorlane::EvalMetrics {
namespace {

// Chinese text with punctuation, some Traditional characters and numerals.
QString chineseText(int characters, unsigned seed) {
  static const QString pool = QStringLiteral(
      "我们今天来讨论一下这个问题的时候大家都觉得很有意思然后就开始研究了二〇二四年三月十五日這個說話時間經過"
      "人工智能北京大学的研究生在实验室里面做了很多工作，。！？");
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> pick(0, static_cast<int>(pool.size()) - 1);
  QString out;
  out.reserve(characters);
  for (int i = 0; i < characters; ++i) out.append(pool.at(pick(random)));
  return out;
}

// A hypothesis that differs from the reference at about one character in ten.
QString recognised(const QString& reference, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> roll(0, 29);
  QString out;
  for (QChar c : reference) {
    const int r = roll(random);
    if (r == 0) continue;                     // deletion
    if (r == 1) out.append(QChar(u'的'));     // insertion
    out.append(r == 2 ? QChar(u'得') : c);    // substitution
  }
  return out;
}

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
  const QString hypothesis = recognised(reference.left(16000), 5) + QStringLiteral("我们走吧").repeated(2000) +
                             recognised(reference.mid(16000), 6);
  for (auto _ : state) benchmark::DoNotOptimize(scoreComparableText(reference, hypothesis, 8, true));
}
BENCHMARK(BM_ComparableScoreWithLoop)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace vorlane::EvalMetrics
