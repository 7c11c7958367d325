// SentenceSplitter::split on the installed dictionary: a two-hour script
// (40,000 characters, about 2,000 sentences) and a 3,000-character text
// without punctuation; target 14, hardMax 18. Scripts of 30,000 and 100,000
// characters without any punctuation (an unpunctuated transcript, lyrics, a
// copy out of a PDF) are one sentence to cut by the line search alone: aim
// 100,000 characters within 5 s and 500 MB of peak resident memory, and time
// growing no faster than n^1.2 from 12,500 to 100,000 characters.

#include "platform/transform/characters.h"
#include "segmentation/sentence_splitter/sentence_splitter.h"

#include "growth_exponent.h"
#include "peak_memory.h"

#include <benchmark/benchmark.h>

#include <QStringList>

#include <algorithm>
#include <map>
#include <vector>

namespace {

using namespace vorlane;

const QString& paragraph() {
  static const QString text = QStringLiteral(
      "大家好，欢迎回到我们的节目。今天我们来聊一聊人工智能在日常生活中的应用，"
      "比如手机里的语音助手、自动驾驶汽车，还有 iPhone 15 上的实时翻译。"
      "其实很多人并不知道，这些技术背后都离不开大量的数据和复杂的算法。"
      "我们需要面对现实：技术进步的同时，隐私保护的问题也越来越突出。"
      "接下来，我会用三个例子说明这个问题，希望大家看完之后能有自己的判断。"
      "按照计划我们去年一共完成了《三体》和《球状闪电》两部作品的改编。"
      "如果你觉得这个视频对你有帮助，那么请点赞关注，我们下期再见！");
  return text;
}

QString script(int characters, bool punctuated) {
  const QStringList chars = graphemeClusters(paragraph());
  QString out;
  for (int i = 0; characterCount(out) < characters; ++i) {
    const QString& c = chars[i % chars.size()];
    if (!punctuated && !c.front().isLetterOrNumber()) continue;
    out += c;
  }
  return out;
}

void BM_SplitTwoHourScript(benchmark::State& state) {
  const QString text = script(40000, true);
  for (auto _ : state) benchmark::DoNotOptimize(SentenceSplitter::split(text, 14, 18));
}
BENCHMARK(BM_SplitTwoHourScript)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SplitUnpunctuatedText(benchmark::State& state) {
  const QString text = script(3000, false);
  for (auto _ : state) benchmark::DoNotOptimize(SentenceSplitter::split(text, 14, 18));
}
BENCHMARK(BM_SplitUnpunctuatedText)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SplitScriptWithoutPunctuation(benchmark::State& state) {
  const QString text = script(static_cast<int>(state.range(0)), false);
  SentenceSplitter::split(script(200, false), 14, 18);  // the dictionary loads outside the measure
  double peak = 0;
  for (auto _ : state) {
    bench::resetPeakMemory();
    benchmark::DoNotOptimize(SentenceSplitter::split(text, 14, 18));
    peak = std::max(peak, bench::peakMemoryMB());
  }
  state.counters["peak_MB"] = peak;
}
BENCHMARK(BM_SplitScriptWithoutPunctuation)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SplitScriptWithoutPunctuationGrowth(benchmark::State& state) {
  const std::vector<int> sizes = {12500, 25000, 50000, 100000};
  std::map<int, QString> texts;
  for (const int n : sizes) texts[n] = script(n, false);
  SentenceSplitter::split(script(200, false), 14, 18);
  for (auto _ : state) {
    bench::measureGrowth(state, sizes, 2,
                         [&](int n) { benchmark::DoNotOptimize(SentenceSplitter::split(texts[n], 14, 18)); });
  }
}
BENCHMARK(BM_SplitScriptWithoutPunctuationGrowth)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
