// One drag event of the preview's subtitle block with 5,000 lines selected
// in scope "selected": the move, the selection's style hook writing every
// selected line and the staging into the session. Aim: under 3 ms an event.

#include "core/manual_scheduler.h"
#include "no_media_backend.h"
#include "session_bench_environment.h"
#include "ui/preview/preview_canvas_view.h"
#include "ui/workbench/chinese_subtitle_review_view.h"

#include <benchmark/benchmark.h>

namespace {

using namespace vorlane;

void BM_CanvasDragEventWith5000SelectedLines(benchmark::State& state) {
  auto session = bench::makeBenchSession();
  session->mediaInfo = MediaProbe::Info(20000, 25, 1920, 1080);
  std::vector<SubtitleItem> items;
  for (int i = 0; i < 5000; ++i)
    items.emplace_back(QStringLiteral("第%1条字幕的文字内容").arg(i), i * 3.0, i * 3.0 + 2.5);
  session->setItems(items);
  ManualScheduler scheduler;
  bench::NoMediaBackend media;
  ChineseSubtitleReviewView view(*session, ChineseSubtitleReviewView::Presentation::embeddedWorkbench,
                                 WorkbenchServices{&scheduler, &Beeper::system(), &media});
  view.appeared();
  view.installItemStyleHook();
  view.selectAllDrafts();
  session->setStyleScope(ProjectSession::StyleScope::selected);
  PreviewCanvasView* canvas = view.previewCanvas();
  canvas->setCanvasSize(960, 540);
  canvas->beginSubtitleGesture();
  double direction = 1;
  int events = 0;
  for (auto _ : state) {
    // Back and forth, so the block never rests against a clamp.
    if (++events % 50 == 0) direction = -direction;
    canvas->moveSubtitle(direction * 2, 0);
  }
  canvas->endSubtitleGesture();
  state.counters["selected"] = double(session->styleSelection().size());
}
BENCHMARK(BM_CanvasDragEventWith5000SelectedLines)->Unit(benchmark::kMillisecond);

}  // namespace
