// The trainer's work on a game frame once it has started and hooked everything: its tick
// (every stage under the fault guard) and the installer's flag test, the menu closed. Run
// once per frame on the game's thread, it must allocate nothing. Every tick must reach into
// the game as a warm one does: its stages read the player and the keys each frame.
#include <benchmark/benchmark.h>

#include "benchmarks/AllocationCounter.h"
#include "benchmarks/BenchWorld.h"
#include "benchmarks/Goals.h"
#include "trainer/TrainerStartup.h"
#include "trainer/menu/TrainerHooks.h"
#include "trainer/menu/TrainerMenu.h"

namespace {

void TrainerIdleTick(benchmark::State& state) {
  BenchWorld::Game();
  if (!BenchWorld::Problem().empty()) return state.SkipWithError(BenchWorld::Problem().c_str());
  if (!TrainerHookStatus().installed) return state.SkipWithError("the trainer did not start");
  TrainerMenu::Close();
  const auto tick = [] {
    TrainerStartup::OnGameProcess();
    TrainerHookInstaller::OnGameProcess();
  };
  tick();
  const uint64_t warmStart = BenchWorld::GameTouches();
  tick();
  const uint64_t warm = BenchWorld::GameTouches() - warmStart;
  const uint64_t touchesBefore = BenchWorld::GameTouches();
  const uint64_t before = AllocationCounter::Count();
  for (auto _ : state) tick();
  const uint64_t allocations = AllocationCounter::Count() - before;
  const uint64_t touches = BenchWorld::GameTouches() - touchesBefore;
  state.counters["game touches/tick"] = static_cast<double>(warm);
  benchsupport::SteadyAllocations(state, allocations, static_cast<uint64_t>(state.iterations()), "an idle tick allocated");
  if (warm == 0 || touches != warm * static_cast<uint64_t>(state.iterations())) {
    state.SkipWithError("the ticks did not reach into the game as a warm tick does");
  }
}
BENCHMARK(TrainerIdleTick)->Unit(benchmark::kMicrosecond);

}  // namespace
