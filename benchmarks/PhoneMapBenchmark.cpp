// The phone map's cost per call, through its export on the recording device, over our tile
// set around the simulated player (the nine tiles 3..5, -5..-3, all loaded), in the
// benchmarks' world (the maps set-up found the tiles beside the game):
//   PhoneMapKeptPicture - the Maps app asking again for the view it has: the kept texture,
//     under 1 us and no allocation; every call must answer with it;
//   PhoneMapRender - a view of the whole 3 x 3 range rendered again each call (the request
//     turns by a hair between calls): under 1 ms of processor time, no allocation; every call
//     must answer with a picture, and the last picture must be of the last request, whole.
//     With the argument 1 the recording devices also keep every call and draw, which the
//     product never pays for: measured, with the draws a render made.
// The recording devices keep no records otherwise: they would grow with every call.
#include <benchmark/benchmark.h>

#include "benchmarks/AllocationCounter.h"
#include "benchmarks/BenchWorld.h"
#include "benchmarks/Goals.h"
#include "radar3d/IsolatedRenderer.h"
#include "radar3d/PhoneMap.h"
#include "radar3d/PhoneMapExports.h"
#include "render/GameDevice.h"
#include "sim/SimGame.h"

namespace {

const radar3d::PhoneMapRequest kTown{2495, -1687, 13.5f, 0, 0.3f, 300};

sim::SimRender& Radar() { return sim::SimRender::Of(radar3d::IsolatedRenderer::Current().device); }

void KeepRecords(sim::SimGame& game, bool keep) {
  Radar().KeepRecords(keep);
  game.Device().Render().KeepRecords(keep);
  Radar().ClearCalls();
  game.Device().Render().ClearCalls();
}

// The view of the town built up, a tile a call, as the Maps app's first frames do; false,
// with the case's error, when it does not.
bool TownInView(benchmark::State& state) {
  sim::SimGame& game = BenchWorld::Game();
  if (!BenchWorld::Problem().empty()) {
    state.SkipWithError(BenchWorld::Problem().c_str());
    return false;
  }
  if (!radar3d::IsolatedRenderer::Ensure(GameDevice::Bind(game.Device().Address()))) {
    state.SkipWithError("the radar's renderer was not made");
    return false;
  }
  KeepRecords(game, false);
  // The cache's "complete" is of whatever view was asked last (the Maps app's, when its case
  // ran first): the town is asked at least once.
  OstrelleRadarPhoneMap(&kTown, 480, 720);
  for (int call = 0; call < 20 && !radar3d::PhoneMapCache::Get().complete; ++call) {
    OstrelleRadarPhoneMap(&kTown, 480, 720);
  }
  if (!radar3d::PhoneMapCache::Get().complete) {
    state.SkipWithError("the view of the town did not build up");
    return false;
  }
  return true;
}

void PhoneMapKeptPicture(benchmark::State& state) {
  if (!TownInView(state)) return;
  benchsupport::Goal(state, 1);
  const IDirect3DTexture9* const kept = OstrelleRadarPhoneMap(&kTown, 480, 720);
  uint64_t answered = 0;
  const uint64_t before = AllocationCounter::Count();
  for (auto _ : state) answered += OstrelleRadarPhoneMap(&kTown, 480, 720) == kept;
  benchsupport::SteadyAllocations(state, AllocationCounter::Count() - before, static_cast<uint64_t>(state.iterations()),
                                  "the kept picture allocated");
  if (!kept || answered != static_cast<uint64_t>(state.iterations())) state.SkipWithError("a call did not answer with the kept picture");
}
BENCHMARK(PhoneMapKeptPicture);

void PhoneMapRender(benchmark::State& state) {
  if (!TownInView(state)) return;
  sim::SimGame& game = BenchWorld::Game();
  const bool records = state.range(0) != 0;
  if (!records) benchsupport::Goal(state, 1000);
  KeepRecords(game, records);
  radar3d::PhoneMapRequest request = kTown;
  uint64_t draws = 0, renders = 0, pictures = 0, allocations = 0;
  for (auto _ : state) {
    request.heading = request.heading == 0.0f ? 1e-6f : 0.0f;
    const uint64_t before = AllocationCounter::Count();
    pictures += OstrelleRadarPhoneMap(&request, 480, 720) != nullptr;
    allocations += AllocationCounter::Count() - before;
    ++renders;
    if (records) {
      state.PauseTiming();
      draws += Radar().Draws().size();
      Radar().ClearCalls();
      game.Device().Render().ClearCalls();
      state.ResumeTiming();
    }
  }
  KeepRecords(game, false);
  if (records) {
    state.counters["draws"] = static_cast<double>(draws) / static_cast<double>(renders);
  } else {
    benchsupport::SteadyAllocations(state, allocations, renders, "a render of the kept view allocated");
  }
  const radar3d::PhoneMapCache& cache = radar3d::PhoneMapCache::Get();
  if (pictures != renders) return state.SkipWithError("a call answered with no picture");
  if (cache.request.heading != request.heading) return state.SkipWithError("the last picture is not of the last request");
  if (!cache.complete) return state.SkipWithError("the view lost its tiles");
  if (records && draws == 0) state.SkipWithError("the renders drew nothing");
}
BENCHMARK(PhoneMapRender)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
