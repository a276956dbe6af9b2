// Bumble in the harness, its generator pinned by the simulated clock: the level builder
// for every size, the title second, one play step in a table of situations (flowers and the
// last one's bonus, extra lives, thorns, ghosts, leaves, tilt, the clock, Backspace), an
// idle game timing out three times into its table, the menu's latch and choices, and the
// high-score screen's phases with the initials and the store.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <limits>
#include <string>
#include <vector>

#include "games/Bumble.h"
#include "tests/native/ProcessState.h"
#include "tests/native/TestSupport.h"
#include "tests/native/games/GameHarness.h"

namespace {

using games::Bumble;
using games::BumbleState;
using games::GameInput;
using testsupport::GameHarness;
using testsupport::Printed;
using testsupport::GameKey;

// A game past its first level's title second, the next step its first of play.
Bumble& InPlay(GameHarness& h) {
  // Start seeds the generator from the simulated clock, which nothing has moved yet, so each game
  // made through here draws the same garden.
  Bumble& game = h.Start<Bumble>();
  // The menu opens with selection 1, so a single fire, with no move first, starts a game. The step
  // that reads it switches to the play screen with startLevel set but builds nothing.
  EXPECT_TRUE(h.Press(&GameInput::fire));
  // The level is built on the first of these 50 steps and its title shown through the last, 50 x
  // 20 ms being one second. With 49 the next step would still be title, with 51 a step of play
  // would already have run.
  EXPECT_TRUE(h.Wait(50));
  EXPECT_EQ(game.state.screen, BumbleState::Screen::Play);
  return game;
}

// An empty garden with the bee still, in the middle of the view.
void Clear(BumbleState& s) {
  // Zero counts take the built level's items out of play, so a situation meets just what it adds
  // itself, starting at index 0.
  s.thorns.count = s.flowers.count = s.leaves.count = 0;
  s.x = 224.0f;
  s.y = 2000.0f;
  s.cameraTop = 1650.0f;
  s.vx = s.riseSpeed = 0.0f;
  s.landed = false;
  // Five flowers are owed though none is placed. A row that takes one flower goes from 5 to 4 and
  // stays in the level, instead of ending it and collecting the bonus by accident.
  s.remaining = s.flowerCount = 5;
}

// [SECTION] The level builder

class BumbleLevels : public ::testing::TestWithParam<int32_t> {};

// Each size runs in a process of its own: the level number is set by hand, startLevel asks for a
// rebuild, and one step does it. The checks then read the item lists directly, the grid thorns
// first and the eight border thorns after them.
TEST_P(BumbleLevels, HoldTheirFlowersLeavesAndThornsOnTheGrid) {
  const int32_t level = GetParam();
  OSTRELLE_IN_RESET_PROCESS([level] {
    GameHarness h;
    Bumble& game = InPlay(h);
    BumbleState& s = game.state;
    s.level = level;
    s.startLevel = true;
    // The step that sees startLevel builds the garden and draws its title in one go, which is why
    // the LEVEL text can be looked for in this same display list at the end.
    ASSERT_TRUE(h.Step());
    // Ten more flowers a level up to a ceiling of 50: level 0 gives 10, level 3 gives 40, level 4
    // reaches 50, and level 9 would give 100 but stays at 50.
    const int32_t n = std::min(10 * level + 10, 50);
    // The counts are asserted rather than expected because the loops below index by n. A short
    // list would otherwise be read past its filled part.
    ASSERT_EQ(s.flowers.count, n);
    ASSERT_EQ(s.leaves.count, n);
    ASSERT_EQ(s.thorns.count, n + 8);
    EXPECT_EQ(s.remaining, n);
    EXPECT_EQ(s.flowerCount, n);
    // Five columns pass: 136, 208, 280, 352 and 424. The comparison with zero is exact on purpose,
    // since these whole numbers have no rounding in a float.
    const auto column = [](float x) { return std::fmod(x - 136.0f, 72.0f) == 0.0f && x >= 136.0f && x <= 424.0f; };
    for (int32_t i = 0; i < n; ++i) {
      const games::BumblePoint flower = s.flowers.items[static_cast<size_t>(i)];
      const games::BumblePoint leaf = s.leaves.items[static_cast<size_t>(i)];
      const games::BumblePoint thorn = s.thorns.items[static_cast<size_t>(i)];
      EXPECT_TRUE(column(flower.x) && column(thorn.x));
      // Flowers sit on the half rows, 64 + 128k with k up to 31, while thorns sit on whole
      // multiples of 128, so the two can share a column but not a point.
      EXPECT_EQ(std::fmod(flower.y - 64.0f, 128.0f), 0.0f);
      EXPECT_LE(flower.y, 64.0f + 128 * 31);
      // A leaf belongs to the flower of the same index, 48 to its left and 32 below it. Reordering
      // one list without the other breaks this pairing.
      EXPECT_EQ(leaf.x, flower.x - 48);
      EXPECT_EQ(leaf.y, flower.y + 32);
      EXPECT_EQ(std::fmod(thorn.y, 128.0f), 0.0f);
      EXPECT_LE(thorn.y, 128.0f * 29);
    }
    // Two rows of four thorns, 112 apart, along the bottom edge (y 4096) and then the top edge (y
    // 0). The order is part of the check, as the items are compared by index.
    const float border[8][2] = {{56, 4096}, {168, 4096}, {280, 4096}, {392, 4096}, {56, 0}, {168, 0}, {280, 0}, {392, 0}};
    for (size_t i = 0; i < 8; ++i) {
      EXPECT_EQ(s.thorns.items[static_cast<size_t>(n) + i].x, border[i][0]);
      EXPECT_EQ(s.thorns.items[static_cast<size_t>(n) + i].y, border[i][1]);
    }
    // The bee 32 above the leaf nearest the garden's bottom middle, the first of equals.
    const games::BumblePoint* nearest = nullptr;
    float best = std::numeric_limits<float>::infinity();
    for (const games::BumblePoint& leaf : s.leaves) {
      const float d = std::hypot(leaf.x - 224, leaf.y - 4096);
      // The strict comparison keeps the earlier of two leaves at the same distance. With <= the
      // later one would win and the expected start could move to another leaf.
      if (d < best) best = d, nearest = &leaf;
    }
    EXPECT_EQ(s.x, nearest->x);
    EXPECT_EQ(s.y, nearest->y - 32);
    EXPECT_TRUE(Printed(h.Last(), "LEVEL " + std::to_string(level + 1)));
  });
}

// Levels 0 to 3 grow, 4 is the first at the ceiling, and 9 shows that the count stays there.
INSTANTIATE_TEST_SUITE_P(Sizes, BumbleLevels, ::testing::Values(0, 1, 2, 3, 4, 9));

TEST(Bumble, TheLevelsClockStartsAfterItsTitleSecond) {
  OSTRELLE_IN_RESET_PROCESS([] {
    GameHarness h;
    Bumble& game = h.Start<Bumble>();
    ASSERT_TRUE(h.Press(&GameInput::fire));
    ASSERT_TRUE(h.Wait(50));
    EXPECT_TRUE(Printed(h.Last(), "LEVEL 1"));
    EXPECT_TRUE(Printed(h.Last(), "Backspace Exit")) << "the first level's help";
    EXPECT_EQ(testsupport::FindSprite(h.Last(), "bee1"), nullptr) << "nothing else in the title";
    // Step 51 after the fire is the first of play, and it still reads the full 120000 ms: the
    // title second does not count against the level.
    ASSERT_TRUE(h.Step());
    EXPECT_FALSE(Printed(h.Last(), "LEVEL 1"));
    EXPECT_TRUE(Printed(h.Last(), "2:00"));
    EXPECT_EQ(game.state.timeLeft, 120000);
    ASSERT_TRUE(h.Wait(50));
    EXPECT_EQ(game.state.timeLeft, 119000);
    EXPECT_TRUE(Printed(h.Last(), "1:59"));
  });
}

// [SECTION] One play step

struct Situation {
  const char* name;
  // May be left empty, as the tilt rows starting upright do. The runner tests it before calling.
  std::function<void(BumbleState&)> set;  // after the garden is cleared
  // Held together for the one step. InPlay let go of fire 50 steps earlier, so a key listed here
  // is a new press unless set marks it in s.previous.
  std::vector<GameKey> keys;
  // Must be given in each row: it is called without a test, and calling an empty std::function
  // throws.
  std::function<void(const BumbleState&)> expect;
};
// GoogleTest finds this by its argument type and prints the row's name in a failure, where it
// would otherwise dump the struct's bytes.
void PrintTo(const Situation& c, std::ostream* os) { *os << c.name; }

std::function<void(const BumbleState&)> Tilted(float tilt) {
  return [tilt](const BumbleState& s) { EXPECT_FLOAT_EQ(s.tilt, tilt); };
}
std::function<void(BumbleState&)> Tilt(float tilt) {
  return [tilt](BumbleState& s) { s.tilt = tilt; };
}

// The last flower of a level under the bee, with the score, the bonus base and the time left.
std::function<void(BumbleState&)> LastFlower(int32_t score, int32_t bonusBase, int32_t timeLeft) {
  // The flower lies 20 below the bee, inside its reach. Clear leaves flowerCount at 5 while
  // collected is 9 here, so the 9 points the rows expect follow from collected, not from
  // flowerCount. The time bonus comes from the timeLeft set here, one point per 100 ms.
  return [=](BumbleState& s) {
    s.flowers.Add(s.x, s.y + 20);
    s.remaining = 1;
    s.collected = 9;
    s.score = score;
    s.bonusBase = bonusBase;
    s.timeLeft = timeLeft;
  };
}
// A ghost still on its way to a leaf far off, set off so long ago.
std::function<void(BumbleState&)> GhostFlown(uint32_t ms) {
  // Clear has left both speeds at zero, so the ghost hangs at 224, 2000, far from 100, 1000. It
  // can then reach its leaf in one step through the time limit alone, not by flying there.
  return [ms](BumbleState& s) {
    s.bee = BumbleState::Ghost;
    s.returnX = 100;
    s.returnY = 1000;
    s.returnStart = s.now - ms;
  };
}
std::function<void(const BumbleState&)> Lives(int32_t lives) {
  return [lives](const BumbleState& s) { EXPECT_EQ(s.lives, lives); };
}

const std::vector<Situation> kSituations = {
    // Flowers.
    {"a flower scores 10", [](BumbleState& s) { s.flowers.Add(s.x + 31, s.y - 37); }, {},
     [](const BumbleState& s) {
       EXPECT_EQ(s.score, 10);
       EXPECT_EQ(s.collected, 1);
       EXPECT_EQ(s.remaining, 4);
       // A taken flower keeps its slot and is marked through its x, so the indices of the others
       // do not shift.
       EXPECT_EQ(s.flowers.items[0].x, games::kBumbleCollected);
     }},
    {"a flower 32 off is not touched", [](BumbleState& s) { s.flowers.Add(s.x + 32, s.y); }, {},
     [](const BumbleState& s) { EXPECT_EQ(s.score, 0); }},
    {"only the first flower touched is taken", [](BumbleState& s) {
       s.flowers.Add(s.x, s.y);
       s.flowers.Add(s.x, s.y);
     },
     {}, [](const BumbleState& s) {
       EXPECT_EQ(s.score, 10);
       EXPECT_EQ(s.flowers.items[1].x, 224.0f);
     }},
    {"the last flower with 63.4 s left adds n - 1 and 634", LastFlower(90, 0, 63400), {},
     [](const BumbleState& s) {
       // 63400 ms pay 634, and with the 9 the level adds 643 to the 90 already there, making 733.
       EXPECT_EQ(s.score, 90 + 9 + 634) << "and no 10 for it";
       EXPECT_EQ(s.level, 1);
       EXPECT_EQ(s.collected, 0);
       EXPECT_TRUE(s.startLevel);
       EXPECT_EQ(s.lives, 3) << "the running difference 733 is above 665";
     }},
    // Extra lives: the score against the bonus base, which then holds their difference.
    {"a difference of 666 gives a life", LastFlower(0, 0, 65700), {}, Lives(3)},
    {"a difference of 665 does not", LastFlower(0, 0, 65600), {}, Lives(2)},
    {"a level of 9 points with a large difference gives one", LastFlower(800, 100, 0), {},
     [](const BumbleState& s) {
       EXPECT_EQ(s.bonusBase, 709);
       EXPECT_EQ(s.lives, 3);
     }},
    {"a level of 709 points with a small difference gives none", LastFlower(700, 1400, 70000), {},
     [](const BumbleState& s) {
       EXPECT_EQ(s.bonusBase, 9);
       EXPECT_EQ(s.lives, 2);
     }},
    // Thorns and ghosts.
    {"a thorn loses the bee, a ghost sets off for the nearest leaf",
     [](BumbleState& s) {
       s.thorns.Add(s.x + 79, s.y + 41);
       // The far leaf is added first, about 522 from the bee, and the near one second, about 141
       // away. A search that simply took the first leaf would fail here.
       s.leaves.Add(s.x - 150, s.y + 500);
       s.leaves.Add(s.x + 100, s.y + 100);
     },
     {}, [](const BumbleState& s) {
       EXPECT_EQ(s.bee, BumbleState::Ghost);
       EXPECT_EQ(s.lives, 1);
       EXPECT_FLOAT_EQ(s.returnX, 324);
       // The ghost aims 32 above its leaf, the same height at which the level builder places the
       // bee.
       EXPECT_FLOAT_EQ(s.returnY, 2100 - 32);
       // The speed is 2.5 along the straight line to the goal, here 100 across and 68 down, so the
       // two parts are checked by their length.
       EXPECT_NEAR(std::hypot(s.vx, s.riseSpeed), 2.5f, 1e-4f);
       // The sign of riseSpeed depends on who flies: for a ghost a positive value moves down the
       // garden, for the living bee it moves up, as the bounce row shows.
       EXPECT_GT(s.riseSpeed, 0) << "downwards";
     }},
    {"a thorn 80 off is not touched", [](BumbleState& s) { s.thorns.Add(s.x + 80, s.y); }, {},
     [](const BumbleState& s) { EXPECT_EQ(s.bee, BumbleState::Flying); }},
    {"a ghost that arrived is the bee again, still",
     [](BumbleState& s) {
       s.bee = BumbleState::Ghost;
       s.returnX = s.x;
       // The goal is 2 away and a ghost covers 2.5 a step, so this step would carry it past. The
       // bee has to end on the goal itself, at 2002 and not 2002.5.
       s.returnY = s.y + 2;
       s.vx = 0;
       s.riseSpeed = 2.5f;
       s.tilt = 200;
     },
     {}, [](const BumbleState& s) {
       EXPECT_EQ(s.bee, BumbleState::Flying);
       EXPECT_FLOAT_EQ(s.y, 2002);
       EXPECT_FLOAT_EQ(s.riseSpeed, 0);
       EXPECT_FLOAT_EQ(s.tilt, 180);
     }},
    {"a ghost 15 s on its way jumps to its leaf", GhostFlown(15001), {}, [](const BumbleState& s) {
       EXPECT_EQ(s.bee, BumbleState::Flying);
       EXPECT_FLOAT_EQ(s.x, 100);
       EXPECT_FLOAT_EQ(s.y, 1000);
     }},
    {"a ghost keeps flying at 15 s", GhostFlown(15000), {},
     [](const BumbleState& s) { EXPECT_EQ(s.bee, BumbleState::Ghost); }},
    {"time out while a ghost flies does nothing",
     [](BumbleState& s) {
       // The shared setter is called for its ghost alone. The level's time is then overrun by ten
       // seconds, and neither a life nor the level may be lost while the ghost is out.
       GhostFlown(0)(s);
       s.levelStart = s.now - 130000;
     },
     {}, [](const BumbleState& s) {
       EXPECT_EQ(s.lives, 2);
       EXPECT_FALSE(s.startLevel);
       EXPECT_EQ(s.screen, BumbleState::Screen::Play);
     }},
    // Leaves.
    {"a leaf level with the bee bounces it", [](BumbleState& s) {
       s.leaves.Add(s.x + 20, s.y + 12);
       s.vx = 1;
       s.riseSpeed = 2;
     },
     {}, [](const BumbleState& s) {
       // The sideways speed is turned round and halved, then loses a sixteenth to drag: 1 becomes
       // -0.5 and then -0.46875.
       EXPECT_FLOAT_EQ(s.vx, -0.5f * (1 - 0.0625f));
       // The rise of 2 turns into -1, and the step's pull of 0.05 makes it -1.05.
       EXPECT_FLOAT_EQ(s.riseSpeed, -1.05f);
       // The bounce itself pushes the bee 4 down, and the new speed of -1.05 moves it 1.05
       // further, since y grows downwards.
       EXPECT_FLOAT_EQ(s.y, 2000 + 4 + 1.05f);
       EXPECT_FALSE(s.landed);
     }},
    {"a leaf below lands the bee within 52", [](BumbleState& s) { s.leaves.Add(s.x + 52, s.y + 30); }, {},
     [](const BumbleState& s) {
       EXPECT_TRUE(s.landed);
       // A landed bee rests 38 above its leaf, so it is lifted from 2000 to 1992 here.
       EXPECT_FLOAT_EQ(s.y, 2030 - 38);
     }},
    {"a leaf below 53 off does not land it", [](BumbleState& s) { s.leaves.Add(s.x - 53, s.y + 30); }, {},
     [](const BumbleState& s) {
       EXPECT_FALSE(s.landed);
       // Nothing caught the bee, so what remains is one step of the pull: 0.05 of speed and 0.05
       // down.
       EXPECT_FLOAT_EQ(s.y, 2000.05f);
     }},
    {"a bee flapping up does not land", [](BumbleState& s) {
       s.leaves.Add(s.x, s.y + 30);
       s.riseSpeed = 2;
     },
     {&GameInput::fire}, [](const BumbleState& s) { EXPECT_FALSE(s.landed); }},
    {"a bee flapping while it falls lands and lifts off at once", [](BumbleState& s) {
       s.leaves.Add(s.x, s.y + 30);
       s.riseSpeed = -2;
     },
     {&GameInput::fire}, [](const BumbleState& s) {
       EXPECT_FALSE(s.landed);
       // The sum is 1.25. The fall of -2 leaves no trace in it, because landing clears the speed
       // before the flap is added.
       EXPECT_FLOAT_EQ(s.riseSpeed, 0.2f + 1 + 0.1f - 0.05f) << "landed, flapped off and pulled down";
     }},
    {"a landed bee settles again after a leaf further on", [](BumbleState& s) {
       // The order of the two leaves matters: the one under the bee comes first and the far one
       // after it, so the far leaf has the last word on landed.
       s.leaves.Add(s.x, s.y + 37);
       s.leaves.Add(s.x, s.y + 300);
       s.landed = true;
     },
     {}, [](const BumbleState& s) {
       EXPECT_FALSE(s.landed) << "the untouched leaf cleared it";
       EXPECT_FLOAT_EQ(s.y, 2000.05f);
     }},
    // Tilt: back to upright by 2 a step, 4 (or 8 coming back) a step to a side, held to 150..210.
    {"upright and right: 184", {}, {&GameInput::right}, Tilted(184)},
    {"tilted left and right: 8 back", Tilt(170), {&GameInput::right}, Tilted(178)},
    {"right stops past 210", Tilt(211), {&GameInput::right}, Tilted(211)},
    {"right adds at 209", Tilt(209), {&GameInput::right}, Tilted(213)},
    {"upright and left: 176", {}, {&GameInput::left}, Tilted(176)},
    {"tilted right and left: 8 back", Tilt(190), {&GameInput::left}, Tilted(182)},
    {"left stops at 150", Tilt(150), {&GameInput::left}, Tilted(150)},
    {"no key: 2 back from the right", Tilt(190), {}, Tilted(188)},
    {"no key: 2 back from the left", Tilt(170), {}, Tilted(172)},
    {"no key at 179: over to 181", Tilt(179), {}, Tilted(181)},
    {"both keys: right then left", {}, {&GameInput::right, &GameInput::left}, Tilted(180)},
    // The clock.
    {"119.98 s into the level: 20 ms left",
     [](BumbleState& s) { s.levelStart = s.now - 119980; }, {},
     [](const BumbleState& s) { EXPECT_EQ(s.timeLeft, 20); }},
    {"time out with a life rebuilds the level, collected kept",
     [](BumbleState& s) {
       s.levelStart = s.now - 120000;
       s.lives = 1;
       s.collected = 3;
     },
     {}, [](const BumbleState& s) {
       EXPECT_TRUE(s.startLevel);
       EXPECT_EQ(s.lives, 0);
       EXPECT_EQ(s.collected, 3);
       EXPECT_EQ(s.screen, BumbleState::Screen::Play);
     }},
    {"time out without a life ends the game",
     [](BumbleState& s) {
       s.levelStart = s.now - 120000;
       s.lives = 0;
     },
     {}, [](const BumbleState& s) {
       EXPECT_EQ(s.screen, BumbleState::Screen::HighScores);
       EXPECT_EQ(s.phase, BumbleState::GameOver);
       EXPECT_EQ(s.gameOverTime, s.now);
     }},
    {"the last bee lost ends the game", [](BumbleState& s) {
       s.thorns.Add(s.x, s.y);
       s.lives = 0;
     },
     {}, [](const BumbleState& s) {
       EXPECT_EQ(s.screen, BumbleState::Screen::HighScores);
       // With no life left the bee becomes Lost and not Ghost, and the screen changes in the same
       // step.
       EXPECT_EQ(s.bee, BumbleState::Lost);
     }},
    // Backspace.
    {"a fresh Backspace ends the game", {}, {&GameInput::back},
     [](const BumbleState& s) {
       EXPECT_EQ(s.screen, BumbleState::Screen::HighScores);
       EXPECT_EQ(s.phase, BumbleState::GameOver);
     }},
    {"a Backspace held from before does not", [](BumbleState& s) { s.previous.back = true; }, {&GameInput::back},
     [](const BumbleState& s) { EXPECT_EQ(s.screen, BumbleState::Screen::Play); }},
};

class BumblePlayStep : public ::testing::TestWithParam<Situation> {};

TEST_P(BumblePlayStep, DoesWhatTheSituationAsks) {
  const Situation c = GetParam();
  OSTRELLE_IN_RESET_PROCESS([c] {
    GameHarness h;
    Bumble& game = InPlay(h);
    BumbleState& s = game.state;
    // The order counts: the garden is emptied before set fills it, and the clock is moved before
    // set derives times from it. Otherwise the situation would be wiped, or its ages would be 20
    // ms off.
    Clear(s);
    s.now += testsupport::kGameStepMs;  // the step to come's clock, for times set before it
    if (c.set) c.set(s);
    for (GameKey key : c.keys) h.Hold(key);
    ASSERT_TRUE(h.Step());
    c.expect(s);
  });
}

INSTANTIATE_TEST_SUITE_P(Table, BumblePlayStep, ::testing::ValuesIn(kSituations), testsupport::RowName<Situation>);

// [SECTION] A whole idle game

TEST(Bumble, AnIdleGameTimesOutThreeTimesThenShowsGameOverForFiveSecondsThenTheTable) {
  OSTRELLE_IN_RESET_PROCESS([] {
    GameHarness h;
    Bumble& game = h.Start<Bumble>();
    const BumbleState& s = game.state;
    ASSERT_TRUE(h.Press(&GameInput::fire));
    std::vector<int32_t> livesAtBuild;
    int steps = 0;
    // The cap ends the loop if the game never leaves play. The expected 18153 steps fit below it.
    while (s.screen == BumbleState::Screen::Play && steps < 20000) {
      // Read before the step, because the step that builds the level clears the flag. Each build
      // is thus noted once, with the lives it starts with.
      if (s.startLevel) livesAtBuild.push_back(s.lives);
      ASSERT_TRUE(h.Step());
      ++steps;
    }
    EXPECT_EQ(livesAtBuild, (std::vector<int32_t>{2, 1, 0}));
    // Within a level, step 51 reads 120000 ms and step 6051 reads zero and times out, so the three
    // levels take 3 x 6051 = 18153 steps.
    EXPECT_EQ(steps, 3 * (1 + 50 + 6000)) << "each level its building step, a title second and two minutes";
    EXPECT_EQ(s.level, 0);
    ASSERT_EQ(s.phase, BumbleState::GameOver);
    ASSERT_TRUE(h.Press(&GameInput::back));
    EXPECT_EQ(s.screen, BumbleState::Screen::HighScores) << "Backspace waits out GAME OVER";
    // With the Backspace step before, these make 250 steps, exactly 5000 ms since the game ended.
    // The phase changes only after that, so GAME OVER still shows.
    ASSERT_TRUE(h.Wait(249));
    EXPECT_TRUE(Printed(h.Last(), "GAME OVER!"));
    EXPECT_EQ(s.phase, BumbleState::GameOver) << "five seconds to the step";
    ASSERT_TRUE(h.Wait(2));
    EXPECT_EQ(s.phase, BumbleState::Table);
    EXPECT_FALSE(s.editing);
    EXPECT_TRUE(Printed(h.Last(), "HI-SCORE"));
    EXPECT_TRUE(Printed(h.Last(), "Backspace Back"));
    ASSERT_TRUE(h.Wait(500));
    EXPECT_FALSE(Printed(h.Last(), "Backspace Back")) << "ten seconds";
    ASSERT_TRUE(h.Press(&GameInput::back));
    EXPECT_EQ(s.screen, BumbleState::Screen::Menu);
    EXPECT_EQ(s.lives, 2) << "a fresh session";
  });
}

// [SECTION] Menu

TEST(Bumble, TheMenuIgnoresUpAndDownUntilBothWereReleasedAndMovesOncePerPress) {
  OSTRELLE_IN_RESET_PROCESS([] {
    GameHarness h;
    Bumble& game = h.Start<Bumble>();
    // The key is down before the game's first step, as when the player arrives with it still held.
    // The latch has to see both keys up before it lets a move through.
    h.Hold(&GameInput::down);
    ASSERT_TRUE(h.Wait(5));
    EXPECT_EQ(game.state.selection, 1) << "held since the game was made";
    h.Release(&GameInput::down);
    ASSERT_TRUE(h.Step());
    h.Hold(&GameInput::down);
    ASSERT_TRUE(h.Wait(5));
    EXPECT_EQ(game.state.selection, 2);
    EXPECT_NE(testsupport::FindSprite(h.Last(), "hiscorey"), nullptr);
    EXPECT_NE(testsupport::FindSprite(h.Last(), "playw"), nullptr);
    h.Release(&GameInput::down);
    ASSERT_TRUE(h.Step());
    ASSERT_TRUE(h.Press(&GameInput::up));
    // The step with no key held is what opens the latch again. Without it the second press would
    // follow the first directly and not move the selection.
    ASSERT_TRUE(h.Step());
    ASSERT_TRUE(h.Press(&GameInput::up));
    // From 2 the first press goes to 1, and the second goes round to 3, the last entry.
    EXPECT_EQ(game.state.selection, 3) << "wrapped";
    ASSERT_TRUE(h.Step());
    // A false answer from Frame is how the game says it is finished; the harness passes it on
    // through Press.
    EXPECT_FALSE(h.Press(&GameInput::fire)) << "EXIT";
  });
}

TEST(Bumble, HiScoreFromTheMenuShowsTheTableUntilBackspace) {
  OSTRELLE_IN_RESET_PROCESS([] {
    GameHarness h;
    Bumble& game = h.Start<Bumble>();
    game.state.selection = 2;
    ASSERT_TRUE(h.Press(&GameInput::fire));
    EXPECT_EQ(game.state.phase, BumbleState::Table);
    ASSERT_TRUE(h.Wait(3));
    EXPECT_TRUE(Printed(h.Last(), "1000"));
    EXPECT_TRUE(Printed(h.Last(), "Backspace Back"));
    ASSERT_TRUE(h.Press(&GameInput::back));
    EXPECT_EQ(game.state.screen, BumbleState::Screen::Menu);
  });
}

// [SECTION] High scores

TEST(Bumble, AFirstStartWritesItsDrawnDefaultsAndTheNextStartReadsThem) {
  OSTRELLE_IN_RESET_PROCESS([] {
    GameHarness h;
    Bumble& first = h.Start<Bumble>();
    // Copied, not referenced: the second Start destroys the first game, so neither it nor its
    // table may be used after that.
    const std::string stored = PhoneStore::Get().values.at("bumble");
    EXPECT_EQ(stored, games::HighScores::Format(first.state.table, games::HighScores::kBumble));
    EXPECT_EQ(stored.substr(0, 12), "OST:1000:10,") << stored;
    ASSERT_TRUE(h.Wait(7));  // another seed
    Bumble& second = h.Start<Bumble>();
    EXPECT_EQ(games::HighScores::Format(second.state.table, games::HighScores::kBumble), stored);
    // The second game's own draw differs from the stored text. This shows that the match above
    // comes from reading the store and not from drawing the same defaults again.
    EXPECT_NE(games::HighScores::Format(second.DefaultHighScores(), games::HighScores::kBumble), stored);
  });
}

// A game ended with the score, on the high-score screen's first step after GAME OVER.
Bumble& EndedWith(GameHarness& h, int32_t score, int32_t level) {
  Bumble& game = InPlay(h);
  game.state.score = score;
  game.state.level = level;
  EXPECT_TRUE(h.Press(&GameInput::back));
  // The game ended on the Backspace step, so 250 steps later exactly 5000 ms have passed and the
  // phase must still be GameOver.
  EXPECT_TRUE(h.Wait(250));
  EXPECT_EQ(game.state.phase, BumbleState::GameOver);
  EXPECT_TRUE(h.Wait(2));  // past five seconds, then placed
  return game;
}

TEST(Bumble, AScoreEqualToTheTenthShowsTheTableWithoutAnEntry) {
  OSTRELLE_IN_RESET_PROCESS([] {
    GameHarness h;
    // The lowest default score is 100. A score has to beat it to enter, and editRow stays at -1
    // when there is no entry.
    Bumble& game = EndedWith(h, 100, 2);
    EXPECT_EQ(game.state.phase, BumbleState::Table);
    EXPECT_EQ(game.state.entry.editRow, -1);
    EXPECT_FALSE(game.state.editing);
  });
}

TEST(Bumble, InitialsTakeOneLetterAPressStartAgainAtAAndAreSavedWithTheLevel) {
  OSTRELLE_IN_RESET_PROCESS([] {
    GameHarness h;
    Bumble& game = EndedWith(h, 450, 3);
    const BumbleState& s = game.state;
    ASSERT_EQ(s.phase, BumbleState::Typing);
    ASSERT_EQ(s.entry.editRow, 6) << "below the 500, above the 400";
    const std::string before = PhoneStore::Get().values.at("bumble");
    h.Hold(&GameInput::right);
    ASSERT_TRUE(h.Wait(10));
    // Letters are indices with A at 10, so the ten steps of holding right moved it by one and not
    // by ten.
    EXPECT_EQ(s.entry.letter, 11) << "B, once";
    h.Release(&GameInput::right);
    ASSERT_TRUE(h.Step());
    ASSERT_TRUE(h.Press(&GameInput::fire));
    EXPECT_EQ(s.entry.letter, 10) << "A again";
    ASSERT_TRUE(h.Step());
    // The first letter is fixed as B. The other two places still show A, the letter each of them
    // starts from.
    EXPECT_EQ(s.table[6].name, "BAA");
    ASSERT_TRUE(h.Press(&GameInput::left));  // the character before A: 9
    ASSERT_TRUE(h.Step());
    // Fixes the 9 as the second letter. The third is then taken as it starts, at A, which gives
    // the B9A looked for in the store.
    ASSERT_TRUE(h.Press(&GameInput::fire));
    ASSERT_TRUE(h.Step());
    EXPECT_EQ(PhoneStore::Get().values.at("bumble"), before) << "nothing before the third";
    ASSERT_TRUE(h.Press(&GameInput::fire));
    EXPECT_EQ(s.phase, BumbleState::Table);
    const std::string after = PhoneStore::Get().values.at("bumble");
    EXPECT_NE(after.find(":500:5,B9A:450:3,"), std::string::npos) << after;
    ASSERT_TRUE(h.Step());
    EXPECT_TRUE(Printed(h.Last(), "450"));
    bool lit = false;
    for (const sim::DrawItem& item : h.Last().items) lit |= item.op == sim::DrawOp::Text && item.colour == 0xFFFF8000u;
    EXPECT_TRUE(lit) << "the new row stays lit";
  });
}

TEST(Bumble, BackspaceInTheMiddleOfAnEntryLeavesTheStoreAlone) {
  OSTRELLE_IN_RESET_PROCESS([] {
    GameHarness h;
    Bumble& game = EndedWith(h, 2000, 6);
    ASSERT_EQ(game.state.entry.editRow, 0);
    const std::string before = PhoneStore::Get().values.at("bumble");
    ASSERT_TRUE(h.Press(&GameInput::fire));
    // Fire and Backspace are different keys, so no empty step is needed between them for the
    // second to count as new.
    ASSERT_TRUE(h.Press(&GameInput::back));
    EXPECT_EQ(game.state.screen, BumbleState::Screen::Menu);
    EXPECT_EQ(PhoneStore::Get().values.at("bumble"), before);
    EXPECT_EQ(game.state.table[0].score, 2000) << "kept in memory until a later entry ends";
  });
}

}  // namespace
