// The trainer's work on a game frame once it has started and hooked everything: its tick
// (every stage under the fault guard) and the installer's flag test. Run once per frame on
// the game's thread, it must allocate nothing.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "benchmarks/AllocationCounter.h"
#include "sim/SimGame.h"
#include "trainer/Main.h"
#include "trainer/TrainerHooks.h"

namespace {

std::string g_folder = "/tmp/ostrelle-benchmark-XXXXXX";

// One started trainer for the whole program: the trainer starts once per process.
sim::SimGame& StartedTrainer() {
  static sim::SimGame* game = [] {
    if (!mkdtemp(g_folder.data())) std::abort();
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(g_folder, ignored);
    });
    sim::Options options;
    options.gameDir = g_folder + "/";
    auto* started = new sim::SimGame(options);
    Main::Start();
    started->RunFrames(2);
    return started;
  }();
  return *game;
}

void TrainerIdleTick(benchmark::State& state) {
  StartedTrainer();
  if (!TrainerHookStatus().installed) state.SkipWithError("the trainer did not start");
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
