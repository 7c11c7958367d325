// The window backdrop at the workbench's size (1560 × 968 points, ratio 1),
// rebuilt per skin and served from the cache, and one baked glow of
// 400 × 60 points with blur 24. Without picture files, as shipped.

#include "appearance/baked_glow.h"
#include "appearance/matte_gradient_background.h"

#include <benchmark/benchmark.h>

using namespace vorlane;

namespace {

constexpr QSize workbench(1560, 968);

void BM_BackdropRebuild(benchmark::State& state) {
  const BackdropFlags flags{state.range(0) == 1, state.range(0) == 0};
  for (auto _ : state) benchmark::DoNotOptimize(MatteGradientBackground::render(QSizeF(workbench), 1, flags));
}
BENCHMARK(BM_BackdropRebuild)->Arg(0)->Arg(1)->Arg(2)->ArgName("business0_forest1_mint2")->Unit(benchmark::kMillisecond);

void BM_BackdropCacheHit(benchmark::State& state) {
  MatteBackdropCache cache;
  cache.image(workbench, 1, {false, true});
  for (auto _ : state) benchmark::DoNotOptimize(cache.image(workbench, 1, {false, true}));
}
BENCHMARK(BM_BackdropCacheHit)->Unit(benchmark::kMicrosecond);

void BM_BakedGlowRender(benchmark::State& state) {
  const std::vector<BakedGlow::Blob> blobs{{0.2, 0.5, 0.6, 1, 0.42, 0.62}, {0.55, 0.3, 0.5, 0.3, 0.64, 0.5},
                                           {0.85, 0.7, 0.45, 0.22, 0.52, 1}};
  double blur = 24;
  for (auto _ : state) {
    // A fresh key each time, so every iteration renders.
    blur += 1e-9;
    benchmark::DoNotOptimize(bakedGlowImage(blobs, QSize(400, 60), blur));
  }
  bakedGlowImageCache().clear();
}
BENCHMARK(BM_BakedGlowRender)->Unit(benchmark::kMillisecond);

}  // namespace
