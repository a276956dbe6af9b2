// The crews at the scene in the simulated game: officers guarding CJ, firefighters walking up
// to fires, spraying and putting them out, a paramedic treating CJ, each on the game's clock
// frame by frame, and one whole scene of each kind from the request to the drive-off.
//
// Index
//   [SECTION] Fixture
//   [SECTION] Police
//   [SECTION] Fire
//   [SECTION] Paramedic
//   [SECTION] Whole scenes
//   [SECTION] A frame's cost
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "benchmarks/AllocationCounter.h"
#include "host/HostTable.h"
#include "phone/apps/ServiceDispatcher.h"
#include "tests/native/GameFixtures.h"
#include "tests/native/ProcessState.h"

using testsupport::CheckedGame;

namespace {

// [SECTION] Fixture

constexpr ServicePoint kGrove{2495.0f, -1687.0f, 13.5f};
// The vehicle stops 5 east of CJ; its crew gets out 2 further east.
constexpr float kCrewX = kGrove.x + 7.0f;

// Shared ground for the crew tests: CJ stands at kGrove, time moves only through Frame, and a unit
// is placed by hand instead of driving in. Members hand out the live unit, so what a test does
// through Unit() touches the dispatcher's own state.
struct Scene : CheckedGame {
  sim::SimGameScript& world = game.GameScript();
  Scene() {
    game.World().SetPlayerPosition(kGrove.x, kGrove.y, kGrove.z);
    // The one road node lies 200 east of CJ, and units are sent from there: the police scene's log
    // line reads "sent from 2695, -1687, 13".
    world.SetRoadNodes({{kGrove.x + 200.0f, kGrove.y, 13.0f}});
  }
  // Units() is read-only, so the cast lets a test pass its unit on or change it. Code that calls
  // PoliceGuard or Paramedic directly takes a copy instead (ServiceUnit u = s.Unit()), so the
  // dispatcher's own unit keeps its stage and ticks.
  ServiceUnit& Unit(size_t i = 0) const { return const_cast<ServiceUnit&>(ServiceDispatcher::Units()[i]); }
  // The clock moves first, so the update already sees the new tick. Frame(0) runs one more update
  // at the same tick, which lets a test take a decision step without using up any of the time
  // limit it measures.
  void Frame(uint32_t ms = 33) {
    game.Clock().AdvanceClock(ms);
    ServiceDispatcher::Update();
  }
  uint64_t Now() { return game.Clock().Ticks(); }
  // A unit of kind sent, arrived and out of its vehicle: at work from the next frame.
  void AtWork(int32_t kind) {
    // Kinds are 0 for police, 1 for fire and 2 for the paramedics, as the request lines in the
    // whole scenes show.
    const ServiceCrew crew = ServiceDispatcher::CrewFor(kind, 596);
    ASSERT_TRUE(ServiceDispatcher::Dispatch(kind, crew, kGrove, nullptr));
    world.MoveVehicle(Unit().vehicle, kGrove.x + 5.0f, kGrove.y, kGrove.z);
    // Two updates are needed: the first finds the vehicle at the scene, the second gets the crew
    // out. Stage 2 is then set but no work has been done, so a test can still move people or
    // change health before the first working frame.
    Frame();
    Frame();
    // A failed ASSERT returns from this helper only; the calling test carries on with a unit that
    // is not at work.
    ASSERT_EQ(Unit().stage, 2);
  }
  // The commands of opcode run, as text; of one character (the first argument) when given.
  std::vector<std::string> Texts(uint16_t opcode, int32_t character = 0) {
    // Built from the script's record of calls, so it holds nothing for a stretch run with
    // KeepRecords(false). Commands come out in the order they ran, which is why tests may look at
    // the first or back() entry.
    std::vector<std::string> out;
    for (const sim::ScriptCall& call : game.Script().Calls()) {
      if (call.opcode != opcode) continue;
      // Handle 0 stands for any character, and a command without arguments matches only then.
      if (character == 0 || (!call.args.empty() && call.args[0].integer == character)) out.push_back(call.Text());
    }
    return out;
  }
  float Health() { return game.PeekFloat(game.World().PlayerPed() + HostOffset::PedHealth); }
  // Frames of at most a second up to the tick until, each after before(), the unit at work
  // all along.
  void AtWorkUntil(uint64_t until, void (*before)(Scene&)) {
    // The last step is cut to what remains, so the loop ends exactly on the tick until: from
    // 149500 to 150000 it steps 500, not 1000. The caller's Frame(1) is then the first tick past
    // the limit.
    while (Now() < until) {
      // Runs ahead of each update, so the crew never decides on a frame where the condition it
      // restores, a burning fire or a distant CJ, has lapsed since the last one.
      before(*this);
      Frame(static_cast<uint32_t>(std::min<uint64_t>(1000, until - Now())));
      ASSERT_EQ(Unit().stage, 2);
    }
  }
  bool Logged(const std::string& line) {
    // Whole lines are compared here, whereas WholeScene::Run matches by the start of a line.
    const std::vector<std::string> lines = Lines();
    return std::count(lines.begin(), lines.end(), line) > 0;
  }
};

// [SECTION] Police

TEST(PoliceGuard, OfficersJoinCjsGroupAndLeaveItWhenTheyGo) {
  OSTRELLE_IN_RESET_PROCESS([] {
    Scene s;
    s.AtWork(0);
    // Handles are copied out now because they are still needed after the unit has moved on to
    // stage 3.
    const int32_t driver = s.Unit().driver, passenger = s.Unit().passenger;
    s.Frame();
    EXPECT_TRUE(s.world.InPlayerGroup(driver));
    EXPECT_TRUE(s.world.InPlayerGroup(passenger));
    EXPECT_EQ(s.Lines().back(), "services: the officers are guarding CJ");
    // A second working frame must not repeat the join command: the count stays at 2, one for each
    // officer.
    s.Frame();
    EXPECT_EQ(s.game.Script().Count(HostOpcode::SetGroupMember), 2) << "joined once";
    // The officers stand 7 east of the old spot, so both are now about 193 away, past the 120 they
    // tolerate.
    s.game.World().SetPlayerPosition(kGrove.x + 200.0f, kGrove.y, kGrove.z);
    s.Frame();
    EXPECT_EQ(s.Unit().stage, 3);
    EXPECT_FALSE(s.world.InPlayerGroup(driver));
    EXPECT_FALSE(s.world.InPlayerGroup(passenger));
    EXPECT_EQ(s.Lines().back(), "services: the officers stop guarding CJ - CJ left them behind");
  });
}

// One row of the guard's decisions: set prepares the world and a copy of the unit, then
// PoliceGuard is called at stageTick + firstMs and, if it is still guarding, at stageTick +
// secondMs. Rows where two reasons hold at once pin down which is reported.
struct GuardCase {
  const char* name;
  void (*set)(Scene&, ServiceUnit&);
  uint32_t firstMs, secondMs;  // the calls after the guard began (the second while guarding)
  const char* reason;          // null: still guarding
};

// Takes the handles from the unit's copy but kills the real characters, which is what the guard
// looks at.
void DownBoth(Scene& s, ServiceUnit& u) {
  s.world.KillChar(u.driver);
  s.world.KillChar(u.passenger);
}
void CjInACar(Scene& s, ServiceUnit&) {
  s.game.World().SeatPlayer(s.game.World().SpawnVehicle(411, kGrove.x, kGrove.y, kGrove.z));
}
// The driver goes dx east and the passenger dx north and 30 up, so both are the same flat distance
// from CJ.
void OfficersAt(Scene& s, ServiceUnit& u, float dx) {
  s.world.MoveChar(u.driver, kGrove.x + dx, kGrove.y, kGrove.z);
  s.world.MoveChar(u.passenger, kGrove.x, kGrove.y + dx, kGrove.z + 30.0f);  // height does not count
}

// Limits are passed only when exceeded: 180000 ms and 4000 ms still guard, 180001 and 4001 end it,
// and an officer at exactly 120 still counts as near. The time-up row has CJ in his car for 180001
// ms as well, so it also shows that the time limit is checked before the drive-off.
const GuardCase kGuards[] = {
    {"both_down_comes_first",
     [](Scene& s, ServiceUnit& u) {
       DownBoth(s, u);
       CjInACar(s, u);
     },
     0, 200000, "both officers down"},
    {"time_up_before_cj_drove_off", CjInACar, 0, 180001, "time up"},
    {"at_180s_still_guarding", [](Scene&, ServiceUnit&) {}, 0, 180000, nullptr},
    {"in_a_car_past_4000ms", CjInACar, 0, 4001, "CJ drove off"},
    {"in_a_car_exactly_4000ms", CjInACar, 0, 4000, nullptr},
    {"drove_off_before_left_behind",
     [](Scene& s, ServiceUnit& u) {
       CjInACar(s, u);
       // Backdating the tick makes the first call, at stageTick itself, find 4001 ms in the car.
       // With both officers 200 away the left-behind rule would fit too, so the reason logged
       // shows the order of the two checks.
       u.playerInCarTick = u.stageTick - 4001;  // seen in his car before
       OfficersAt(s, u, 200.0f);
     },
     0, 1, "CJ drove off"},
    {"no_officer_within_120", [](Scene& s, ServiceUnit& u) { OfficersAt(s, u, 120.5f); }, 0, 1, "CJ left them behind"},
    {"an_officer_at_120_keeps_guarding", [](Scene& s, ServiceUnit& u) { OfficersAt(s, u, 120.0f); }, 0, 1, nullptr},
    {"the_near_one_dead_the_far_one_too_far",
     [](Scene& s, ServiceUnit& u) {
       // The dead driver is still only 7 from CJ, so the row fails if bodies are counted as near;
       // the living passenger at 150 is beyond the limit.
       s.world.MoveChar(u.passenger, kGrove.x + 150.0f, kGrove.y, kGrove.z);
       s.world.KillChar(u.driver);
     },
     0, 1, "CJ left them behind"},
};

class GuardDecisions : public ::testing::TestWithParam<GuardCase> {};

TEST_P(GuardDecisions, InTheirOrder) {
  const GuardCase c = GetParam();
  OSTRELLE_IN_RESET_PROCESS([c] {
    Scene s;
    s.AtWork(0);
    // A copy, with the tick handed to PoliceGuard directly: hours or milliseconds can be tried
    // without advancing the clock, and without Update making decisions of its own in between.
    ServiceUnit u = s.Unit();
    c.set(s, u);
    ServiceDispatcher::PoliceGuard(u, kGrove, u.stageTick + c.firstMs);
    // A unit that has already left is not asked again; a second call could log another line and
    // hide the reason being checked.
    if (u.stage == 2) ServiceDispatcher::PoliceGuard(u, kGrove, u.stageTick + c.secondMs);
    if (c.reason) {
      EXPECT_EQ(u.stage, 3);
      EXPECT_EQ(s.Lines().back(), std::string("services: the officers stop guarding CJ - ") + c.reason);
    } else {
      EXPECT_EQ(u.stage, 2);
      EXPECT_EQ(s.Lines().back(), "services: the officers are guarding CJ");
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Table, GuardDecisions, ::testing::ValuesIn(kGuards), testsupport::RowName<GuardCase>);

TEST(PoliceGuard, GettingOutOfTheCarStartsTheCountOver) {
  OSTRELLE_IN_RESET_PROCESS([] {
    Scene s;
    s.AtWork(0);
    ServiceUnit u = s.Unit();
    const HostAddr car = s.game.World().SpawnVehicle(411, kGrove.x, kGrove.y, kGrove.z);
    s.game.World().SeatPlayer(car);
    ServiceDispatcher::PoliceGuard(u, kGrove, u.stageTick);
    // Vehicle 0 takes CJ out of the car.
    s.game.World().SeatPlayer(0);
    ServiceDispatcher::PoliceGuard(u, kGrove, u.stageTick + 3000);
    // 0 marks that CJ is not in a car, so the next time he gets in the count begins from that
    // tick.
    EXPECT_EQ(u.playerInCarTick, 0u);
    s.game.World().SeatPlayer(car);
    ServiceDispatcher::PoliceGuard(u, kGrove, u.stageTick + 5000);
    // He got back in at 5000, so 9000 is 4000 ms in the car and not over the limit. Had the count
    // run on from the first ride it would be 9000 ms and the officers would have left.
    ServiceDispatcher::PoliceGuard(u, kGrove, u.stageTick + 9000);
    EXPECT_EQ(u.stage, 2) << "4000 ms in the car, not more";
  });
}

// [SECTION] Fire

TEST(FireCrew, EachTakesTheNearestFireNobodyElseWorks) {
  // The farther fire is added first, so taking fires in list order would fail. From 2502 they are
  // 23 and 8 away; the first firefighter takes the 8, and the second must take the one left over
  // although it is farther for him too.
  OSTRELLE_IN_RESET_PROCESS([] {
    Scene s;
    s.world.AddFire(kGrove.x + 30.0f, kGrove.y, kGrove.z);
    s.world.AddFire(kGrove.x + 15.0f, kGrove.y, kGrove.z);
    s.AtWork(1);
    s.Frame(0);
    const ServiceUnit& u = s.Unit();
    EXPECT_FLOAT_EQ(u.firefighters[0].targetX, kGrove.x + 15.0f) << "the nearer";
    EXPECT_FLOAT_EQ(u.firefighters[1].targetX, kGrove.x + 30.0f) << "the other's is taken";
    // A firefighter's phase is 0 when idle, 1 while walking to his fire and 2 while spraying it.
    EXPECT_EQ(u.firefighters[0].phase, 1);
    EXPECT_EQ(u.firefighters[1].phase, 1);
  });
}

TEST(FireCrew, AFireBesideABusyColleaguesIsLeftToHim) {
  OSTRELLE_IN_RESET_PROCESS([] {
    Scene s;
    s.world.AddFire(kGrove.x + 15.0f, kGrove.y, kGrove.z);
    // Only 2 from the first fire, and so inside the radius of 3 that his colleague puts out when
    // he finishes. The fires 15 apart in the test above are shared out instead.
    s.world.AddFire(kGrove.x + 17.0f, kGrove.y, kGrove.z);
    s.AtWork(1);
    s.Frame(0);
    const ServiceUnit& u = s.Unit();
    EXPECT_EQ(u.firefighters[0].phase, 1);
    EXPECT_EQ(u.firefighters[1].phase, 0) << "stays idle";
    EXPECT_EQ(s.Texts(HostOpcode::TaskGoStraightToCoord).size(), 1u);
  });
}

struct WalkCase {
  const char* name;
  float fireX, fireY;
  // The expected walk ends 3.5 from the fire on the firefighter's side. For the fire at 2505 that
  // is 2501.5, half a unit behind him; for the one at y -1667 it is -1670.5. With the fire at his
  // own position there is no direction to keep, and the walk goes 3.5 east, to 2505.5.
  const char* order;
};

// The firefighters stand at 2502, -1687.
const WalkCase kWalks[] = {
    {"a_fire_east_of_him", kGrove.x + 10.0f, kGrove.y, "05D3(1000, 2501.5, -1687, 13.5, 6, 20000)"},
    {"a_fire_north_of_him", kCrewX, kGrove.y + 20.0f, "05D3(1000, 2502, -1670.5, 13.5, 6, 20000)"},
    {"a_fire_under_his_feet", kCrewX, kGrove.y, "05D3(1000, 2505.5, -1687, 13.5, 6, 20000)"},
};

class FireWalks : public ::testing::TestWithParam<WalkCase> {};

TEST_P(FireWalks, StopShortOnTheirOwnSide) {
  const WalkCase c = GetParam();
  OSTRELLE_IN_RESET_PROCESS([c] {
    Scene s;
    s.world.AddFire(c.fireX, c.fireY, kGrove.z);
    s.AtWork(1);
    s.Frame(0);
    const std::vector<std::string> walks = s.Texts(HostOpcode::TaskGoStraightToCoord);
    // Stops the test before the first element of an empty list is read.
    ASSERT_FALSE(walks.empty());
    EXPECT_EQ(walks[0], c.order);
  });
}

INSTANTIATE_TEST_SUITE_P(Table, FireWalks, ::testing::ValuesIn(kWalks), testsupport::RowName<WalkCase>);

// One fire 33 east of the crew, inside the scene: the driver walks to it.
struct FarFire : Scene {
  static constexpr float kFireX = kGrove.x + 40.0f;
  void Walking() {
    world.AddFire(kFireX, kGrove.y, kGrove.z);
    // It is about 34.5 from the crew against 33 for the fire at kFireX, so the first firefighter
    // still picks kFireX. Moving either fire can swap the two targets and break the tests built on
    // this.
    world.AddFire(kGrove.x - 10.0f, kGrove.y + 30.0f, kGrove.z);  // the passenger's
    AtWork(1);
    Frame(0);
    ASSERT_EQ(Unit().firefighters[0].phase, 1);
  }
};

TEST(FireCrew, SpraysFromWithin5p5) {
  OSTRELLE_IN_RESET_PROCESS([] {
    FarFire s;
    s.Walking();
    const int32_t ped = s.Unit().firefighters[0].ped;
    s.world.MoveChar(ped, FarFire::kFireX - 5.6f, kGrove.y, kGrove.z);
    s.Frame(0);
    EXPECT_EQ(s.Unit().firefighters[0].phase, 1) << "5.6 away";
    // Counted with the 9 of height he would be about 10.5 away, so this passes only when the
    // distance is measured flat.
    s.world.MoveChar(ped, FarFire::kFireX - 5.5f, kGrove.y, kGrove.z + 9.0f);
    s.Frame(0);
    EXPECT_EQ(s.Unit().firefighters[0].phase, 2) << "5.5 away, height aside";
  });
}

TEST(FireCrew, SpraysAfter12sEvenShortOfTheFire) {
  OSTRELLE_IN_RESET_PROCESS([] {
    FarFire s;
    s.Walking();
    const int32_t ped = s.Unit().firefighters[0].ped;
    // Held back every second: he never gets near.
    for (int i = 0; i < 12; ++i) {
      // Put back before each update, he is still 33 away whenever the distance is checked, which
      // leaves the elapsed time as the only reason to spray.
      s.world.MoveChar(ped, kCrewX, kGrove.y, kGrove.z);
      s.Frame(1000);
    }
    EXPECT_EQ(s.Unit().firefighters[0].phase, 1) << "12000 ms";
    s.world.MoveChar(ped, kCrewX, kGrove.y, kGrove.z);
    s.Frame(1);
    EXPECT_EQ(s.Unit().firefighters[0].phase, 2);
    // The spray is aimed 0.3 above the fire, 13.8 for 13.5, and its 3500 ms is the time the next
    // test waits. Filtering by his handle keeps the passenger's commands out.
    EXPECT_EQ(s.Texts(HostOpcode::TaskShootAtCoord, ped), (std::vector<std::string>{"0668(1000, 2535, -1687, 13.8, 3500)"}));
  });
}

TEST(FireCrew, TheSprayLasts3p5sThenPutsOutTheFire) {
  OSTRELLE_IN_RESET_PROCESS([] {
    FarFire s;
    s.Walking();
    // 3.5 away is where his walk would have ended, well within spraying range, so the next update
    // starts the spray at a known tick.
    s.world.MoveChar(s.Unit().firefighters[0].ped, FarFire::kFireX - 3.5f, kGrove.y, kGrove.z);
    s.Frame(0);
    ASSERT_EQ(s.Unit().firefighters[0].phase, 2);
    s.Frame(3500);
    EXPECT_EQ(s.Unit().firefighters[0].phase, 2);
    EXPECT_EQ(s.world.BurningFires().size(), 2u);
    s.Frame(1);
    EXPECT_EQ(s.Unit().firefighters[0].phase, 0);
    // Put out at the fire's own position with a radius of 3, which leaves the passenger's fire,
    // some 58 away, burning.
    EXPECT_EQ(s.Texts(HostOpcode::ExtinguishFiresNear)[0], "0980(2535, -1687, 13.5, 3)");
    EXPECT_EQ(s.world.BurningFires().size(), 1u);
  });
}

TEST(FireCrew, FiresTheGameCountsButDoesNotListAreFoughtAtTheSceneOnce) {
  OSTRELLE_IN_RESET_PROCESS([] {
    Scene s;
    s.world.AddUnlistedFire(kGrove.x + 8.0f, kGrove.y, kGrove.z);
    s.AtWork(1);
    // A second engine sent while the first is at work: it needs its own two updates to arrive and
    // get out, and works on the third.
    ASSERT_TRUE(ServiceDispatcher::Dispatch(1, {407, 277, 19}, kGrove, nullptr));
    s.world.MoveVehicle(s.Unit(1).vehicle, kGrove.x + 6.0f, kGrove.y, kGrove.z);
    s.Frame(0);
    EXPECT_EQ(s.Unit(0).firefighters[0].phase, 1);
    EXPECT_FLOAT_EQ(s.Unit(0).firefighters[0].targetX, kGrove.x + 5.0f) << "the scene's centre, the fire engine";
    s.Frame(0);  // the second engine's crew gets out
    s.Frame(0);
    EXPECT_EQ(s.Unit(1).firefighters[0].phase, 1) << "the second engine works its scene too";
    const std::vector<std::string> lines = s.Lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "services: the game counts 1 fires but its fire list shows none - working the scene"),
              1);
    // Sprayed from where he stands (within 5.5), then put out with the scene's radius.
    s.Frame(3501);
    const std::vector<std::string> putOut = s.Texts(HostOpcode::ExtinguishFiresNear);
    ASSERT_FALSE(putOut.empty());
    EXPECT_EQ(putOut[0], "0980(2500, -1687, 13.5, 45)");
    EXPECT_TRUE(s.world.BurningFires().empty());
  });
}

TEST(FireCrew, LeavesSixSecondsAfterTheLastFire) {
  OSTRELLE_IN_RESET_PROCESS([] {
    Scene s;
    s.AtWork(1);
    // The first working frame finds no fire and starts the wait, so the 6000 ms below run from
    // here and not from the arrival.
    s.Frame();
    EXPECT_EQ(s.Lines().back(), "services: no fires left near the scene");
    EXPECT_EQ(s.game.Script().Count(HostOpcode::TaskLookAbout), 2);
    s.Frame(6000);
    EXPECT_EQ(s.Unit().stage, 2) << "6000 ms";
    EXPECT_EQ(s.game.Script().Count(HostOpcode::TaskLookAbout), 2) << "said and looked about once";
    s.Frame(1);
    EXPECT_EQ(s.Unit().stage, 3);
  });
}

TEST(FireCrew, AFireThatFlaresUpAgainStartsTheWaitOver) {
  OSTRELLE_IN_RESET_PROCESS([] {
    Scene s;
    s.AtWork(1);
    s.Frame();
    s.Frame(5000);
    const int fire = s.world.AddFire(kGrove.x + 12.0f, kGrove.y, kGrove.z);
    ASSERT_GE(fire, 0);
    s.Frame(0);
    // 0 means no wait is running; a later frame without fires would begin a new one.
    EXPECT_EQ(s.Unit().noFiresTick, 0u);
    // 7000 ms have passed since the first "no fires" by now, so a wait that was not cancelled
    // would have sent the crew off.
    s.Frame(2000);
    EXPECT_EQ(s.Unit().stage, 2) << "past the first 6000 ms, the fire is fought";
  });
}

TEST(FireCrew, GivesUpAfter150sWithFiresStillBurning) {
  OSTRELLE_IN_RESET_PROCESS([] {
    Scene s;
    s.world.AddFire(kGrove.x + 12.0f, kGrove.y, kGrove.z);
    s.AtWork(1);
    // Whenever it is put out, it flares up again.
    s.AtWorkUntil(s.Unit().stageTick + 150000, [](Scene& w) {
      if (w.world.BurningFires().empty()) w.world.AddFire(kGrove.x + 12.0f, kGrove.y, kGrove.z);
    });
    s.Frame(1);
    EXPECT_EQ(s.Unit().stage, 3);
    EXPECT_FALSE(s.Logged("services: no fires left near the scene"));
  });
}

TEST(FireCrew, WithoutAVehicleOrADriverToStandAtTheyLeave) {
  OSTRELLE_IN_RESET_PROCESS([] {
    Scene s;
    s.world.AddFire(kGrove.x + 12.0f, kGrove.y, kGrove.z);
    s.AtWork(1);
    // With the vehicle gone and the driver dead there is no place to take as the scene's centre.
    // The crew leaves at the next update, though a fire burns and the passenger is alive.
    s.world.RemoveVehicle(s.Unit().vehicle);
    s.world.KillChar(s.Unit().driver);
    s.Frame();
    EXPECT_EQ(s.Unit().stage, 3);
    EXPECT_TRUE(s.Texts(HostOpcode::TaskGoStraightToCoord).empty());
  });
}

// [SECTION] Paramedic

TEST(Paramedic, AHealthyCjSendsTheAmbulanceAway) {
  OSTRELLE_IN_RESET_PROCESS([] {
    Scene s;
    s.AtWork(2);
    s.Frame();
    EXPECT_EQ(s.Lines().back(), "services: CJ needs no treatment");
    // Only the driver, handle 1000, looks about here, while both firefighters do so at a scene
    // without fires.
    EXPECT_EQ(s.Texts(HostOpcode::TaskLookAbout), (std::vector<std::string>{"05C9(1000, 5000)"}));
    s.Frame(6000);
    EXPECT_EQ(s.Unit().stage, 2);
    s.Frame(1);
    EXPECT_EQ(s.Unit().stage, 3);
  });
}

TEST(Paramedic, WalksUpToCjWithAnOrderEveryThreeSeconds) {
  OSTRELLE_IN_RESET_PROCESS([] {
    Scene s;
    s.game.World().SetPlayerHealth(40);
    s.AtWork(2);
    // Moved only once the crew is out, so the medic starts 107 away and is still walking when the
    // second order is due.
    s.game.World().SetPlayerPosition(kGrove.x - 100.0f, kGrove.y, kGrove.z);
    s.Frame();
    EXPECT_EQ(s.Texts(HostOpcode::TaskGotoChar), (std::vector<std::string>{"05D9(1000, 1, 20000, 1.5)"}));
    // Exactly 3000 ms after the first order is too soon; one more millisecond brings the second.
    s.Frame(3000);
    EXPECT_EQ(s.game.Script().Count(HostOpcode::TaskGotoChar), 1);
    s.Frame(1);
    EXPECT_EQ(s.game.Script().Count(HostOpcode::TaskGotoChar), 2);
    const sim::SimScriptChar medic = s.world.Chars()[0];
    EXPECT_LT(medic.position.x, kCrewX - 10.0f) << "he walks";
  });
}

struct ReachCase {
  const char* name;
  float distance;
  bool inCar;
  bool treats;
};

// Coordinates near 2497 can only be held in steps of about 0.00024, so the 2.2 row really places
// the medic about 2.19995 from CJ. The car row is well within reach, which leaves the car as the
// only reason not to treat.
const ReachCase kReaches[] = {
    {"within_2p2_on_foot", 2.2f, false, true},
    {"beyond_2p2", 2.3f, false, false},
    {"within_2p2_in_a_car", 1.0f, true, false},
};

class TreatmentReach : public ::testing::TestWithParam<ReachCase> {};

TEST_P(TreatmentReach, StartsBesideCjOnFoot) {
  const ReachCase c = GetParam();
  OSTRELLE_IN_RESET_PROCESS([c] {
    Scene s;
    // Set before the first working frame: with full health the crew would answer that no treatment
    // is needed and never walk up.
    s.game.World().SetPlayerHealth(40);
    s.AtWork(2);
    if (c.inCar) s.game.World().SeatPlayer(s.game.World().SpawnVehicle(411, kGrove.x, kGrove.y, kGrove.z));
    s.world.MoveChar(s.Unit().driver, kGrove.x + c.distance, kGrove.y, kGrove.z);
    s.Frame(0);
    EXPECT_EQ(s.Unit().busy, c.treats ? 1 : 0);
    if (c.treats) {
      EXPECT_EQ(s.Lines().back(), "services: the paramedic is treating CJ (40 of 100)");
      EXPECT_EQ(s.Texts(HostOpcode::TaskPlayAnim), (std::vector<std::string>{"0605(1000, \"IDLE_chat\", \"ped\", 4, 1, 0, 0, 0, -1)"}));
      // The passenger only looks on, for 4500 ms, as long as the treatment lasts.
      EXPECT_EQ(s.Texts(HostOpcode::TaskLookAtChar), (std::vector<std::string>{"05BF(1001, 1, 4500)"}));
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Table, TreatmentReach, ::testing::ValuesIn(kReaches), testsupport::RowName<ReachCase>);

// CJ at 40 of 100 with the paramedic beside him: the treatment has begun.
struct Treating : Scene {
  void Begin() {
    game.World().SetPlayerHealth(40);
    AtWork(2);
    world.MoveChar(Unit().driver, kGrove.x + 1.0f, kGrove.y, kGrove.z);
    Frame(0);
    ASSERT_EQ(Unit().busy, 1);
  }
};

TEST(Paramedic, TreatmentRaisesHealthOverFourAndAHalfSeconds) {
  OSTRELLE_IN_RESET_PROCESS([] {
    Treating s;
    s.Begin();
    s.Frame(2250);
    // Health climbs in proportion to time from where it began: halfway through the 4500 ms, 40 +
    // 60 / 2 = 70.
    EXPECT_FLOAT_EQ(s.Health(), 70.0f);
    s.game.World().SetPlayerHealth(95.0f);  // health rising on its own
    // 3375 ms in, three quarters of the way, the treatment's own value is 40 + 45 = 85. It is not
    // written because CJ already has more.
    s.Frame(1125);
    EXPECT_FLOAT_EQ(s.Health(), 95.0f) << "85 would lower it";
    // 4499 ms in, one short of the end; the next millisecond sets full health and sends the crew
    // off.
    s.Frame(1124);
    EXPECT_EQ(s.Unit().stage, 2);
    s.Frame(1);
    EXPECT_FLOAT_EQ(s.Health(), 100.0f);
    EXPECT_EQ(s.Unit().stage, 3);
    EXPECT_EQ(s.Lines().back(), "services: CJ treated");
  });
}

TEST(Paramedic, CjWalkingAwayInterruptsAndTheTreatmentStartsOver) {
  OSTRELLE_IN_RESET_PROCESS([] {
    Treating s;
    s.Begin();
    s.Frame(2250);
    s.game.World().SetPlayerPosition(kGrove.x - 3.1f, kGrove.y, kGrove.z);  // 4.1 from him
    s.Frame(0);
    EXPECT_EQ(s.Unit().busy, 0);
    EXPECT_EQ(s.Texts(HostOpcode::ClearCharTasks).back(), "0687(1000)");
    s.game.World().SetPlayerPosition(kGrove.x, kGrove.y, kGrove.z);
    s.Frame(0);
    EXPECT_EQ(s.Unit().busy, 1);
    // The new treatment takes its starting health afresh and keeps the 30 points already gained.
    EXPECT_EQ(s.Lines().back(), "services: the paramedic is treating CJ (70 of 100)");
    s.Frame(2250);
    // Half of a new 4500 ms from 70 gives 70 + 30 / 2 = 85. Had the first treatment simply
    // resumed, its full time would be over and CJ would be at 100.
    EXPECT_FLOAT_EQ(s.Health(), 85.0f);
  });
}

TEST(Paramedic, ThePassengerTakesOverFromADeadDriver) {
  OSTRELLE_IN_RESET_PROCESS([] {
    Scene s;
    s.game.World().SetPlayerHealth(40);
    s.AtWork(2);
    s.world.KillChar(s.Unit().driver);
    // Only the passenger is moved beside CJ, so the treatment can begin only if he has become the
    // medic.
    s.world.MoveChar(s.Unit().passenger, kGrove.x + 1.0f, kGrove.y, kGrove.z);
    s.Frame(0);
    EXPECT_EQ(s.Unit().busy, 1);
    EXPECT_EQ(s.Texts(HostOpcode::TaskTurnCharToFaceChar), (std::vector<std::string>{"0639(1001, 1)"}));
    EXPECT_TRUE(s.Texts(HostOpcode::TaskLookAtChar).empty()) << "no second medic";
  });
}

TEST(Paramedic, LeavesAfter120sWithoutReachingCj) {
  OSTRELLE_IN_RESET_PROCESS([] {
    Scene s;
    s.game.World().SetPlayerHealth(40);
    s.AtWork(2);
    // CJ keeps out of reach.
    s.AtWorkUntil(s.Unit().stageTick + 120000, [](Scene& w) {
      // CJ is set 50 west of wherever the medic has got to, so he is out of the 2.2 reach at each
      // update and only the 120 s limit ends the visit.
      w.game.World().SetPlayerPosition(w.world.Chars()[0].position.x - 50.0f, kGrove.y, kGrove.z);
    });
    s.Frame(1);
    EXPECT_EQ(s.Unit().stage, 3);
  });
}

TEST(Paramedic, WithoutCjsHandleTheCrewLeaves) {
  OSTRELLE_IN_RESET_PROCESS([] {
    Scene s;
    s.game.World().SetPlayerHealth(40);
    s.AtWork(2);
    ServiceUnit u = s.Unit();
    // CJ's health is low, so the crew would otherwise walk up to him; without his handle there is
    // nobody to name in that order and none is given.
    s.game.World().SetPlayerPresent(false);
    ServiceDispatcher::Paramedic(u, kGrove, u.stageTick + 1);
    EXPECT_EQ(u.stage, 3);
    EXPECT_EQ(s.game.Script().Count(HostOpcode::TaskGotoChar), 0);
  });
}

// [SECTION] Whole scenes

// Requested by phone, the vehicle drives in from 200 units away, the crew works and drives
// off; lines is what the log says, in order, by the start of each line.
struct WholeScene : Scene {
  void Run(int32_t kind, void (*during)(WholeScene&, int frame), const std::vector<std::string>& lines) {
    // Here the vehicles drive themselves, where AtWork puts them beside CJ by hand.
    world.SetCarsDrive(true);
    ServiceDispatcher::Request(kind);
    // No unit need exist before the first update, hence the exception for frame 0. After that an
    // empty list means the scene is over, and 1500 frames of 100 ms stop a scene that never ends
    // after 150 s.
    for (int frame = 0; frame < 1500 && (frame == 0 || !ServiceDispatcher::Units().empty()); ++frame) {
      during(*this, frame);
      Frame(100);
    }
    EXPECT_TRUE(ServiceDispatcher::Units().empty());
    const std::vector<std::string> got = Lines();
    size_t at = 0;
    for (const std::string& line : got) {
      // Moves on to the next expected line only when the current one is found, so the order is
      // checked while other log lines may stand in between.
      if (at < lines.size() && line.rfind(lines[at], 0) == 0) ++at;
    }
    EXPECT_EQ(at, lines.size()) << "missing: " << (at < lines.size() ? lines[at] : "") << "\n"
                                << testing::PrintToString(got);
    EXPECT_TRUE(game.Faults().empty());
  }
};

TEST(WholeScenes, PoliceGuardCjUntilHeDrivesOff) {
  OSTRELLE_IN_RESET_PROCESS([] {
    WholeScene s;
    s.Run(
        0,
        [](WholeScene& w, int frame) {
          // 15 s after the request; the officers then leave once he has been in the car for more
          // than 4 s.
          if (frame == 150) w.game.World().SeatPlayer(w.game.World().SpawnVehicle(411, kGrove.x, kGrove.y, kGrove.z));
        },
        {"services: police requested", "services: vehicle 596 with crew 280 sent from 2695, -1687, 13",
         "services: vehicle 596 arrived after", "services: the officers are guarding CJ",
         "services: the officers stop guarding CJ - CJ drove off", "services: vehicle 596 left the scene after"});
    EXPECT_EQ(s.game.Script().Count(HostOpcode::SetGroupMember), 2);
    EXPECT_EQ(s.game.Script().Count(HostOpcode::RemoveCharFromGroup), 2);
  });
}

TEST(WholeScenes, FirefightersPutOutTheFireAndDriveOff) {
  OSTRELLE_IN_RESET_PROCESS([] {
    WholeScene s;
    s.world.AddFire(kGrove.x + 10.0f, kGrove.y + 6.0f, kGrove.z);
    s.Run(1, [](WholeScene&, int) {},
          {"services: fire requested", "services: vehicle 407 with crew 277 sent from", "services: vehicle 407 arrived after",
           "services: no fires left near the scene", "services: vehicle 407 left the scene after"});
    EXPECT_TRUE(s.world.BurningFires().empty());
    EXPECT_GE(s.game.Script().Count(HostOpcode::TaskShootAtCoord), 1);
    EXPECT_EQ(s.game.Script().Count(HostOpcode::GiveWeaponToChar), 2);
  });
}

TEST(WholeScenes, AParamedicTreatsCjAndTheyDriveOff) {
  OSTRELLE_IN_RESET_PROCESS([] {
    WholeScene s;
    s.game.World().SetPlayerHealth(40);
    s.Run(2, [](WholeScene&, int) {},
          {"services: medical requested", "services: vehicle 416 with crew 274 sent from",
           "services: vehicle 416 arrived after", "services: the paramedic is treating CJ (40 of 100)",
           "services: CJ treated", "services: vehicle 416 left the scene after"});
    EXPECT_FLOAT_EQ(s.Health(), 100.0f);
  });
}

// [SECTION] A frame's cost

// Officers guarding, firefighters walking to a fire and a paramedic treating CJ: once the
// scene runs, a frame of the units allocates nothing. The simulated game keeps no records of
// the commands meanwhile: keeping them is the test's cost, not the plug-in's.
TEST(CrewFrames, AllocateNothing) {
  OSTRELLE_IN_RESET_PROCESS([] {
    Scene s;
    s.game.World().SetPlayerHealth(20);
    s.world.AddFire(kGrove.x + 40.0f, kGrove.y, kGrove.z);
    // Sent in the order 0, 1, 2, so Unit(i) is the unit of kind i in the rest of the test.
    for (int32_t kind : {0, 1, 2}) ASSERT_TRUE(ServiceDispatcher::Dispatch(kind, ServiceDispatcher::CrewFor(kind, 596), kGrove, nullptr));
    for (size_t i = 0; i < 3; ++i) s.world.MoveVehicle(s.Unit(i).vehicle, kGrove.x + 5.0f, kGrove.y, kGrove.z);
    s.Frame();
    s.Frame();
    // Placed before the first working frame, so the treatment starts in that frame and the counted
    // ones fall inside it.
    s.world.MoveChar(s.Unit(2).driver, kGrove.x + 1.0f, kGrove.y, kGrove.z);
    s.Frame();
    ASSERT_EQ(s.Unit(1).firefighters[0].phase, 1);
    ASSERT_EQ(s.Unit(2).busy, 1);
    s.game.Script().KeepRecords(false);
    // A few frames run uncounted, so that memory taken once on the way to a steady state is not
    // charged to the frames measured.
    for (int i = 0; i < 3; ++i) s.Frame();
    const uint64_t before = AllocationCounter::Count();
    // 20 frames are 660 ms, much less than the 4500 ms treatment or the 12 s walking limit, so no
    // unit changes what it is doing while allocations are counted.
    for (int i = 0; i < 20; ++i) s.Frame();
    EXPECT_EQ(AllocationCounter::Count() - before, 0u);
    s.game.Script().KeepRecords(true);
    EXPECT_EQ(s.Unit(1).firefighters[0].phase, 1) << "still walking";
    EXPECT_EQ(s.Unit(2).busy, 1) << "still treating";
    // Shows that the measured frames did real work: health rose from 20 while nothing was
    // allocated.
    EXPECT_GT(s.Health(), 20.0f);
  });
}

}  // namespace
