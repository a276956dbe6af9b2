// Loading one tile of our tile set, the one the simulated player starts in: both files read
// and checked, and its buffers and texture made and filled on a recording device. The phone
// map loads at most one tile a frame, so this is what a frame pays for a new tile: it
// should stay well under 2 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "benchmarks/Goals.h"
#include "radar3d/TileLoader.h"
#include "render/RenderDevice.h"
#include "sim/SimRender.h"

namespace {

void TileLoad(benchmark::State& state) {
  benchsupport::Goal(state, 2000);
  const std::string folder = OSTRELLE_TILE_SET;
  const std::string mesh = folder + "/4_-4.r3g", texture = folder + "/4_-4.r3a";
  for (auto _ : state) {
    // A fresh device each time: the recording device keeps every object it ever made. It
    // keeps no records of the calls, which a real device does not make.
    state.PauseTiming();
    render::Device device;
    RenderDevice::CreateOwn(device, 64, 64);
    sim::SimRender::Of(device).KeepRecords(false);
    std::unique_ptr<radar3d::TileMesh> tile;
    state.ResumeTiming();
    const radar3d::TileRefusal refusal = radar3d::LoadTile(device, mesh, texture, tile);
    benchmark::DoNotOptimize(refusal);
    state.PauseTiming();
    tile.reset();
    RenderDevice::DestroyOwn(device);
    state.ResumeTiming();
    if (refusal != radar3d::TileRefusal::None) {
      state.SkipWithError("the tile did not load");
      break;
    }
  }
}
BENCHMARK(TileLoad)->Unit(benchmark::kMillisecond);

}  // namespace
