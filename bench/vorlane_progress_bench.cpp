// One frame of the processing screen's progress picture (560 × 300 points)
// at two pixels per point: board, plants, walls, revealed route, runner and
// the liquid badge. "Warm" is a redraw as the items do it (the still board
// and the badge's shadow kept); "cold" builds everything afresh.

#include "appearance/image_effects.h"
#include "appearance/maze_progress.h"
#include "appearance/progress_badge.h"
#include "support/gui_application.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

using namespace vorlane;

namespace {

void frame(QImage& image, double tau, double progress, MazeStillCache* still, CachedBlur* runner, ProgressBadgeCaches* badge) {
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.translate(0, 108);
  paintMazeBoard(painter, QSizeF(560, 220), progress, 22, 9, AppSkin::forest, still);
  painter.translate(200, 40);
  paintMazeRunner(painter, tau, AppSkin::forest, runner);
  painter.resetTransform();
  painter.translate(244, -7);
  paintProgressBadge(painter, progressBadgeFrame(int(progress * 100), tau, false), 1, AppSkin::forest, badge);
}

void BM_VorlaneProgressFrame(benchmark::State& state) {
  test::ensureGuiApplication();  // text needs the font database; no display
  const bool warm = state.range(0) == 1;
  QImage image(1120, 600, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(2);
  MazeStillCache still;
  CachedBlur runner;
  ProgressBadgeCaches badge;
  double tau = 1000;
  double progress = 0.6;
  for (auto _ : state) {
    frame(image, tau, progress, warm ? &still : nullptr, warm ? &runner : nullptr, warm ? &badge : nullptr);
    tau += 1.0 / 30;
    progress += 0.0001;
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_VorlaneProgressFrame)->Arg(0)->Arg(1)->ArgName("warm")->Unit(benchmark::kMillisecond);

}  // namespace
