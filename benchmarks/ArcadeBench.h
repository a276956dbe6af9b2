// The fixture of the arcade games' frame benchmarks: the benchmarks' world (its game folder
// holds the stand-in arcade dictionaries), the phone screen's fit, and frames run through one
// game's step as the router gives it, with their cost counters (display items, sprites,
// allocations a frame). The game's clock and the start of its frame are the simulated game's
// book-keeping, taken off the figure. A frame must take under 30 us and allocate nothing, and
// the last one must have drawn as many items as a warm frame did.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "benchmarks/AllocationCounter.h"
#include "benchmarks/BenchWorld.h"
#include "benchmarks/Goals.h"
#include "games/Game.h"
#include "host/Platform.h"
#include "phone/kit/PhoneDraw.h"
#include "sim/SimGame.h"

namespace benchsupport {

constexpr double kGameFrameGoalUs = 30;

// The world, with the phone screen's fit; false, with the case's error, when it is not there.
inline bool ArcadeWorld(benchmark::State& state) {
  BenchWorld::Game();
  if (!BenchWorld::Problem().empty()) {
    state.SkipWithError(BenchWorld::Problem().c_str());
    return false;
  }
  Goal(state, kGameFrameGoalUs);
  games::FitPlayfield(0, 0, 320, 480);
  return true;
}

// Runs the frames, each after its set-up (the game's own state put back, part of the time),
// and reports the cost counters.
inline void RunGameFrames(benchmark::State& state, const std::function<void()>& setUp, games::Game& subject,
                          const games::GameInput& input) {
  sim::SimGame& game = BenchWorld::Game();
  const auto frame = [&] {
    setUp();
    const bool on = subject.Frame(input, Platform::TickCount(), 20.0f);
    PhoneDraw::FlushText();
    return on;
  };
  const auto next = [&game] {
    game.Clock().AdvanceClock(20);
    game.Draw().BeginFrame();
  };
  std::vector<size_t> warmItems;  // what each warm frame drew
  for (int i = 0; i < 50; ++i) {
    next();
    frame();
    warmItems.push_back(game.Draw().List().items.size());
  }
  Bookkeeping(state, next);
  uint64_t frames = 0, allocations = 0;
  bool closed = false;
  for (auto _ : state) {
    next();
    const uint64_t before = AllocationCounter::Count();
    closed |= !frame();
    allocations += AllocationCounter::Count() - before;
    ++frames;
  }
  const sim::DisplayList list = game.Draw().List();
  state.counters["items"] = static_cast<double>(list.items.size());
  state.counters["sprites"] = static_cast<double>(std::count_if(
      list.items.begin(), list.items.end(), [](const sim::DrawItem& item) { return item.op == sim::DrawOp::Quad; }));
  SteadyAllocations(state, allocations, frames);
  if (closed) state.SkipWithError("the game closed");
  if (list.items.empty() || std::find(warmItems.begin(), warmItems.end(), list.items.size()) == warmItems.end()) {
    state.SkipWithError("the last frame did not draw what a warm frame drew");
  }
}

}  // namespace benchsupport
