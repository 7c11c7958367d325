// Phonetic candidates on the installed dictionary: the first build of the
// pinyin index (keys of all 20,992 ideographs of U+4E00…U+9FFF), the
// reduplication test over every line of a two-hour transcript (5,000 lines,
// as the local-audio risk test runs it), and full candidate generation with
// limit 32 for 100 and 500 suspect sentences of 16 characters without
// guides (every position searched, the worst case).

#include "repair/asr_phonetic_candidate_generator.h"

#include "platform/transform/characters.h"

#include <benchmark/benchmark.h>

#include <QStringList>

namespace {

using namespace vorlane;
namespace Gen = ASRPhoneticCandidateGenerator;

// Spoken-style lines with a few misrecognitions, cut into `count` lines of
// 16 characters starting at shifting offsets, so most lines differ.
QStringList lines(int count) {
  static const QStringList paragraph = graphemeClusters(QStringLiteral(
      "大家好欢迎回到我们的节目今天我们来聊一聊人工智能在日常生活中的应用比如手机里的语音助手"
      "他慢地走进图书官说我们去公圆玩吧观众渐变少了其实很多人并不知道这些技术背后都离不开大量的数据"
      "我们需要面对现实技术进步的同时隐私保护的问题也越来越突出接下来我会用三个例子说明这个问题"));
  QStringList out;
  const int n = static_cast<int>(paragraph.size());
  for (int k = 0; k < count; ++k) {
    QString line;
    for (int j = 0; j < 16; ++j) line += paragraph[(k * 7 + j) % n];
    out.append(line);
  }
  return out;
}

void BM_PinyinIndexFirstBuild(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Gen::pinyinIndex().size());
  state.counters["keys"] = static_cast<double>(Gen::pinyinIndex().size());
}
// The index is built once per process: only the first iteration is the build.
BENCHMARK(BM_PinyinIndexFirstBuild)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_KeysOfAllIdeographs(benchmark::State& state) {
  QStringList characters;
  for (char32_t cp = 0x4E00; cp <= 0x9FFF; ++cp) {
    QString c;
    appendScalar(c, cp);
    characters.append(c);
  }
  for (auto _ : state)
    for (const QString& c : characters) benchmark::DoNotOptimize(Gen::tonelessPinyin(c));
  state.SetItemsProcessed(state.iterations() * characters.size());
}
BENCHMARK(BM_KeysOfAllIdeographs)->Unit(benchmark::kMillisecond);

void BM_ReduplicationRiskOfTranscript(benchmark::State& state) {
  const QStringList transcript = lines(static_cast<int>(state.range(0)));
  for (auto _ : state)
    for (const QString& line : transcript) benchmark::DoNotOptimize(Gen::reduplicationCandidates(line, 8));
  state.SetItemsProcessed(state.iterations() * transcript.size());
}
BENCHMARK(BM_ReduplicationRiskOfTranscript)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_GenerateWithoutGuides(benchmark::State& state) {
  const QStringList sentences = lines(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    Gen::wordCache().clear();  // every iteration starts cold, as a new review does in a fresh process
    for (const QString& sentence : sentences) benchmark::DoNotOptimize(Gen::generate(sentence, {}, 32));
  }
  state.SetItemsProcessed(state.iterations() * sentences.size());
}
BENCHMARK(BM_GenerateWithoutGuides)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
