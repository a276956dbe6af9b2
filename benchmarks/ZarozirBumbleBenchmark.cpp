// The busiest play frame of Zarozir and of Bumble as the router gives it: the game's update
// and its drawing into the simulated game's display list, the text flushed, in the phone
// screen's fit. Zarozir flies with every pool full (ten bullets, ten explosions, the flame,
// the help box) and fires with no free bullet; Bumble flies through its level of fifty where
// the most of it is in view, flapping. Each frame puts back what the last one changed, so
// every frame is the same. Allocations are counted around each frame: a steady frame
// allocates nothing. Under 30 us a frame.
#include "benchmarks/ArcadeBench.h"
#include "games/Bumble.h"
#include "games/Zarozir.h"

namespace {

void BM_ZarozirFullPools(benchmark::State& state) {
  if (!benchsupport::ArcadeWorld(state)) return;
  games::Zarozir zarozir;
  games::ZarozirState& s = zarozir.state;
  zarozir.NewGame();
  if (!s.sprites.rockshp) return state.SkipWithError("no sprites: LD_SPAC did not load");
  const auto setUp = [&s] {
    const uint32_t now = Platform::TickCount();
    s.x = s.y = s.vx = s.vy = 0.0f;
    s.power = s.health = 100.0f;
    s.score = -55;
    s.helpUntil = now + 1000;
    for (size_t i = 0; i < s.rocks.size(); ++i) {
      s.rocks[i] = {-300.0f + 60.0f * static_cast<float>(i), 200.0f, i % 2 ? games::kZarozirMass : -games::kZarozirMass};
    }
    for (size_t i = 0; i < s.orbs.size(); ++i) s.orbs[i] = {-380.0f + 40.0f * static_cast<float>(i), -150.0f};
    for (size_t i = 0; i < s.bullets.size(); ++i) s.bullets[i] = {-150.0f + 30.0f * static_cast<float>(i), 100.0f, 0, 0, now + 1000};
    for (size_t i = 0; i < s.explosions.size(); ++i) {
      s.explosions[i] = {-100.0f + 20.0f * static_cast<float>(i), -60.0f, 9 + static_cast<int32_t>(i % 4), now + 1000};
    }
  };
  games::GameInput input{};
  input.right = input.fire = input.click = input.q = input.e = true;
  benchsupport::RunGameFrames(state, setUp, zarozir, input);
}
BENCHMARK(BM_ZarozirFullPools)->Unit(benchmark::kMicrosecond);

void BM_BumbleLevelOfFifty(benchmark::State& state) {
  if (!benchsupport::ArcadeWorld(state)) return;
  games::Bumble bumble;
  games::BumbleState& s = bumble.state;
  if (!s.sprites.bee1) return state.SkipWithError("no sprites: ld_grav did not load");
  s.screen = games::BumbleState::Screen::Play;
  s.level = 4;
  bumble.BuildLevel();
  // The camera where the most of the level is in view.
  const auto inView = [&s](float top) {
    int count = 0;
    for (const games::BumbleList* list : {&s.thorns, &s.flowers, &s.leaves}) {
      for (const games::BumblePoint& p : *list) count += p.y - top > -64.0f && p.y - top < 704.0f;
    }
    return count;
  };
  float top = 0.0f;
  for (float t = 0.0f; t < 4096.0f; t += 16.0f) {
    if (inView(t) > inView(top)) top = t;
  }
  const games::BumbleList flowers = s.flowers;
  state.counters["in view"] = inView(top);
  const auto setUp = [&s, &flowers, top] {
    s.screen = games::BumbleState::Screen::Play;
    s.flowers = flowers;
    s.remaining = 50;
    s.lives = 2;
    s.startLevel = false;
    s.introUntil = s.levelStart = Platform::TickCount() - 2000;
    s.bee = games::BumbleState::Flying;
    s.cameraTop = top;
    s.x = 300.0f;
    s.y = top + 362.0f;  // in the middle band, where the camera holds still
    s.vx = s.riseSpeed = 0.0f;
    s.landed = false;
  };
  games::GameInput input{};
  input.right = input.fire = true;
  benchsupport::RunGameFrames(state, setUp, bumble, input);
}
BENCHMARK(BM_BumbleLevelOfFifty)->Unit(benchmark::kMicrosecond);

}  // namespace
