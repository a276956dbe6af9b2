// The busiest play frame of Uranus and of Space Monkey as the router gives it, in the phone
// screen's fit. Uranus turns and fires with every pool full (ten shots, ten aliens, ten
// alien shots, ten blasts), the warp token out, the shield lit, the bonus and the help box
// shown; Space Monkey flies and fires with all fifteen volleys of three shots in flight,
// eight UFOs and a UFO shot out, the power-up bouncing and the help box shown. Each frame
// puts back what the last one changed, so every frame is the same. Allocations are counted
// around each frame: a steady frame allocates nothing. Under 30 us a frame.
#include "benchmarks/ArcadeBench.h"
#include "games/SpaceMonkey.h"
#include "games/Uranus.h"

namespace {

void BM_UranusFullPools(benchmark::State& state) {
  if (!benchsupport::ArcadeWorld(state)) return;
  games::Uranus uranus;
  games::UranusState& s = uranus.state;
  uranus.NewGame();
  if (!s.sprites.shpnorm) return state.SkipWithError("no sprites: LD_NONE did not load");
  const auto setUp = [&s] {
    const uint32_t now = Platform::TickCount();
    s.shipAngle = 90.0f;
    s.player = games::UranusState::Alive;
    s.health = s.previousHealth = 100;
    s.nextWave = now + 100000;
    s.toSpawn = 0;
    s.gameStart = now;
    s.bonusUntil = s.invulnerableUntil = now + 1000;
    s.flashCount = 2;
    s.shotArmed = true;
    for (size_t i = 0; i < 10; ++i) {
      const float f = static_cast<float>(i);
      s.shots[i] = {true, 20.0f * f, 150.0f, -12.0f, 20.0f * f + 90.0f, 0, 0};
      s.aliens[i] = {true, 36.0f * f + 13.0f, 1.0f, 1.0f, 100.0f, 0, 0, 0, 0, 10, 0};
      s.alienShots[i] = {true, 36.0f * f + 18.0f, 120.0f, 6.0f, 0, 0};
      s.blasts[i] = {6 + static_cast<int32_t>(i), 100.0f + 20.0f * f, 200.0f};
    }
    s.shots[0].active = false;  // the click's
    s.tokenActive = true;
    s.tokenAngle = 270.0f;
    s.tokenRadius = 50.0f;
  };
  games::GameInput input{};
  input.right = input.click = true;
  benchsupport::RunGameFrames(state, setUp, uranus, input);
}
BENCHMARK(BM_UranusFullPools)->Unit(benchmark::kMicrosecond);

void BM_SpaceMonkeyFullPools(benchmark::State& state) {
  if (!benchsupport::ArcadeWorld(state)) return;
  games::SpaceMonkey monkey;
  games::SpaceMonkeyState& s = monkey.state;
  if (!s.sprites.ship) return state.SkipWithError("no sprites: ld_shtr did not load");
  const auto setUp = [&s] {
    const uint32_t now = Platform::TickCount();
    s.screen = games::SpaceMonkeyState::Play;
    s.player = games::SpaceMonkeyState::Flying;
    s.shipX = 200.0f;
    s.shipY = 120.0f;
    s.playStart = now;
    s.spread = 2;
    s.triggerLatched = true;
    s.lastVolley = now;
    s.membersOut = 8;  // the wave is out: no member due, no wave over
    s.centreY = 300.0f;
    s.amplitude = 40.0f;
    s.wavelength = 400.0f;
    for (size_t v = 1; v < s.volleys.size(); ++v) {
      const float x = 100.0f + 25.0f * static_cast<float>(v);
      s.volleys[v].shots = {{{true, x, 100.0f}, {true, x, 90.0f}, {true, x, 110.0f}}};
    }
    for (size_t i = 0; i < s.ufos.size(); ++i) s.ufos[i] = {1, 330.0f + 30.0f * static_cast<float>(i), 300.0f, 1.5f, 0};
    s.ufoShots = {};
    s.ufoShotOut = false;
    s.powerUp = games::SpaceMonkeyState::OnScreen;
    s.powerUpX = 400.0f;
    s.powerUpY = 200.0f;
  };
  games::GameInput input{};
  input.fire = input.up = true;
  benchsupport::RunGameFrames(state, setUp, monkey, input);
}
BENCHMARK(BM_SpaceMonkeyFullPools)->Unit(benchmark::kMicrosecond);

}  // namespace
