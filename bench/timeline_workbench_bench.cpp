// The workbench's timeline on a 5,000-line task: applying a move of 1,000
// entries (aim < 10 ms), building the block list (aim < 2 ms), one trim with
// its staging (aim < 3 ms), shifting every line (`shiftedDrafts`, aim < 2 ms);
// and the pictures: a 1,500 pt viewport of a two-hour, 2,000-line timeline
// at zoom 4 (aim < 8 ms a frame), the playhead's strip (aim < 1 ms), and
// the ghost copies of a 3,000-block move in a 1,500 pt viewport (aim < 8 ms)
// and the worst case of all 3,000 inside it, labelled (aim: at most the time
// QPainter::drawText takes to draw those 3,000 labels alone; most of either
// is Qt blending the labels' glyphs, some 9 ms on one machine and 22 on
// another, and the 6,000 ghost and veil pictures under them add some 5 ms).

#include "core/manual_scheduler.h"
#include "interview_subtitles.h"
#include "session_bench_environment.h"
#include "ui/timeline/timeline_canvas_view.h"
#include "ui/timeline/timeline_interaction_layer.h"
#include "ui/timeline/timeline_lanes_painter.h"
#include "ui/workbench/chinese_subtitle_review_view.h"
#include "ui/workbench/workbench_timeline.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace vorlane;

constexpr int kLines = 5'000;

class NoMedia final : public MediaBackend {
 public:
  std::unique_ptr<MediaPlayback> makePlayback(const QUrl&) override { return nullptr; }
};

// The shared session environment (offscreen, so painting has real fonts),
// a stepped scheduler and no media.
struct Environment {
  Environment() { bench::SessionEnvironment::shared(); }
  ManualScheduler scheduler;
  NoMedia media;
};

Environment& environment() {
  static Environment env;
  return env;
}

struct Workbench {
  Workbench() {
    environment();
    session = bench::makeBenchSession();
    session->setItems(bench::interviewItems(kLines));
    session->setEnglish(bench::interviewTranslations(kLines));
    WorkbenchServices workbench{&environment().scheduler, nullptr, &environment().media};
    view = std::make_unique<ChineseSubtitleReviewView>(*session, ChineseSubtitleReviewView::Presentation::embeddedWorkbench,
                                                       workbench);
    timeline = std::make_unique<WorkbenchTimeline>(*view);
  }
  std::unique_ptr<ProjectSession> session;
  std::unique_ptr<ChineseSubtitleReviewView> view;
  std::unique_ptr<WorkbenchTimeline> timeline;
};

void BM_ApplyTimelineMove1000(benchmark::State& state) {
  Workbench w;
  const SubtitleReviewDrafts original = w.view->drafts();
  for (auto _ : state) {
    state.PauseTiming();
    w.view->setDrafts(original);
    std::vector<WorkbenchTimeline::MoveEntry> entries;
    for (int i = 0; i < 1'000; ++i) {
      const SubtitleReviewDraft& line = original[i * 5];
      entries.push_back({line.id(), 1, line.start() + 0.5, line.end() + 0.5});
    }
    state.ResumeTiming();
    w.timeline->applyTimelineMove(std::move(entries), false);
    state.PauseTiming();
    environment().scheduler.runUntilIdle();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ApplyTimelineMove1000)->Unit(benchmark::kMillisecond);

void BM_TimelineBlocks(benchmark::State& state) {
  Workbench w;
  for (auto _ : state) benchmark::DoNotOptimize(w.timeline->timelineBlocks());
}
BENCHMARK(BM_TimelineBlocks)->Unit(benchmark::kMicrosecond);

void BM_TrimWithStaging(benchmark::State& state) {
  Workbench w;
  const QUuid id = w.view->drafts()[2'500].id();
  const double start = w.view->drafts()[2'500].start();
  const double end = w.view->drafts()[2'500].end();
  int step = 0;
  for (auto _ : state) {
    const double offset = (++step % 2) ? -0.01 : 0.01;
    w.timeline->handleTimelineEdit({TimelineEditResult::Trim{id, start + offset, end}});
  }
}
BENCHMARK(BM_TrimWithStaging)->Unit(benchmark::kMicrosecond);

void BM_ShiftedDrafts(benchmark::State& state) {
  Workbench w;
  const SubtitleReviewDrafts drafts = w.view->drafts();
  for (auto _ : state) benchmark::DoNotOptimize(WorkbenchTimeline::shiftedDrafts(drafts, std::nullopt, 0.2, 0));
}
BENCHMARK(BM_ShiftedDrafts)->Unit(benchmark::kMicrosecond);

// Two hours, 2,000 lines of 2.4 s every 3.6 s, bilingual, two overlay tracks, zoom 4.
TimelineLanesModel twoHourLanes() {
  TimelineLanesModel model;
  model.layout = TimelineLaneLayout::make(7'200, 7'200, 1'516, 4, false);
  model.bilingual = true;
  model.extraTrackCount = 2;
  for (int i = 0; i < 2'000; ++i) {
    TimelineLanesModel::Line line{QUuid::createUuid(), i * 3.6, i * 3.6 + 2.4,
                                  QStringLiteral("第%1句：今天我们来聊一聊").arg(i), QStringLiteral("Line %1").arg(i),
                                  i % 7 == 0};
    model.lines.push_back(line);
    if (i % 10 == 0) model.overlays.push_back({QUuid::createUuid(), 2 + i % 2, i * 3.6, i * 3.6 + 3, QStringLiteral("画外音"), false, false});
  }
  model.selected = {model.lines[1'000].id};
  return model;
}

void BM_PaintLanesViewport(benchmark::State& state) {
  environment();
  const TimelineLanesModel model = twoHourLanes();
  TimelineLanesPainter painter;
  QImage image(1'500, 211, QImage::Format_ARGB32_Premultiplied);
  // The middle of the timeline; each frame scrolls a little, as playback follows.
  double x = model.layout.width / 2;
  for (auto _ : state) {
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.translate(-x, 0);
    painter.paint(p, model, QRectF(x, 0, 1'500, 211), 1);
    x += 3;
  }
  state.counters["faces_cached"] = static_cast<double>(painter.faceCache().size());
}
BENCHMARK(BM_PaintLanesViewport)->Unit(benchmark::kMillisecond);

void BM_PaintPlayheadStrip(benchmark::State& state) {
  environment();
  QImage image(12, 4 * 32 + 40, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    image.fill(Qt::transparent);
    QPainter p(&image);
    TimelineLanesPainter::paintPlayhead(p, 4, 4);
  }
}
BENCHMARK(BM_PaintPlayheadStrip)->Unit(benchmark::kMicrosecond);

// A move of 3,000 of 5,000 blocks (a line every 1.44 s over two hours,
// 36,000 pt wide), painted for a 1,500 pt viewport as the layer does.
void BM_PaintMoveOfThreeThousandInViewport(benchmark::State& state) {
  environment();
  std::vector<TimelineBlock> blocks;
  QSet<QUuid> moving;
  for (int i = 0; i < 5'000; ++i) {
    TimelineBlock b{QUuid::createUuid(), i % 5 == 4 ? 2 + (i % 2) : 1, i * 1.44, i * 1.44 + 1.2,
                    QStringLiteral("今天我们来聊一聊这部电影的拍摄过程"), i % 9 == 0, false};
    if (i < 3'000) moving.insert(b.id);
    blocks.push_back(b);
  }
  TimelineCanvasView view(environment().scheduler);
  TimelineCanvasView::LayerModel model;
  model.blocks = blocks;
  model.selected = moving;
  model.trackCount = 3;
  model.duration = 7'200;
  model.width = 36'000;
  view.update(model);
  view.mouseDown({5, 50}, {});
  view.mouseDragged({400, 90}, {});
  const QRectF viewport(1'000, 0, 1'500, 200);
  const TimelineCanvasView::Palette palette = TimelineCanvasView::Palette::forSkin(AppSkin::business);
  QImage image(1'500, 200, QImage::Format_ARGB32_Premultiplied);
  std::size_t ghosts = 0;
  for (auto _ : state) {
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.translate(-viewport.left(), 0);
    const TimelineCanvasView::Feedback feedback = view.feedback(viewport);
    ghosts = feedback.ghosts.size();
    TimelineInteractionLayer::paintFeedback(p, feedback, palette, viewport);
  }
  state.counters["ghosts_drawn"] = static_cast<double>(ghosts);
}
BENCHMARK(BM_PaintMoveOfThreeThousandInViewport)->Unit(benchmark::kMillisecond);

// The worst case: all 3,000 ghosts inside the viewport, labelled.
void BM_PaintThreeThousandGhosts(benchmark::State& state) {
  environment();
  TimelineCanvasView::Feedback feedback;
  // 3,000 ghosts packed into the viewport (every 0.5 pt, 40 pt wide), half on overlay tracks.
  for (int i = 0; i < 3'000; ++i) {
    TimelineCanvasView::Ghost ghost;
    ghost.overlay = i % 2 == 1;
    ghost.rect = QRectF(i * 0.5, ghost.overlay ? 79 : 38, 40, 27);
    ghost.label = QStringLiteral("第%1句").arg(i);
    ghost.block.styled = i % 5 == 0;
    feedback.ghosts.push_back(ghost);
    feedback.veils.push_back(ghost.rect.translated(0, 0));
  }
  const TimelineCanvasView::Palette palette = TimelineCanvasView::Palette::forSkin(AppSkin::business);
  QImage image(1'500, 140, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    image.fill(Qt::transparent);
    QPainter p(&image);
    TimelineInteractionLayer::paintFeedback(p, feedback, palette, QRectF(0, 0, 1'500, 140));
  }
}
BENCHMARK(BM_PaintThreeThousandGhosts)->Unit(benchmark::kMillisecond);

// The labels of the worst case alone, drawn by QPainter::drawText in their
// boxes as a plain painter would draw them: the glyph blending they cost on
// this machine, without the ghosts.
void BM_DrawTextOfThreeThousandGhostLabels(benchmark::State& state) {
  environment();
  QFont main = QGuiApplication::font(), overlay = QGuiApplication::font();
  main.setPixelSize(14);
  overlay.setPixelSize(13);
  main.setWeight(QFont::Bold);
  overlay.setWeight(QFont::Bold);
  const TimelineCanvasView::Palette palette = TimelineCanvasView::Palette::forSkin(AppSkin::business);
  QImage image(1'500, 140, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    for (int i = 0; i < 3'000; ++i) {
      const bool onOverlay = i % 2 == 1;
      const QRectF r(i * 0.5, onOverlay ? 79 : 38, 40, 27);
      p.setFont(onOverlay ? overlay : main);
      p.setPen(onOverlay ? TimelineCanvasView::overlayTextColor : palette.activeText);
      p.drawText(QRectF(r.left() + 6, r.top() + 5, r.width() - 11, r.height() - 5),
                 Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, QStringLiteral("第%1句").arg(i));
    }
  }
}
BENCHMARK(BM_DrawTextOfThreeThousandGhostLabels)->Unit(benchmark::kMillisecond);

}  // namespace
