// Strict script alignment of a two-hour script: 2,000 sentences of 20
// characters (40,000 characters) against 40,000 recognised characters in
// two-character words, 0.18 s per character. "Matching" words read the
// script as written; "unrelated" words share no character with it, so no
// sentence is ever found and every window is searched to its end (the worst
// case). The script coverage report runs the same search on the same
// inputs. Also the restart resolution of a 600-character transcript, the
// largest the resolver accepts.

#include "core/pipeline.h"
#include "repair/aligner.h"
#include "repair/asr_restart_resolver.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

using namespace vorlane;

constexpr int kSentences = 2000;
constexpr int kSentenceLength = 20;
constexpr double kSecondsPerCharacter = 0.18;

QString randomIdeographs(std::mt19937& random, int count, char32_t first, int range) {
  QString text;
  std::uniform_int_distribution<int> pick(0, range - 1);
  for (int i = 0; i < count; ++i) text += QChar(static_cast<char16_t>(first + static_cast<char32_t>(pick(random))));
  return text;
}

QStringList script() {
  std::mt19937 random(7);
  QStringList sentences;
  for (int k = 0; k < kSentences; ++k)
    sentences << randomIdeographs(random, kSentenceLength, 0x4E00, 3000) + (k % 3 == 2 ? QStringLiteral("。")
                                                                                       : QStringLiteral("，"));
  return sentences;
}

std::vector<TimedWord> wordsOf(const QString& text) {
  std::vector<TimedWord> words;
  for (int i = 0; i + 1 < text.size(); i += 2)
    words.emplace_back(text.mid(i, 2), i * kSecondsPerCharacter, (i + 2) * kSecondsPerCharacter);
  return words;
}

void BM_AlignTwoHourScriptToMatchingWords(benchmark::State& state) {
  const QStringList sentences = script();
  QString spoken;
  for (const QString& s : sentences) spoken += s.left(kSentenceLength);
  const std::vector<TimedWord> words = wordsOf(spoken);
  for (auto _ : state) benchmark::DoNotOptimize(Aligner::align(sentences, words));
  state.counters["sentences"] = static_cast<double>(sentences.size());
  state.counters["words"] = static_cast<double>(words.size());
}
BENCHMARK(BM_AlignTwoHourScriptToMatchingWords)->Unit(benchmark::kMillisecond);

void BM_AlignTwoHourScriptToUnrelatedWords(benchmark::State& state) {
  const QStringList sentences = script();
  std::mt19937 random(11);
  const std::vector<TimedWord> words = wordsOf(randomIdeographs(random, kSentences * kSentenceLength, 0x8000, 3000));
  for (auto _ : state) benchmark::DoNotOptimize(Aligner::align(sentences, words));
  state.counters["sentences"] = static_cast<double>(sentences.size());
  state.counters["words"] = static_cast<double>(words.size());
}
BENCHMARK(BM_AlignTwoHourScriptToUnrelatedWords)->Unit(benchmark::kMillisecond);

void BM_CoverageOfTwoHourScript(benchmark::State& state) {
  const QStringList sentences = script();
  std::vector<TimedWord> words;
  if (state.range(0) == 0) {
    QString spoken;
    for (const QString& s : sentences) spoken += s.left(kSentenceLength);
    words = wordsOf(spoken);
  } else {
    std::mt19937 random(11);
    words = wordsOf(randomIdeographs(random, kSentences * kSentenceLength, 0x8000, 3000));
  }
  for (auto _ : state) benchmark::DoNotOptimize(Pipeline::scriptCoverageReport(sentences, words));
  state.SetLabel(state.range(0) == 0 ? "matching" : "unrelated");
}
BENCHMARK(BM_CoverageOfTwoHourScript)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ResolveRestartsOf600Characters(benchmark::State& state) {
  // Spoken-style text with restarts every few phrases, cut to 600 characters.
  static const QString paragraph = QStringLiteral(
      "我们今天我们今天要讲一下人工智能在日常生活中的应用因为因为很多人并不知道"
      "这些技术背后都离不开大量的数据他他说其实其实算法也很重要好好学习，好好学习");
  QString text;
  while (text.size() < 600) text += paragraph;
  text.truncate(600);
  const std::vector<TimedWord> words = wordsOf(text);
  for (auto _ : state) benchmark::DoNotOptimize(ASRRestartResolver::resolve(words));
  state.counters["words"] = static_cast<double>(words.size());
}
BENCHMARK(BM_ResolveRestartsOf600Characters)->Unit(benchmark::kMillisecond);

}  // namespace
