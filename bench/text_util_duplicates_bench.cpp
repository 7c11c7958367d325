// Duplicate removal over a whole transcript passed as one text: 40,000
// characters of spoken-style Chinese with a repeated phrase every few
// sentences, and 40,000 characters of one repeated character. Aim: under
// 200 ms and 50 MB each (peak resident memory of the process is reported;
// run one benchmark at a time with --benchmark_filter to read it).

#include "core/text_util_duplicates.h"

#include <benchmark/benchmark.h>

#include <QString>
#include <QStringList>

#include <sys/resource.h>

namespace {

constexpr int kCharacters = 40000;

QString transcript() {
  const QStringList sentences = {
      QStringLiteral("大家好欢迎回到我们的节目，"), QStringLiteral("今天我们来聊一聊人工智能在日常生活中的应用，"),
      QStringLiteral("比如手机里的语音助手我们今天我们今天去公园，"), QStringLiteral("其实很多人并不知道这些技术背后的故事。"),
      QStringLiteral("我想说，我想说这个问题很重要，"), QStringLiteral("接下来我会用三个例子说明这个问题。"),
  };
  QString out;
  for (int k = 0; out.size() < kCharacters; ++k) out += sentences[k % sentences.size()];
  out.truncate(kCharacters);
  return out;
}

void reportMemory(benchmark::State& state) {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_MB"] = double(usage.ru_maxrss) / 1024.0;
}

void BM_Candidates_Transcript40k(benchmark::State& state) {
  const QString text = transcript();
  for (auto _ : state) benchmark::DoNotOptimize(vorlane::TextUtil::adjacentDuplicateCandidates(text, true));
  reportMemory(state);
}
BENCHMARK(BM_Candidates_Transcript40k)->Unit(benchmark::kMillisecond);

void BM_Candidates_RepeatedCharacter40k(benchmark::State& state) {
  const QString text(kCharacters, QChar(u'哈'));
  for (auto _ : state) benchmark::DoNotOptimize(vorlane::TextUtil::adjacentDuplicateCandidates(text, true));
  reportMemory(state);
}
BENCHMARK(BM_Candidates_RepeatedCharacter40k)->Unit(benchmark::kMillisecond);

void BM_RemovingDuplicates_Transcript40k(benchmark::State& state) {
  const QString text = transcript();
  for (auto _ : state) benchmark::DoNotOptimize(vorlane::TextUtil::removingAdjacentRecognitionDuplicates(text));
  reportMemory(state);
}
BENCHMARK(BM_RemovingDuplicates_Transcript40k)->Unit(benchmark::kMillisecond);

void BM_RemovingDuplicates_RepeatedCharacter40k(benchmark::State& state) {
  const QString text(kCharacters, QChar(u'哈'));
  for (auto _ : state) benchmark::DoNotOptimize(vorlane::TextUtil::removingAdjacentRecognitionDuplicates(text));
  reportMemory(state);
}
BENCHMARK(BM_RemovingDuplicates_RepeatedCharacter40k)->Unit(benchmark::kMillisecond);

}  // namespace
