// Contextual correction of a two-hour transcript on the installed
// dictionary: 2,000 and 5,000 lines of 8 to 15 characters, with recurring
// names, a few misheard ones, Latin product names (some one letter apart)
// and a cue for the title-mark and document rules. The repeated-entity pass
// counts occurrences over the whole transcript for each single-candidate
// window, so this is its worst realistic size.

#include "core/contextual_asr_corrector.h"

#include "platform/transform/characters.h"

#include <benchmark/benchmark.h>

#include <QStringList>

#include <vector>

namespace {

using namespace vorlane;

std::vector<SubtitleItem> transcript(int count) {
  static const QStringList paragraph = graphemeClusters(QStringLiteral(
      "大家好欢迎回到我们的节目今天王小明和我们聊一聊人工智能在日常生活中的应用比如手机里的语音助手"
      "王小铭说我们去公圆玩吧观众渐地变少了其实很多人并不知道这些技术背后都离不开大量的数据"
      "我最近在读《三体》三体这本书讲的是复古潮和所谓的Z时代的人我们需要面对现实"));
  static const QStringList latin = {QStringLiteral("deepseek"), QStringLiteral("deepsek"), QStringLiteral("app"),
                                    QStringLiteral("ChatGPT")};
  std::vector<SubtitleItem> items;
  const int n = static_cast<int>(paragraph.size());
  double t = 0;
  for (int k = 0; k < count; ++k) {
    QString text;
    const int length = 8 + k % 8;
    for (int j = 0; j < length; ++j) text += paragraph[(k * 11 + j) % n];
    if (k % 9 == 0) text += latin[(k / 9) % latin.size()];
    if (k % 5 == 0) text += QStringLiteral("，");
    items.emplace_back(text, t, t + 1.2);
    t += 1.44;
  }
  return items;
}

void BM_CorrectTranscript(benchmark::State& state) {
  const std::vector<SubtitleItem> items = transcript(static_cast<int>(state.range(0)));
  ContextualASRCorrector::correct(items);  // loads the dictionary and the pinyin tables outside the timing
  for (auto _ : state) benchmark::DoNotOptimize(ContextualASRCorrector::correct(items));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(items.size()));
}
BENCHMARK(BM_CorrectTranscript)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
