// The phone map's cost per call, through its export on the recording device, over our tile
// set around the simulated player (the nine tiles 3..5, -5..-3, all loaded):
//   PhoneMapKeptPicture - the Maps app asking again for the view it has: the kept texture,
//     at most 1 us and no allocation;
//   PhoneMapRender - a view of the whole 3 x 3 range rendered again each call (the request
//     turns by a hair between calls): at most 1 ms of processor time. With the argument 1
//     the recording device also keeps every call and draw, which the product never pays for.
// The recording devices keep no records otherwise: they would grow with every call.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "benchmarks/AllocationCounter.h"
#include "host/ExecutableCheck.h"
#include "radar3d/IsolatedRenderer.h"
#include "radar3d/MapsSetup.h"
#include "radar3d/PhoneMap.h"
#include "radar3d/PhoneMapExports.h"
#include "render/GameDevice.h"
#include "sim/SimGame.h"

namespace {

namespace fs = std::filesystem;

const radar3d::PhoneMapRequest kTown{2495, -1687, 13.5f, 0, 0.3f, 300};

// One simulated game for the program, with our tile set beside it and the view of the town
// built up; never destroyed, like the radar's own globals.
struct MapWorld {
  sim::SimGame* game = nullptr;
  bool ready = false;

  MapWorld() {
    const fs::path folder = fs::temp_directory_path() / ("ostrelle-phone-map-benchmark-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::copy(OSTRELLE_TILE_SET, folder / "Ostrelle-radar-tiles", fs::copy_options::recursive);
    sim::Options options;
    options.gameDir = folder.string() + "/";
    game = new sim::SimGame(options);
    if (!Host::CheckExecutable() || !radar3d::FindTileFolder()) return;
    if (!radar3d::IsolatedRenderer::Ensure(GameDevice::Bind(game->Device().Address()))) return;
    for (int call = 0; call < 9; ++call) OstrelleRadarPhoneMap(&kTown, 480, 720);
    ready = radar3d::PhoneMapCache::Get().complete && radar3d::TileCache::Count() == 9;
    fs::remove_all(folder);  // every tile is on the device now
  }
  sim::SimRender& Radar() { return sim::SimRender::Of(radar3d::IsolatedRenderer::Current().device); }
  void KeepRecords(bool keep) {
    Radar().KeepRecords(keep);
    game->Device().Render().KeepRecords(keep);
    Radar().ClearCalls();
    game->Device().Render().ClearCalls();
  }
};

MapWorld& World() {
  static MapWorld& world = *new MapWorld;
  return world;
}

void PhoneMapKeptPicture(benchmark::State& state) {
  MapWorld& world = World();
  if (!world.ready) return state.SkipWithError("the view of the town did not build up");
  world.KeepRecords(false);
  const uint64_t before = AllocationCounter::Count();
  for (auto _ : state) benchmark::DoNotOptimize(OstrelleRadarPhoneMap(&kTown, 480, 720));
  const uint64_t allocations = AllocationCounter::Count() - before;
  state.counters["allocations"] = static_cast<double>(allocations);
  if (allocations) state.SkipWithError("the kept picture allocated");
  world.KeepRecords(true);
}
BENCHMARK(PhoneMapKeptPicture);

void PhoneMapRender(benchmark::State& state) {
  MapWorld& world = World();
  if (!world.ready) return state.SkipWithError("the view of the town did not build up");
  const bool records = state.range(0) != 0;
  world.KeepRecords(records);
  radar3d::PhoneMapRequest request = kTown;
  uint64_t draws = 0, renders = 0;
  for (auto _ : state) {
    request.heading = request.heading == 0.0f ? 1e-6f : 0.0f;
    benchmark::DoNotOptimize(OstrelleRadarPhoneMap(&request, 480, 720));
    if (records) {
      state.PauseTiming();
      draws += world.Radar().Draws().size();
      ++renders;
      world.Radar().ClearCalls();
      world.game->Device().Render().ClearCalls();
      state.ResumeTiming();
    }
  }
  if (renders) state.counters["draws"] = static_cast<double>(draws) / static_cast<double>(renders);
  if (!radar3d::PhoneMapCache::Get().complete || radar3d::TileCache::Count() != 9) {
    state.SkipWithError("the view lost its tiles");
  }
  world.KeepRecords(true);
}
BENCHMARK(PhoneMapRender)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
