// Uranus in the harness, its generator pinned by the simulated clock: one play step in a
// table of situations (turning, firing, waves, kills and the wave bonus, hits on the ship,
// the warp and its token rule, a stall), the alien's fire odds by level, the ship's
// explosion to a new ship and to GAME OVER, the blasts' pictures, the whole warp, and the
// menu and high-score screen (the press that chose HI-SCORE, initials with their repeat
// timers, the placing of a score equal to an entry).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "games/Uranus.h"
#include "tests/native/ProcessState.h"
#include "tests/native/TestSupport.h"
#include "tests/native/games/GameHarness.h"

namespace {

using games::GameInput;
using games::Uranus;
using games::UranusState;
using testsupport::GameHarness;
using testsupport::GameKey;
using testsupport::Printed;

// A game in play after the menu's PLAY, before its first play step.
Uranus& UranusInPlay(GameHarness& h) {
  // Returns a reference to the game that Start made in h, so h must outlive it. The checks here
  // are EXPECT, not ASSERT, because an ASSERT returns without a value and does not compile in a
  // function that returns one.
  Uranus& game = h.Start<Uranus>();
  // The menu opens on its first row, PLAY, so a single fire is enough to leave it.
  EXPECT_TRUE(h.Press(&GameInput::fire));
  EXPECT_EQ(game.state.screen, UranusState::Play);
  return game;
}

// No wave for a long while and nothing in flight.
void UranusCalm(UranusState& s) {
  // Clears only the waves, the aliens and the aliens' shots. The ship's own shots, blasts, tokens
  // and warp stay as they are, so a test can call this before each step without disturbing what it
  // follows.
  s.nextWave = s.now + 1000000;
  s.toSpawn = 0;
  s.aliens = {};
  s.alienShots = {};
}

// An alien that stays where it is, at an angle away from the ship's (90).
games::UranusAlien Parked(float angle, float radius) {
  // The values fill the members by position, so a change to the member order of UranusAlien must
  // be carried over here. The zeros leave the alien without any movement of its own.
  return {true, angle, 0.0f, 0.0f, radius, 0.0f, 0.0f, 0.0f, 0.0f, 10, 0};
}

// A shot that reaches the radius in the coming step (shots fall 6 a step).
games::UranusShot ShotTo(float angle, float radius) { return {true, angle, radius + 6.0f, -12.0f, angle + 90.0f, 0, 0}; }

// Counts the ship's shots only; the aliens' are in alienShots. Each active flag adds 0 or 1.
int ActiveShots(const UranusState& s) {
  int count = 0;
  for (const games::UranusShot& shot : s.shots) count += shot.active;
  return count;
}

// [SECTION] One play step

struct UranusSituation {
  // A row starts from a fresh game: ship angle 90, radius 190, health 100, level 1, no tokens. It
  // changes only what its situation needs.
  const char* name;
  // May be empty when the calm start is already the situation; the test checks before calling it.
  std::function<void(UranusState&)> set;  // after the calm, with the step's clock
  std::vector<GameKey> keys;              // held for the step
  // Must be given in each row: it is called unchecked, and an empty std::function throws.
  std::function<void(const UranusState&)> expect;
};
// GoogleTest finds this by argument lookup and prints the row's name in a failure instead of the
// struct's bytes.
void PrintTo(const UranusSituation& c, std::ostream* os) { *os << c.name; }

const std::vector<UranusSituation> kUranusSituations = {
    {"Right turns the ship back", {}, {&GameInput::right},
     [](const UranusState& s) { EXPECT_NEAR(s.shipAngle, 90.0f - 1.325f, 1e-4f); }},
    {"Left turns it on", {}, {&GameInput::left},
     [](const UranusState& s) { EXPECT_NEAR(s.shipAngle, 90.0f + 1.325f, 1e-4f); }},
    {"both keys turn as Right", {}, {&GameInput::left, &GameInput::right},
     [](const UranusState& s) { EXPECT_NEAR(s.shipAngle, 90.0f - 1.325f, 1e-4f); }},
    {"the turn wraps below 0", [](UranusState& s) { s.shipAngle = 0.5f; }, {&GameInput::right},
     [](const UranusState& s) { EXPECT_NEAR(s.shipAngle, 360.0f + 0.5f - 1.325f, 1e-3f); }},
    {"a click fires one shot inward from the ring", {}, {&GameInput::click},
     [](const UranusState& s) {
       // The shot leaves the ring at 190 and falls 6 in the same step, which gives 184. At angle
       // 90 it lies straight below the centre, whose y is 336, so y is 520.
       EXPECT_EQ(ActiveShots(s), 1);
       EXPECT_FLOAT_EQ(s.shots[0].radius, 184.0f) << "moved in the same step";
       EXPECT_NEAR(s.shots[0].y, 336.0f + 184.0f, 1e-3f);
       EXPECT_FALSE(s.shotArmed);
     }},
    {"a click held from before fires nothing", [](UranusState& s) { s.shotArmed = false; }, {&GameInput::click},
     [](const UranusState& s) { EXPECT_EQ(ActiveShots(s), 0); }},
    {"a press with all ten shots in flight is spent",
     [](UranusState& s) {
       // All ten end the step at radius 150, well above the limit of 10 and with no alien to hit,
       // so no slot comes free during the step.
       for (games::UranusShot& shot : s.shots) shot = ShotTo(0.0f, 150.0f);
     },
     {&GameInput::click},
     [](const UranusState& s) {
       EXPECT_EQ(ActiveShots(s), 10);
       EXPECT_FALSE(s.shotArmed) << "the next free shot waits for a new press";
     }},
    {"a shot below radius 10 is gone", [](UranusState& s) { s.shots[0] = ShotTo(0.0f, 9.0f); }, {},
     [](const UranusState& s) { EXPECT_EQ(ActiveShots(s), 0); }},
    {"a wave comes when its time has passed",
     [](UranusState& s) { s.nextWave = s.now - 1; }, {},
     [](const UranusState& s) {
       // A wave has ten members, and the first leaves in the step that starts the wave, so nine
       // remain. The kind is drawn at random, hence a range and not a value.
       EXPECT_EQ(s.nextWave, s.now + 8000);
       EXPECT_EQ(s.toSpawn, 9) << "its first member is out at once";
       EXPECT_TRUE(s.aliens[0].active);
       EXPECT_EQ(s.nextSpawn, s.now + 200);
       EXPECT_GE(s.waveKind, 0);
       EXPECT_LT(s.waveKind, 3);
     }},
    {"no wave before its time", [](UranusState& s) { s.nextWave = s.now; }, {},
     [](const UranusState& s) { EXPECT_EQ(s.toSpawn, 0); }},
    {"a member waits for its 200 ms",
     [](UranusState& s) {
       s.toSpawn = 5;
       // A time equal to the clock is not yet past: the member leaves only when now is greater
       // than nextSpawn. The row above holds nextWave to the same strict rule.
       s.nextSpawn = s.now;
     },
     {}, [](const UranusState& s) { EXPECT_EQ(s.toSpawn, 5); }},
    {"a member with no free alien waits",
     [](UranusState& s) {
       // The member is due, but each alien slot is taken. The count has to stay at 5, or the wave
       // would lose a member that never flew. Angle 0 keeps the parked aliens away from the ship
       // at 90.
       s.toSpawn = 5;
       s.nextSpawn = s.now - 1;
       for (games::UranusAlien& alien : s.aliens) alien = Parked(0.0f, 100.0f);
     },
     {}, [](const UranusState& s) { EXPECT_EQ(s.toSpawn, 5); }},
    {"a kill scores 10 times the level",
     [](UranusState& s) {
       // The shot starts at 106 and falls to 100, right onto the alien. At level 3 the kill pays
       // 10 * 3 = 30.
       s.level = 3;
       s.aliens[0] = Parked(0.0f, 100.0f);
       s.shots[0] = ShotTo(0.0f, 100.0f);
     },
     {},
     [](const UranusState& s) {
       EXPECT_EQ(s.score, 30);
       EXPECT_EQ(s.kills, 1);
       EXPECT_FALSE(s.aliens[0].active);
       EXPECT_FALSE(s.shots[0].active);
       EXPECT_FALSE(s.tokenActive);
       EXPECT_EQ(s.blasts[0].frame, 6) << "made and shown in the same step";
     }},
    {"the tenth kill pays 100 times the level and releases a token",
     [](UranusState& s) {
       s.level = 3;
       // Nine kills are already counted, so this hit is the tenth. The score ends at 100 * 3 = 300
       // and not 330: the bonus takes the place of the kill's own 30.
       s.kills = 9;
       s.aliens[0] = Parked(0.0f, 100.0f);
       s.shots[0] = ShotTo(0.0f, 100.0f);
     },
     {},
     [](const UranusState& s) {
       EXPECT_EQ(s.score, 300);
       EXPECT_EQ(s.bonus, 300);
       EXPECT_EQ(s.bonusUntil, s.now + 1500);
       EXPECT_TRUE(s.tokenActive);
       // The token starts where the alien died, at 100, and moves 1 outward in the same step.
       EXPECT_NEAR(s.tokenRadius, 101.0f, 1e-3f) << "and it moved out at once";
     }},
    {"a wave that escapes pays nothing",
     [](UranusState& s) {
       // With nine kills counted, a hit wrongly credited here would show at once as the wave bonus
       // and a token. The alien's outward speed takes it from 319 past 320 in the very step in
       // which the shot falls to 321 beside it.
       s.kills = 9;
       s.aliens[0] = Parked(0.0f, 319.0f);
       s.aliens[0].radialSpeed = 4.0f;
       s.shots[0] = ShotTo(0.0f, 321.0f);
     },
     {},
     [](const UranusState& s) {
       EXPECT_FALSE(s.aliens[0].active) << "past radius 320";
       EXPECT_EQ(s.score, 0);
       EXPECT_EQ(s.kills, 9);
       EXPECT_FALSE(s.tokenActive);
     }},
    {"an alien shot costs 20 health and lights the shield",
     [](UranusState& s) { s.alienShots[0] = {true, 90.0f, 184.0f, 6.0f, 0, 0}; }, {},
     [](const UranusState& s) {
       // The shot lies on the ship's angle at 184, and its speed of 6 brings it to the ring at 190
       // within the step. Five such hits use up the 100 health.
       EXPECT_EQ(s.health, 80);
       EXPECT_EQ(s.flashCount, 1);
       EXPECT_FALSE(s.alienShots[0].active);
       EXPECT_EQ(s.blasts[0].frame, 6);
     }},
    {"an alien shot on an invulnerable ship costs nothing but is gone with a blast",
     [](UranusState& s) {
       // Invulnerability spares the health only; the shot is still used up, so it cannot wait on
       // the ship and strike when the time runs out.
       s.invulnerableUntil = s.now + 1000;
       s.alienShots[0] = {true, 90.0f, 184.0f, 6.0f, 0, 0};
     },
     {},
     [](const UranusState& s) {
       EXPECT_EQ(s.health, 100);
       EXPECT_FALSE(s.alienShots[0].active);
       EXPECT_EQ(s.blasts[0].frame, 6);
     }},
    {"the fifth hit takes the last 20 and the ship is hit",
     [](UranusState& s) {
       // Both health values are set together, so the shot's 20 is the only drop this step can see.
       s.health = s.previousHealth = 20;
       s.alienShots[0] = {true, 90.0f, 184.0f, 6.0f, 0, 0};
     },
     {}, [](const UranusState& s) {
       EXPECT_EQ(s.health, 0);
       EXPECT_EQ(s.player, UranusState::Hit);
     }},
    {"the third token arms the warp",
     [](UranusState& s) {
       // The token moves from 180 to 181, 9 units short of the ship's 190, which is near enough to
       // be caught.
       s.warpTokens = 2;
       s.tokenActive = true;
       s.tokenAngle = 90.0f;
       s.tokenRadius = 180.0f;
     },
     {},
     [](const UranusState& s) {
       EXPECT_EQ(s.warpTokens, 3);
       EXPECT_EQ(s.warp, UranusState::Armed);
       EXPECT_FALSE(s.tokenActive);
     }},
    {"a token caught while diving only counts",
     [](UranusState& s) {
       // The ship sinks from 100 to 99 while the token rises from 89 to 90, so they meet at the
       // same 9 units as in the row before. The fourth token must not set the warp back to Armed,
       // which would stop the dive halfway.
       s.warpTokens = 3;
       s.warp = UranusState::Diving;
       s.shipRadius = 100.0f;
       s.tokenActive = true;
       s.tokenAngle = 90.0f;
       s.tokenRadius = 89.0f;
     },
     {},
     [](const UranusState& s) {
       EXPECT_EQ(s.warpTokens, 4);
       EXPECT_EQ(s.warp, UranusState::Diving);
       EXPECT_FLOAT_EQ(s.shipRadius, 99.0f) << "the dive goes on";
     }},
    {"armed, the ship dives once no alien flies",
     [](UranusState& s) { s.warp = UranusState::Armed; }, {},
     [](const UranusState& s) {
       // This step only changes the state. The first unit of the descent comes with the next one,
       // which is why the radius is still 190.
       EXPECT_EQ(s.warp, UranusState::Diving);
       EXPECT_FLOAT_EQ(s.shipRadius, 190.0f) << "from the next step";
     }},
    {"armed, a flying alien holds the dive",
     [](UranusState& s) {
       s.warp = UranusState::Armed;
       s.aliens[0] = Parked(0.0f, 100.0f);
     },
     {}, [](const UranusState& s) { EXPECT_EQ(s.warp, UranusState::Armed); }},
    {"diving, the ship neither turns nor fires, and no wave comes",
     [](UranusState& s) {
       s.warp = UranusState::Diving;
       // The wave is overdue on purpose. Each diving step moves nextWave to a second ahead of the
       // clock, so the overdue wave does not break into the warp.
       s.nextWave = s.now - 1;
     },
     {&GameInput::right, &GameInput::click},
     [](const UranusState& s) {
       EXPECT_FLOAT_EQ(s.shipAngle, 90.0f);
       EXPECT_EQ(ActiveShots(s), 0);
       EXPECT_FLOAT_EQ(s.shipRadius, 189.0f);
       EXPECT_FLOAT_EQ(s.starSpeed, 16.0f);
       EXPECT_EQ(s.toSpawn, 0);
       EXPECT_EQ(s.nextWave, s.now + 1000);
     }},
    {"diving, the ship can still be hit",
     [](UranusState& s) {
       s.warp = UranusState::Diving;
       // Both move before they are compared: the ship goes from 150 to 149 and the shot from 143
       // to 149.
       s.shipRadius = 150.0f;
       s.alienShots[0] = {true, 90.0f, 143.0f, 6.0f, 0, 0};
     },
     {}, [](const UranusState& s) { EXPECT_EQ(s.health, 80); }},
    {"below radius 20 the dive turns to the climb",
     [](UranusState& s) {
       s.warp = UranusState::Diving;
       // One unit down gives 19.5, the first radius below 20.
       s.shipRadius = 20.5f;
     },
     {}, [](const UranusState& s) { EXPECT_EQ(s.warp, UranusState::Climbing); }},
    {"past the ring the climb ends a level up",
     [](UranusState& s) {
       s.warp = UranusState::Climbing;
       s.warpTokens = 3;
       // One unit up gives 190.5, past the ring. The radius is then set to exactly 190, so
       // repeated warps cannot make the ship drift outward.
       s.shipRadius = 189.5f;
     },
     {},
     [](const UranusState& s) {
       EXPECT_EQ(s.warp, UranusState::NoWarp);
       EXPECT_EQ(s.level, 2);
       EXPECT_EQ(s.warpTokens, 0);
       EXPECT_FLOAT_EQ(s.shipRadius, 190.0f);
     }},
    {"Backspace held ends the game at once", {}, {&GameInput::back},
     [](const UranusState& s) { EXPECT_EQ(s.screen, UranusState::Menu) << "no score for the table"; }},
    {"a finished game above the tenth entry takes initials",
     [](UranusState& s) { s.score = 1010; }, {&GameInput::back},
     [](const UranusState& s) {
       // The tenth default entry is 1000, so 1010 takes the last row, index 9. The row below shows
       // that an equal score does not displace it.
       EXPECT_EQ(s.screen, UranusState::HighScores);
       EXPECT_EQ(s.entry.editRow, 9);
       EXPECT_EQ(s.table[9].score, 1010);
     }},
    {"a finished game equal to the tenth entry goes to the menu",
     [](UranusState& s) { s.score = 1000; }, {&GameInput::back},
     [](const UranusState& s) { EXPECT_EQ(s.screen, UranusState::Menu); }},
};

class UranusPlayStep : public ::testing::TestWithParam<UranusSituation> {};

TEST_P(UranusPlayStep, DoesWhatTheSituationAsks) {
  const UranusSituation c = GetParam();
  OSTRELLE_IN_RESET_PROCESS([c] {
    GameHarness h;
    Uranus& game = UranusInPlay(h);
    UranusState& s = game.state;
    // Rows set their deadlines relative to s.now, so it must already hold the time the step will
    // run at. Without this line a deadline of s.now would be 20 ms old when the step ran, and the
    // rows that test equality would see a wave or a member come.
    s.now += testsupport::kGameStepMs;  // the step to come's clock
    // Calm comes before the row's own changes, since it would wipe the aliens and shots they
    // place.
    UranusCalm(s);
    if (c.set) c.set(s);
    for (GameKey key : c.keys) h.Hold(key);
    ASSERT_TRUE(h.Step());
    c.expect(s);
  });
}

INSTANTIATE_TEST_SUITE_P(Table, UranusPlayStep, ::testing::ValuesIn(kUranusSituations), testsupport::RowName<UranusSituation>);

// [SECTION] Fire odds

struct Odds {
  int32_t level;
  // The probability of a shot in one step, not per second.
  double chance;
};
void PrintTo(const Odds& c, std::ostream* os) { *os << "level " << c.level; }

class UranusFireOdds : public ::testing::TestWithParam<Odds> {};

// An alien facing the ship fires on a step with the level's chance.
TEST_P(UranusFireOdds, FollowTheLevel) {
  const Odds c = GetParam();
  OSTRELLE_IN_RESET_PROCESS([c] {
    GameHarness h;
    Uranus& game = UranusInPlay(h);
    UranusState& s = game.state;
    // Enough trials to tell the levels apart: about 235 shots are expected at level 1, 500 at
    // level 10 and 1000 from level 14.
    constexpr int kTrials = 4000;
    int fired = 0;
    for (int i = 0; i < kTrials; ++i) {
      // Emptying alienShots before each trial makes slot 0 tell whether this very step fired.
      UranusCalm(s);
      s.level = c.level;
      // Five degrees off the ship's 90, inside the ten within which an alien may fire.
      s.aliens[0] = Parked(95.0f, 100.0f);
      // One step done by hand. The clock has to move first, so that TickCount gives Frame the new
      // time.
      h.game.Clock().AdvanceClock(testsupport::kGameStepMs);
      h.game.Draw().BeginFrame();
      ASSERT_TRUE(game.Frame({}, Platform::TickCount(), 20.0f));
      fired += s.alienShots[0].active;
    }
    const double expected = c.chance * kTrials;
    // The margin is four standard deviations of a binomial count. At level 1 that is 4 *
    // sqrt(235.3 * 16 / 17), about 60, so roughly 176 to 294 shots pass.
    EXPECT_NEAR(fired, expected, 4.0 * std::sqrt(expected * (1.0 - c.chance))) << fired << " of " << kTrials;
  });
}

// The rows fit one chance in 18 minus the level: 17, 8 and 4. Level 30 shows that the odds stop at
// one in 4 and do not go on rising after level 14.
INSTANTIATE_TEST_SUITE_P(Levels, UranusFireOdds,
                         ::testing::Values(Odds{1, 1.0 / 17}, Odds{10, 1.0 / 8}, Odds{14, 1.0 / 4}, Odds{30, 1.0 / 4}),
                         [](const ::testing::TestParamInfo<Odds>& info) { return "level_" + std::to_string(info.param.level); });

TEST(Uranus, AnAlienMoreThanTenDegreesOffTheShipNeverFires) {
  OSTRELLE_IN_RESET_PROCESS([] {
    GameHarness h;
    Uranus& game = UranusInPlay(h);
    UranusState& s = game.state;
    for (int i = 0; i < 200; ++i) {
      UranusCalm(s);
      s.level = 30;
      // Only half a degree outside the limit, at the level with the best odds. If this alien could
      // fire, 200 steps without a shot would be next to impossible at one in 4.
      s.aliens[0] = Parked(100.5f, 100.0f);
      ASSERT_TRUE(h.Step());
      ASSERT_FALSE(s.alienShots[0].active);
    }
  });
}

// [SECTION] Losing ships

// The sprites of the step, in order, whose names begin so.
std::vector<std::string> SpritesNamed(const sim::DisplayList& list, const std::string& prefix) {
  std::vector<std::string> names;
  for (const sim::DrawItem& item : list.items) {
    // A match at position 0 means the name begins with the prefix; rfind given 0 looks nowhere
    // further along.
    if (item.op == sim::DrawOp::Quad && std::string(item.textureName).rfind(prefix, 0) == 0) names.push_back(item.textureName);
  }
  return names;
}

std::vector<std::string> BlastNames() {
  std::vector<std::string> names;
  // Numbers below 10 get a leading zero, giving explm02 to explm12, eleven names.
  for (int i = 2; i <= 12; ++i) names.push_back((i < 10 ? "explm0" : "explm") + std::to_string(i));
  return names;
}

TEST(Uranus, AHitShipExplodesInElevenFramesThenANewShipBlinksForTwoAndAHalfSeconds) {
  OSTRELLE_IN_RESET_PROCESS([] {
    GameHarness h;
    Uranus& game = UranusInPlay(h);
    UranusState& s = game.state;
    s.now += testsupport::kGameStepMs;
    UranusCalm(s);
    s.score = 50;
    // Health is set to 0 without any shot. The next step turns that into Hit, and the one after it
    // into Exploding.
    s.health = 0;
    ASSERT_TRUE(h.Step());
    ASSERT_EQ(s.player, UranusState::Hit);
    UranusCalm(s);
    ASSERT_TRUE(h.Step());
    ASSERT_EQ(s.player, UranusState::Exploding);
    std::vector<std::string> shown;
    int steps = 0;
    // The limit of 100 makes a ship that never stops exploding fail the checks below instead of
    // hanging the test.
    while (s.player == UranusState::Exploding && steps < 100) {
      UranusCalm(s);
      ASSERT_TRUE(h.Step());
      const std::vector<std::string> pictures = SpritesNamed(h.Last(), "explm");
      if (!pictures.empty()) {
        EXPECT_EQ(pictures.size(), 8u) << "all eight fragments";
        // The fragments are counted, but only the first one's picture is kept, so shown holds one
        // name per step.
        shown.push_back(pictures[0]);
      }
      ++steps;
    }
    EXPECT_EQ(shown, BlastNames());
    EXPECT_EQ(steps, 12) << "eleven pictures, then the step that finds none";
    EXPECT_EQ(s.player, UranusState::Alive);
    EXPECT_EQ(s.lives, 2);
    EXPECT_EQ(s.health, 100);
    EXPECT_FLOAT_EQ(s.shipAngle, 90.0f);
    EXPECT_EQ(s.invulnerableUntil, s.now + 2500);
    std::vector<int32_t> alphas;
    for (int i = 0; i < 6; ++i) {
      UranusCalm(s);
      ASSERT_TRUE(h.Step());
      alphas.push_back(s.shipAlpha);
    }
    // The alpha falls by 50 a step from 255 and stops at 0: after 5 the next value would be -45.
    EXPECT_EQ(alphas, (std::vector<int32_t>{205, 155, 105, 55, 5, 0}));
    UranusCalm(s);
    // The end is set to exactly the clock of the coming step, so this also shows that the ship is
    // vulnerable again at that moment and not a step later.
    s.invulnerableUntil = s.now + testsupport::kGameStepMs;
    ASSERT_TRUE(h.Step());
    EXPECT_EQ(s.shipAlpha, 255) << "not blinking once the time is over";
  });
}

TEST(Uranus, TheThirdShipLostShowsGameOverForThreeSecondsThenTheMenuOrTheEntry) {
  // 1000 equals the tenth default entry and 1001 is one above it, the two sides of the rule for
  // entering the table.
  for (const int32_t score : {1000, 1001}) {
    OSTRELLE_IN_RESET_PROCESS([score] {
      GameHarness h;
      Uranus& game = UranusInPlay(h);
      UranusState& s = game.state;
      s.now += testsupport::kGameStepMs;
      UranusCalm(s);
      // On the last ship the explosion leads to Over and not to a new ship.
      s.lives = 1;
      s.health = 0;
      s.score = score;
      int steps = 0;
      while (s.player != UranusState::Over && steps < 100) {
        UranusCalm(s);
        ASSERT_TRUE(h.Step());
        ++steps;
      }
      ASSERT_EQ(s.player, UranusState::Over);
      EXPECT_EQ(s.lives, 0);
      EXPECT_EQ(s.gameOverUntil, s.now + 3000);
      // 149 steps are 2980 ms, still inside the three seconds. Two more make 3020 ms, clearly past
      // the end.
      ASSERT_TRUE(h.Wait(149));
      EXPECT_TRUE(Printed(h.Last(), "GAME OVER!"));
      EXPECT_EQ(s.screen, UranusState::Play);
      ASSERT_TRUE(h.Wait(2));
      if (score == 1000) {
        EXPECT_EQ(s.screen, UranusState::Menu) << "equal to the tenth entry";
      } else {
        EXPECT_EQ(s.screen, UranusState::HighScores);
        EXPECT_EQ(s.entry.editRow, 9);
      }
    });
  }
}

TEST(Uranus, ABlastShowsExplm02ToExplm12OnePerFrame) {
  OSTRELLE_IN_RESET_PROCESS([] {
    GameHarness h;
    Uranus& game = UranusInPlay(h);
    UranusState& s = game.state;
    s.now += testsupport::kGameStepMs;
    UranusCalm(s);
    s.blasts[0] = {1, 100.0f, 100.0f};
    std::vector<std::string> shown;
    // Two steps more than there are pictures, so a blast that started over or showed its last
    // picture twice would add a name.
    for (int i = 0; i < 13; ++i) {
      UranusCalm(s);
      ASSERT_TRUE(h.Step());
      for (const std::string& name : SpritesNamed(h.Last(), "explm")) shown.push_back(name);
    }
    EXPECT_EQ(shown, BlastNames());
    // Frame 0 marks a blast slot as free.
    EXPECT_EQ(s.blasts[0].frame, 0);
  });
}

TEST(Uranus, AWholeWarpDivesThroughTheCentreAndClimbsToTheNextLevelWithoutAWave) {
  OSTRELLE_IN_RESET_PROCESS([] {
    GameHarness h;
    Uranus& game = UranusInPlay(h);
    UranusState& s = game.state;
    s.now += testsupport::kGameStepMs;
    UranusCalm(s);
    s.warp = UranusState::Armed;
    s.warpTokens = 3;
    // Equal to the first step's clock, so no wave is due yet; from the next step on, the warp
    // keeps moving it ahead. UranusCalm is left out of the loop because it would overwrite the
    // nextWave under test.
    s.nextWave = s.now;
    int steps = 0;
    float lowest = 190.0f;
    while (s.level == 1 && steps < 1000) {
      ASSERT_TRUE(h.Step());
      lowest = std::fmin(lowest, s.shipRadius);
      EXPECT_EQ(s.toSpawn, 0) << "no wave meanwhile";
      ++steps;
    }
    EXPECT_EQ(s.level, 2);
    EXPECT_LT(lowest, 20.0f);
    // From 190, 171 units down reach 19, the first whole radius below 20; from 19, 172 units up
    // reach 191, the first past 190.
    EXPECT_EQ(steps, 1 + 171 + 172) << "armed to diving, 171 steps down below 20, 172 up past 190";
    // The step that raises the level does not move the wave again, so the deadline counts from the
    // step before it.
    EXPECT_EQ(s.nextWave, s.now - testsupport::kGameStepMs + 1000) << "set by the last step of the climb";
    // These 49 steps bring the clock exactly to nextWave, which is not yet past; the 50th goes
    // beyond it and the wave starts.
    ASSERT_TRUE(h.Wait(49));
    EXPECT_EQ(s.toSpawn, 0);
    ASSERT_TRUE(h.Wait(1));
    EXPECT_EQ(s.toSpawn, 9) << "a wave 1 s after the warp";
  });
}

// [SECTION] Menu and high scores

TEST(Uranus, TheMenuMovesOnePerPressWithoutWrappingAndQuitCloses) {
  OSTRELLE_IN_RESET_PROCESS([] {
    GameHarness h;
    Uranus& game = h.Start<Uranus>();
    ASSERT_TRUE(h.Press(&GameInput::up));
    EXPECT_EQ(game.state.selection, 0);
    h.Hold(&GameInput::down);
    ASSERT_TRUE(h.Wait(5));
    EXPECT_EQ(game.state.selection, 1) << "one a press";
    h.Release(&GameInput::down);
    // A step with the key up is needed between presses, or the next press would count as the old
    // one still held.
    ASSERT_TRUE(h.Step());
    ASSERT_TRUE(h.Press(&GameInput::down));
    ASSERT_TRUE(h.Step());
    ASSERT_TRUE(h.Press(&GameInput::down));
    EXPECT_EQ(game.state.selection, 2) << "no wrap";
    EXPECT_NE(testsupport::FindSprite(h.Last(), "title"), nullptr);
    EXPECT_TRUE(Printed(h.Last(), "QUIT"));
    // A false result means the game has closed, here through QUIT.
    EXPECT_FALSE(h.Press(&GameInput::fire));
  });
}

TEST(Uranus, ThePressThatChoseHiScoreDoesNotLeaveItASecondDoes) {
  OSTRELLE_IN_RESET_PROCESS([] {
    GameHarness h;
    Uranus& game = h.Start<Uranus>();
    game.state.selection = 1;
    h.Hold(&GameInput::fire);
    // The first of the five steps opens the screen; the other four must not take the same held key
    // as the press that leaves it.
    ASSERT_TRUE(h.Wait(5));
    EXPECT_EQ(game.state.screen, UranusState::HighScores);
    EXPECT_TRUE(Printed(h.Last(), "250000"));
    h.Release(&GameInput::fire);
    ASSERT_TRUE(h.Step());
    h.Hold(&GameInput::fire);
    ASSERT_TRUE(h.Step());
    EXPECT_EQ(game.state.screen, UranusState::Menu);
    // Fire is still held and the selection is still on HI-SCORE, so a press not yet spent would
    // open the screen again here.
    ASSERT_TRUE(h.Step());
    EXPECT_EQ(game.state.screen, UranusState::Menu) << "the press that left does not choose HI-SCORE again";
  });
}

// On the high-score screen with a new row, its first step run.
Uranus& Entering(GameHarness& h, int32_t score) {
  // The score must be above the tenth entry's 1000; otherwise Backspace leads to the menu and the
  // check on the screen fails.
  Uranus& game = UranusInPlay(h);
  game.state.score = score;
  h.Hold(&GameInput::back);
  EXPECT_TRUE(h.Step());
  h.Release(&GameInput::back);
  EXPECT_EQ(game.state.screen, UranusState::HighScores);
  return game;
}

TEST(Uranus, TheNewRowReadsADotDotFromTheFirstFrameAndAScoreEqualToAnEntryLandsBelowIt) {
  OSTRELLE_IN_RESET_PROCESS([] {
    GameHarness h;
    Uranus& game = Entering(h, 10000);
    ASSERT_TRUE(h.Step());
    // The default 10000 stays at index 5 and the new row goes in after it, so the earlier holder
    // keeps the higher place.
    EXPECT_EQ(game.state.entry.editRow, 6) << "below the default 10000";
    EXPECT_EQ(game.state.table[6].name, "A..");
    EXPECT_EQ(game.state.table[5].score, 10000);
    EXPECT_TRUE(Printed(h.Last(), "A"));
  });
}

TEST(Uranus, InitialsRepeatEvery250MsEachKeyOnItsOwnTimerAndKeepTheLetter) {
  OSTRELLE_IN_RESET_PROCESS([] {
    GameHarness h;
    Uranus& game = Entering(h, 2000);
    const UranusState& s = game.state;
    const games::InitialsEntry& e = s.entry;
    ASSERT_TRUE(h.Step());
    for (int i = 0; i < 11; ++i) {
      ASSERT_TRUE(h.Press(&GameInput::down));
      ASSERT_TRUE(h.Step());
    }
    EXPECT_EQ(games::kInitialsAlphabet[static_cast<size_t>(e.letter)], '.') << "eleven downs from A";
    ASSERT_TRUE(h.Press(&GameInput::down));
    EXPECT_EQ(games::kInitialsAlphabet[static_cast<size_t>(e.letter)], 'Z');
    // Up held steps at once, then on the first step more than 250 ms later; down, held
    // 100 ms after it, steps at once and repeats on its own timer.
    const int32_t from = e.letter;
    // Wraps an index into 0 to 36. Adding 37 before the second remainder keeps a negative sum in
    // range, as % in C++ keeps the sign: -1 becomes 36.
    const auto at = [from](int32_t by) { return ((from + by) % 37 + 37) % 37; };
    h.Hold(&GameInput::up);
    ASSERT_TRUE(h.Step());
    EXPECT_EQ(e.letter, at(1));
    ASSERT_TRUE(h.Wait(4));
    EXPECT_EQ(e.letter, at(1));
    h.Hold(&GameInput::down);
    ASSERT_TRUE(h.Step());
    // Up is still held from 100 ms before. A timer shared by both keys would hold this step back
    // until the up's repeat.
    EXPECT_EQ(e.letter, at(0)) << "100 ms: the down's first step";
    ASSERT_TRUE(h.Wait(7));
    EXPECT_EQ(e.letter, at(0)) << "240 ms";
    ASSERT_TRUE(h.Step());
    // Steps are 20 ms apart, so the first one more than 250 ms after the press comes at 260. For
    // the down, pressed at 100, that is 360.
    EXPECT_EQ(e.letter, at(1)) << "260 ms: the up's repeat";
    ASSERT_TRUE(h.Wait(4));
    EXPECT_EQ(e.letter, at(1)) << "340 ms";
    ASSERT_TRUE(h.Step());
    EXPECT_EQ(e.letter, at(0)) << "360 ms: the down's repeat";
    h.Release(&GameInput::up);
    h.Release(&GameInput::down);
    // A step with both keys up ends the holds, so the presses below count as new ones.
    ASSERT_TRUE(h.Step());
    // Confirm M twice: the letter stays after a confirm.
    for (int i = 0; i < 37 && games::kInitialsAlphabet[static_cast<size_t>(e.letter)] != 'M'; ++i) {
      // At most 37 presses go once round the alphabet, so the loop ends even if M never comes up.
      ASSERT_TRUE(h.Press(&GameInput::up));
      ASSERT_TRUE(h.Step());
    }
    ASSERT_TRUE(h.Press(&GameInput::fire));
    ASSERT_TRUE(h.Step());
    EXPECT_EQ(s.table[9].name, "MM.") << "the second character starts at M";
    ASSERT_TRUE(h.Press(&GameInput::fire));
    ASSERT_TRUE(h.Step());
    // The third confirm is held and not pressed and released, to show that the key still down
    // after saving does not also close the screen.
    h.Hold(&GameInput::fire);
    ASSERT_TRUE(h.Step());
    EXPECT_EQ(e.editRow, -1);
    EXPECT_EQ(s.screen, UranusState::HighScores) << "the confirming press does not leave";
    const std::string stored = PhoneStore::Get().values.at("uranus");
    // The comma before the name shows that the row was stored after other entries and not in place
    // of them.
    EXPECT_NE(stored.find(",MMM:2000"), std::string::npos) << stored;
  });
}

}  // namespace
