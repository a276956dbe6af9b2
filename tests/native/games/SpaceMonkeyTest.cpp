// Space Monkey in the harness, its generator pinned by the simulated clock: one play step
// in a table of situations (the trigger with and without rapid fire, the fifteen volleys,
// the UFOs' shots, waves, escapes, hits and the power-up chain), a lost ship's return and
// the last one's end, the camera, the spawn clock's cap, the menu, the score screen's modes
// and the table's defaults in the store.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "games/SpaceMonkey.h"
#include "tests/native/ProcessState.h"
#include "tests/native/TestSupport.h"
#include "tests/native/games/GameHarness.h"

namespace {

using games::GameInput;
using games::SpaceMonkey;
using games::SpaceMonkeyState;
using testsupport::GameHarness;
using testsupport::GameKey;
using testsupport::Printed;

// A game in play after the menu's PLAY, before its first play step.
SpaceMonkey& SpaceMonkeyInPlay(GameHarness& h) {
  // The checks here are EXPECT because ASSERT can only leave a function that returns void. A
  // failed start is therefore reported and the test runs on.
  SpaceMonkey& game = h.Start<SpaceMonkey>();
  EXPECT_TRUE(h.Press(&GameInput::fire));
  EXPECT_EQ(game.state.screen, SpaceMonkeyState::Play);
  return game;
}

// No wave due and nothing in flight; the trigger free.
void Calm(SpaceMonkeyState& s) {
  // With the clock at 0 a 20 ms step cannot bring a wave, which needs more than 500. Volleys,
  // score, kills and power-up are left as they were, so loops can call this before each step.
  s.spawnClock = 0;
  s.ufos = {};
  s.ufoShots = {};
  s.ufoShotOut = false;
  s.triggerLatched = false;
}

// A UFO flying level at the height, at a speed.
games::SpaceMonkeyUfo Ufo(float x, float speed) { return {1, x, 224.0f, speed, 0}; }

// Counts over every slot, slot 0 included, so a shot in the wrong place still shows up in the
// total.
int ActiveVolleyShots(const SpaceMonkeyState& s) {
  int count = 0;
  for (const games::SpaceMonkeyVolley& volley : s.volleys) {
    for (const games::SpaceMonkeyShot& shot : volley.shots) count += shot.active;
  }
  return count;
}

// [SECTION] One play step

struct SpaceMonkeySituation {
  const char* name;
  // May be empty. Times written here are judged at the same clock: s.now - 251 is 251 ms old when
  // the step looks at it.
  std::function<void(SpaceMonkeyState&)> set;  // after the calm, with the step's clock
  std::vector<GameKey> keys;                   // held for the step
  // Sees the state after exactly one step, so expected positions include that step's movement.
  std::function<void(const SpaceMonkeyState&)> expect;
};
// GoogleTest finds this by argument-dependent lookup and prints the row's name in a failure
// instead of its raw bytes.
void PrintTo(const SpaceMonkeySituation& c, std::ostream* os) { *os << c.name; }

// Level flight at y 224 on a flat path.
void SpaceMonkeyFlat(SpaceMonkeyState& s) {
  // With no amplitude a UFO stays at the height of 224, the ship's starting height, so only its x
  // changes in the step.
  s.centreY = 224.0f;
  s.amplitude = 0.0f;
}

// A power-up of the kind on the ship.
std::function<void(SpaceMonkeyState&)> Catch(int32_t kind) {
  // The kind is captured by value because the returned function outlives this call. The position
  // is close enough to the ship at 80, 224 that the pick-up happens in the very next step.
  return [kind](SpaceMonkeyState& s) {
    s.powerUp = SpaceMonkeyState::OnScreen;
    s.powerUpKind = kind;
    s.powerUpX = 100.0f;
    s.powerUpY = 230.0f;
  };
}

const std::vector<SpaceMonkeySituation> kSpaceMonkeySituations = {
    // The trigger.
    {"a free trigger fires one volley from the ship's nose", {}, {&GameInput::fire},
     [](const SpaceMonkeyState& s) {
       // The first volley of a game goes into slot 1, not slot 0.
       EXPECT_TRUE(s.volleys[1].shots[0].active);
       // The ship starts at x 80, its nose is 16 further on and a shot travels 15 a step: 111.
       EXPECT_FLOAT_EQ(s.volleys[1].shots[0].x, 80.0f + 16.0f + 15.0f) << "moved in the same step";
       EXPECT_FALSE(s.volleys[1].shots[1].active) << "no spread yet";
       EXPECT_EQ(s.nextVolley, 2);
       EXPECT_TRUE(s.triggerLatched);
       EXPECT_EQ(s.lastVolley, s.now);
     }},
    {"held fire keeps the trigger latched however long ago the volley",
     [](SpaceMonkeyState& s) {
       // The age is far beyond the interval of 250, so only the held key can be what keeps the
       // latch.
       s.triggerLatched = true;
       s.lastVolley = s.now - 5000;
     },
     {&GameInput::fire}, [](const SpaceMonkeyState& s) { EXPECT_EQ(ActiveVolleyShots(s), 0); }},
    {"fire up releases the trigger only after the interval",
     [](SpaceMonkeyState& s) {
       s.triggerLatched = true;
       // The comparison is strict: 250 ms is not yet past the starting interval of 250. The next
       // row's 251 is.
       s.lastVolley = s.now - 250;
     },
     {}, [](const SpaceMonkeyState& s) { EXPECT_TRUE(s.triggerLatched); }},
    {"fire up past the interval releases it",
     [](SpaceMonkeyState& s) {
       s.triggerLatched = true;
       s.lastVolley = s.now - 251;
     },
     {}, [](const SpaceMonkeyState& s) { EXPECT_FALSE(s.triggerLatched); }},
    {"rapid fire: fire up releases at once",
     [](SpaceMonkeyState& s) {
       // A volley of age 0 would keep the latch without rapid fire, so the release here can only
       // come from rapid fire.
       s.rapidFire = s.triggerLatched = true;
       s.lastVolley = s.now;
     },
     {}, [](const SpaceMonkeyState& s) { EXPECT_FALSE(s.triggerLatched); }},
    {"rapid fire: held fire fires again past the interval",
     [](SpaceMonkeyState& s) {
       s.rapidFire = s.triggerLatched = true;
       s.volleyInterval = 50;
       // 51 is past the interval of 50; the row after this one uses exactly 50 and gets no shot.
       s.lastVolley = s.now - 51;
     },
     {&GameInput::fire}, [](const SpaceMonkeyState& s) {
       EXPECT_EQ(ActiveVolleyShots(s), 1);
       EXPECT_EQ(s.lastVolley, s.now);
     }},
    {"rapid fire: held fire waits for the interval",
     [](SpaceMonkeyState& s) {
       s.rapidFire = s.triggerLatched = true;
       s.volleyInterval = 50;
       s.lastVolley = s.now - 50;
     },
     {&GameInput::fire}, [](const SpaceMonkeyState& s) { EXPECT_EQ(ActiveVolleyShots(s), 0); }},
    {"spread 2 fires three shots, ten degrees apart", [](SpaceMonkeyState& s) { s.spread = 2; }, {&GameInput::fire},
     [](const SpaceMonkeyState& s) {
       EXPECT_EQ(ActiveVolleyShots(s), 3);
       // A shot covers 15 along its own direction: 15 * sin 10° is 2.6047 up or down, and 15 * cos
       // 10° is 14.7721 forward from the nose at 96. Shot 1 goes up and shot 2 down.
       EXPECT_NEAR(s.volleys[1].shots[1].y, 224.0f - 2.6047228f, 1e-4f);
       EXPECT_NEAR(s.volleys[1].shots[2].y, 224.0f + 2.6047228f, 1e-4f);
       EXPECT_NEAR(s.volleys[1].shots[2].x, 96.0f + 14.772116f, 1e-4f);
     }},
    {"after slot 15 comes slot 1; slot 0 stays unused", [](SpaceMonkeyState& s) { s.nextVolley = 15; }, {&GameInput::fire},
     [](const SpaceMonkeyState& s) {
       // Slots run from 1 to 15 and wrap to 1, so index 0 of the array must stay empty.
       EXPECT_TRUE(s.volleys[15].shots[0].active);
       EXPECT_EQ(s.nextVolley, 1);
       EXPECT_FALSE(s.volleys[0].shots[0].active);
     }},
    {"a slot whose shot still flies adds nothing", [](SpaceMonkeyState& s) { s.volleys[1].shots[0] = {true, 300, 100}; },
     {&GameInput::fire},
     [](const SpaceMonkeyState& s) {
       // The one shot counted is the old one, moved from 300 to 315. A new shot would have stood
       // at 111.
       EXPECT_EQ(ActiveVolleyShots(s), 1);
       EXPECT_FLOAT_EQ(s.volleys[1].shots[0].x, 315.0f);
       EXPECT_EQ(s.nextVolley, 2) << "the pull is spent";
     }},
    {"a shot past x 639 is gone", [](SpaceMonkeyState& s) { s.volleys[4].shots[1] = {true, 630, -40}; }, {},
     [](const SpaceMonkeyState& s) { EXPECT_EQ(ActiveVolleyShots(s), 0); }},
    {"an exploding ship does not fire",
     [](SpaceMonkeyState& s) {
       s.player = SpaceMonkeyState::Exploding;
       // The explosion is timed from shipTime. Starting it now keeps the ship from coming back
       // within this step.
       s.shipTime = s.now;
     },
     {&GameInput::fire}, [](const SpaceMonkeyState& s) { EXPECT_EQ(ActiveVolleyShots(s), 0); }},
    // UFO fire.
    {"a UFO beyond x 320 fires at 1.5 times its speed",
     [](SpaceMonkeyState& s) {
       SpaceMonkeyFlat(s);
       // The UFO moves before it may fire: 340 - 2 is 338, still beyond 320. Its shot flies at 1.5
       // * 2 = 3 and has already moved to 335.
       s.ufos[2] = Ufo(340, 2);
     },
     {},
     [](const SpaceMonkeyState& s) {
       EXPECT_TRUE(s.ufoShotOut);
       EXPECT_TRUE(s.ufoShots[2].active);
       EXPECT_FLOAT_EQ(s.ufoShotSpeed, 3.0f);
       EXPECT_FLOAT_EQ(s.ufoShots[2].x, 338.0f - 3.0f) << "from where the UFO moved to, and on";
     }},
    {"a UFO at x 320 or less does not fire",
     [](SpaceMonkeyState& s) {
       SpaceMonkeyFlat(s);
       // 321 is beyond the line, but the check comes after the move, and 321 - 2 is 319.
       s.ufos[0] = Ufo(321, 2);
     },
     {}, [](const SpaceMonkeyState& s) { EXPECT_FALSE(s.ufoShotOut); }},
    {"one UFO shot at a time",
     [](SpaceMonkeyState& s) {
       SpaceMonkeyFlat(s);
       // Both UFOs are beyond 320. The lower index fires first, and ufoShotOut then holds the
       // other back within the same step.
       s.ufos[0] = Ufo(400, 1);
       s.ufos[1] = Ufo(450, 1);
     },
     {}, [](const SpaceMonkeyState& s) {
       EXPECT_TRUE(s.ufoShots[0].active);
       EXPECT_FALSE(s.ufoShots[1].active);
     }},
    {"a UFO shot on the ship hits it",
     [](SpaceMonkeyState& s) {
       s.ufoShots[3] = {true, 95, 230};
       // The flag goes together with the active shot: it says that one is in flight, and it must
       // be cleared when the shot is gone.
       s.ufoShotOut = true;
     },
     {},
     [](const SpaceMonkeyState& s) {
       // The collision only marks the ship as Hit. The explosion and the loss of a life follow in
       // the next step.
       EXPECT_EQ(s.player, SpaceMonkeyState::Hit);
       EXPECT_FALSE(s.ufoShotOut);
       EXPECT_EQ(s.screen, SpaceMonkeyState::Play) << "a life is left";
     }},
    {"a returning ship is immune to UFO shots",
     [](SpaceMonkeyState& s) {
       s.player = SpaceMonkeyState::Returning;
       // Returning is timed from shipTime as well, so a stale value could end the immunity in this
       // step.
       s.shipTime = s.now;
       s.ufoShots[3] = {true, 95, 230};
       s.ufoShotSpeed = 2;
       s.ufoShotOut = true;
     },
     {}, [](const SpaceMonkeyState& s) {
       EXPECT_EQ(s.player, SpaceMonkeyState::Returning);
       // The shot passes through the ship and flies on, 95 - 2.
       EXPECT_FLOAT_EQ(s.ufoShots[3].x, 93.0f);
     }},
    {"a hit with no life left ends the game in that step",
     [](SpaceMonkeyState& s) {
       // Zero lives means that the ship in play is the last one.
       s.lives = 0;
       s.ufoShots[3] = {true, 95, 230};
       s.ufoShotOut = true;
     },
     {}, [](const SpaceMonkeyState& s) {
       EXPECT_EQ(s.screen, SpaceMonkeyState::Scores);
       // FromPlay lasts for one step; GAME OVER follows it.
       EXPECT_EQ(s.scoreMode, SpaceMonkeyState::FromPlay);
     }},
    {"touching a UFO hits the ship and blows the UFO up", [](SpaceMonkeyState& s) { s.ufos[5] = Ufo(90, 0); }, {},
     [](const SpaceMonkeyState& s) {
       EXPECT_EQ(s.player, SpaceMonkeyState::Hit);
       // A UFO's state is 0 for a free slot, 1 in flight and 2 while it explodes. Ramming gives
       // the explosion but no score.
       EXPECT_EQ(s.ufos[5].state, 2);
       EXPECT_EQ(s.score, 0);
     }},
    // Shooting UFOs.
    {"a shot downs a UFO for 100",
     [](SpaceMonkeyState& s) {
       SpaceMonkeyFlat(s);
       s.ufos[1] = Ufo(200, 1);
       // The shot is one step's travel of 15 short of the UFO's x, so the two meet in this step.
       s.volleys[7].shots[0] = {true, 185, 224};
     },
     {},
     [](const SpaceMonkeyState& s) {
       EXPECT_EQ(s.score, 100);
       EXPECT_EQ(s.kills, 1);
       EXPECT_EQ(s.ufos[1].state, 2);
       EXPECT_EQ(s.ufos[1].explosionStart, s.now);
       EXPECT_FALSE(s.volleys[7].shots[0].active);
       // The hi score starts from the table's best entry, 1000, and a score of 100 does not raise
       // it.
       EXPECT_EQ(s.hiScore, 1000) << "below the table's best";
     }},
    {"the eighth kill releases the waiting power-up where the UFO was",
     [](SpaceMonkeyState& s) {
       SpaceMonkeyFlat(s);
       // Seven kills are already counted, so the one in this step is the eighth.
       s.kills = 7;
       s.ufos[1] = Ufo(200, 1);
       s.volleys[7].shots[0] = {true, 185, 224};
     },
     {},
     [](const SpaceMonkeyState& s) {
       EXPECT_EQ(s.powerUp, SpaceMonkeyState::OnScreen);
       // The release point is 200, 224, where the row put the UFO. One unit left and one down
       // gives 199, 225.
       EXPECT_FLOAT_EQ(s.powerUpX, 199.0f) << "and moved a unit down-left";
       EXPECT_FLOAT_EQ(s.powerUpY, 225.0f);
     }},
    {"an eighth kill with the chain done releases nothing",
     [](SpaceMonkeyState& s) {
       SpaceMonkeyFlat(s);
       s.kills = 7;
       // Same set-up as the row above except for the chain's state, which alone must stop the
       // release.
       s.powerUp = SpaceMonkeyState::AllCollected;
       s.ufos[1] = Ufo(200, 1);
       s.volleys[7].shots[0] = {true, 185, 224};
     },
     {}, [](const SpaceMonkeyState& s) { EXPECT_EQ(s.powerUp, SpaceMonkeyState::AllCollected); }},
    // Escapes.
    {"an escape costs the record holder 25",
     [](SpaceMonkeyState& s) {
       // The penalty needs two things: a score not below the shown hi score and one above every
       // table entry. 2000 meets both, as the table's best is 1000. The two rows after this one
       // break one condition each.
       s.score = s.hiScore = 2000;
       // 1 - 2 is -1, so the UFO leaves on the left in this step.
       s.ufos[0] = Ufo(1, 2);
     },
     {},
     [](const SpaceMonkeyState& s) {
       EXPECT_EQ(s.score, 1975);
       // The hi score goes down along with the score, so the two stay equal.
       EXPECT_EQ(s.hiScore, 1975);
       EXPECT_EQ(s.ufos[0].state, 0);
     }},
    {"an escape costs nothing below the shown hi score",
     [](SpaceMonkeyState& s) {
       s.score = 2000;
       s.hiScore = 2100;
       s.ufos[0] = Ufo(1, 2);
     },
     {}, [](const SpaceMonkeyState& s) { EXPECT_EQ(s.score, 2000); }},
    {"an escape costs nothing while the score does not beat every entry",
     [](SpaceMonkeyState& s) {
       // Equal to the table's best is not enough: 1000 does not beat 1000.
       s.score = s.hiScore = 1000;
       s.ufos[0] = Ufo(1, 2);
     },
     {}, [](const SpaceMonkeyState& s) { EXPECT_EQ(s.score, 1000); }},
    // Waves.
    {"a wave starts once the spawn clock passes 500", [](SpaceMonkeyState& s) { s.spawnClock = 481; }, {},
     [](const SpaceMonkeyState& s) {
       // 481 plus the step's 20 ms is 501, past 500. The row below starts from 480 and lands on
       // exactly 500, which is not enough.
       EXPECT_EQ(s.membersOut, 1);
       EXPECT_EQ(s.ufos[0].state, 1);
       EXPECT_EQ(s.spawnClock, 0);
       EXPECT_FLOAT_EQ(s.amplitude, 5.0f);
       // Speed, start and height are drawn at random, so this row pins their ranges and how they
       // relate, not exact values.
       EXPECT_GE(s.waveSpeed, 1.0f);
       EXPECT_LT(s.waveSpeed, 3.0f);
       // Faster waves send their members out closer together. The cast drops the fraction: a speed
       // of 2.9 gives 3.8, cut to 3, and so 500 - 75 = 425 ms. As the speed stays below 3, that is
       // also the shortest interval.
       EXPECT_EQ(s.memberInterval, 500 - 25 * static_cast<int32_t>(2.0f * (s.waveSpeed - 1.0f)));
       EXPECT_GE(s.waveStartX, 640.0f);
       EXPECT_LT(s.waveStartX, 720.0f);
       // The whole path, not just its centre, must lie between 80 and 368.
       EXPECT_GE(s.centreY - s.amplitude, 80.0f);
       EXPECT_LE(s.centreY + s.amplitude, 368.0f);
     }},
    {"no wave at 500", [](SpaceMonkeyState& s) { s.spawnClock = 480; }, {},
     [](const SpaceMonkeyState& s) { EXPECT_EQ(s.membersOut, 0); }},
    {"the amplitude stops growing at 60",
     [](SpaceMonkeyState& s) {
       s.spawnClock = 481;
       s.amplitude = 60.0f;
     },
     {}, [](const SpaceMonkeyState& s) { EXPECT_FLOAT_EQ(s.amplitude, 60.0f); }},
    {"a member follows after the member interval",
     [](SpaceMonkeyState& s) {
       s.membersOut = 1;
       s.ufos[0] = Ufo(500, 1);
       s.memberInterval = 300;
       // 281 + 20 is 301, just past this row's interval of 300.
       s.spawnClock = 281;
       s.waveStartX = 700;
       s.waveSpeed = 2.5f;
     },
     {},
     [](const SpaceMonkeyState& s) {
       EXPECT_EQ(s.membersOut, 2);
       EXPECT_EQ(s.ufos[1].state, 1);
       EXPECT_FLOAT_EQ(s.ufos[1].speed, 2.5f);
       // The member takes its place at 700 and moves 2.5 in the step that brings it out.
       EXPECT_FLOAT_EQ(s.ufos[1].x, 697.5f) << "out at the wave's start and moved";
     }},
    {"a member waits while its UFO explodes",
     [](SpaceMonkeyState& s) {
       s.membersOut = 1;
       // Member number two needs slot 1, and that slot is still exploding. The explosion starts
       // now, so it cannot finish and free the slot within the step.
       s.ufos[1] = {2, 300, 200, 1, s.now};
       s.spawnClock = 900;
     },
     {}, [](const SpaceMonkeyState& s) { EXPECT_EQ(s.membersOut, 1); }},
    {"a wave is over when all eight came out and none is left",
     [](SpaceMonkeyState& s) {
       // The calm has emptied all the slots, so eight members out is all that is missing for the
       // end of the wave.
       s.membersOut = 8;
       s.kills = 5;
       s.wavePlanned = true;
     },
     {},
     [](const SpaceMonkeyState& s) {
       EXPECT_EQ(s.membersOut, 0);
       // Kills are counted per wave. The eighth kill that releases a power-up therefore means that
       // the whole wave was shot down.
       EXPECT_EQ(s.kills, 0);
       EXPECT_FALSE(s.wavePlanned);
     }},
    // The power-up chain.
    {"ps1 gives a volley every 150 ms and brings pm2", Catch(31), {},
     [](const SpaceMonkeyState& s) {
       EXPECT_EQ(s.volleyInterval, 150);
       EXPECT_EQ(s.powerUpKind, 29);
       // The next kind does not appear at once; it waits for a fully destroyed wave.
       EXPECT_EQ(s.powerUp, SpaceMonkeyState::Waiting);
       // The pick-up also makes the waves faster: both ends of the speed range, 1 and 3 at the
       // start, go up by 0.5.
       EXPECT_FLOAT_EQ(s.speedLow, 1.5f);
       EXPECT_FLOAT_EQ(s.speedHigh, 3.5f);
     }},
    {"pm2 gives two shots and brings ps2", Catch(29), {},
     [](const SpaceMonkeyState& s) {
       EXPECT_EQ(s.spread, 1);
       EXPECT_EQ(s.powerUpKind, 32);
     }},
    {"ps2 gives 100 ms and brings pm3", Catch(32), {},
     [](const SpaceMonkeyState& s) {
       EXPECT_EQ(s.volleyInterval, 100);
       EXPECT_EQ(s.powerUpKind, 30);
     }},
    {"pm3 gives three shots and brings ps3", Catch(30), {},
     [](const SpaceMonkeyState& s) {
       EXPECT_EQ(s.spread, 2);
       EXPECT_EQ(s.powerUpKind, 33);
     }},
    {"ps3 gives 50 ms and brings pa", Catch(33), {},
     [](const SpaceMonkeyState& s) {
       EXPECT_EQ(s.volleyInterval, 50);
       EXPECT_EQ(s.powerUpKind, 28);
     }},
    {"pa gives rapid fire and ends the chain", Catch(28), {},
     [](const SpaceMonkeyState& s) {
       EXPECT_TRUE(s.rapidFire);
       EXPECT_EQ(s.powerUp, SpaceMonkeyState::AllCollected);
     }},
    {"the speed range stops growing from 6.5",
     [](SpaceMonkeyState& s) {
       // Runs the function that Catch returns straight away, then changes the speeds on top of it.
       Catch(31)(s);
       s.speedLow = 4.5f;
       s.speedHigh = 6.5f;
     },
     {}, [](const SpaceMonkeyState& s) { EXPECT_FLOAT_EQ(s.speedHigh, 6.5f); }},
    {"a power-up at the bottom takes a new way and stays",
     [](SpaceMonkeyState& s) {
       s.powerUp = SpaceMonkeyState::OnScreen;
       // Far from the ship, so that the power-up is not collected in this step.
       s.powerUpX = 400.0f;
       s.powerUpY = 368.0f;
     },
     {}, [](const SpaceMonkeyState& s) {
       EXPECT_FLOAT_EQ(s.powerUpY, 368.0f);
       // The new direction is drawn at random, so only its range can be checked.
       EXPECT_GE(s.powerUpDirection, 0);
       EXPECT_LT(s.powerUpDirection, 4);
     }},
    // Moving and leaving.
    {"the ship moves 6 a step and stays in its bounds",
     [](SpaceMonkeyState& s) { s.shipY = 84.0f; }, {&GameInput::up, &GameInput::right},
     [](const SpaceMonkeyState& s) {
       EXPECT_FLOAT_EQ(s.shipX, 86.0f);
       // 84 - 6 would be 78; the ship is held at 80.
       EXPECT_FLOAT_EQ(s.shipY, 80.0f);
     }},
    {"a fresh Backspace ends the game", {}, {&GameInput::back},
     [](const SpaceMonkeyState& s) { EXPECT_EQ(s.screen, SpaceMonkeyState::Scores); }},
    {"a Backspace held from before does not", [](SpaceMonkeyState& s) { s.previous.back = true; }, {&GameInput::back},
     [](const SpaceMonkeyState& s) { EXPECT_EQ(s.screen, SpaceMonkeyState::Play); }},
};

class SpaceMonkeyPlayStep : public ::testing::TestWithParam<SpaceMonkeySituation> {};

TEST_P(SpaceMonkeyPlayStep, DoesWhatTheSituationAsks) {
  // A copy, which the lambda then captures by value, so that the body has its own row to work on.
  const SpaceMonkeySituation c = GetParam();
  OSTRELLE_IN_RESET_PROCESS([c] {
    GameHarness h;
    SpaceMonkey& game = SpaceMonkeyInPlay(h);
    SpaceMonkeyState& s = game.state;
    s.now += testsupport::kGameStepMs;  // the step to come's clock
    // Must come before the row's own set-up, because it clears the UFOs, shots and latch that a
    // row may place.
    Calm(s);
    // Calling an empty std::function throws, and some rows have nothing to set.
    if (c.set) c.set(s);
    for (GameKey key : c.keys) h.Hold(key);
    // Step returns false once the game has closed, and then there would be no play state left to
    // judge.
    ASSERT_TRUE(h.Step());
    c.expect(s);
  });
}

// Makes one test per row, so that each situation runs and fails on its own.
INSTANTIATE_TEST_SUITE_P(Table, SpaceMonkeyPlayStep, ::testing::ValuesIn(kSpaceMonkeySituations), testsupport::RowName<SpaceMonkeySituation>);

// [SECTION] Ships lost

TEST(SpaceMonkey, AHitShipExplodesComesBackAfter500MsBlinksTwoSecondsAndRestartsTheChain) {
  OSTRELLE_IN_RESET_PROCESS([] {
    GameHarness h;
    SpaceMonkey& game = SpaceMonkeyInPlay(h);
    SpaceMonkeyState& s = game.state;
    s.now += testsupport::kGameStepMs;
    Calm(s);
    // A nearly complete chain, so that each of its gains can be seen to be lost when the ship
    // returns.
    s.spread = 2;
    s.volleyInterval = 50;
    s.rapidFire = true;
    s.powerUpKind = 33;
    // Away from the starting x of 80, so that the return to it is visible.
    s.shipX = 300.0f;
    // Set by hand to what a collision leaves behind. The step then starts the explosion and takes
    // a life, 2 to 1.
    s.player = SpaceMonkeyState::Hit;
    ASSERT_TRUE(h.Step());
    const uint32_t hit = s.now;
    EXPECT_EQ(s.player, SpaceMonkeyState::Exploding);
    EXPECT_EQ(s.lives, 1);
    EXPECT_FLOAT_EQ(s.speedLow, 2.0f);
    EXPECT_FLOAT_EQ(s.speedHigh, 4.0f);
    EXPECT_NE(testsupport::FindSprite(h.Last(), "ex1"), nullptr);
    // The 2000 ms limit turns a ship that stays away into a failed check instead of an endless
    // loop.
    while (s.player == SpaceMonkeyState::Exploding && s.now - hit < 2000) {
      Calm(s);
      ASSERT_TRUE(h.Step());
    }
    EXPECT_EQ(s.now - hit, 500u) << "back 500 ms after the hit";
    EXPECT_EQ(s.player, SpaceMonkeyState::Returning);
    EXPECT_FLOAT_EQ(s.shipX, 80.0f);
    EXPECT_EQ(s.spread, 0);
    // These are the values of a fresh game: 250 ms, a single shot, and kind 31 as the first to be
    // won.
    EXPECT_EQ(s.volleyInterval, 250);
    EXPECT_FALSE(s.rapidFire);
    EXPECT_EQ(s.powerUpKind, 31);
    // Shown 100 ms, hidden 100 ms, and immune to a UFO on it, for 2 s.
    std::vector<bool> shown;
    const uint32_t back = s.now;
    while (s.now - back < 2000) {
      Calm(s);
      // Placed after the calm, which empties the slots, and again on every pass. At speed 0 it
      // stays on the ship.
      s.ufos[0] = Ufo(80, 0);
      // Reads the frame drawn by the step before, so entry i belongs to the time i * 20 ms after
      // the return.
      shown.push_back(testsupport::FindSprite(h.Last(), "ship") != nullptr);
      ASSERT_TRUE(h.Step());
      // Compares two conditions: the ship must be Flying from exactly 2000 ms on and not a step
      // earlier.
      ASSERT_EQ(s.player == SpaceMonkeyState::Flying, s.now - back >= 2000);
    }
    ASSERT_EQ(shown.size(), 100u);
    // Five frames make 100 ms. Entries 0 to 4 give 0 and are shown, 5 to 9 give 1 and are hidden,
    // and entry 12 gives 2 and is shown again.
    for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i], i / 5 % 2 == 0) << i * 20 << " ms";
  });
}

// [SECTION] The camera

TEST(SpaceMonkey, TheCameraFollowsSeventyBehindEasingAndStopsAtItsLimits) {
  OSTRELLE_IN_RESET_PROCESS([] {
    GameHarness h;
    SpaceMonkey& game = SpaceMonkeyInPlay(h);
    SpaceMonkeyState& s = game.state;
    // The camera lives outside the game's state, so it has to be set through this reference.
    float& camera = games::SpaceMonkeyCamera();
    camera = 0.0f;  // it eased towards the ship in the menu too
    s.shipX = 270.0f;
    ASSERT_TRUE(h.Step());
    // The target is 270 - 70 = 200. One 20 ms step with a time constant of 160 ms covers 1 -
    // e^-0.125, about 11.75 per cent, so the camera reaches about 23.5.
    EXPECT_NEAR(camera, (1.0f - std::exp(-20.0f / 160.0f)) * 200.0f, 1e-3f);
    // 200 steps are 4000 ms, or 25 time constants, after which the distance left is far below the
    // tolerance.
    for (int i = 0; i < 200; ++i) {
      s.shipX = 560.0f;
      Calm(s);
      ASSERT_TRUE(h.Step());
    }
    EXPECT_NEAR(camera, games::kSpaceMonkeyCameraMax, 1e-3f);
    for (int i = 0; i < 200; ++i) {
      s.shipX = 80.0f;
      Calm(s);
      ASSERT_TRUE(h.Step());
    }
    EXPECT_NEAR(camera, 10.0f, 1e-3f) << "the ship's lowest x, less 70";
    ASSERT_TRUE(h.Press(&GameInput::back));
    // GAME OVER takes a little over 250 steps, so 400 is enough and still bounds the loop. With no
    // points scored, the table follows without asking for initials.
    for (int i = 0; i < 400 && s.scoreMode != SpaceMonkeyState::Table; ++i) ASSERT_TRUE(h.Step());
    ASSERT_EQ(s.scoreMode, SpaceMonkeyState::Table);
    // A value well away from 0, so that the reset on leaving the table shows.
    camera = 300.0f;
    ASSERT_TRUE(h.Press(&GameInput::back));
    EXPECT_EQ(s.screen, SpaceMonkeyState::MenuPlay);
    EXPECT_FLOAT_EQ(camera, 0.0f) << "a new game";
  });
}

// [SECTION] The spawn clock

TEST(SpaceMonkey, TheSpawnClockStopsAtItsCapInTheMenuAndTheFirstWaveStillComesOut) {
  OSTRELLE_IN_RESET_PROCESS([] {
    GameHarness h;
    SpaceMonkey& game = h.Start<SpaceMonkey>();
    SpaceMonkeyState& s = game.state;
    // Two 20 ms steps would go past the cap, and the ten that follow must leave the clock exactly
    // on it.
    s.spawnClock = SpaceMonkeyState::kSpawnClockCap - 30;
    ASSERT_TRUE(h.Wait(10));  // 200 ms in the menu
    EXPECT_EQ(s.spawnClock, SpaceMonkeyState::kSpawnClockCap);
    ASSERT_TRUE(h.Press(&GameInput::fire));
    ASSERT_EQ(s.screen, SpaceMonkeyState::Play);
    EXPECT_EQ(s.spawnClock, SpaceMonkeyState::kSpawnClockCap);
    // The cap lies above the wave's threshold, so a long wait in the menu still brings a wave at
    // once.
    ASSERT_TRUE(h.Step());
    EXPECT_EQ(s.membersOut, 1) << "the wave starts on the first play step";
    EXPECT_EQ(s.ufos[0].state, 1);
    EXPECT_EQ(s.spawnClock, 0);
  });
}

// [SECTION] Menu

TEST(SpaceMonkey, TheMenuWrapsBothWaysOneStepPerPressAndQuitCloses) {
  OSTRELLE_IN_RESET_PROCESS([] {
    GameHarness h;
    SpaceMonkey& game = h.Start<SpaceMonkey>();
    const SpaceMonkeyState& s = game.state;
    h.Hold(&GameInput::up);
    ASSERT_TRUE(h.Wait(3));
    EXPECT_EQ(s.screen, SpaceMonkeyState::MenuPlay) << "held since the game was made";
    h.Release(&GameInput::up);
    // The game must see the key up for a step before the next hold counts as a new press.
    ASSERT_TRUE(h.Step());
    h.Hold(&GameInput::up);
    ASSERT_TRUE(h.Wait(5));
    EXPECT_EQ(s.screen, SpaceMonkeyState::MenuQuit) << "wrapped, once";
    EXPECT_NE(testsupport::FindSprite(h.Last(), "hi_c"), nullptr);
    EXPECT_NE(testsupport::FindSprite(h.Last(), "un_a"), nullptr);
    h.Release(&GameInput::up);
    ASSERT_TRUE(h.Step());
    ASSERT_TRUE(h.Press(&GameInput::down));
    EXPECT_EQ(s.screen, SpaceMonkeyState::MenuPlay) << "wrapped back";
    ASSERT_TRUE(h.Step());
    ASSERT_TRUE(h.Press(&GameInput::up));
    ASSERT_TRUE(h.Step());
    // Press hands back the result of its step; false means that the game has closed.
    EXPECT_FALSE(h.Press(&GameInput::fire)) << "QUIT";
  });
}

TEST(SpaceMonkey, HiScoreFromTheMenuShowsTheTableWithTheBackBoxForTenSeconds) {
  OSTRELLE_IN_RESET_PROCESS([] {
    GameHarness h;
    SpaceMonkey& game = h.Start<SpaceMonkey>();
    game.state.screen = SpaceMonkeyState::MenuHighScore;
    ASSERT_TRUE(h.Press(&GameInput::fire));
    EXPECT_EQ(game.state.screen, SpaceMonkeyState::Scores);
    EXPECT_EQ(game.state.scoreMode, SpaceMonkeyState::Table);
    // The press has drawn the table already. 498 more steps are 9960 ms, and the two after them
    // reach the full ten seconds.
    ASSERT_TRUE(h.Wait(498));
    EXPECT_TRUE(Printed(h.Last(), "Backspace Back"));
    EXPECT_TRUE(Printed(h.Last(), "1000"));
    ASSERT_TRUE(h.Wait(2));
    EXPECT_FALSE(Printed(h.Last(), "Backspace Back"));
    // Only the box has gone; Backspace still leaves the table.
    ASSERT_TRUE(h.Press(&GameInput::back));
    EXPECT_EQ(game.state.screen, SpaceMonkeyState::MenuPlay);
  });
}

// [SECTION] Score screen

// A game ended with Backspace at the score, with the lives left; GAME OVER has just begun.
SpaceMonkey& Ended(GameHarness& h, int32_t score, int32_t lives) {
  SpaceMonkey& game = SpaceMonkeyInPlay(h);
  game.state.score = score;
  game.state.lives = lives;
  EXPECT_TRUE(h.Press(&GameInput::back));
  // The press leaves the mode at FromPlay; this step turns it into GameOver and starts its five
  // seconds.
  EXPECT_TRUE(h.Step());
  EXPECT_EQ(game.state.scoreMode, SpaceMonkeyState::GameOver);
  return game;
}

TEST(SpaceMonkey, GameOverShowsFiveSecondsAndBackspaceCannotSkipIt) {
  OSTRELLE_IN_RESET_PROCESS([] {
    GameHarness h;
    SpaceMonkey& game = Ended(h, 100, 2);
    // This press uses up a step of GAME OVER. With the 248 after it that makes 249 steps, or 4980
    // ms, and the next step lands on exactly 5000.
    ASSERT_TRUE(h.Press(&GameInput::back));
    EXPECT_EQ(game.state.screen, SpaceMonkeyState::Scores);
    ASSERT_TRUE(h.Wait(248));
    EXPECT_EQ(game.state.scoreMode, SpaceMonkeyState::GameOver);
    EXPECT_TRUE(Printed(h.Last(), "GAME OVER!"));
    ASSERT_TRUE(h.Wait(1));
    EXPECT_EQ(game.state.scoreMode, SpaceMonkeyState::GameOver) << "5000 ms is not yet past 5000";
    ASSERT_TRUE(h.Wait(2));
    EXPECT_EQ(game.state.scoreMode, SpaceMonkeyState::Table) << "100 equals the tenth entry: the table, no entry";
    // -1 means that no row is being edited.
    EXPECT_EQ(game.state.entry.editRow, -1);
  });
}

TEST(SpaceMonkey, InitialsTakeOneLetterAPressCancelOppositeKeysAndStartAgainAtA) {
  OSTRELLE_IN_RESET_PROCESS([] {
    GameHarness h;
    SpaceMonkey& game = Ended(h, 500, 2);
    const SpaceMonkeyState& s = game.state;
    // 252 steps are 5040 ms, past the five seconds of GAME OVER.
    ASSERT_TRUE(h.Wait(252));
    ASSERT_EQ(s.scoreMode, SpaceMonkeyState::Typing);
    // Rows count from 0. The default 500 stands in row 5, and a tie goes below the entry already
    // there.
    EXPECT_EQ(s.entry.editRow, 6) << "below the 500 of the defaults";
    EXPECT_EQ(s.table[6].name, "AAA") << "placed and typed into in the same step";
    h.Hold(&GameInput::right);
    ASSERT_TRUE(h.Wait(5));
    h.Release(&GameInput::right);
    ASSERT_TRUE(h.Step());
    EXPECT_EQ(s.table[6].name, "BAA") << "one letter for a held key";
    h.Hold(&GameInput::up);
    h.Hold(&GameInput::down);
    ASSERT_TRUE(h.Step());
    h.Release(&GameInput::up);
    h.Release(&GameInput::down);
    ASSERT_TRUE(h.Step());
    EXPECT_EQ(s.table[6].name, "BAA") << "opposite keys cancel";
    ASSERT_TRUE(h.Press(&GameInput::fire));
    ASSERT_TRUE(h.Step());
    EXPECT_EQ(s.table[6].name, "BAA") << "the second character starts at A";
    EXPECT_EQ(s.entry.position, 1);
    // Down from A wraps round to 9, the last character on offer.
    ASSERT_TRUE(h.Press(&GameInput::down));
    ASSERT_TRUE(h.Step());
    ASSERT_TRUE(h.Press(&GameInput::fire));
    ASSERT_TRUE(h.Step());
    // The third confirmation ends the typing and writes the table to the store.
    ASSERT_TRUE(h.Press(&GameInput::fire));
    EXPECT_EQ(s.scoreMode, SpaceMonkeyState::Table);
    const std::string stored = PhoneStore::Get().values.at("spacemonkey");
    // The commas on both sides show that the entry stands inside the list with its neighbours
    // kept.
    EXPECT_NE(stored.find(",B9A:500,"), std::string::npos) << stored;
    ASSERT_TRUE(h.Step());
    EXPECT_TRUE(Printed(h.Last(), "9"));
    EXPECT_TRUE(Printed(h.Last(), "Backspace Back"));
  });
}

// The colour of the first text that reads so.
uint32_t ScoreColour(const sim::DisplayList& list, const std::string& score) {
  for (const sim::DrawItem& item : list.items) {
    if (item.op == sim::DrawOp::Text && list.Text(item) == score) return item.colour;
  }
  // Neither colour expected below is 0, so a text that is not drawn fails the check.
  return 0;
}

TEST(SpaceMonkey, TheNewRowIsLitOnlyAfterTheLastLifeWasLost) {
  // Both runs are alike except for the lives left, so the colour can depend on nothing else.
  for (const int32_t lives : {0, 1}) {
    OSTRELLE_IN_RESET_PROCESS([lives] {
      GameHarness h;
      // 650 equals none of the defaults, so its text finds the new row and no other.
      Ended(h, 650, lives);
      ASSERT_TRUE(h.Wait(252));
      for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(h.Press(&GameInput::fire));
        ASSERT_TRUE(h.Step());
      }
      EXPECT_EQ(ScoreColour(h.Last(), "650"), lives == 0 ? 0xFF00FF00u : 0xFFFFFFFFu);
      // An old row must stay white in both runs.
      EXPECT_EQ(ScoreColour(h.Last(), "600"), 0xFFFFFFFFu);
    });
  }
}

// [SECTION] The table in the store

TEST(SpaceMonkey, ItsDrawnDefaultsAreWrittenOnlyWhenTheStoreLacksTheKey) {
  OSTRELLE_IN_RESET_PROCESS([] {
    GameHarness h;
    SpaceMonkey& first = h.Start<SpaceMonkey>();
    // Starting the game is enough to fill an empty store; nothing has been played yet.
    const std::string stored = PhoneStore::Get().values.at("spacemonkey");
    EXPECT_EQ(stored, games::HighScores::Format(first.state.table, games::HighScores::kSpaceMonkey));
    EXPECT_EQ(stored.substr(0, 9), "OST:1000,") << stored;
    // Well formed but one entry short of the ten that a table needs.
    const std::string nine = "AAA:9,AAA:8,AAA:7,AAA:6,AAA:5,AAA:4,AAA:3,AAA:2,AAA:1";
    PhoneStore::Get().values["spacemonkey"] = nine;
    SpaceMonkey& second = h.Start<SpaceMonkey>();
    EXPECT_EQ(second.state.table[0].score, 1000) << "nine entries give the defaults";
    // Whether to write depends on the key being there, not on its value being usable, so the
    // rejected text stays as it was.
    EXPECT_EQ(PhoneStore::Get().values.at("spacemonkey"), nine) << "not written back while the key exists";
  });
}

}  // namespace
