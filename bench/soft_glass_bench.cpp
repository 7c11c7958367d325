// The workbench's glass surfaces and timeline block faces. Inputs: the
// workspace surface at the window's default 1560 × 968 points, and a
// timeline viewport showing 400 blocks (8 lanes × 50) of 40 distinct faces.
// Aims: a rebuild under 30 ms, a cache hit under 0.2 ms, the 400 faces from
// cache under 4 ms, the grain over the workspace under 1 ms (under 5 ms at a
// new size every time, no slower than filling its paths).

#include "appearance/frost_grain.h"
#include "appearance/soft_glass_surface.h"
#include "appearance/timeline_block_face.h"
#include "support/gui_application.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using vorlane::AppSkin;
using vorlane::SoftGlassSurfaceCache;
using vorlane::SoftGlassSurfaceKind;

SoftGlassSurfaceCache::Key workspaceKey(AppSkin skin) {
  return {SoftGlassSurfaceKind::workspace, QSizeF(1560, 968), skin, false, skin, 1};
}

void BM_WorkspaceSurfaceRebuild(benchmark::State& state) {
  vorlane::test::ensureGuiApplication();
  const AppSkin skin = state.range(0) ? AppSkin::forest : AppSkin::business;
  for (auto _ : state) {
    SoftGlassSurfaceCache cache;
    benchmark::DoNotOptimize(cache.picture(workspaceKey(skin)).constBits());
  }
  state.SetLabel(state.range(0) ? "forest" : "business");
}
BENCHMARK(BM_WorkspaceSurfaceRebuild)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The grain alone over a workspace-sized fill, as a rebuild lays it.
void BM_FrostGrainOverWorkspace(benchmark::State& state) {
  vorlane::test::ensureGuiApplication();
  QImage image(1560, 968, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    image.fill(QColor(200, 205, 215, 120));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    vorlane::drawFrostGrain(painter, QRectF(0, 0, 1560, 968), AppSkin::business, 0.38);
  }
}
BENCHMARK(BM_FrostGrainOverWorkspace)->Unit(benchmark::kMillisecond);

// A grain at a new width every time, as a window being resized lays it.
void grainWhileResizing(benchmark::State& state, void (*draw)(QPainter&, const QRectF&, AppSkin, double)) {
  vorlane::test::ensureGuiApplication();
  QImage image(1660, 968, QImage::Format_ARGB32_Premultiplied);
  int step = 0;
  for (auto _ : state) {
    image.fill(QColor(200, 205, 215, 120));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter, QRectF(0, 0, 1560 + step++ % 100, 968), AppSkin::business, 0.38);
  }
}

void BM_FrostGrainWhileResizing(benchmark::State& state) { grainWhileResizing(state, vorlane::drawFrostGrain); }
BENCHMARK(BM_FrostGrainWhileResizing)->Unit(benchmark::kMillisecond);

// The same with the dots filled as paths, as every grain was drawn before
// its coverage was kept: a new size must cost no more than this.
void BM_FrostGrainPathsWhileResizing(benchmark::State& state) {
  grainWhileResizing(state, vorlane::drawFrostGrainPaths);
}
BENCHMARK(BM_FrostGrainPathsWhileResizing)->Unit(benchmark::kMillisecond);

double medianOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The two take turns at each new width (each goes first every other time), so
// that both meet the same load; ratio_to_paths is the median of one against
// the median of the other.
void BM_FrostGrainWhileResizingInTurns(benchmark::State& state) {
  vorlane::test::ensureGuiApplication();
  QImage image(1660, 968, QImage::Format_ARGB32_Premultiplied);
  const auto timed = [&](void (*draw)(QPainter&, const QRectF&, AppSkin, double), double width) {
    const auto start = std::chrono::steady_clock::now();
    image.fill(QColor(200, 205, 215, 120));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter, QRectF(0, 0, width, 968), AppSkin::business, 0.38);
    painter.end();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  std::vector<double> kept, paths;
  int step = 0;
  for (auto _ : state) {
    const double width = 1560 + step % 100;
    if (step++ % 2 == 0) {
      kept.push_back(timed(vorlane::drawFrostGrain, width));
      paths.push_back(timed(vorlane::drawFrostGrainPaths, width));
    } else {
      paths.push_back(timed(vorlane::drawFrostGrainPaths, width));
      kept.push_back(timed(vorlane::drawFrostGrain, width));
    }
    state.SetIterationTime(kept.back());
  }
  state.counters["paths_ms"] = medianOf(paths) * 1e3;
  state.counters["ratio_to_paths"] = medianOf(kept) / medianOf(paths);
}
BENCHMARK(BM_FrostGrainWhileResizingInTurns)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(200);

void BM_WorkspaceSurfaceCacheHit(benchmark::State& state) {
  vorlane::test::ensureGuiApplication();
  SoftGlassSurfaceCache cache;
  // A full cache, so the hit is looked up among all the entries.
  for (int i = 0; i < 12; ++i)
    cache.picture({SoftGlassSurfaceKind::timeline, QSizeF(100 + i, 40), AppSkin::business, false, AppSkin::business, 1});
  cache.picture(workspaceKey(AppSkin::business));
  for (auto _ : state) benchmark::DoNotOptimize(cache.picture(workspaceKey(AppSkin::business)).constBits());
}
BENCHMARK(BM_WorkspaceSurfaceCacheHit)->Unit(benchmark::kMicrosecond);

void BM_TimelineViewportOf400FacesFromCache(benchmark::State& state) {
  vorlane::test::ensureGuiApplication();
  vorlane::AppSkin::setCurrent(AppSkin::business);
  std::vector<vorlane::TimelineBlockFace> faces;
  for (int i = 0; i < 40; ++i)
    faces.push_back({QStringLiteral("第%1行字幕的文字").arg(i), 40.0 + i * 3, i == 3,
                     QColor::fromRgbF(0.3f, 0.55f, 0.9f, 0.28f), QColor::fromRgbF(0.2f, 0.4f, 0.8f, 0.6f), i % 7 == 0,
                     AppSkin::business, QStringLiteral("00:%1").arg(i)});
  QImage viewport(1560, 8 * 34, QImage::Format_ARGB32_Premultiplied);
  vorlane::TimelineBlockFaceCache cache;
  auto paintViewport = [&] {
    QPainter painter(&viewport);
    for (int lane = 0; lane < 8; ++lane)
      for (int n = 0; n < 50; ++n)
        cache.paint(painter, QPointF(n * 31.0, lane * 34.0 + 3), faces[std::size_t((lane * 50 + n) % 40)], 1);
  };
  paintViewport();
  for (auto _ : state) {
    viewport.fill(Qt::transparent);
    paintViewport();
  }
  state.counters["renders"] = cache.renderCount();
}
BENCHMARK(BM_TimelineViewportOf400FacesFromCache)->Unit(benchmark::kMillisecond);

}  // namespace
