// The trainer's work on a game frame once it has started and hooked everything: its tick
// (every stage under the fault guard) and the installer's flag test, the menu closed. Run
// once per frame on the game's thread, it must allocate nothing.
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
  const uint64_t before = AllocationCounter::Count();
  for (auto _ : state) {
    TrainerStartup::OnGameProcess();
    TrainerHookInstaller::OnGameProcess();
  }
  benchsupport::SteadyAllocations(state, AllocationCounter::Count() - before, static_cast<uint64_t>(state.iterations()),
                                  "an idle tick allocated");
}
BENCHMARK(TrainerIdleTick)->Unit(benchmark::kMicrosecond);

}  // namespace
