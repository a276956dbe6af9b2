// What a case promises and what its figure holds, in the case itself: the program's table
// (benchmarks/BenchMain.cpp) reads both from the case's counters, so a new benchmark file
// joins the table by setting its own. The figure held against the goal is the processor time
// of one call (the manual time for a case that measures itself), the median over the
// repetitions, less the simulated game's work the case said its figure holds: its
// book-keeping inside the loop, the game's side of the calls measured apart, or the game's
// routines timed inside the call. The table prints each beside the figure before it was
// taken off.
//
// Every case also checks, in or after its timed loop, that the work it timed was done (a
// frame's display list as a warm frame's, what a render drew, what a load read), and fails
// when it was not: a call that stopped doing its work must not pass as a faster one.
#pragma once

#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdint>

namespace benchsupport {

// The counter that carries a case's goal: the most one call may take, in microseconds.
constexpr const char* kGoalCounter = "goal_us";
// The counter that carries the simulated game's book-keeping in each call's figure, in
// microseconds: the table takes it off.
constexpr const char* kBookkeepingCounter = "book-keeping_us";
// The counter that carries the simulated game's side of each call's figure, in microseconds:
// what the game's routines behind the plug-in's calls cost here (the seam's dispatch, its
// scratch blocks, the display list's record), which in the game are the game's own work,
// measured as the same calls made alone with the same arguments, timed alternately with the
// case's own (the case checks that the game was asked the same). The table takes it off and
// prints how much it took.
constexpr const char* kGameSideCounter = "game-side_us";
// The counter that carries the time the call spent inside the simulated game's routines it
// called, counted as it ran (sim/SimCallTime.h), in microseconds: the game's own loaders and
// files where the plug-in makes itself ready. The table takes it off.
constexpr const char* kGameRoutinesCounter = "game-routines_us";
// The counter that says how many calls one iteration of a case makes, for a case that times
// its calls in blocks (manual time per block): the table divides its time by it. 1 when not
// set.
constexpr const char* kCallsPerIterationCounter = "calls/iteration";

// The processor time step takes on this thread, per run, over runs runs, in microseconds.
template <class Step>
double MicrosecondsPerRun(uint64_t runs, Step step) {
  const auto seconds = [] {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
  };
  const double start = seconds();
  for (uint64_t i = 0; i < runs; ++i) step();
  return (seconds() - start) / static_cast<double>(runs) * 1e6;
}

inline void Goal(benchmark::State& state, double microseconds) { state.counters[kGoalCounter] = microseconds; }

// The allocations of a frame (or a call) the case counted, reported as a counter; a steady
// one that allocates is an error of the case, which fails the brief run the suite makes.
inline void SteadyAllocations(benchmark::State& state, uint64_t allocations, uint64_t calls,
                              const char* error = "a steady frame allocated") {
  state.counters["allocations/frame"] =
      calls ? static_cast<double>(allocations) / static_cast<double>(calls) : 0.0;
  if (allocations != 0) state.SkipWithError(error);
}

// The simulated game's book-keeping a case runs in its timed loop before each call (its
// clock moved on, its frame started, CJ's step where he walks): timed apart here over many runs at once and said as
// the counter the table takes off. Pausing the library's timer around it instead would cost
// more than it spares: a pause and a resume each read the thread's processor clock, some
// microseconds on this kind of machine, against a tenth of one for the book-keeping.
template <class Step>
void Bookkeeping(benchmark::State& state, Step step) {
  state.counters[kBookkeepingCounter] = MicrosecondsPerRun(1000, step);
}

}  // namespace benchsupport
