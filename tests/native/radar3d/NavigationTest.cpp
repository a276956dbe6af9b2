// Navigation's destinations over the simulated game and its clock: route lists from other
// modules, the player's waypoint on the pause map, the objective point, arrival and the
// refusal of a destination just reached; and where the player is.
#include "radar3d/Navigation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "sim/SimWorld.h"
#include "tests/native/radar3d/NavigationFixtures.h"

namespace {

using radar3d::Destination;
using testsupport::Line;
using testsupport::NavigationGame;

// [SECTION] Destination scenarios

struct NavigationScenario {
  const char* name;
  std::function<void(NavigationGame&)> play;
  std::vector<std::string> lines;  // every line the scenario logs, in order
  Destination ribbon;              // where the ribbon leads at the end
};

// Inactive by default; the runner then skips comparing position, kind and source.
const Destination kNoRibbon{};
const std::string kRibbonDown = "radar3d: no destination left; the ribbon is down";

// The two lines of a GPS list taken as the new destination.
std::vector<std::string> GpsListTaken(const char* where) {
  // The ribbon's line comes before the list's own line. Scenarios compare the log in order, so
  // swapping the two would fail each scenario that uses this helper.
  return {Line("radar3d: the ribbon now leads to the gps destination %s", where),
          Line("radar3d: gps destination %s from server", where)};
}

std::vector<std::string> NavigationJoin(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> lines;
  for (const std::vector<std::string>& part : parts) lines.insert(lines.end(), part.begin(), part.end());
  return lines;
}

Destination GpsAt(float x, float y, int32_t source) { return {x, y, true, source, radar3d::RouteKindGps}; }

// Starts at 1 because the list for 1000 is the one dropped from the full queue. The remaining
// eight run from 1100 to 1800, each logging its pair of lines.
std::vector<std::string> NineListsLines() {
  std::vector<std::string> lines;
  for (int i = 1; i < 9; ++i) {
    const std::vector<std::string> taken = GpsListTaken(Line("%d.0, 0.0", 1000 + 100 * i).c_str());
    lines.insert(lines.end(), taken.begin(), taken.end());
  }
  return lines;
}

// Re-sends the list every second for six seconds: each one keeps the refusal.
void ResendForSixSeconds(NavigationGame& g, float x, float y) {
  // Six seconds outlast the five-second expiry, so the refusal survives only if each re-send
  // starts the five seconds afresh.
  for (int i = 0; i < 6; ++i) {
    g.Wait(1000);
    g.Gps(x, y);
    g.Tick();
  }
}

// Each scenario starts from an empty navigation state with the player at the origin. Its lines are
// the complete log, so a step that should be silent is checked by the absence of a line for it.
const NavigationScenario kNavigationScenarios[] = {
    {"two GPS lists in one tick: both taken in order, the second replaces the first",
     [](NavigationGame& g) {
       // Both lists wait for the same tick, yet each logs its pair: the first is really taken
       // before the second replaces it, not skipped.
       g.Gps(1000, 0);
       g.Gps(2000, 0);
       g.Tick();
     },
     NavigationJoin({GpsListTaken("1000.0, 0.0"),
           {"radar3d: the ribbon now leads to the gps destination 2000.0, 0.0",
            "radar3d: gps destination 2000.0, 0.0 from server"}}),
     GpsAt(2000, 0, radar3d::SourceRouteList)},

    {"nine lists before a tick: the oldest is dropped, eight are taken",
     [](NavigationGame& g) {
       for (int i = 0; i < 9; ++i) g.Gps(1000 + 100.0f * i, 0);
       g.Tick();
     },
     NineListsLines(), GpsAt(1800, 0, radar3d::SourceRouteList)},

    {"the same list again changes nothing",
     [](NavigationGame& g) {
       g.Gps(1000, 0);
       g.Tick();
       // Just 1.5 units from the destination held, so it counts as the same one. The ribbon keeps
       // the first position, 1000, and does not move to 1001.5.
       g.Gps(1001.5f, 0);
       g.Tick();
     },
     GpsListTaken("1000.0, 0.0"),
     GpsAt(1000, 0, radar3d::SourceRouteList)},

    {"a destination reached is refused while re-sent, then expires five seconds after the last",
     [](NavigationGame& g) {
       g.Gps(1000, 0);
       g.Tick();
       g.Player(980, 0);  // 20 units: within the 25 of a destination without a route
       g.Tick();
       // Back at the origin, so that the list accepted at the end is not reached at once.
       g.Player(0, 0);
       g.Wait(3000);
       g.Gps(1020, 0);  // 20 units from the one reached
       g.Tick();
       ResendForSixSeconds(g, 1020, 0);
       // Counting from the arrival, lists come at 3 seconds and then at 4 to 9. At 13.999 seconds
       // the last is 4999 ms old and nothing is logged; one millisecond later the refusal expires,
       // and the same list is taken as new.
       g.Wait(4999);
       g.Tick();
       g.Wait(1);
       g.Tick();
       g.Gps(1020, 0);
       g.Tick();
     },
     NavigationJoin({GpsListTaken("1000.0, 0.0"),
           {kRibbonDown,
            "radar3d: gps destination reached, navigation ended",
            "radar3d: nothing has asked for the last gps destination in 5 seconds; it may be set again"},
           GpsListTaken("1020.0, 0.0")}),
     GpsAt(1020, 0, radar3d::SourceRouteList)},

    {"a list 26 units from a destination reached is a new destination",
     [](NavigationGame& g) {
       g.Mission(1000, 0);
       g.Tick();
       // Ten units away is within 25, so the destination is reached. The player then has to leave:
       // from here the next one, at y 26, would be only 16 units off and would be reached as well.
       g.Player(1000, 10);
       g.Tick();
       g.Player(0, 0);
       g.Mission(1000, 26);
       g.Tick();
     },
     {"radar3d: the ribbon now leads to the mission destination 1000.0, 0.0",
      "radar3d: mission objective 1000.0, 0.0 from server",
      kRibbonDown,
      "radar3d: mission destination reached, navigation ended",
      "radar3d: the ribbon now leads to the mission destination 1000.0, 26.0",
      "radar3d: mission objective 1000.0, 26.0 from server"},
     {1000, 26, true, radar3d::SourceRouteList, radar3d::RouteKindMission}},

    {"mission over GPS, and back to the GPS destination when the mission is cleared",
     [](NavigationGame& g) {
       g.Gps(1000, 0);
       g.Mission(0, 1000);
       g.Tick();
       // The new GPS destination is recorded and logged without a ribbon line, because the mission
       // still leads. Clearing the mission must then bring up 1500, not the earlier 1000.
       g.Gps(1500, 0);  // under the mission: the ribbon stays
       g.Tick();
       g.CancelMission();
       g.Tick();
     },
     NavigationJoin({GpsListTaken("1000.0, 0.0"),
           {"radar3d: the ribbon now leads to the mission destination 0.0, 1000.0",
            "radar3d: mission objective 0.0, 1000.0 from server",
            "radar3d: gps destination 1500.0, 0.0 from server",
            "radar3d: the ribbon now leads to the gps destination 1500.0, 0.0",
            "radar3d: mission objective cleared"}}),
     GpsAt(1500, 0, radar3d::SourceRouteList)},

    {"a cancel withdraws only what a list set",
     [](NavigationGame& g) {
       // The first argument is the waypoint's handle; later scenarios pass 0 to remove it.
       g.game.World().SetMapWaypoint(7, 0, -1000);
       g.Tick();
       // Both cancels are silent: the GPS destination came from the map marker, not from a list,
       // and there is no mission to withdraw.
       g.CancelGps();
       g.CancelMission();
       g.Tick();
     },
     {"radar3d: the ribbon now leads to the gps destination 0.0, -1000.0",
      "radar3d: map marker set at 0.0, -1000.0"},
     GpsAt(0, -1000, radar3d::SourceMapMarker)},

    {"a waypoint under a list's destination is noted, and restored once the list cancels",
     [](NavigationGame& g) {
       g.Gps(1000, 0);
       g.Tick();
       g.game.World().SetMapWaypoint(7, 0, -1000);
       g.Tick();
       // A second tick with the waypoint unchanged must not note it again.
       g.Tick();
       // One tick handles both halves: the ribbon goes down with the list's destination, then
       // rises again for the waypoint noted earlier. The four log lines keep that order.
       g.CancelGps();
       g.Tick();
     },
     NavigationJoin({GpsListTaken("1000.0, 0.0"),
           {"radar3d: map marker at 0.0, -1000.0 noted; the server's destination keeps navigation",
            kRibbonDown,
            "radar3d: gps destination cancelled; the player's own waypoint stands",
            "radar3d: the ribbon now leads to the gps destination 0.0, -1000.0",
            "radar3d: restoring the map marker at 0.0, -1000.0"}}),
     GpsAt(0, -1000, radar3d::SourceMapMarker)},

    {"a waypoint within 25 units of the list's destination takes it over",
     [](NavigationGame& g) {
       g.Gps(1000, 0);
       g.Tick();
       // Ten units from the list's 1000, so the marker is not merely noted. The destination moves
       // to 1010 and its source becomes the map marker.
       g.game.World().SetMapWaypoint(7, 1010, 0);
       g.Tick();
     },
     NavigationJoin({GpsListTaken("1000.0, 0.0"),
           {"radar3d: the ribbon now leads to the gps destination 1010.0, 0.0",
            "radar3d: map marker set at 1010.0, 0.0"}}),
     GpsAt(1010, 0, radar3d::SourceMapMarker)},

    {"a waypoint removed while the list's destination stands leaves navigation alone",
     [](NavigationGame& g) {
       g.Gps(1000, 0);
       g.Tick();
       g.game.World().SetMapWaypoint(7, 0, -1000);
       g.Tick();
       // The noted waypoint is forgotten here, so the later cancel has nothing to restore and logs
       // that marker and route are cleared.
       g.game.World().SetMapWaypoint(0, 0, 0);
       g.Tick();
       g.CancelGps();
       g.Tick();
     },
     NavigationJoin({GpsListTaken("1000.0, 0.0"),
           {"radar3d: map marker at 0.0, -1000.0 noted; the server's destination keeps navigation",
            "radar3d: map marker cleared; navigation is elsewhere and stands",
            kRibbonDown,
            "radar3d: gps destination cancelled; marker and route cleared"}}),
     kNoRibbon},

    {"removing the waypoint that led ends navigation, and a list re-sending it is refused",
     [](NavigationGame& g) {
       g.game.World().SetMapWaypoint(7, 1000, 0);
       g.Tick();
       g.game.World().SetMapWaypoint(0, 0, 0);
       g.Tick();
       // The refusal covers 1010, ten units from the waypoint removed. The second list comes 5
       // seconds after the removal but 3 after the first list, so the refusal still holds. It
       // expires after 5 more seconds without a request.
       g.Wait(2000);
       g.Gps(1010, 0);
       g.Tick();
       g.Wait(3000);
       g.Gps(1010, 0);
       g.Tick();
       g.Wait(5000);
       g.Tick();
     },
     {"radar3d: the ribbon now leads to the gps destination 1000.0, 0.0",
      "radar3d: map marker set at 1000.0, 0.0",
      kRibbonDown,
      "radar3d: map marker cleared at 1000.0, 0.0 - navigation ended and re-sends of it refused",
      "radar3d: nothing has asked for the last gps destination in 5 seconds; it may be set again"},
     kNoRibbon},

    {"a waypoint left on a destination reached keeps it refused",
     [](NavigationGame& g) {
       g.game.World().SetMapWaypoint(7, 1000, 0);
       g.Tick();
       // Twenty units off counts as reached. The waypoint is left in place, so ten seconds pass
       // with neither an expiry line nor a new destination.
       g.Player(1000, 20);
       g.Tick();
       g.Player(0, 0);
       g.Wait(10000);
       g.Tick();
     },
     {"radar3d: the ribbon now leads to the gps destination 1000.0, 0.0",
      "radar3d: map marker set at 1000.0, 0.0",
      kRibbonDown,
      "radar3d: gps destination reached, navigation ended"},
     kNoRibbon},

    {"a new waypoint handle is taken once its position reads whole",
     [](NavigationGame& g) {
       // The handle must not be marked as handled while its position is unreadable. It is 7 in
       // both calls, so otherwise the second tick would see no change and miss the waypoint.
       g.game.World().SetMapWaypoint(7, std::nanf(""), 0);
       g.Tick();
       g.game.World().SetMapWaypoint(7, 500, -500);
       g.Tick();
     },
     {"radar3d: the ribbon now leads to the gps destination 500.0, -500.0",
      "radar3d: map marker set at 500.0, -500.0"},
     GpsAt(500, -500, radar3d::SourceMapMarker)},
};

// Fresh game processes stay where the radar's renderer and capture, built once a run, and its maps
// and route-search threads last as long as the process.
TEST(Navigation, DestinationScenarios) {
  for (const NavigationScenario& s : kNavigationScenarios) {
    SCOPED_TRACE(s.name);
    // Navigation state, queues and log outlive a NavigationGame object, so a shared process would
    // carry one scenario's refusals into the next.
    OSTRELLE_EXPECT_IN_FRESH_PROCESS([&] {
      NavigationGame g;
      s.play(g);
      EXPECT_EQ(g.Lines(), s.lines);
      const Destination ribbon = NavigationGame::Ribbon();
      EXPECT_EQ(ribbon.active, s.ribbon.active);
      if (s.ribbon.active) {
        EXPECT_EQ(ribbon.x, s.ribbon.x);
        EXPECT_EQ(ribbon.y, s.ribbon.y);
        EXPECT_EQ(ribbon.kind, s.ribbon.kind);
        EXPECT_EQ(ribbon.source, s.ribbon.source);
      }
      EXPECT_TRUE(g.game.Faults().empty());
    });
  }
}

TEST(Navigation, ClearingADestinationResetsItsWholeRecord) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    NavigationGame g;
    g.Mission(1000, 500);
    g.Tick();
    // Called directly, without a tick, so the record and the ribbon must both be reset by the call
    // itself.
    radar3d::ClearDestination(radar3d::RouteKindMission);
    const Destination mission = radar3d::NavigationState::Get().mission;
    EXPECT_FALSE(mission.active);
    EXPECT_EQ(mission.source, radar3d::SourceNone);
    EXPECT_EQ(mission.x, 0.0f);
    EXPECT_EQ(mission.y, 0.0f);
    // Kind says whose record this is, so it survives the reset while position, source and the
    // active flag go back to their empty values.
    EXPECT_EQ(mission.kind, radar3d::RouteKindMission) << "the record stays the mission's";
    EXPECT_FALSE(radar3d::NavigationState::Get().ribbon.active);
  });
}

// A clock the test sets outright, which lets it start just below the 32-bit limit.
uint32_t g_navigationNow = 0;
uint32_t TestClock() { return g_navigationNow; }

TEST(Navigation, ARefusalExpiresFiveSecondsLaterAcrossTheClockWrapping) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    NavigationGame g;
    radar3d::SetNavigationClock(TestClock);
    // Adding 5000 to this gives 904 after the wrap. Elapsed time by unsigned subtraction still
    // comes out as 5000, while comparing the clock with a stored deadline of 904 would call the
    // refusal expired at once.
    const uint32_t reached = 0xFFFFF000u;  // the tick count wraps 4096 ms later
    g_navigationNow = reached;
    g.Gps(1000, 0);
    g.Tick();
    g.Player(1000, 0);
    g.Tick();
    g.Player(0, 0);
    // Drops the lines for taking and reaching the destination, so what follows is the expiry
    // alone.
    g.NewLines();
    g_navigationNow = reached + 4999;
    g.Tick();
    EXPECT_TRUE(g.NewLines().empty());
    g_navigationNow = reached + 5000;
    g.Tick();
    EXPECT_EQ(g.NewLines(), (std::vector<std::string>{
                                "radar3d: nothing has asked for the last gps destination in 5 seconds; it may be set "
                                "again"}));
  });
}

// [SECTION] Arrival with a route: the radius grows with the route's gap

TEST(Navigation, ArrivalRadiusGrowsWithTheRoutesGapUpTo175Units) {
  // The radius is the 25 units used without a route plus the gap, capped at 175. A gap of 60 gives
  // 85; a gap of 400 would give 425 and is cut to 175. Each pair of distances lies one unit
  // outside the radius and exactly on it.
  struct Case {
    const char* name;
    float roadEnd, destination;  // along x, the road from the origin
    float notYet, reached;       // distances from the destination
  };
  const Case cases[] = {
      {"gap 60", 100, 160, 86, 85},
      {"gap 400", 1000, 1400, 176, 175},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OSTRELLE_EXPECT_IN_FRESH_PROCESS([&] {
      NavigationGame g;
      testsupport::FillRoad({{0, 0}, {c.roadEnd, 0}});
      g.Gps(c.destination, 0);
      g.Tick();
      // Capture takes a position of its own and does not move the player, who stays at the origin
      // while the route is built from there.
      g.Capture(0, 0);
      g.Release();
      ASSERT_TRUE(NavigationGame::Route());
      EXPECT_EQ(NavigationGame::Route()->gap, c.destination - c.roadEnd);
      // Distance is measured to the destination, not to the road's end. In the first case the
      // player stands at 160 - 86 = 74, still on the road, and arrives at 75.
      g.Player(c.destination - c.notYet, 0);
      g.Tick();
      EXPECT_TRUE(NavigationGame::Ribbon().active);
      g.NewLines();
      g.Player(c.destination - c.reached, 0);
      g.Tick();
      EXPECT_EQ(g.NewLines(), (std::vector<std::string>{kRibbonDown,
                                                        "radar3d: gps destination reached, navigation ended"}));
      EXPECT_FALSE(NavigationGame::Route()) << "a new target drops the route";
    });
  }
}

// [SECTION] The objective point, from a test publisher

struct Published {
  bool present = false;
  float x = 0, y = 0;
  uint32_t ageMs = 0;
  int32_t colour = 0;
};
// The publisher is a plain function without captures, so the point it hands out lives at file
// level and tests change it between ticks.
Published g_published;

bool ReadPublished(float point[2], uint32_t& ageMs, int32_t& colour) {
  // With nothing published the outputs stay untouched and the result alone tells the caller.
  if (!g_published.present) return false;
  point[0] = g_published.x;
  point[1] = g_published.y;
  ageMs = g_published.ageMs;
  colour = g_published.colour;
  return true;
}

// Installs the publisher after the base constructor has set up navigation; until a test publishes,
// it reports no point.
struct ObjectiveGame : NavigationGame {
  ObjectiveGame() { radar3d::SetObjectiveSource(ReadPublished); }
  void Publish(float x, float y, uint32_t ageMs, int32_t colour) { g_published = {true, x, y, ageMs, colour}; }
  static uint32_t Colour() { return radar3d::NavigationState::Get().objectiveColour.load(); }
};

TEST(NavigationObjective, AFreshPointLeadsTheMissionRibbonAndAStaleOneTakesItDown) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    ObjectiveGame g;
    // An age of 4000 ms is still fresh and 4001 is stale, so the two publications sit on either
    // side of the limit.
    g.Publish(0, 1500, 4000, 0x0000FF00);
    g.Tick();
    EXPECT_EQ(ObjectiveGame::Colour(), 0xFF00FF00u) << "the colour's alpha forced opaque";
    g.Tick();  // the same point again: nothing new
    g.Publish(0, 1500, 4001, 0x0000FF00);
    g.Tick();
    // A second tick on the stale point, and then one with no point at all, add no lines: the
    // ribbon is taken down once.
    g.Tick();
    g_published.present = false;
    g.Tick();
    EXPECT_EQ(g.Lines(), (std::vector<std::string>{
                             "radar3d: the ribbon now leads to the mission destination 0.0, 1500.0",
                             "radar3d: objective marker at 0.0, 1500.0 taken as the mission destination",
                             kRibbonDown,
                             "radar3d: objective marker gone; the mission ribbon is down"}));
    EXPECT_EQ(ObjectiveGame::Colour(), 0xFF00FF00u) << "kept while no fresh point says otherwise";
  });
}

TEST(NavigationObjective, AListsMissionWinsOverThePoint) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    ObjectiveGame g;
    g.Mission(1000, 0);
    g.Publish(0, 1500, 0, 0x00FF0000);
    g.Tick();
    // A stale point takes down a mission it set itself, but this mission came from a list and must
    // stand without a log line.
    g.Publish(0, 1500, 9000, 0x00FF0000);
    g.Tick();
    EXPECT_EQ(g.Lines(),
              (std::vector<std::string>{"radar3d: the ribbon now leads to the mission destination 1000.0, 0.0",
                                        "radar3d: mission objective 1000.0, 0.0 from server"}));
    const Destination ribbon = NavigationGame::Ribbon();
    EXPECT_EQ(ribbon.source, radar3d::SourceRouteList);
    EXPECT_EQ(ObjectiveGame::Colour(), 0xFFFF0000u) << "the colour is taken all the same";
  });
}

TEST(NavigationObjective, ANewColourDropsTheRouteAndTheNextOneIsBuiltInIt) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    ObjectiveGame g;
    testsupport::FillRoad({{0, 0}, {1000, 0}});
    g.Publish(1000, 0, 0, 0x00FF0000);
    g.Tick();
    g.Capture(0, 0);
    g.Release();
    ASSERT_TRUE(NavigationGame::Route());
    EXPECT_EQ(NavigationGame::Route()->ribbon[0].colour, 0xFFFF0000u);
    // Noted before the change so that exactly one drop can be counted afterwards.
    const uint32_t generation = radar3d::NavigationState::Get().routeGeneration.load();

    // Same position, different colour. The colour is part of the built ribbon's vertices, so the
    // route has to be rebuilt although the destination has not moved.
    g.Publish(1000, 0, 0, 0x0000FF00);
    g.Tick();
    EXPECT_FALSE(NavigationGame::Route());
    EXPECT_EQ(radar3d::NavigationState::Get().routeGeneration.load(), generation + 1);
    EXPECT_TRUE(NavigationGame::Ribbon().active) << "the destination stands";
    g.Capture(0, 0);
    g.Release();
    ASSERT_TRUE(NavigationGame::Route());
    EXPECT_EQ(NavigationGame::Route()->ribbon[0].colour, 0xFF00FF00u);

    g.Tick();  // the same colour again keeps the route
    EXPECT_TRUE(NavigationGame::Route());
  });
}

TEST(NavigationObjective, APointReachedIsRefusedWhilePublished) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    ObjectiveGame g;
    // The colour 0 stays 0 here and does not become opaque black, unlike the other colours, whose
    // alpha is forced to 0xFF.
    g.Publish(1000, 0, 0, 0);
    g.Tick();
    g.Player(1000, 0);
    g.Tick();
    g.NewLines();
    // Eight seconds exceed the five-second expiry. The published age stays 0 throughout, as
    // advancing the clock does not change it, so each tick sees a fresh request for the refused
    // point.
    for (int i = 0; i < 8; ++i) {
      g.Wait(1000);
      g.Tick();
    }
    EXPECT_TRUE(g.NewLines().empty()) << "refused while it keeps being published";
    EXPECT_FALSE(NavigationGame::Ribbon().active);
    EXPECT_EQ(ObjectiveGame::Colour(), 0u) << "a point without a colour sets none";
  });
}

// [SECTION] Where the player is

TEST(NavigationPlayer, TheVehicleElseThePlayerFromTheMatrixElseThePlacement) {
  struct Case {
    const char* name;
    std::function<void(sim::SimWorld&)> set;
    bool found;
    float x, y;
  };
  // The player is placed at 10, 20 and vehicles elsewhere, so the coordinates returned show which
  // of them was read. Driver and passenger both give the vehicle's position; a remote-controlled
  // vehicle does not count.
  const Case cases[] = {
      {"on foot", [](sim::SimWorld&) {}, true, 10, 20},
      {"in a vehicle",
       [](sim::SimWorld& world) { world.SeatPlayer(world.SpawnVehicle(400, 300, 400, 0)); }, true, 300, 400},
      {"a passenger",
       [](sim::SimWorld& world) { world.SeatPlayer(world.SpawnVehicle(400, 300, 400, 0), false); }, true, 300, 400},
      {"a remote-controlled vehicle is not where the player is",
       [](sim::SimWorld& world) { world.SetRemoteVehicle(world.SpawnVehicle(441, -50, -60, 0)); }, true, 10, 20},
      {"a player without a matrix", [](sim::SimWorld& world) { world.RemoveEntityMatrix(world.PlayerPed()); }, true,
       10, 20},
      {"a vehicle without a matrix",
       [](sim::SimWorld& world) {
         const HostAddr vehicle = world.SpawnVehicle(400, 300, 400, 0);
         world.RemoveEntityMatrix(vehicle);
         world.SeatPlayer(vehicle);
       },
       true, 300, 400},
      {"a coordinate that is not finite",
       [](sim::SimWorld& world) { world.SetPlayerPosition(std::nanf(""), 20, 0); }, false, 0, 0},
  };
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([&] {
    NavigationGame g;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      // All cases share one process, so the seat, the remote vehicle and the position are put back
      // before a case makes its own change.
      g.game.World().SeatPlayer(0);
      g.game.World().SetRemoteVehicle(0);
      g.Player(10, 20);
      c.set(g.game.World());
      float x = -1, y = -1;
      EXPECT_EQ(radar3d::PlayerPosition(x, y), c.found);
      if (c.found) {
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
      }
    }
    EXPECT_TRUE(g.game.Faults().empty());
  });
}

TEST(NavigationPlayer, NothingIsReadOfAGameThatWasNotRecognised) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    sim::SimGame game;
    // This test uses the bare simulated game, so the lock that NavigationGame would prepare has to
    // be set up by hand.
    radar3d::InitNavigationLock();
    game.World().SetMapWaypoint(7, 100, 100);
    // Taken after the waypoint is placed, so reads made while arranging the test are not counted.
    const uint64_t reads = game.SeamStats().reads;
    float x = -1, y = -1;
    EXPECT_FALSE(radar3d::PlayerPosition(x, y));
    // A failed lookup still writes its output: the -1 put in beforehand must have become 0.
    EXPECT_EQ(x, 0.0f);
    radar3d::TrackMapMarker();
    // Both the marker tracking and the whole tick must leave the game's memory alone, even with a
    // waypoint waiting to be found.
    HoltmereRadar3DTickNavigation();
    EXPECT_EQ(game.SeamStats().reads, reads);
    EXPECT_EQ(game.SeamStats().calls, 0u);
    EXPECT_FALSE(radar3d::NavigationState::Get().ribbon.active);
  });
}

}  // namespace
