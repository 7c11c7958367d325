// Local punctuation restoration of an unpunctuated two-hour transcript on the
// installed dictionary: 40,000 characters in words of two to four
// characters, with about 3,000 pauses of 0.42 s or more between them.

#include "platform/transform/characters.h"
#include "repair/post/local_punctuation_restorer.h"

#include <benchmark/benchmark.h>

#include <QStringList>

#include <vector>

namespace {

using namespace vorlane;

std::vector<TimedWord> unpunctuatedTranscript() {
  static const QString speech = QStringLiteral(
      "大家好欢迎回到我们的节目今天我们来聊一聊人工智能在日常生活中的应用比如手机里的语音助手自动驾驶汽车"
      "还有实时翻译其实很多人并不知道这些技术背后都离不开大量的数据和复杂的算法我们需要面对现实技术进步的同时"
      "隐私保护的问题也越来越突出接下来我会用三个例子说明这个问题希望大家看完之后能有自己的判断按照计划我们去年"
      "一共完成了两部作品的改编");
  const QStringList chars = graphemeClusters(speech);
  std::vector<TimedWord> words;
  double t = 0;
  int taken = 0;
  for (int w = 0; taken < 40000; ++w) {
    const int length = 2 + w % 3;
    QString text;
    for (int i = 0; i < length; ++i) text += chars[(taken + i) % chars.size()];
    taken += length;
    words.emplace_back(text, t, t + 0.18 * length, 0.9);
    t += 0.18 * length + (w % 4 == 0 ? 0.42 + 0.05 * (w % 13) : 0.02);
  }
  return words;
}

void BM_RestoreTwoHourTranscript(benchmark::State& state) {
  const std::vector<TimedWord> words = unpunctuatedTranscript();
  for (auto _ : state) benchmark::DoNotOptimize(LocalPunctuationRestorer::restore(words));
  state.counters["words"] = static_cast<double>(words.size());
}
BENCHMARK(BM_RestoreTwoHourTranscript)->Unit(benchmark::kMillisecond);



// The same with no semantic boundaries, so every pause asks the ending test
// of the text so far.
void BM_RestorePausesOnly(benchmark::State& state) {
  const std::vector<TimedWord> words = unpunctuatedTranscript();
  LocalPunctuationRestorer::Services services = LocalPunctuationRestorer::Services::wordBreaker();
  services.semanticBoundaries = [](const QString&, int, int) { return std::set<int>(); };
  for (auto _ : state) benchmark::DoNotOptimize(LocalPunctuationRestorer::restore(words, services));
}
BENCHMARK(BM_RestorePausesOnly)->Unit(benchmark::kMillisecond);
}  // namespace
