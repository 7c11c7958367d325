// The processing screen's decorations: keying the illustration's flat
// backdrop out of a 1024 × 1024 picture (done once per process), and one
// muzzle frame (flash, glow, 16 particles, 6 sparks) at two pixels a point.

#include "ui/main_window/processing_animations.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

using namespace vorlane;

namespace {

void BM_KeyFlatBackdrop(benchmark::State& state) {
  QImage picture(1024, 1024, QImage::Format_RGBA8888);
  picture.fill(QColor(236, 238, 240));
  {
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(60, 90, 160));
    painter.drawEllipse(QRectF(200, 200, 620, 520));
  }
  for (auto _ : state) benchmark::DoNotOptimize(removeFlatBackdrop(picture));
}
BENCHMARK(BM_KeyFlatBackdrop)->Unit(benchmark::kMillisecond);

void BM_MuzzleFrame(benchmark::State& state) {
  QImage canvas(410, 236, QImage::Format_ARGB32_Premultiplied);
  canvas.setDevicePixelRatio(2);
  double f = 0.43;
  for (auto _ : state) {
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    paintMuzzle(painter, muzzleFrame(f), AppSkin::business);
    f = f > 0.6 ? 0.43 : f + 0.004;
  }
}
BENCHMARK(BM_MuzzleFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
