// One frame of the test game as the router gives it: its update and its drawing into the
// simulated game's display list (the timer bar, the coin turned, the ship, the score and the
// help box), the text flushed, in the phone screen's fit. The ship flies back and forth
// through the coin's row, so coins are taken and drawn anew now and then. Allocations are
// counted around each frame: once the list has grown to a frame, a frame allocates nothing.
// Under 30 us a frame.
#include "benchmarks/ArcadeBench.h"
#include "games/TestGame.h"

namespace {

void BM_TestGameFrame(benchmark::State& state) {
  if (!benchsupport::ArcadeWorld(state)) return;
  games::TestGame test;
  if (!test.state.ship) return state.SkipWithError("no sprites: the test game's dictionary did not load");
  games::GameInput input{};
  uint64_t frames = 0;
  // Up and down through the first coin's row, 0.8 s each way; the round never ends.
  const auto setUp = [&] {
    input.up = (frames / 40) % 2 == 0;
    input.down = !input.up;
    ++frames;
    test.state.roundStart = Platform::TickCount();
  };
  benchsupport::RunGameFrames(state, setUp, test, input);
  state.counters["score"] = test.state.score;
}
BENCHMARK(BM_TestGameFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
