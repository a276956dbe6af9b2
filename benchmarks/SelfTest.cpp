#include "benchmarks/SelfTest.h"

#include <benchmark/benchmark.h>

#include "benchmarks/Goals.h"

namespace {

// A call of one iteration: the library runs each repetition as one call, none to find how
// many iterations fill its time, so a case's calls count its repetitions.
void Timed(benchmark::State& state, int& calls) {
  benchsupport::Goal(state, 1e6);
  for (auto _ : state) benchmark::DoNotOptimize(calls);
}

void Passes(benchmark::State& state) {
  static int calls = 0;
  ++calls;
  Timed(state, calls);
}

void FailsAfterItsLoop(benchmark::State& state) {
  static int calls = 0;
  ++calls;
  Timed(state, calls);
  if (calls == 1 || calls == 4) state.SkipWithError("the work was not done, as this case's check says after its loop");
}

void FailsBeforeItsLoop(benchmark::State& state) {
  static int calls = 0;
  if (++calls == 3) return state.SkipWithError("the world was not as this case needs, as it says before its loop");
  Timed(state, calls);
}

}  // namespace

void SelfTest::Register() {
  benchmark::RegisterBenchmark("SelfTest/passes", Passes)->Iterations(1);
  benchmark::RegisterBenchmark("SelfTest/fails-after-its-loop", FailsAfterItsLoop)->Iterations(1);
  benchmark::RegisterBenchmark("SelfTest/fails-before-its-loop", FailsBeforeItsLoop)->Iterations(1);
}
