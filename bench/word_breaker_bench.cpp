// The word breaker on the installed dictionary: boundaries and legal breaks
// at every offset of 2,000 subtitle lines of 16 characters, line edges at
// 3,000 growing prefixes of a 40,000-character punctuated transcript,
// semantic boundaries of a 2,400-character text and of 2,000 sentences, the
// semantic-unit verdict at every word boundary of the 2,000 lines, and the
// timing refiner on 2,000 lines; the segmenter on a two-hour transcript and
// its growth from 25,000 to 200,000 words, on that transcript and on the
// Chinese manual pages.

#include "platform/transform/characters.h"
#include "segmentation/segmenter/speech_segmenter.h"
#include "segmentation/segmenter/subtitle_timing_refiner.h"
#include "segmentation/word_breaker/word_breaker.h"

#include "growth_exponent.h"
#include "manual_pages.h"

#include <benchmark/benchmark.h>

#include <QRegularExpression>
#include <QStringList>

#include <limits>
#include <map>
#include <vector>

namespace {

using namespace vorlane;

QString transcript(int characters) {
  static const QString paragraph = QStringLiteral(
      "大家好，欢迎回到我们的节目。今天我们来聊一聊人工智能在日常生活中的应用，"
      "比如手机里的语音助手、自动驾驶汽车，还有 iPhone 15 上的实时翻译。"
      "其实很多人并不知道，这些技术背后都离不开大量的数据和复杂的算法。"
      "我们需要面对现实：技术进步的同时，隐私保护的问题也越来越突出。"
      "接下来，我会用三个例子说明这个问题，希望大家看完之后能有自己的判断。"
      "按照计划我们去年一共完成了《三体》和《球状闪电》两部作品的改编");
  QString out;
  while (out.size() < characters) out += paragraph;
  out.truncate(characters);
  return out;
}

const std::vector<QString>& subtitleLines() {
  static const std::vector<QString> lines = [] {
    const QStringList chars = graphemeClusters(transcript(32000));
    std::vector<QString> out;
    for (qsizetype i = 0; i + 16 <= chars.size() && out.size() < 2000; i += 16) out.push_back(chars.mid(i, 16).join(QString()));
    return out;
  }();
  return lines;
}

void BM_BoundariesOf2000Lines(benchmark::State& state) {
  const auto& lines = subtitleLines();
  for (auto _ : state) {
    std::size_t total = 0;
    for (const QString& line : lines) total += WordBreaker::boundaries(line).size();
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_BoundariesOf2000Lines)->Unit(benchmark::kMillisecond);

void BM_IsLegalBoundaryAtEveryOffsetOf2000Lines(benchmark::State& state) {
  const auto& lines = subtitleLines();
  for (auto _ : state) {
    int legal = 0;
    for (const QString& line : lines) {
      for (int k = 0; k <= 16; ++k) legal += WordBreaker::isLegalBoundary(line, k) ? 1 : 0;
    }
    benchmark::DoNotOptimize(legal);
  }
}
BENCHMARK(BM_IsLegalBoundaryAtEveryOffsetOf2000Lines)->Unit(benchmark::kMillisecond);

// Punctuation restoration asks at every pause of a growing transcript.
void BM_IncompleteEndingOf3000GrowingPrefixes(benchmark::State& state) {
  const QString text = transcript(40000);
  std::vector<QString> prefixes;
  for (int i = 1; i <= 3000; ++i) prefixes.push_back(text.left(static_cast<qsizetype>(40000LL * i / 3000)));
  for (auto _ : state) {
    int open = 0;
    for (const QString& prefix : prefixes) open += WordBreaker::hasIncompleteEnding(prefix) ? 1 : 0;
    benchmark::DoNotOptimize(open);
  }
}
BENCHMARK(BM_IncompleteEndingOf3000GrowingPrefixes)->Unit(benchmark::kMillisecond);

// Flat in the prefix length: the last prefix costs as much as an early one.
void BM_IncompleteEndingOfOnePrefix(benchmark::State& state) {
  const QString prefix = transcript(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(WordBreaker::hasIncompleteEnding(prefix));
}
BENCHMARK(BM_IncompleteEndingOfOnePrefix)->Arg(400)->Arg(40000)->Unit(benchmark::kMicrosecond);

void BM_RefineOf2000Lines(benchmark::State& state) {
  std::vector<SubtitleItem> items;
  const auto& lines = subtitleLines();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    items.emplace_back(lines[i], static_cast<double>(i) * 2.0, static_cast<double>(i) * 2.0 + 0.5);
  }
  for (auto _ : state) benchmark::DoNotOptimize(SubtitleTimingRefiner::refine(items).size());
}
BENCHMARK(BM_RefineOf2000Lines)->Unit(benchmark::kMicrosecond);

// The slow path of the semantic rules at its limit.
void BM_SemanticBoundariesOf2400Characters(benchmark::State& state) {
  const QString text = transcript(2400);
  for (auto _ : state) benchmark::DoNotOptimize(WordBreaker::semanticBoundaries(text, 6, 6).size());
}
BENCHMARK(BM_SemanticBoundariesOf2400Characters)->Unit(benchmark::kMillisecond);

// 2,000 sentences of a two-hour transcript, one call each.
void BM_SemanticBoundariesOf2000Sentences(benchmark::State& state) {
  std::vector<QString> sentences;
  const QString text = transcript(90000);
  for (const QString& s : text.split(QRegularExpression(QStringLiteral("[。？！]")), Qt::SkipEmptyParts)) {
    sentences.push_back(s);
  }
  while (sentences.size() > 2000) sentences.pop_back();
  state.counters["sentences"] = static_cast<double>(sentences.size());
  for (auto _ : state) {
    std::size_t total = 0;
    for (const QString& s : sentences) total += WordBreaker::semanticBoundaries(s, 4, 4).size();
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_SemanticBoundariesOf2000Sentences)->Unit(benchmark::kMillisecond);

void BM_BreaksSemanticUnitAtEveryWordBoundaryOf2000Lines(benchmark::State& state) {
  const auto& lines = subtitleLines();
  std::vector<std::pair<QString, QString>> cuts;
  for (const QString& line : lines) {
    const QStringList chars = graphemeClusters(line);
    for (int b : WordBreaker::boundaries(line)) {
      if (b > 0 && b < chars.size()) cuts.emplace_back(chars.mid(0, b).join(QString()), chars.mid(b).join(QString()));
    }
  }
  state.counters["cuts"] = static_cast<double>(cuts.size());
  for (auto _ : state) {
    int bad = 0;
    for (const auto& [left, right] : cuts) bad += WordBreaker::breaksSemanticUnit(left, right) ? 1 : 0;
    benchmark::DoNotOptimize(bad);
  }
}
BENCHMARK(BM_BreaksSemanticUnitAtEveryWordBoundaryOf2000Lines)->Unit(benchmark::kMillisecond);

// The transcript as recognised words of one or two characters with their
// punctuation, 0.15 s per character and a pause after every sentence.
std::vector<TimedWord> recognisedWords(int characters) {
  return bench::recognisedWordsOf(transcript(characters), std::numeric_limits<int>::max());
}

// The first `count` recognised words of a transcript long enough to hold them.
std::vector<TimedWord> firstWords(int count) {
  std::vector<TimedWord> words = recognisedWords(count * 2);
  words.resize(static_cast<std::size_t>(std::min<qsizetype>(count, static_cast<qsizetype>(words.size()))));
  return words;
}

// A two-hour transcript: about 25,000 words, 40,000 characters.
void BM_SegmentTwoHourTranscript(benchmark::State& state) {
  const auto words = recognisedWords(static_cast<int>(state.range(0)));
  state.counters["words"] = static_cast<double>(words.size());
  for (auto _ : state) benchmark::DoNotOptimize(SpeechSegmenter::segment(words).size());
}
BENCHMARK(BM_SegmentTwoHourTranscript)->Arg(40000)->Unit(benchmark::kMillisecond)->Iterations(1);
// The slow semantic path at its limit.
BENCHMARK(BM_SegmentTwoHourTranscript)->Arg(2400)->Unit(benchmark::kMillisecond);

// From two to sixteen hours of speech: the segmenter's cost should grow no
// faster than its input (aim: exponent at most 1.1).
void BM_SegmenterGrowthFrom25000To200000Words(benchmark::State& state) {
  std::map<int, std::vector<TimedWord>> inputs;
  for (int n : {25000, 50000, 100000, 200000}) inputs[n] = firstWords(n);
  for (auto _ : state) {
    // Three rounds, as for the whole stage: the fastest of three seldom meets a neighbour's load.
    bench::measureGrowth(state, {25000, 50000, 100000, 200000}, 3,
                         [&](int n) { benchmark::DoNotOptimize(SpeechSegmenter::segment(inputs[n]).size()); });
  }
}
BENCHMARK(BM_SegmenterGrowthFrom25000To200000Words)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same on real prose (the Chinese manual pages, manual_pages.h): its
// sentences are of every length, its words of every kind (aim: exponent at
// most 1.1).
void BM_SegmenterGrowthOnManualPagesFrom25000To200000Words(benchmark::State& state) {
  std::map<int, std::vector<TimedWord>> inputs;
  for (int n : {25000, 50000, 100000, 200000}) inputs[n] = bench::recognisedWordsOf(bench::manualPageProse(), n);
  if (inputs[200000].size() < 200000) {
    state.SkipWithError("the manual pages are missing (manpages-zh, scripts/install-deps.sh)");
    return;
  }
  for (auto _ : state) {
    bench::measureGrowth(state, {25000, 50000, 100000, 200000}, 3,
                         [&](int n) { benchmark::DoNotOptimize(SpeechSegmenter::segment(inputs[n]).size()); });
  }
}
BENCHMARK(BM_SegmenterGrowthOnManualPagesFrom25000To200000Words)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
