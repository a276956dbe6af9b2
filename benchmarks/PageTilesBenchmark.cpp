// The game thread's share of showing a page: the tallest page of the shipped pack (480 x
// 7091) cut into its fourteen 512-pixel tiles and each uploaded as a texture, then released;
// the decode itself runs on the picture worker. Under 10 ms. What it costs here is the
// tiling plus the simulated game's rasters; in the game the uploads are the game's.
#include <benchmark/benchmark.h>

#include <vector>

#include "benchmarks/BenchWorld.h"
#include "benchmarks/Goals.h"
#include "phone/apps/PagePack.h"

namespace {

void BM_PageTilesMadeAndUploaded(benchmark::State& state) {
  BenchWorld::Game();
  if (!BenchWorld::Problem().empty()) return state.SkipWithError(BenchWorld::Problem().c_str());
  benchsupport::Goal(state, 10000);
  constexpr int kWidth = 480, kHeight = 7091;
  std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
  for (auto _ : state) {
    PagePack::MakeTiles(pixels.data(), kWidth, kHeight);
    benchmark::DoNotOptimize(PagePack::TileCount());
    state.PauseTiming();
    const int32_t tiles = PagePack::TileCount();
    PagePack::ReleaseImage();
    state.ResumeTiming();
    if (tiles != 14) {
      state.SkipWithError("the page was not cut into its fourteen tiles");
      break;
    }
  }
  state.counters["tiles"] = 14;
}
BENCHMARK(BM_PageTilesMadeAndUploaded)->Unit(benchmark::kMillisecond);

}  // namespace
