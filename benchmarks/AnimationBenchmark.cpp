// The animation hotkeys' stage in steady play: the keys' edges and the sequencer's tick
// watching a looping clip on CJ against the simulated game. Run on every game tick, it must
// stay far below the frame (under 20 us) and allocate nothing; every poll must reach into
// the game as a warm one does (the keys read, the clip looked at).
#include <benchmark/benchmark.h>

#include "benchmarks/AllocationCounter.h"
#include "benchmarks/BenchWorld.h"
#include "benchmarks/Goals.h"
#include "trainer/actions/AnimationHotkeys.h"
#include "trainer/animation/AnimationSequencer.h"
#include "trainer/menu/TrainerMenu.h"

namespace {

void AnimationPollPlaying(benchmark::State& state) {
  sim::SimGame& game = BenchWorld::Game();
  if (!BenchWorld::Problem().empty()) return state.SkipWithError(BenchWorld::Problem().c_str());
  benchsupport::Goal(state, 20);
  TrainerMenu::Close();
  SequenceStep step;
  step.library = "ped";
  step.animation = "IDLE_stance";
  AnimationSequencer::PlayStep(step, true);
  game.RunFrames(3);
  if (AnimationSequencer::StatusText() != "Playing ped / IDLE_stance") return state.SkipWithError("no clip playing");
  AnimationHotkeys::Poll();
  const uint64_t warmStart = BenchWorld::GameTouches();
  AnimationHotkeys::Poll();
  const uint64_t warm = BenchWorld::GameTouches() - warmStart;
  const uint64_t touchesBefore = BenchWorld::GameTouches();
  const uint64_t before = AllocationCounter::Count();
  for (auto _ : state) AnimationHotkeys::Poll();
  const uint64_t allocations = AllocationCounter::Count() - before;
  const uint64_t touches = BenchWorld::GameTouches() - touchesBefore;
  const bool playing = AnimationSequencer::StatusText() == "Playing ped / IDLE_stance";
  AnimationSequencer::Stop();
  game.RunFrame();
  state.counters["game touches/poll"] = static_cast<double>(warm);
  benchsupport::SteadyAllocations(state, allocations, static_cast<uint64_t>(state.iterations()), "a steady tick allocated");
  if (!playing) state.SkipWithError("the clip stopped");
  if (warm == 0 || touches != warm * static_cast<uint64_t>(state.iterations())) {
    state.SkipWithError("the polls did not reach into the game as a warm poll does");
  }
}
BENCHMARK(AnimationPollPlaying)->Unit(benchmark::kMicrosecond);

}  // namespace
