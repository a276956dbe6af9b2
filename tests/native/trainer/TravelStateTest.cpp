// Travel in a started trainer in the simulated game: the ground search over a zone's nine
// samples (their order, each reason a sample fails, and the search that finds nothing),
// the request's life from Start to the tick (a second request, interiors by mode, a pause,
// a changed player), and the arrival (the lift of a ped and of a vehicle by its collision
// model, the righting at its heading, exact travel, speeds, Freeze Player's position, the
// Go Back record, autowalk and the animation stopped), and the entry points that forward
// to it (the actions, the waypoint, the quick tool).
//
// Index
//   [SECTION] The ground search
//   [SECTION] Requests
//   [SECTION] Arrival
//   [SECTION] Entry points
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "host/GameOperations.h"
#include "host/HostTable.h"
#include "tests/native/trainer/AnimationGame.h"
#include "tests/native/trainer/TrainerFixture.h"
#include "trainer/actions/PageSelections.h"
#include "trainer/actions/PersistentEffects.h"
#include "trainer/actions/QuickTools.h"
#include "trainer/actions/TravelState.h"
#include "trainer/animation/AnimationSequencer.h"
#include "trainer/animation/Autowalk.h"
#include "trainer/travel/TravelDestinations.h"

using testsupport::StartedTrainer;

namespace {

// Drives travel requests through a simulated game and checks what reached it. A test builds a
// started trainer in a fresh process, lays ground, water, vehicles or speeds in the simulated
// world, and places a request through Start or an entry point. Accepting a request only records
// it; the scene loads, line tests and teleport happen in a later RunFrame, so tests read the
// request before that frame and the results after it. The world's logs grow for as long as the
// game lives, so a second trip in the same game adds to the first one's entries.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A zone of 400 by 400 from the origin: its samples lie on the quarter lines.
ZoneRecord TravelStateZone() {
  // The centre and the bounds together fix the samples: 200 is the middle, and 100 and 300 are a
  // quarter and three quarters of the 0 to 400 span. The zone's own z is not where the line tests
  // start: the row that sets fromZ to 20000 expects loads at 20000 while z here stays 1000.
  ZoneRecord zone{};
  zone.label = "GAN";
  zone.zoneName = "GAN1";
  zone.x = zone.y = 200.0f;
  zone.z = 1000.0f;
  zone.minX = zone.minY = 0.0f;
  zone.maxX = zone.maxY = 400.0f;
  return zone;
}

// The samples' points in the order the search takes them.
const float kSamplePoints[9][2] = {{200, 200}, {100, 100}, {300, 100}, {100, 300}, {300, 300},
                                   {200, 100}, {200, 300}, {100, 200}, {300, 200}};

// What lies below one sample: nothing, or ground at a height with a normal, and water.
struct Spot {
  // The defaults describe a sample that passes, so a row names only what it changes. The helpers
  // below fill this struct by position, so the order of the fields matters.
  bool ground = true;
  float height = 20.0f;
  float normalZ = 1.0f;
  float waterAbove = kNaN;  // water at the ground's height plus this; NaN: dry
};

// The i-th spot goes to the i-th sample point. Each patch reaches 5 units to either side and the
// points are at least 100 apart, so a patch lies under one sample only.
void Lay(sim::SimGame& game, const std::vector<Spot>& spots) {
  for (size_t i = 0; i < spots.size(); ++i) {
    const float x = kSamplePoints[i][0], y = kSamplePoints[i][1];
    const Spot& spot = spots[i];
    // A spot without ground gets no patch at all, which gives the line test nothing to hit there.
    if (spot.ground) game.Travel().AddGround(x - 5, y - 5, x + 5, y + 5, spot.height, spot.normalZ);
    // Water is laid at an absolute height, so the offset is added to the ground's: 20 plus 0.16
    // gives a surface at 20.16. NaN must be tested with isnan, since it compares unequal even to
    // itself.
    if (!std::isnan(spot.waterAbove)) game.Travel().AddWater(x - 5, y - 5, x + 5, y + 5, spot.height + spot.waterAbove);
  }
}

// Asks for the player's ped afresh on each call, so the answer follows a replaced ped. This is the
// ped's position, even when a vehicle was the thing moved.
GameVector PlayerAt(sim::SimGame& game) {
  GameVector at{};
  game.World().EntityPosition(game.World().PlayerPed(), at.x, at.y, at.z);
  return at;
}

// [SECTION] The ground search

struct SearchRow {
  const char* name;
  std::vector<Spot> spots;  // for the first samples; the rest have no ground
  // Also fixes how many samples are tried: 2 means samples 0, 1 and 2 were searched and the rest
  // left alone.
  int found;                // the sample landed on, -1 for none
  // Rows with ground above 1000 that is meant to be hit must raise this, or the line would start
  // below the ground.
  float fromZ = 1000.0f;    // the target's height, where the line tests start
};

void PrintTo(const SearchRow& row, std::ostream* out) { *out << row.name; }

// Only the ground flag is given, as false; the other fields keep their defaults and go unused by
// Lay, since the default water is NaN.
const Spot kTravelStateNone{false};
const Spot kGood{};
Spot Steep(float normalZ) { return {true, 20.0f, normalZ}; }
Spot Wet(float above) { return {true, 20.0f, 1.0f, above}; }
Spot TravelStateAt(float height) { return {true, height}; }

// The limit rows put the refused value first and the accepted one after it, so one search shows
// both sides. For example, Steep(0.64f) fails at the centre and Steep(0.65f) wins as sample 1. The
// height row also puts a NaN height between its two limits, and that sample must fail as well.
const SearchRow kSearchRows[] = {
    {"the centre first", {kGood, kGood}, 0},
    {"no hit at the centre", {kTravelStateNone, kGood}, 1},
    {"normal 0.64 refused, 0.65 taken", {Steep(0.64f), Steep(0.65f)}, 1},
    {"water at 0.16 over the ground refused, at 0.15 taken", {Wet(0.16f), Wet(0.15f)}, 1},
    {"water below the ground is dry ground", {Wet(-3.0f)}, 0},
    {"height 10000 refused, 9999 taken", {TravelStateAt(10000.0f), TravelStateAt(kNaN), TravelStateAt(9999.0f)}, 2, 20000.0f},
    {"height -999 taken", {TravelStateAt(-999.0f)}, 0},
    {"the ninth sample",
     {kTravelStateNone, Steep(0.1f), Wet(2.0f), TravelStateAt(20000.0f), kTravelStateNone, kTravelStateNone, Steep(0.5f), kTravelStateNone, kGood},
     8},
    {"nothing anywhere", {kTravelStateNone, Steep(0.64f), Wet(0.16f), TravelStateAt(10000.0f)}, -1},
};

class GroundSearch : public ::testing::TestWithParam<SearchRow> {};

// Fresh game processes stay where the trainer's singletons, built once a run, and the hooks it
// patches into the game's code last as long as the process.
TEST_P(GroundSearch, TheFirstPassingSampleInOrderWins) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    // GetParam is read inside the body, so the row is looked up in the process that runs the test.
    const SearchRow& row = GetParam();
    StartedTrainer t;
    Lay(t.game, row.spots);
    // Taken before Start, because a failed search has to load the scene around this point again.
    const GameVector before = PlayerAt(t.game);
    const ZoneRecord zone = TravelStateZone();
    ASSERT_TRUE(TravelState::Start(t.game.World().PlayerPed(), {200.0f, 200.0f, row.fromZ}, true, &zone));
    EXPECT_STREQ(TravelState::Message(), "Loading destination...");
    // One frame is enough for the whole search, even when all nine samples fail: the request is no
    // longer pending straight after it.
    t.game.RunFrame();
    EXPECT_FALSE(TravelState::IsPending());

    // The search stops at the first sample that passes, so sample 2 means three tried, six scene
    // loads and three line tests. A search that finds nothing tries all nine.
    const int tried = row.found < 0 ? 9 : row.found + 1;
    std::vector<sim::SimGameTravel::SceneLoad> loads;
    for (int i = 0; i < tried; ++i) {
      // Every sample tried loads its scene twice, first with the flag false and then with it true,
      // both at the target's height and not at the ground's.
      loads.push_back({false, kSamplePoints[i][0], kSamplePoints[i][1], row.fromZ});
      loads.push_back({true, kSamplePoints[i][0], kSamplePoints[i][1], row.fromZ});
    }
    const std::vector<sim::SimGameTravel::LineTest> lines = t.game.Travel().LineTests();
    ASSERT_EQ(lines.size(), static_cast<size_t>(tried));
    for (const sim::SimGameTravel::LineTest& line : lines) {
      // The line ends at -1000, which is why ground at -999 can still be found.
      EXPECT_EQ(line.toZ, -1000.0f);
      EXPECT_TRUE(line.groundFlags);
    }
    const std::vector<sim::SimGameTravel::Teleport> moves = t.game.Travel().Teleports();
    if (row.found < 0) {
      // The world around the player again, and the player where he was.
      loads.push_back({false, before.x, before.y, before.z});
      // A failed search therefore logs twenty loads: eighteen for the nine samples and these two
      // at the player's old position.
      loads.push_back({true, before.x, before.y, before.z});
      EXPECT_TRUE(moves.empty());
      EXPECT_STREQ(TravelState::Message(), "No dry ground found. Choose another spot on the map.");
      // The Go Back record is written on arrival, so a failed search must not offer a way back.
      EXPECT_FALSE(TravelState::GoBack().available);
    } else {
      ASSERT_EQ(moves.size(), 1u);
      EXPECT_EQ(moves[0].entity, t.game.World().PlayerPed());
      EXPECT_EQ(moves[0].x, kSamplePoints[row.found][0]);
      EXPECT_EQ(moves[0].y, kSamplePoints[row.found][1]);
      // On foot the lift is 1.1 above the ground that was hit: ground at 20 puts the player at
      // 21.1.
      EXPECT_EQ(moves[0].z, row.spots[static_cast<size_t>(row.found)].height + 1.1f);
      EXPECT_STREQ(TravelState::Message(), "Arrived. Go Back returns to your previous location.");
    }
    // The whole list is compared, in order, so an extra load after the landing sample would fail
    // the test too.
    EXPECT_EQ(t.game.Travel().SceneLoads(), loads);
    EXPECT_TRUE(t.game.Faults().empty());
  });
}

INSTANTIATE_TEST_SUITE_P(Cases, GroundSearch, ::testing::ValuesIn(kSearchRows), ::testsupport::RowName<SearchRow>);

TEST(TravelState, WithoutAZoneTheTargetIsTheOneSample) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    StartedTrainer t;
    // The water stands 5 above the ground, far over the 0.15 that is still accepted, so the single
    // sample at the target is refused.
    t.game.Travel().AddWater(-1000, -1000, 1000, 1000, 5.0f);
    t.game.Travel().AddGround(-1000, -1000, 1000, 1000, 0.0f, 1.0f);  // the sea bed
    TravelState::Start(t.game.World().PlayerPed(), {50.0f, 60.0f, 2000.0f}, true, nullptr);
    t.game.RunFrame();
    // The same bad ground lies all round the target, so a search that tried neighbouring points
    // would show up here as more than one line test.
    EXPECT_EQ(t.game.Travel().LineTests().size(), 1u);
    EXPECT_TRUE(t.game.Travel().Teleports().empty());
    EXPECT_STREQ(TravelState::Message(), "No dry ground found. Choose another spot on the map.");
  });
}

// [SECTION] Requests

TEST(TravelState, ARefusedRequestChangesNothing) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    StartedTrainer t;
    const HostAddr ped = t.game.World().PlayerPed();
    // Start must leave the message alone when it refuses these. The last check, against the
    // literal, pins the text even if Message returns the same buffer on each call.
    const char* before = TravelState::Message();
    // The four refusals are a null ped, a coordinate that is no number, and a coordinate too large
    // in either direction. The bad value sits in x, y and z in turn, so no axis goes unchecked.
    EXPECT_FALSE(TravelState::Start(0, {1, 2, 3}, false, nullptr));
    EXPECT_FALSE(TravelState::Start(ped, {kNaN, 2, 3}, false, nullptr));
    EXPECT_FALSE(TravelState::Start(ped, {1, 200000.0f, 3}, false, nullptr));
    EXPECT_FALSE(TravelState::Start(ped, {1, 2, -200000.0f}, false, nullptr));
    EXPECT_FALSE(TravelState::IsPending());
    EXPECT_STREQ(TravelState::Message(), before);
    EXPECT_STREQ(before, "Place a waypoint on the pause map, then travel here.");
  });
}

TEST(TravelState, ASecondRequestInOneFrameIsRefusedAndTheFirstCarriedOut) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    StartedTrainer t;
    const HostAddr ped = t.game.World().PlayerPed();
    ASSERT_TRUE(TravelState::Start(ped, {10, 20, 30}, false, nullptr));
    // The first request is still pending, so the second must not overwrite it. The teleport to x
    // 10 rather than 40 shows which one was kept.
    EXPECT_FALSE(TravelState::Start(ped, {40, 50, 60}, false, nullptr));
    EXPECT_STREQ(TravelState::Message(), "Loading destination...");
    t.game.RunFrame();
    const std::vector<sim::SimGameTravel::Teleport> moves = t.game.Travel().Teleports();
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].x, 10.0f);
    EXPECT_EQ(moves[0].z, 30.0f) << "exact travel: no lift";
    EXPECT_FALSE(moves[0].resetRotation);
    // The tick clears the request when it carries it out; further frames must not move the player
    // again.
    t.game.RunFrames(3);
    EXPECT_EQ(t.game.Travel().Teleports().size(), 1u);
  });
}

TEST(TravelState, InsideAnInteriorOnlyExactTravelIsTaken) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    StartedTrainer t;
    t.game.World().SetPlayerInterior(3);
    const HostAddr ped = t.game.World().PlayerPed();
    // The third argument asks for a ground search, which is refused inside an interior. This
    // refusal sets its own message, unlike a bad ped or coordinate, and leaves nothing pending, so
    // the exact request after it is free to start.
    EXPECT_FALSE(TravelState::Start(ped, {10, 20, 30}, true, nullptr));
    EXPECT_STREQ(TravelState::Message(), "Leave the interior before travelling to the map.");
    EXPECT_FALSE(TravelState::IsPending());
    ASSERT_TRUE(TravelState::Start(ped, {10, 20, 30}, false, nullptr));
    // Start notes the interior in the request, and arrival passes it on to the Go Back record as
    // the interior he left.
    EXPECT_EQ(TravelState::Request().interior, 3);
    t.game.RunFrame();
    GameVector at = PlayerAt(t.game);
    EXPECT_EQ(at.x, 10.0f);
    EXPECT_EQ(at.y, 20.0f);
    EXPECT_EQ(at.z, 30.0f);
    EXPECT_EQ(TravelState::GoBack().previousInterior, 3);
  });
}

TEST(TravelState, APauseKeepsTheRequestUntilItEnds) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    StartedTrainer t;
    // Both kinds of pause run in the same game, so the logs carry over from the first pass to the
    // second.
    for (const bool byUser : {true, false}) {
      SCOPED_TRACE(byUser ? "paused by the player" : "paused by the game");
      t.game.World().SetPaused(byUser, !byUser);
      // Counted anew in each pass, because the first pass may already have logged loads of its
      // own.
      const size_t loads = t.game.Travel().SceneLoads().size();
      // A pause does not refuse a request; it only holds the request back until the tick runs in
      // an unpaused game.
      ASSERT_TRUE(TravelState::Start(t.game.World().PlayerPed(), {10, 20, 30}, false, nullptr));
      t.game.RunFrames(3);
      EXPECT_TRUE(TravelState::IsPending());
      EXPECT_EQ(t.game.Travel().SceneLoads().size(), loads);
      t.game.World().SetPaused(false, false);
      t.game.RunFrame();
      EXPECT_FALSE(TravelState::IsPending());
      // The teleport log adds up over the passes: one after the first and two after the second, so
      // each request moved the player exactly once.
      EXPECT_EQ(t.game.Travel().Teleports().size(), byUser ? 1u : 2u);
    }
  });
}

TEST(TravelState, AChangedPlayerOrInteriorCancels) {
  const std::pair<const char*, std::function<void(sim::SimGame&)>> cases[] = {
      {"a new player ped", [](sim::SimGame& g) { g.World().ReplacePlayerPed(); }},
      {"another interior", [](sim::SimGame& g) { g.World().SetPlayerInterior(7); }},
      {"no player", [](sim::SimGame& g) { g.World().SetPlayerPresent(false); }},
  };
  for (const auto& entry : cases) {
    // Named references let the lambda below capture the two halves of the pair by name.
    const auto& name = entry.first;
    const auto& change = entry.second;
    OSTRELLE_EXPECT_IN_FRESH_PROCESS([&name, &change] {
      StartedTrainer t;
      ASSERT_TRUE(TravelState::Start(t.game.World().PlayerPed(), {10, 20, 30}, false, nullptr));
      // The change falls between Start and the tick, so the tick has to compare the player and
      // interior it finds with those the request was made for.
      change(t.game);
      t.game.RunFrame();
      EXPECT_FALSE(TravelState::IsPending()) << name;
      EXPECT_STREQ(TravelState::Message(), "Travel cancelled: player changed.") << name;
      EXPECT_TRUE(t.game.Travel().Teleports().empty()) << name;
      // No scene load either: the check comes before the tick touches the world.
      EXPECT_TRUE(t.game.Travel().SceneLoads().empty()) << name;
    });
  }
}

// [SECTION] Arrival

struct LiftRow {
  const char* name;
  // When false, minZ is not used, because the test then gives the car no collision model.
  bool colModel;
  float minZ;
  // The rows fit the box's depth below its centre plus 0.35, held between 0.5 and 20. A minZ of -1
  // gives 1.35, a minZ of 0 gives 0.35 raised to 0.5, and -30 gives 30.35 cut to 20. A car without
  // a model gets the 1.1 of a ped.
  float lift;
};

TEST(TravelState, AVehicleLandsUprightAtItsHeadingLiftedByItsCollisionModel) {
  const LiftRow rows[] = {
      {"a model 1 deep", true, -1.0f, 1.35f},
      {"a model whose box starts at its centre: the least", true, 0.0f, 0.5f},
      {"a model 30 deep: the most", true, -30.0f, 20.0f},
      {"a box of no number: the most", true, kNaN, 20.0f},
      {"no collision model", false, 0.0f, 1.1f},
  };
  for (const LiftRow& row : rows) {
    OSTRELLE_EXPECT_IN_FRESH_PROCESS([&row] {
      StartedTrainer t;
      sim::SimWorld& world = t.game.World();
      const HostAddr car = world.SpawnVehicle(411, 2000.0f, 2000.0f, 15.0f);
      // Neither zero nor a right angle, so a righting that dropped the heading would be seen.
      constexpr float kHeading = 0.75f;
      world.SetEntityRotation(car, 0.0f, 3.14159265f, kHeading);  // on its roof
      world.SetMoveSpeed(car, 1, 2, 3);
      world.SetTurnSpeed(car, 0.1f, 0.2f, 0.3f);
      if (row.colModel) t.game.Travel().SetColModel(car, row.minZ);
      // Seated before Start, so that the request is made by a player who is already in the car.
      world.SeatPlayer(car);
      t.game.Travel().AddGround(0, 0, 100, 100, 12.0f, 1.0f);
      ASSERT_TRUE(TravelState::Start(world.PlayerPed(), {50, 50, 500}, true, nullptr));
      t.game.RunFrame();
      const std::vector<sim::SimGameTravel::Teleport> moves = t.game.Travel().Teleports();
      ASSERT_EQ(moves.size(), 1u) << row.name;
      EXPECT_EQ(moves[0].entity, car) << row.name << ": the vehicle moves, the player inside";
      // Ground at 12 with a box 1 deep gives 13.35.
      EXPECT_FLOAT_EQ(moves[0].z, 12.0f + row.lift) << row.name;
      EXPECT_TRUE(world.PlayerSeated()) << row.name;
      const sim::SimWorld::Axes axes = world.EntityAxes(car);
      // An up axis with z near 1 means the car stands on its wheels again. The tolerance allows
      // for rounding in the sines and cosines.
      EXPECT_NEAR(axes.up[2], 1.0f, 1e-5f) << row.name;
      EXPECT_NEAR(world.EntityHeading(car), kHeading, 1e-4f) << row.name;
      for (const uint32_t offset : {HostOffset::PhysicalMoveSpeed, HostOffset::PhysicalTurnSpeed}) {
        // Each speed is three floats in a row, 4 bytes apart, read straight from the car's memory.
        // Any speed left over would carry the car away from where it was set down.
        for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(t.game.PeekFloat(car + offset + 4 * i), 0.0f) << row.name;
      }
    });
  }
}

TEST(TravelState, OnFootThePlayerLands1Point1AboveTheGroundWithSpeedsCleared) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    StartedTrainer t;
    sim::SimWorld& world = t.game.World();
    const HostAddr ped = world.PlayerPed();
    // Both speeds start out nonzero, so the zeros read after arrival must come from the trip.
    world.SetMoveSpeed(ped, 1, 2, 3);
    world.SetTurnSpeed(ped, 1, 2, 3);
    t.game.Travel().AddGround(0, 0, 100, 100, 12.0f, 1.0f);
    const GameVector before = PlayerAt(t.game);
    ASSERT_TRUE(TravelState::Start(ped, {50, 50, 500}, true, nullptr));
    t.game.RunFrame();
    const GameVector at = PlayerAt(t.game);
    EXPECT_EQ(at.x, 50.0f);
    EXPECT_EQ(at.y, 50.0f);
    EXPECT_FLOAT_EQ(at.z, 13.1f);
    for (const uint32_t offset : {HostOffset::PhysicalMoveSpeed, HostOffset::PhysicalTurnSpeed}) {
      for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(t.game.PeekFloat(ped + offset + 4 * i), 0.0f);
    }
    // Freeze Player holds him at the destination, and Go Back knows where he came from.
    const GameVector frozen = PersistentFlags::Get().freezePosition;
    // This test never sets freezePlayer itself, yet the stored position must follow the trip;
    // switching the freeze on later must not pull him back to an older place.
    EXPECT_EQ(frozen.x, at.x);
    EXPECT_EQ(frozen.y, at.y);
    EXPECT_EQ(frozen.z, at.z);
    const GoBackRecord& back = TravelState::GoBack();
    EXPECT_TRUE(back.available);
    EXPECT_EQ(back.previousLocation.x, before.x);
    EXPECT_EQ(back.previousLocation.y, before.y);
    EXPECT_EQ(back.previousLocation.z, before.z);
    EXPECT_EQ(back.previousInterior, 0);
  });
}

TEST(TravelState, FrozenThePlayerStaysAtTheDestination) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    StartedTrainer t;
    PersistentFlags::Get().freezePlayer = true;
    // One frame with the freeze on before the trip, so the old position has had its chance to be
    // held. Had arrival not moved the frozen position, the frames after the trip could put him
    // back there.
    t.game.RunFrame();
    ASSERT_TRUE(TravelState::Start(t.game.World().PlayerPed(), {10, 20, 30}, false, nullptr));
    t.game.RunFrames(3);
    const GameVector at = PlayerAt(t.game);
    EXPECT_EQ(at.x, 10.0f);
    EXPECT_EQ(at.y, 20.0f);
    EXPECT_EQ(at.z, 30.0f);
  });
}

TEST(TravelState, ExactTravelInAVehicleNeitherLiftsNorRightsIt) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    StartedTrainer t;
    sim::SimWorld& world = t.game.World();
    const HostAddr car = world.SpawnVehicle(411, 2000.0f, 2000.0f, 15.0f);
    // Tilted on two axes, and given a collision model just below, so that a righting or a lift of
    // 1.35 would both show in the checks.
    world.SetEntityRotation(car, 0.3f, 0.2f, 0.75f);
    t.game.Travel().SetColModel(car, -1.0f);
    world.SeatPlayer(car);
    const sim::SimWorld::Axes before = world.EntityAxes(car);
    ASSERT_TRUE(TravelState::Start(world.PlayerPed(), {10, 20, 30}, false, nullptr));
    t.game.RunFrame();
    const std::vector<sim::SimGameTravel::Teleport> moves = t.game.Travel().Teleports();
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].entity, car);
    EXPECT_EQ(moves[0].z, 30.0f);
    const sim::SimWorld::Axes after = world.EntityAxes(car);
    // Compared exactly, not within a tolerance: exact travel must not rebuild the car's rotation
    // at all.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(after.up[i], before.up[i]);
    EXPECT_TRUE(t.game.Travel().LineTests().empty());
  });
}

TEST(TravelState, GettingInWithNoVehicleYetMovesThePed) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    StartedTrainer t;
    // The fields say he is in a vehicle while the vehicle's address is 0. The trip must then move
    // the ped itself and not read through the null address, which the empty fault list at the end
    // confirms.
    t.game.Travel().SetPlayerVehicleFields(true, 0);
    ASSERT_TRUE(TravelState::Start(t.game.World().PlayerPed(), {10, 20, 30}, false, nullptr));
    t.game.RunFrame();
    const std::vector<sim::SimGameTravel::Teleport> moves = t.game.Travel().Teleports();
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].entity, t.game.World().PlayerPed());
    EXPECT_TRUE(t.game.Faults().empty());
  });
}

TEST(TravelState, ArrivalSwitchesAutowalkOffAndStopsTheAnimation) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    testsupport::AnimationGame a;
    // Autowalk and the animation are both running before the request, so one arrival has to deal
    // with both.
    ASSERT_TRUE(Autowalk::Toggle());
    AnimationSequencer::PlayStep(testsupport::Step("SHORT", "a"), true);
    ASSERT_TRUE(a.FramesUntil("Playing SHORT / a", 20));
    ASSERT_TRUE(TravelState::Start(a.game.World().PlayerPed(), {10, 20, 30}, false, nullptr));
    a.game.RunFrame();
    EXPECT_FALSE(Autowalk::IsOn());
    // The animation stops in two steps: the arrival frame leaves it stopping, and it is inactive
    // after the next one.
    EXPECT_EQ(a.Status(), "Stopping");
    a.game.RunFrame();
    EXPECT_FALSE(AnimationSequencer::IsActive());
    a.ExpectBalanced();
  });
}

// [SECTION] Entry points

TEST(TravelState, TheWaypointIsTravelledToFromAbove) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    StartedTrainer t;
    // With no waypoint placed the action leaves only a message and no request.
    t.Run("Teleport to waypoint");
    EXPECT_STREQ(TravelState::Message(), "Place a waypoint on the pause map first.");
    EXPECT_FALSE(TravelState::IsPending());
    t.game.Travel().PlaceWaypoint(300.0f, -40.0f);
    // A normal of 0.9 is above the 0.65 limit, so this patch can be landed on.
    t.game.Travel().AddGround(290, -50, 310, -30, 8.0f, 0.9f);
    t.Run("Teleport to waypoint");
    const TravelRequest& request = TravelState::Request();
    EXPECT_TRUE(request.pending);
    EXPECT_TRUE(request.ground);
    EXPECT_FALSE(request.hasZone);
    EXPECT_EQ(request.target.x, 300.0f);
    EXPECT_EQ(request.target.y, -40.0f);
    // The action supplies this height itself, as PlaceWaypoint was given only x and y. It is where
    // the line test down to the ground begins.
    EXPECT_EQ(request.target.z, 2000.0f);
    t.game.RunFrame();
    // Ground at 8 plus the 1.1 lift of a player on foot.
    EXPECT_FLOAT_EQ(PlayerAt(t.game).z, 9.1f);
  });
}

TEST(TravelState, ADestinationsActionSearchesItsZone) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    // The destination data goes in through the constructor's callback, so the list can already be
    // read once the trainer is built.
    StartedTrainer t([](sim::SimGame& g) { testsupport::WriteDestinations(g, {"GAN"}, {{"GAN", "Ganton"}}); });
    ASSERT_EQ(TravelDestinations::List().size(), 1u);
    const TravelDestination& destination = TravelDestinations::List()[0];
    t.Run(destination.name.c_str());
    // Read with no frame run in between, while the request is still waiting for its tick.
    const TravelRequest& request = TravelState::Request();
    EXPECT_TRUE(request.pending);
    EXPECT_TRUE(request.hasZone);
    EXPECT_EQ(request.zone.label, "GAN");
    EXPECT_EQ(request.target.x, destination.x);
  });
}

TEST(TravelState, GoBackReturnsWhereTheLastTripStarted) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    StartedTrainer t;
    const GameVector start = PlayerAt(t.game);
    ASSERT_TRUE(TravelState::Start(t.game.World().PlayerPed(), {10, 20, 30}, false, nullptr));
    // The record Go Back needs is written on arrival, so the first trip must finish before the
    // tool is run.
    t.game.RunFrame();
    QuickTools::Run("Go Back");
    // Go Back makes a request like any other trip and needs a frame of its own to be carried out.
    t.game.RunFrame();
    const GameVector at = PlayerAt(t.game);
    EXPECT_EQ(at.x, start.x);
    EXPECT_EQ(at.y, start.y);
    // He returns to the very height he left, with no ground search and no lift of 1.1 added.
    EXPECT_EQ(at.z, start.z);
  });
}

}  // namespace
