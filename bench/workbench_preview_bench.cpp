// The preview card's overlay lines on a task with 500 overlay lines, paused
// with one of them selected: what each clock tick hands the canvas. Aim:
// under 50 µs a tick.

#include "core/manual_scheduler.h"
#include "session_bench_environment.h"
#include "ui/workbench/chinese_subtitle_review_view.h"

#include <benchmark/benchmark.h>

namespace {

using namespace vorlane;

class NoMedia final : public MediaBackend {
 public:
  std::unique_ptr<MediaPlayback> makePlayback(const QUrl&) override { return nullptr; }
};

void BM_PreviewOverlayItemsOf500PerTick(benchmark::State& state) {
  auto session = bench::makeBenchSession();
  std::vector<SubtitleItem> overlays;
  for (int i = 0; i < 500; ++i)
    overlays.emplace_back(QStringLiteral("叠加第%1条").arg(i), i * 4.0, i * 4.0 + 3, std::nullopt, true, 3 + i % 3);
  session->setOverlayItems(overlays);
  session->setItems({SubtitleItem(QStringLiteral("主轨"), 0, 2)});
  ManualScheduler scheduler;
  NoMedia media;
  Beeper* beeper = &Beeper::system();
  ChineseSubtitleReviewView view(*session, ChineseSubtitleReviewView::Presentation::embeddedWorkbench,
                                 WorkbenchServices{&scheduler, beeper, &media});
  view.appeared();
  view.refreshLiveCaches();
  view.selectOverlayDraft(view.overlayDrafts()[250].id());
  double t = 0;
  for (auto _ : state) {
    t += 0.1;
    if (t > 2000) t = 0;
    benchmark::DoNotOptimize(view.previewOverlayItems(t).size());
  }
}
BENCHMARK(BM_PreviewOverlayItemsOf500PerTick)->Unit(benchmark::kMicrosecond);

}  // namespace
