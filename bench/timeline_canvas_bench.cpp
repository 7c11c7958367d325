// The timeline's interaction canvas over a long recording: 5,000 blocks on
// three tracks (a line every 1.44 s over two hours, 36,000 pt wide).
// - one drag event of a move carrying 3,000 of them (solver and snapping);
// - one hit test among the 5,000;
// - the feedback of that move for a 1,500 pt viewport.

#include "core/manual_scheduler.h"
#include "ui/timeline/timeline_canvas_view.h"

#include <benchmark/benchmark.h>

#include <QSet>

#include <vector>

namespace {

using namespace vorlane;

std::vector<TimelineBlock> blocks() {
  std::vector<TimelineBlock> out;
  for (int i = 0; i < 5000; ++i) {
    TimelineBlock b;
    b.id = QUuid::createUuid();
    b.track = i % 5 == 4 ? 2 + (i % 2) : 1;
    b.start = i * 1.44;
    b.end = b.start + 1.2;
    b.label = QStringLiteral("今天我们来聊一聊这部电影的拍摄过程");
    out.push_back(b);
  }
  return out;
}

QSet<QUuid> firstIds(const std::vector<TimelineBlock>& all, int count) {
  QSet<QUuid> ids;
  for (int i = 0; i < count; ++i) ids.insert(all[size_t(i)].id);
  return ids;
}

void BM_GroupMoveDragEvent(benchmark::State& state) {
  const std::vector<TimelineBlock> all = blocks();
  const QSet<QUuid> moving = firstIds(all, 3000);
  double delta = 0.013;
  for (auto _ : state) {
    benchmark::DoNotOptimize(TimelineCanvasView::solveTimelineGroupMove(all, moving, 1, 3, delta, 7200));
    delta += 0.0007;
  }
}
BENCHMARK(BM_GroupMoveDragEvent)->Unit(benchmark::kMillisecond);

struct Canvas {
  ManualScheduler scheduler;
  TimelineCanvasView view{scheduler};
  std::vector<TimelineBlock> all = blocks();
  Canvas() {
    TimelineCanvasView::LayerModel m;
    m.blocks = all;
    m.selected = firstIds(all, 3000);
    m.trackCount = 3;
    m.duration = 7200;
    m.width = 36000;
    view.update(m);
  }
};

void BM_BlockHit(benchmark::State& state) {
  Canvas c;
  double x = 17000;
  for (auto _ : state) {
    benchmark::DoNotOptimize(c.view.blockHit({x, 50}));
    x += 0.37;
  }
}
BENCHMARK(BM_BlockHit)->Unit(benchmark::kMicrosecond);

void BM_MoveFeedbackOfTheViewport(benchmark::State& state) {
  Canvas c;
  c.view.mouseDown({5, 50}, {});
  c.view.mouseDragged({400, 90}, {});
  const QRectF viewport(1000, 0, 1500, 200);
  for (auto _ : state) benchmark::DoNotOptimize(c.view.feedback(viewport));
}
BENCHMARK(BM_MoveFeedbackOfTheViewport)->Unit(benchmark::kMillisecond);

}  // namespace
