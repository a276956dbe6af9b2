// The trainer's work on a game frame once it has started and hooked everything: its tick
// (every stage under the fault guard) and the installer's flag test. Run once per frame on
// the game's thread, it must allocate nothing.
#include <benchmark/benchmark.h>

#include "benchmarks/AllocationCounter.h"
#include "benchmarks/StartedTrainer.h"
#include "trainer/Main.h"
#include "trainer/TrainerHooks.h"
#include "trainer/TrainerMenu.h"

namespace {

void TrainerIdleTick(benchmark::State& state) {
  StartedTrainer::Game();
  if (!TrainerHookStatus().installed) state.SkipWithError("the trainer did not start");
  TrainerMenu::Close();  // idle: the menu closed
  const uint64_t before = AllocationCounter::Count();
  for (auto _ : state) {
    Main::OnGameProcess();
    Render::OnGameProcess();
  }
  const uint64_t allocations = AllocationCounter::Count() - before;
  state.counters["allocations"] = static_cast<double>(allocations);
  if (allocations != 0) state.SkipWithError("an idle tick allocated");
}
BENCHMARK(TrainerIdleTick);

}  // namespace
