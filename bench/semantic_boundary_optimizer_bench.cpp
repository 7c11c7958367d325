// The boundary optimizer on the installed dictionary: the line-break search
// on unpunctuated sentences of 40, 80 and 160 characters (target 14, hardMax
// 18), and the admissibility test at every offset of 2,000 sentences of 20
// characters.

#include "platform/transform/characters.h"
#include "segmentation/optimizer/optimizer_sentence.h"
#include "segmentation/optimizer/semantic_boundary_optimizer.h"

#include <benchmark/benchmark.h>

#include <QStringList>

#include <vector>

namespace {

using namespace vorlane;
using namespace vorlane::SemanticBoundaryOptimizer;

// Speech-like text without any punctuation.
QString unpunctuated(int characters, int offset = 0) {
  static const QString paragraph = QStringLiteral(
      "大家好欢迎回到我们的节目今天我们来聊一聊人工智能在日常生活中的应用比如手机里的语音助手还有自动驾驶汽车"
      "其实很多人并不知道这些技术背后都离不开大量的数据和复杂的算法我们需要面对现实技术进步的同时隐私保护的问题"
      "也越来越突出接下来我会用三个例子说明这个问题希望大家看完之后能有自己的判断按照计划我们去年一共完成了两部作品");
  // Cutting by grapheme cluster makes the requested length a count of visible characters, not of
  // UTF-16 units.
  const QStringList chars = graphemeClusters(paragraph);
  QString out;
  // The index wraps, so a length or offset beyond the paragraph starts again at its beginning. The
  // offset must not be negative.
  for (int i = 0; i < characters; ++i) out += chars[(offset + i) % chars.size()];
  return out;
}

void BM_SearchOfUnpunctuatedSentence(benchmark::State& state) {
  const QString text = unpunctuated(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // The sentence and its candidate sets are made anew in each round, so no round profits from
    // the one before. The three collectors must run before searchLines, which takes the sets they
    // were given.
    detail::Sentence s(text);
    detail::CandidateSets sets;
    detail::collectCandidatesThroughRule14(s, sets);
    detail::collectCandidatesRules15To19(s, sets);
    detail::collectCandidatesRule20(s, sets);
    benchmark::DoNotOptimize(detail::searchLines(s, 14, 18, {}, nullptr, sets));
  }
}
// Each length doubles the one before, so the three times show how the search grows.
BENCHMARK(BM_SearchOfUnpunctuatedSentence)->Arg(40)->Arg(80)->Arg(160)->Unit(benchmark::kMillisecond);

void BM_IsAcceptableBreakAtEveryOffsetOf2000Sentences(benchmark::State& state) {
  std::vector<QString> sentences;
  for (int i = 0; i < 2000; ++i) sentences.push_back(unpunctuated(20, i * 7));
  for (auto _ : state) {
    int accepted = 0;
    for (const QString& s : sentences) {
      // Both ends of the text are tested too: 21 offsets per sentence, 42,000 calls per round.
      for (int k = 0; k <= 20; ++k) accepted += isAcceptableBreak(s, k) ? 1 : 0;
    }
    benchmark::DoNotOptimize(accepted);
  }
}
BENCHMARK(BM_IsAcceptableBreakAtEveryOffsetOf2000Sentences)->Unit(benchmark::kMillisecond);

}  // namespace

// SemanticBoundaryOptimizer::split on 2,000 sentences of 20 to 40 characters.
void BM_SplitOf2000Sentences(benchmark::State& state) {
  std::vector<QString> sentences;
  // Lengths cycle through 20 to 40: i = 20 gives 40 characters, i = 21 gives 20 again, now
  // starting from offset 273.
  for (int i = 0; i < 2000; ++i) sentences.push_back(unpunctuated(20 + i % 21, i * 13));
  for (auto _ : state) {
    std::size_t lines = 0;
    // The using directives inside the unnamed namespace also reach this function, which stands
    // after its end.
    for (const QString& s : sentences) lines += SemanticBoundaryOptimizer::split(s, 14, 18).size();
    benchmark::DoNotOptimize(lines);
  }
}
// Fixed at one pass over the 2,000 sentences, where the library would otherwise choose the number
// of rounds itself.
BENCHMARK(BM_SplitOf2000Sentences)->Unit(benchmark::kMillisecond)->Iterations(1);
