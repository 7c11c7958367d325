// The preview canvas over a 5,000-line task (a 1920 × 1080 video shown 960
// points wide): each clock tick moves the playhead and lays out the shown
// line and its block again. Aim: under 0.2 ms a tick. And the key terms of
// one 40-character line over the installed dictionary: under 1 ms.

#include "platform/language/lexical_tagger.h"
#include "session_bench_environment.h"
#include "ui/preview/emphasis_terms.h"
#include "ui/preview/preview_canvas_view.h"

#include <benchmark/benchmark.h>

namespace {

void BM_PreviewCanvasTickOver5000Lines(benchmark::State& state) {
  auto session = vorlane::bench::makeBenchSession();
  session->mediaInfo = vorlane::MediaProbe::Info(10000, 25, 1920, 1080);
  std::vector<vorlane::SubtitleItem> items;
  for (int i = 0; i < 5000; ++i)
    items.emplace_back(QStringLiteral("第%1行字幕，看看预览要多快").arg(i % 40), i * 2.0, i * 2.0 + 1.8);
  session->setItems(items);
  QObject player;
  vorlane::PreviewCanvasView canvas;
  canvas.setSession(session.get());
  canvas.setLivePlayer(&player);
  canvas.setCanvasSize(960, 540);
  canvas.setLiveSubtitleItems(std::make_shared<const std::vector<vorlane::SubtitleItem>>(items));
  double t = 0;
  for (auto _ : state) {
    t += 0.1;
    if (t > 10000) t = 0;
    canvas.setCurrentTime(t);
    benchmark::DoNotOptimize(canvas.block().padded);
  }
}
BENCHMARK(BM_PreviewCanvasTickOver5000Lines)->Unit(benchmark::kMicrosecond);

void BM_KeyTermsOf40Characters(benchmark::State& state) {
  vorlane::test::ensureGuiApplication();
  static const vorlane::LexicalTagger tagger;  // the installed dictionary
  const QString line = QStringLiteral("今天我们要记住的关键一点是字幕的时间轴必须和画面同步，否则观众会觉得很别扭的");
  vorlane::extractKeyTerms(line, tagger);
  for (auto _ : state) benchmark::DoNotOptimize(vorlane::extractKeyTerms(line, tagger));
}
BENCHMARK(BM_KeyTermsOf40Characters)->Unit(benchmark::kMillisecond);

}  // namespace
