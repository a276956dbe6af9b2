// Zarozir in the harness, its generator pinned by the simulated clock: one play step in a
// table of situations (power, hits, gravity, contact), the first step's scattering, a
// destruction and its end with the mends (a destroyed flag only from a real destruction;
// the end two seconds after the last destruction however late the step; no pull nearer
// than a unit), the endings to the menu and the two tables, Backspace held from the menu,
// the menu's moves and choices, and the high-score screen (its first step, initials,
// unsigned dark scores).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "games/Zarozir.h"
#include "tests/native/ProcessState.h"
#include "tests/native/TestSupport.h"
#include "tests/native/games/GameHarness.h"

namespace {

using games::GameInput;
using games::Zarozir;
using games::ZarozirState;
using testsupport::GameHarness;
using testsupport::Printed;
using testsupport::GameKey;

// Drives the game through whole harness steps and reads its state, and for the screens the last
// display list. Helpers bring the game from the menu into play, calm the world or end it at a
// given score; the tables then change one thing, run a step or an ending and check what came of
// it. Test bodies run inside OSTRELLE_IN_RESET_PROCESS with a harness and game of their own. Order
// matters: state is written between steps, and a key that must count as a fresh press needs a step
// with it up first.
constexpr float kM = games::kZarozirMass;
// The dt by which the rows reckon speed gained in one step, about 0.01333: an acceleration of
// 20000 adds 0.01333 * 20000 / 100 = 2.67.
constexpr float kDt = 20.0f / 1500.0f;

// Nothing pulls, touches or is taken: massless rocks and orbs on rings well off the ship.
void ZarozirCalm(ZarozirState& s) {
  for (size_t i = 0; i < s.rocks.size(); ++i) {
    // 0.6283 is a tenth of a full turn, so neighbouring rocks stand 36 degrees apart.
    const float t = static_cast<float>(i) * 0.6283f;
    // Mass 0 makes the pull 0 at whatever distance. A radius of 450 is outside contact, which ends
    // at 32, and inside the 700 past which a rock would be respawned and lose its place here.
    s.rocks[i] = {s.x + 450.0f * std::cos(t), s.y + 450.0f * std::sin(t), 0.0f};
  }
  for (size_t i = 0; i < s.orbs.size(); ++i) {
    // A twentieth of a turn between orbs; the 0.1 turns their ring a little against that of the
    // rocks.
    const float t = static_cast<float>(i) * 0.3141f + 0.1f;
    s.orbs[i] = {s.x + 520.0f * std::cos(t), s.y + 520.0f * std::sin(t)};
  }
}

// A game in play after the menu's PLAY, in a calm world, before its first play step.
Zarozir& ZarozirInPlay(GameHarness& h) {
  // EXPECT and not ASSERT in this helper: a fatal assertion returns without a value, which a
  // function returning a reference cannot do. A failure here is reported and the test goes on.
  Zarozir& game = h.Start<Zarozir>();
  EXPECT_TRUE(h.Press(&GameInput::fire));
  EXPECT_EQ(game.state.screen, ZarozirState::Screen::Play);
  ZarozirCalm(game.state);
  return game;
}

// Ends the game with Backspace (seen up first) at the score.
void EndWith(GameHarness& h, Zarozir& game, int32_t score) {
  // Backspace counts only after a step that saw it up, so this step must come before the press.
  // The score is written after it, so that nothing in that step can change the number under test.
  // A failed ASSERT leaves this helper alone, not the calling test.
  ASSERT_TRUE(h.Step());
  game.state.score = score;
  ASSERT_TRUE(h.Press(&GameInput::back));
}

// [SECTION] One play step

struct ZarozirSituation {
  // The rows use absolute coordinates and count on the ship being at (0, 0) with heading 0.1, full
  // power and health, and score 0, unless they set otherwise. An empty set is skipped; expect is
  // called unchecked, so a row must supply it.
  const char* name;
  std::function<void(ZarozirState&)> set;  // after the world is calm
  std::vector<GameKey> keys;               // held for the step
  std::function<void(const ZarozirState&)> expect;
};
void PrintTo(const ZarozirSituation& c, std::ostream* os) { *os << c.name; }

// A bullet flying at the point for another second.
void BulletAt(ZarozirState& s, float x, float y) { s.bullets[0] = {x, y, 0, 0, s.now + 1000}; }

// Where a row leaves power at 100, the regain is capped before the cost is taken: 100 + 0.06 stays
// 100, and E's 0.1 then leaves 99.9.
const std::vector<ZarozirSituation> kZarozirSituations = {
    // Power: the step first regains 0.06.
    {"thrust at 0.15 after the regain does nothing", [](ZarozirState& s) { s.power = 0.09f; }, {&GameInput::fire},
     [](const ZarozirState& s) {
       // 0.09 + 0.06 = 0.15 is too little for a thrust, so power keeps the whole regain and no
       // speed is added. The next row, at 0.21, has enough.
       EXPECT_FLOAT_EQ(s.vy, 0.0f);
       EXPECT_EQ(s.thrustGlow, 0);
       EXPECT_NEAR(s.power, 0.15f, 1e-6f);
     }},
    {"thrust at 0.21 pushes along the heading and glows", [](ZarozirState& s) { s.power = 0.15f; }, {&GameInput::fire},
     [](const ZarozirState& s) {
       EXPECT_NEAR(s.vy, kDt * 20000.0f * std::cos(0.1f * 3.1415927f / 180) / 100.0f, 1e-3f) << "down the screen at 0";
       EXPECT_EQ(s.thrustGlow, 50);
       // 0.15 + 0.06 = 0.21, less the 0.2 a thrust costs. Had the cost been checked before the
       // regain, 0.15 would have been refused.
       EXPECT_NEAR(s.power, 0.01f, 1e-6f);
     }},
    {"the glow fades by 20 with fire up", [](ZarozirState& s) { s.thrustGlow = 30; }, {},
     [](const ZarozirState& s) { EXPECT_EQ(s.thrustGlow, 10); }},
    {"E thrusts to the heading's right", {}, {&GameInput::e},
     [](const ZarozirState& s) {
       // Heading 0.1 points down the screen, so its right is towards negative x: -0.01333 * 6000 /
       // 100 = -0.8. The cosine of 0.1 degrees is lost in the tolerance.
       EXPECT_NEAR(s.vx, -kDt * 6000.0f / 100.0f, 1e-3f);
       EXPECT_NEAR(s.power, 99.9f, 1e-4f);
     }},
    {"Q thrusts to its left", {}, {&GameInput::q},
     [](const ZarozirState& s) { EXPECT_NEAR(s.vx, kDt * 6000.0f / 100.0f, 1e-3f); }},
    {"a shot flies from the ship along the heading",
     [](ZarozirState& s) { s.score = 3; }, {&GameInput::click},
     [](const ZarozirState& s) {
       // Since s.now here is the clock of the step that fired, the row fixes both times from the
       // shot itself: the bullet lasts 1600 ms and the next shot waits 250.
       EXPECT_EQ(s.bullets[0].expiry, s.now + 1600);
       EXPECT_NEAR(s.bullets[0].vy, 300.0f, 0.01f);
       EXPECT_EQ(s.nextShot, s.now + 250);
       EXPECT_EQ(s.score, 2);
       EXPECT_NEAR(s.power, 99.0f, 1e-4f);
     }},
    {"a shot with no free bullet still costs and waits 250 ms",
     [](ZarozirState& s) {
       // An expiry still ahead marks a slot as taken. With no speed the bullets stay at exactly
       // 5000, which lets the check below compare without a tolerance.
       for (games::ZarozirBullet& bullet : s.bullets) bullet = {5000, 5000, 0, 0, s.now + 10000};
       s.score = 5;
     },
     {&GameInput::click},
     [](const ZarozirState& s) {
       EXPECT_EQ(s.score, 4);
       EXPECT_NEAR(s.power, 99.0f, 1e-4f);
       EXPECT_EQ(s.nextShot, s.now + 250);
       for (const games::ZarozirBullet& bullet : s.bullets) EXPECT_EQ(bullet.x, 5000.0f) << "none replaced";
     }},
    {"shots never take the score below 0", {}, {&GameInput::click},
     [](const ZarozirState& s) {
       // The floor belongs to the cost of shooting, not to the score as such: light rocks and dark
       // orbs further down take it to -10 and -5.
       EXPECT_EQ(s.score, 0);
       EXPECT_NEAR(s.power, 99.0f, 1e-4f);
     }},
    {"no shot before its time", [](ZarozirState& s) { s.nextShot = s.now + 100; }, {&GameInput::click},
     [](const ZarozirState& s) {
       EXPECT_EQ(s.bullets[0].expiry, 0u);
       EXPECT_FLOAT_EQ(s.power, 100.0f);
     }},
    // Hits.
    {"a bullet on a dark rock scores 10",
     [](ZarozirState& s) {
       s.rocks[0] = {300, 0, kM};
       // The bullet does not move, so its offset from the rock is the one written here: 10 on both
       // axes.
       BulletAt(s, 310, 10);
     },
     {},
     [](const ZarozirState& s) {
       EXPECT_EQ(s.score, 10);
       EXPECT_EQ(s.bullets[0].expiry, 0u);
       EXPECT_EQ(s.explosions[0].frame, 9) << "started at the rock, shown from this step";
       EXPECT_FLOAT_EQ(s.explosions[0].x, 300.0f);
       EXPECT_GE(std::fmax(std::fabs(s.rocks[0].x), std::fabs(s.rocks[0].y)), 340.0f) << "respawned";
     }},
    {"a bullet on a light rock costs 10", [](ZarozirState& s) {
       s.rocks[0] = {300, 0, -kM};
       // The offset is 10 across and 21 up, a distance of about 23.3, and still a hit, while 22
       // along one axis misses in the next row. So the reach is a box measured on each axis, not a
       // circle.
       BulletAt(s, 290, -21);
     },
     {}, [](const ZarozirState& s) { EXPECT_EQ(s.score, -10); }},
    {"a bullet 22 off misses", [](ZarozirState& s) {
       s.rocks[0] = {300, 0, kM};
       BulletAt(s, 322, 0);
     },
     {}, [](const ZarozirState& s) {
       EXPECT_EQ(s.score, 0);
       EXPECT_NE(s.bullets[0].expiry, 0u);
     }},
    {"a light orb gives 5 and 25 power", [](ZarozirState& s) {
       // An orb holds a position and no kind; its index tells light from dark. Orb 3 gives 5
       // points here and orb 15 takes 5 below.
       s.orbs[3] = {20, -20};
       s.power = 50;
     },
     {}, [](const ZarozirState& s) {
       EXPECT_EQ(s.score, 5);
       // 50 + 0.06 regained + 25 from the orb.
       EXPECT_NEAR(s.power, 75.06f, 1e-3f);
       EXPECT_GT(std::hypot(s.orbs[3].x, s.orbs[3].y), 300.0f) << "respawned";
     }},
    {"a dark orb costs 5 and gives power up to 100", [](ZarozirState& s) { s.orbs[15] = {-24, 24}; }, {},
     [](const ZarozirState& s) {
       EXPECT_EQ(s.score, -5);
       EXPECT_FLOAT_EQ(s.power, 100.0f);
     }},
    {"while destroyed a bullet scores nothing but the rock respawns",
     [](ZarozirState& s) {
       s.destroyed = true;
       // Set as a destruction at this very step would set it, 3000 ahead, so the two seconds to
       // the end of the game have not begun to run out and the step still plays.
       s.deadUntil = s.now + 3000;
       s.rocks[0] = {300, 0, kM};
       BulletAt(s, 300, 0);
     },
     {}, [](const ZarozirState& s) {
       EXPECT_EQ(s.score, 0);
       EXPECT_NE(s.rocks[0].x, 300.0f);
     }},
    {"while destroyed an orb gives nothing but respawns",
     [](ZarozirState& s) {
       s.destroyed = true;
       s.deadUntil = s.now + 3000;
       s.power = 40;
       s.orbs[0] = {0, 0};
     },
     {}, [](const ZarozirState& s) {
       EXPECT_EQ(s.score, 0);
       // A wreck still regains its 0.06, but the 25 of the orb is withheld.
       EXPECT_NEAR(s.power, 40.06f, 1e-3f);
       EXPECT_GT(std::hypot(s.orbs[0].x, s.orbs[0].y), 300.0f);
     }},
    // Gravity: a = mass * 100 * 6.6726e-6 / d^2, v += dt * a / 100.
    {"a dark rock pulls", [](ZarozirState& s) { s.rocks[0] = {0, 200, kM}; }, {},
     [](const ZarozirState& s) { EXPECT_NEAR(s.vy, kDt * (kM * 100 * 6.6726e-6f / 40000) / 100, 1e-3f); }},
    {"a light rock pushes", [](ZarozirState& s) { s.rocks[0] = {200, 0, -kM}; }, {},
     [](const ZarozirState& s) { EXPECT_NEAR(s.vx, -kDt * (kM * 100 * 6.6726e-6f / 40000) / 100, 1e-3f); }},
    {"a near pull is cut to 50000", [](ZarozirState& s) { s.rocks[0] = {0, 1.5f, kM}; }, {},
     [](const ZarozirState& s) { EXPECT_NEAR(s.vy, kDt * 50000.0f / 100, 1e-3f); }},
    {"a rock on the ship pulls nothing", [](ZarozirState& s) { s.rocks[0] = {0, 0.5f, -kM}; }, {},
     [](const ZarozirState& s) {
       // Nearer than one unit the pull is left out altogether, which keeps a divisor close to 0
       // from throwing the ship to a position that is no longer a number.
       EXPECT_FLOAT_EQ(s.vy, 0.0f);
       EXPECT_TRUE(std::isfinite(s.x) && std::isfinite(s.y));
     }},
    {"a rock past 700 respawns near the ship", [](ZarozirState& s) { s.rocks[0] = {0, 701, kM}; }, {},
     [](const ZarozirState& s) {
       const float far = std::fmax(std::fabs(s.rocks[0].x), std::fabs(s.rocks[0].y));
       EXPECT_GE(far, 340.0f);
       EXPECT_LE(far, 700.0f);
       // Compared with almost no slack at 0, so the new place must not pull in this step either.
       // The respawn has to come before gravity is reckoned.
       EXPECT_FLOAT_EQ(s.vy, 0.0f) << "no pull from its old place";
     }},
    // Contact.
    {"a dark rock wears health by a step", [](ZarozirState& s) { s.rocks[0] = {10, 0, kM}; }, {},
     [](const ZarozirState& s) {
       EXPECT_FLOAT_EQ(s.health, 99.0f);
       EXPECT_FALSE(s.destroyed);
     }},
    {"a dark rock destroys below 0", [](ZarozirState& s) {
       s.rocks[0] = {10, 0, kM};
       s.health = 0.5f;
     },
     {}, [](const ZarozirState& s) {
       EXPECT_TRUE(s.destroyed);
       // 0.5 - 1 would be -0.5: falling below 0 destroys the ship, and health is then held at 0.
       EXPECT_FLOAT_EQ(s.health, 0.0f);
       EXPECT_EQ(s.deadUntil, s.now + 3000);
       EXPECT_EQ(s.explosions[0].frame, 9);
       // A destruction alone does not end the game; the end comes two seconds later, as the
       // whole-game tests show.
       EXPECT_FALSE(s.gameOver);
     }},
    {"a light rock heals up to 100", [](ZarozirState& s) {
       // 31 off still touches and 32, in the next row, does not. The heal is cut at 100 and not
       // carried over.
       s.rocks[0] = {0, -31, -kM};
       s.health = 99.5f;
     },
     {}, [](const ZarozirState& s) { EXPECT_FLOAT_EQ(s.health, 100.0f); }},
    {"32 off is no contact", [](ZarozirState& s) {
       s.rocks[0] = {32, 0, kM};
       s.health = 50;
     },
     {}, [](const ZarozirState& s) { EXPECT_FLOAT_EQ(s.health, 50.0f); }},
    // Turning.
    {"right turns 5 a step, clockwise", {}, {&GameInput::right},
     [](const ZarozirState& s) { EXPECT_NEAR(s.angle, 5.1f, 1e-4f); }},
    {"left wraps below 0", {}, {&GameInput::left}, [](const ZarozirState& s) { EXPECT_NEAR(s.angle, 355.1f, 1e-3f); }},
};

class ZarozirPlayStep : public ::testing::TestWithParam<ZarozirSituation> {};

// The order is fixed: calm world, clock put forward by one step, the row's change, keys down, one
// step. Because the clock is already that of the coming step, "s.now + 100" in set and "s.now +
// 250" in expect count from the same instant.
TEST_P(ZarozirPlayStep, DoesWhatTheSituationAsks) {
  const ZarozirSituation c = GetParam();
  OSTRELLE_IN_RESET_PROCESS([c] {
    GameHarness h;
    Zarozir& game = ZarozirInPlay(h);
    // The clock of the step to come, for deadlines set before it.
    game.state.now += testsupport::kGameStepMs;
    if (c.set) c.set(game.state);
    for (GameKey key : c.keys) h.Hold(key);
    ASSERT_TRUE(h.Step());
    c.expect(game.state);
  });
}

INSTANTIATE_TEST_SUITE_P(Table, ZarozirPlayStep, ::testing::ValuesIn(kZarozirSituations), testsupport::RowName<ZarozirSituation>);

// [SECTION] Whole games

TEST(Zarozir, TheFirstStepScattersEveryOrbRoundTheShip) {
  OSTRELLE_IN_RESET_PROCESS([] {
    GameHarness h;
    Zarozir& game = h.Start<Zarozir>();
    ASSERT_TRUE(h.Press(&GameInput::fire));
    // Right after PLAY the orbs still wait at x 1000, so the scattering is the work of the first
    // play step and not of the press. This is why ZarozirCalm can lay out a world between the two.
    for (const games::ZarozirOrb& orb : game.state.orbs) EXPECT_FLOAT_EQ(orb.x, 1000.0f);
    ASSERT_TRUE(h.Step());
    for (const games::ZarozirOrb& orb : game.state.orbs) {
      const float far = std::fmax(std::fabs(orb.x - game.state.x), std::fabs(orb.y - game.state.y));
      EXPECT_GE(far, 340.0f);
      EXPECT_LE(far, 700.0f);
    }
    // Moving the orbs must not count as taking them.
    EXPECT_EQ(game.state.score, 0);
  });
}

TEST(Zarozir, ADestructionShowsGameOverWhileContactLastsAndEndsTwoSecondsAfterIt) {
  OSTRELLE_IN_RESET_PROCESS([] {
    GameHarness h;
    Zarozir& game = ZarozirInPlay(h);
    ZarozirState& s = game.state;
    s.rocks[0] = {10, 0, kM};
    // Contact takes 1 a step: 1.5, 0.5, then below 0, so the third step destroys the ship.
    s.health = 2.5f;
    ASSERT_TRUE(h.Wait(3));
    ASSERT_TRUE(s.destroyed);
    EXPECT_TRUE(Printed(h.Last(), "GAME OVER!"));
    // A wreck drifts at its last speed: held still on the rock.
    s.vx = s.vy = 0.0f;
    // Placed from where the ship now lies, since the pull of the first three steps has moved it.
    s.rocks[0] = {s.x + 10.0f, s.y, kM};
    EXPECT_EQ(testsupport::FindSprite(h.Last(), "rockshp"), nullptr) << "a wreck is not drawn";
    // Resting on the rock destroys the wreck again every step: five seconds on, still there.
    ASSERT_TRUE(h.Wait(250));
    EXPECT_EQ(s.screen, ZarozirState::Screen::Play);
    EXPECT_TRUE(Printed(h.Last(), "GAME OVER!"));
    s.rocks[0] = {450, 0, 0};
    // A destruction sets deadUntil 3000 ahead, so taking 3000 away gives the moment of the last
    // one.
    const uint32_t last = s.deadUntil - 3000;
    // Two seconds after the last destruction, and not before.
    while (s.now - last < 2000) ASSERT_TRUE(h.Step());
    // With steps of 20 ms the loop stops at exactly 2000, where the game still plays; the next
    // step, at 2020, ends it.
    EXPECT_EQ(s.screen, ZarozirState::Screen::Play);
    ASSERT_TRUE(h.Step());
    EXPECT_EQ(s.screen, ZarozirState::Screen::Menu) << "score 0 makes no table";
  });
}

// The mends: the ship lives until a real destruction, and a wreck stays one.
TEST(Zarozir, APlayStepOnTheMenusTickDoesNotEndTheGame) {
  OSTRELLE_IN_RESET_PROCESS([] {
    GameHarness h;
    Zarozir& game = h.Start<Zarozir>();
    // Frame is then called directly with the menu's own time, because a harness step would move
    // the clock and hide the case of no time passing.
    ASSERT_TRUE(h.Press(&GameInput::fire));
    // The tick count moves in 16 ms strides: the next frame may see the same millisecond.
    ASSERT_TRUE(game.Frame({}, game.state.now, 16.0f));
    EXPECT_FALSE(game.state.destroyed);
    EXPECT_FALSE(game.state.gameOver);
    EXPECT_EQ(game.state.screen, ZarozirState::Screen::Play);
  });
}

TEST(Zarozir, AStallPastTheDestructionEndsTheGameAndRevivesNothing) {
  OSTRELLE_IN_RESET_PROCESS([] {
    GameHarness h;
    Zarozir& game = ZarozirInPlay(h);
    ZarozirState& s = game.state;
    s.rocks[0] = {10, 0, kM};
    s.health = 0.5f;
    ASSERT_TRUE(h.Step());
    ASSERT_TRUE(s.destroyed);
    s.rocks[0] = {450, 0, 0};
    // Below the 101 that a table asks for, so the end leads to the menu.
    s.score = 40;
    // Five seconds pass both the two-second end and deadUntil at three. The late step must take
    // this as the end of the game, not as a wreck whose time is up and which flies again. Fire is
    // held to show it: a living ship would thrust and glow at 50.
    h.game.Clock().AdvanceClock(5000);
    h.Hold(&GameInput::fire);
    ASSERT_TRUE(h.Step());
    EXPECT_EQ(s.screen, ZarozirState::Screen::Menu);
    EXPECT_EQ(s.thrustGlow, 0) << "the wreck flew no more";
    EXPECT_EQ(testsupport::FindSprite(h.lists[h.lists.size() - 1], "rockshp"), nullptr);
  });
}

// light and row are read only when the screen is HighScores; the menu rows fill them with values
// nobody checks.
struct Ending {
  const char* name;
  int32_t score;
  ZarozirState::Screen screen;
  bool light;
  int32_t row;
};
void PrintTo(const Ending& c, std::ostream* os) { *os << c.name; }

// A score needs more than 100 in size to enter a table, and its sign chooses which. Row 3 for 5000
// follows from the light table 10000, 7500, 5000, 2500: an equal score goes below the one already
// there.
const std::vector<Ending> kEndings = {
    {"100 goes back to the menu", 100, ZarozirState::Screen::Menu, true, -1},
    {"101 enters the light table last", 101, ZarozirState::Screen::HighScores, true, 9},
    {"5000 lands below the equal 5000", 5000, ZarozirState::Screen::HighScores, true, 3},
    {"-100 goes back to the menu", -100, ZarozirState::Screen::Menu, true, -1},
    {"-101 enters the dark table last", -101, ZarozirState::Screen::HighScores, false, 9},
    {"-20000 tops the dark table", -20000, ZarozirState::Screen::HighScores, false, 0},
};

class ZarozirEndings : public ::testing::TestWithParam<Ending> {};

TEST_P(ZarozirEndings, GoWhereTheScoreSends) {
  const Ending c = GetParam();
  OSTRELLE_IN_RESET_PROCESS([c] {
    GameHarness h;
    Zarozir& game = ZarozirInPlay(h);
    EndWith(h, game, c.score);
    const ZarozirState& s = game.state;
    ASSERT_EQ(s.screen, c.screen);
    if (c.screen == ZarozirState::Screen::Menu) return;
    EXPECT_EQ(s.lightTable, c.light);
    EXPECT_EQ(s.entry.editRow, c.row);
    // A new entry stands in the table at once, with dots for its name until initials are
    // confirmed.
    EXPECT_EQ(s.table[static_cast<size_t>(c.row)].name, "...");
    EXPECT_EQ(s.table[static_cast<size_t>(c.row)].score, c.score);
  });
}

INSTANTIATE_TEST_SUITE_P(Table, ZarozirEndings, ::testing::ValuesIn(kEndings), testsupport::RowName<Ending>);

TEST(Zarozir, BackspaceHeldFromTheMenuMustBeReleasedToEndTheGame) {
  OSTRELLE_IN_RESET_PROCESS([] {
    GameHarness h;
    Zarozir& game = h.Start<Zarozir>();
    h.Hold(&GameInput::back);
    ASSERT_TRUE(h.Press(&GameInput::fire));
    // ZarozirInPlay cannot be used here, as Backspace has to go down before PLAY is chosen. The
    // calm world keeps rocks and orbs out of the ten steps that follow.
    ZarozirCalm(game.state);
    ASSERT_TRUE(h.Wait(10));
    EXPECT_FALSE(game.state.gameOver);
    EXPECT_EQ(game.state.screen, ZarozirState::Screen::Play);
    h.Release(&GameInput::back);
    ASSERT_TRUE(h.Step());
    ASSERT_TRUE(h.Press(&GameInput::back));
    EXPECT_EQ(game.state.screen, ZarozirState::Screen::Menu);
  });
}

// [SECTION] Menu

struct ZarozirMove {
  const char* name;
  int32_t from;
  GameKey key;
  int32_t to;
};
void PrintTo(const ZarozirMove& c, std::ostream* os) { *os << c.name; }

// The selection is a grid two wide: 0 PLAY, 1 QUIT, 2 light table, 3 dark table. Left and right
// change it by 1, up and down by 2, so down from 1 gives 3. At an edge it stays and does not wrap.
const std::vector<ZarozirMove> kMoves = {
    {"right on PLAY selects QUIT", 0, &GameInput::right, 1},
    {"left on PLAY does nothing", 0, &GameInput::left, 0},
    {"down on PLAY selects the light table", 0, &GameInput::down, 2},
    {"down on QUIT selects the dark table", 1, &GameInput::down, 3},
    {"left on QUIT selects PLAY", 1, &GameInput::left, 0},
    {"up on the dark table selects QUIT", 3, &GameInput::up, 1},
    {"left on the dark table selects the light one", 3, &GameInput::left, 2},
    {"up on QUIT does nothing", 1, &GameInput::up, 1},
    {"click moves nothing", 2, &GameInput::click, 2},
};

class ZarozirMenuMoves : public ::testing::TestWithParam<ZarozirMove> {};

TEST_P(ZarozirMenuMoves, OncePerPress) {
  const ZarozirMove c = GetParam();
  OSTRELLE_IN_RESET_PROCESS([c] {
    GameHarness h;
    Zarozir& game = h.Start<Zarozir>();
    game.state.selection = c.from;
    h.Hold(c.key);
    ASSERT_TRUE(h.Wait(5));
    EXPECT_EQ(game.state.selection, c.to);
  });
}

INSTANTIATE_TEST_SUITE_P(Table, ZarozirMenuMoves, ::testing::ValuesIn(kMoves), testsupport::RowName<ZarozirMove>);

TEST(Zarozir, QuitClosesTheGame) {
  OSTRELLE_IN_RESET_PROCESS([] {
    GameHarness h;
    h.Start<Zarozir>();
    ASSERT_TRUE(h.Press(&GameInput::right));
    // A false return means the game wants to close, which is why other tests assert true on their
    // steps.
    EXPECT_FALSE(h.Press(&GameInput::fire));
  });
}

TEST(Zarozir, TheMenuDrawsEachLayoutWithTheCursorOnTheChoice) {
  OSTRELLE_IN_RESET_PROCESS([] {
    GameHarness h;
    Zarozir& game = h.Start<Zarozir>();
    EXPECT_GE(game.state.layout, 0);
    EXPECT_LT(game.state.layout, 3);
    const float logoY[3] = {220, 330, 470};
    const float bottomRowY[3] = {482, 540, 142};
    const float bottomCursorY[3] = {497, 555, 156};
    for (int32_t layout = 0; layout < 3; ++layout) {
      game.state.layout = layout;
      game.state.selection = 0;
      // Down from PLAY lands on the bottom row, hence the bottom row's heights. The step after it
      // sees the key up, so the press for the next layout is a fresh one.
      ASSERT_TRUE(h.Press(&GameInput::down));
      ASSERT_TRUE(h.Step());
      const sim::DisplayList& list = h.Last();
      // The checks below index up to item 5, so a shorter list must stop the test here.
      ASSERT_GE(list.items.size(), 6u);
      EXPECT_STREQ(list.items[0].textureName, "black");
      EXPECT_STREQ(list.items[1].textureName, "white");
      EXPECT_STREQ(list.items[2].textureName, "DUALITY");
      EXPECT_NEAR(testsupport::QuadCentreY(list.items[2]), logoY[layout], 0.01f);
      const sim::DrawItem& cursor = list.items[5];
      EXPECT_STREQ(cursor.textureName, "light");
      EXPECT_NEAR(testsupport::QuadCentreX(cursor), 208, 0.01f);
      EXPECT_NEAR(testsupport::QuadCentreY(cursor), bottomCursorY[layout], 0.01f);
      // This loop passes if the word is absent; the list of words after it makes sure that it was
      // printed.
      for (const sim::DrawItem& item : list.items) {
        if (item.op == sim::DrawOp::Text && list.Text(item) == "HI-SCORE") {
          EXPECT_NEAR(item.y[0], testsupport::ScreenY(bottomRowY[layout]), 0.01f);
        }
      }
      for (const char* word : {"PLAY", "QUIT", "HI-SCORE", "Arrows Navigate", "Space Select"}) EXPECT_TRUE(Printed(list, word)) << word;
    }
  });
}

// [SECTION] High scores

TEST(Zarozir, TheHighScoreScreensFirstStepStaysAndAFreshFireLeavesIt) {
  OSTRELLE_IN_RESET_PROCESS([] {
    GameHarness h;
    Zarozir& game = h.Start<Zarozir>();
    ASSERT_TRUE(h.Press(&GameInput::down));
    h.Hold(&GameInput::fire);
    ASSERT_TRUE(h.Step());
    ASSERT_EQ(game.state.screen, ZarozirState::Screen::HighScores);
    // Fire stays down from the menu through these steps, and that one press must not also leave
    // the screen it opened.
    ASSERT_TRUE(h.Wait(3));
    EXPECT_EQ(game.state.screen, ZarozirState::Screen::HighScores) << "the press that chose it";
    h.Release(&GameInput::fire);
    ASSERT_TRUE(h.Step());
    ASSERT_TRUE(h.Press(&GameInput::fire));
    EXPECT_EQ(game.state.screen, ZarozirState::Screen::Menu);
  });
}

TEST(Zarozir, TheDarkTableShowsItsScoresWithoutTheirSign) {
  OSTRELLE_IN_RESET_PROCESS([] {
    GameHarness h;
    Zarozir& game = h.Start<Zarozir>();
    game.state.selection = 3;
    ASSERT_TRUE(h.Press(&GameInput::fire));
    ASSERT_FALSE(game.state.lightTable);
    ASSERT_TRUE(h.Step());
    EXPECT_TRUE(Printed(h.Last(), "10000"));
    EXPECT_TRUE(Printed(h.Last(), "175"));
    for (const sim::DrawItem& item : h.Last().items) {
      // The heading is left out because it has a hyphen of its own, which would look like a minus
      // sign.
      if (item.op == sim::DrawOp::Text && h.Last().Text(item) != "HI-SCORE") {
        EXPECT_EQ(h.Last().Text(item).find('-'), std::string_view::npos) << h.Last().Text(item);
      }
    }
  });
}

TEST(Zarozir, InitialsTypedWithRepeatingKeysAreSavedAtTheThirdConfirm) {
  OSTRELLE_IN_RESET_PROCESS([] {
    GameHarness h;
    Zarozir& game = ZarozirInPlay(h);
    // 120 is less than the 175 of row 8, so the entry goes to row 9, the last.
    EndWith(h, game, 120);
    ZarozirState& s = game.state;
    ASSERT_EQ(s.entry.editRow, 9);
    // Up held 300 ms: a letter at once and one at 260 ms: C.
    h.Hold(&GameInput::up);
    ASSERT_TRUE(h.Wait(15));
    h.Release(&GameInput::up);
    ASSERT_TRUE(h.Press(&GameInput::fire));
    // The first letter starts at A: B at once, C at the repeat. Fifteen steps of 20 ms stop short
    // of a further one.
    EXPECT_EQ(s.table[9].name, "C..");
    ASSERT_TRUE(h.Step());
    ASSERT_TRUE(h.Press(&GameInput::fire));  // the letter stays: C
    ASSERT_TRUE(h.Step());
    EXPECT_EQ(PhoneStore::Get().values.count("duality.light"), 0u) << "nothing before the third";
    // Down goes back a letter from the C carried over, so the third initial is B and the name CCB.
    ASSERT_TRUE(h.Press(&GameInput::down));
    ASSERT_TRUE(h.Press(&GameInput::fire));
    // -1 means that no row is being edited.
    EXPECT_EQ(s.entry.editRow, -1);
    EXPECT_EQ(PhoneStore::Get().values.at("duality.light"),
              "AVA:10000,BEN:7500,CAL:5000,DOT:2500,EVE:1000,FIN:750,GUS:500,HAL:250,IVY:175,CCB:120");
    EXPECT_EQ(s.screen, ZarozirState::Screen::HighScores);
    // These steps see fire up, so the press after them is a new one and leaves the screen instead
    // of confirming a letter.
    ASSERT_TRUE(h.Wait(2));
    ASSERT_TRUE(h.Press(&GameInput::fire));
    EXPECT_EQ(s.screen, ZarozirState::Screen::Menu);
  });
}

}  // namespace
