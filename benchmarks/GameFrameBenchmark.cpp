// One frame of the test game as the router gives it: its update and its drawing into the
// simulated game's display list (the timer bar, the coin turned, the ship, the score and the
// help box), the text flushed, in the phone screen's fit. The ship flies back and forth
// through the coin's row, so coins are taken and drawn anew now and then. Allocations are
// counted around each frame: once the list has grown to a frame, a frame allocates nothing.
// The target is 30 us a frame.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "benchmarks/AllocationCounter.h"
#include "games/TestGame.h"
#include "host/ExecutableCheck.h"
#include "host/Platform.h"
#include "phone/shell/PhoneDraw.h"
#include "phone/shell/ShellGlobals.h"
#include "sim/SimArcadeTextures.h"
#include "sim/SimGame.h"

namespace {

// One run with a fixed count of frames: the kit's dictionary cache lasts the process, as in
// the game, and would name a slot of an earlier run's texture store in a second run.
void BM_TestGameFrame(benchmark::State& state) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("ostrelle-game-frame-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  sim::Options options;
  options.gameDir = folder.string() + "/";
  sim::SimGame game(options);
  Host::CheckExecutable();
  std::string error;
  if (!sim::SimArcadeTextures::Write(options.gameDir, error)) state.SkipWithError(error.c_str());
  Shell().gameFolder = options.gameDir;
  games::FitPlayfield(0, 0, 320, 480);
  games::TestGame test;
  games::GameInput input{};
  uint64_t frames = 0, allocations = 0;
  const auto frame = [&] {
    game.Clock().AdvanceClock(20);
    game.Draw().BeginFrame();
    // Up and down through the first coin's row, 0.8 s each way; the round never ends.
    input.up = (frames / 40) % 2 == 0;
    input.down = !input.up;
    test.state.roundStart = Platform::TickCount();
    const bool on = test.Frame(input, Platform::TickCount(), 20.0f);
    PhoneDraw::FlushText();
    ++frames;
    return on;
  };
  for (int i = 0; i < 80; ++i) frame();
  frames = 0;
  for (auto _ : state) {
    const uint64_t before = AllocationCounter::Count();
    if (!frame()) state.SkipWithError("the game closed");
    allocations += AllocationCounter::Count() - before;
  }
  const sim::DisplayList list = game.Draw().List();
  state.counters["items"] = static_cast<double>(list.items.size());
  state.counters["sprites"] = static_cast<double>(std::count_if(
      list.items.begin(), list.items.end(), [](const sim::DrawItem& item) { return item.op == sim::DrawOp::Quad; }));
  if (!test.state.ship) state.SkipWithError("no sprites: the test game's dictionary did not load");
  state.counters["score"] = test.state.score;
  state.counters["allocations/frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}
BENCHMARK(BM_TestGameFrame)->Unit(benchmark::kMicrosecond)->Iterations(50000);

}  // namespace
