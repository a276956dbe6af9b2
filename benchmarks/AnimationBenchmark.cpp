// The animation hotkeys' stage in steady play: the keys' edges and the sequencer's tick
// watching a looping clip on CJ against the simulated game. Run on every game tick, it must
// stay far below the frame (under 20 us) and allocate nothing.
#include <benchmark/benchmark.h>

#include "benchmarks/AllocationCounter.h"
#include "benchmarks/StartedTrainer.h"
#include "trainer/AnimationHotkeys.h"
#include "trainer/AnimationSequencer.h"
#include "trainer/TrainerMenu.h"

namespace {

void AnimationPollPlaying(benchmark::State& state) {
  sim::SimGame& game = StartedTrainer::Game();
  TrainerMenu::Close();
  SequenceStep step;
  step.library = "ped";
  step.animation = "IDLE_stance";
  AnimationSequencer::PlayStep(step, true);
  game.RunFrames(3);
  if (AnimationSequencer::StatusText() != "Playing ped / IDLE_stance") state.SkipWithError("no clip playing");
  const uint64_t before = AllocationCounter::Count();
  for (auto _ : state) AnimationHotkeys::Poll();
  const uint64_t allocations = AllocationCounter::Count() - before;
  state.counters["allocations"] = static_cast<double>(allocations);
  if (allocations != 0) state.SkipWithError("a steady tick allocated");
  if (AnimationSequencer::StatusText() != "Playing ped / IDLE_stance") state.SkipWithError("the clip stopped");
  AnimationSequencer::Stop();
  game.RunFrame();
}
BENCHMARK(AnimationPollPlaying)->Unit(benchmark::kMicrosecond);

}  // namespace
