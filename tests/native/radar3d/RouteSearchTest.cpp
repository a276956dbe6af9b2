// The route search on small road graphs: when a search is due (following the route,
// leaving it, the back-off after failures, the no-road memory), what it publishes (the
// partial-route verdicts, stale results, a failed build) and what it logs. Searches are
// held and released by the test, except in the last test, where real threads search while
// the game's thread ticks.
#include "radar3d/RouteSearch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <new>

#include "tests/native/radar3d/NavigationFixtures.h"

namespace {

using testsupport::FillRoad;
using testsupport::Line;
using testsupport::NavigationGame;

int32_t Failures() { return radar3d::NavigationState::Get().failures.load(); }

constexpr const char* kStillLooking = "radar3d: no road path from 5000.0,5000.0 to 1000.0,0.0 - still looking";

// A game with a road from the origin to (1000, 0) and a GPS destination at its end.
struct RoadGame : NavigationGame {
  RoadGame() {
    FillRoad({{0, 0}, {1000, 0}});
    Gps(1000, 0);
    Tick();
    NewLines();
  }
};

// Fresh game processes stay where the radar's renderer and capture, built once a run, and its maps
// and route-search threads last as long as the process.
TEST(RouteSearch, NoSearchStartsWithoutRoadDataOrWithoutADestination) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    NavigationGame g;
    g.Capture(0, 0);
    EXPECT_EQ(g.Held(), 0u) << "no destination";
    g.Gps(1000, 0);
    g.Tick();
    g.Capture(0, 0);
    EXPECT_EQ(g.Held(), 0u) << "the road graph was never filled";
  });
}

TEST(RouteSearch, FollowingTheRouteStartsNoSearchAndLeavingItOneAfter900Ms) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    RoadGame g;
    g.Capture(0, 0);
    ASSERT_EQ(g.Held(), 1u);
    g.Release();
    ASSERT_TRUE(NavigationGame::Route());

    for (float x = 0; x <= 300; x += 50) {
      g.Wait(1000);
      g.Capture(x, 29);
    }
    EXPECT_EQ(g.Held(), 0u) << "within 30 units the player follows the route";

    g.Capture(300, 31);
    g.Wait(500);
    g.Capture(300, 10);  // back on it: the wait starts again next time
    g.Wait(500);
    g.Capture(300, 31);
    g.Wait(899);
    g.Capture(300, 31);
    EXPECT_EQ(g.Held(), 0u);
    g.Wait(1);
    g.Capture(300, 31);
    EXPECT_EQ(g.Held(), 1u);
  });
}

TEST(RouteSearch, FailuresDoubleTheWaitUpTo12800MsAndLogThreeTimes) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    RoadGame g;  // the player far from any road: every search fails
    g.Capture(5000, 5000);
    g.Release();
    const uint32_t waits[] = {800, 1600, 3200, 6400, 12800, 12800};  // after 1 to 6 failures
    for (int failures = 1; failures <= 6; ++failures) {
      SCOPED_TRACE(failures);
      EXPECT_EQ(Failures(), failures);
      g.Wait(waits[failures - 1] - 1);
      g.Capture(5000, 5000);
      EXPECT_EQ(g.Held(), 0u);
      g.Wait(1);
      g.Capture(5000, 5000);
      ASSERT_EQ(g.Held(), 1u);
      g.Release();
    }
    EXPECT_EQ(g.NewLines(), (std::vector<std::string>{kStillLooking, kStillLooking, kStillLooking}));
    EXPECT_FALSE(NavigationGame::Route());
  });
}

TEST(RouteSearch, MovingMoreThan50UnitsFromTheLastStartForgivesTheFailures) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    RoadGame g;
    g.Capture(5000, 5000);
    g.Release();
    g.Wait(800);
    g.Capture(5000, 5000);
    g.Release();
    ASSERT_EQ(Failures(), 2);
    g.Wait(399);
    g.Capture(5050, 5000);
    EXPECT_EQ(Failures(), 2) << "50 units are not enough";
    g.Capture(5060, 5000);
    EXPECT_EQ(Failures(), 0);
    EXPECT_EQ(g.Held(), 0u);
    g.Wait(1);
    g.Capture(5060, 5000);
    EXPECT_EQ(g.Held(), 1u) << "400 ms after the last start, not 1600";
  });
}

TEST(RouteSearch, ARouteEndingShortIsKeptOnlyWhenItCoversMostOfTheWay) {
  struct Case {
    const char* name;
    float roadEnd, destination;  // along x; the player at the origin
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"1500 short of a destination 2500 away", 1000, 2500,
       {"radar3d: no road goes towards 2500.0,0.0 - the destination stands and the dot points at it, but a ribbon to "
        "the nearest road would not be taking anyone there"}},
      {"1500 short of a destination 3500 away", 2000, 3500,
       {"radar3d: roads stop 1500 short of 3500.0,0.0 - drawing the drivable part of the trip",
        "radar3d: route ready to 3500.0,0.0 (4001 points, 2000m)"}},
      {"150 short", 100, 250,
       {"radar3d: roads stop 150 short of 250.0,0.0 - drawing the drivable part of the trip",
        "radar3d: route ready to 250.0,0.0 (201 points, 100m)"}},
      {"151 short", 100, 251,
       {"radar3d: no road goes towards 251.0,0.0 - the destination stands and the dot points at it, but a ribbon to "
        "the nearest road would not be taking anyone there"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OSTRELLE_EXPECT_IN_FRESH_PROCESS([&] {
      NavigationGame g;
      FillRoad({{0, 0}, {c.roadEnd, 0}});
      g.Gps(c.destination, 0);
      g.Tick();
      g.NewLines();
      g.Capture(0, 0);
      g.Release();
      EXPECT_EQ(g.NewLines(), c.lines);
      const bool kept = c.lines.size() == 2;
      EXPECT_EQ(static_cast<bool>(NavigationGame::Route()), kept);
      EXPECT_EQ(radar3d::NavigationState::Get().noRoad, !kept);
      if (kept) return;
      // No road goes there: searching resumes only once the player has moved 500 units.
      g.Wait(60000);
      g.Capture(0, 499);
      EXPECT_EQ(g.Held(), 0u);
      g.Capture(0, 500);
      EXPECT_EQ(g.Held(), 1u);
    });
  }
}

TEST(RouteSearch, ASearchForAnEarlierTargetPublishesNothing) {
  struct Case {
    const char* name;
    float playerX, playerY;
  };
  const Case cases[] = {{"a route found", 0, 0}, {"no road found", 5000, 5000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OSTRELLE_EXPECT_IN_FRESH_PROCESS([&] {
      RoadGame g;
      g.Capture(c.playerX, c.playerY);
      ASSERT_EQ(g.Held(), 1u);
      g.Gps(600, 0);
      g.Tick();
      g.Capture(c.playerX, c.playerY);
      EXPECT_EQ(g.Held(), 1u) << "one search at a time";
      g.Release();
      EXPECT_FALSE(NavigationGame::Route());
      EXPECT_EQ(Failures(), 0);
      EXPECT_FALSE(radar3d::NavigationState::Get().noRoad);
      g.Capture(c.playerX, c.playerY);
      EXPECT_EQ(g.Held(), 1u) << "the new target's search starts at once";
    });
  }
}

radar3d::RouteGeometryRef ThrowingBuild(const std::vector<float>&, float, float, int32_t, uint32_t) {
  throw std::bad_alloc();
}

TEST(RouteSearch, AFailedBuildKeepsThePreviousRoute) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    RoadGame g;
    g.Capture(0, 0);
    g.Release();
    const radar3d::RouteGeometryRef route = NavigationGame::Route();
    ASSERT_TRUE(route);
    radar3d::SetRouteBuilder(ThrowingBuild);
    g.Capture(0, 40);
    g.Wait(900);
    g.Capture(0, 40);
    g.NewLines();
    g.Release();
    EXPECT_EQ(g.NewLines(),
              (std::vector<std::string>{"radar3d: route construction failed; retaining the previous route"}));
    EXPECT_EQ(NavigationGame::Route(), route);
    EXPECT_EQ(Failures(), 1);
    EXPECT_FALSE(radar3d::NavigationState::Get().running.load());
  });
}

bool RefuseThread(uint32_t (*)()) { return false; }

TEST(RouteSearch, AThreadThatCannotStartIsTriedAgainAfterTheBackOff) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    RoadGame g;
    radar3d::SetRouteSearchStarter(RefuseThread);
    const std::vector<std::string> refused{"radar3d: could not start the route search thread"};
    g.Capture(0, 0);
    EXPECT_EQ(g.NewLines(), refused);
    EXPECT_FALSE(radar3d::NavigationState::Get().running.load());
    g.Wait(399);
    g.Capture(0, 0);
    EXPECT_TRUE(g.NewLines().empty());
    g.Wait(1);
    g.Capture(0, 0);
    EXPECT_EQ(g.NewLines(), refused);
    radar3d::SetRouteSearchStarter(testsupport::HoldSearch);
    g.Wait(400);
    g.Capture(0, 0);
    EXPECT_EQ(g.Held(), 1u);
  });
}

// Real search threads, started the product's way, while the game's thread changes the
// destination under them. Whatever the interleaving, a route is published only for the
// destination that stands: its road's end lies exactly its gap from the ribbon target.
TEST(RouteSearch, RealThreadsPublishOnlyRoutesToTheCurrentTarget) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    NavigationGame g;
    radar3d::SetRouteSearchStarter(nullptr);
    std::vector<std::pair<float, float>> road;
    for (int i = 0; i <= 20; ++i) road.emplace_back(100.0f * static_cast<float>(i), 0.0f);
    FillRoad(road);
    // Each nearest to another node and at another distance from it.
    const std::pair<float, float> targets[] = {{2000, 90}, {1510, -70}, {820, 50}, {1190, 110}, {300, -40}};
    const auto checkRoute = [] {
      const radar3d::RouteGeometryRef route = NavigationGame::Route();
      if (!route) return false;
      const radar3d::Destination ribbon = NavigationGame::Ribbon();
      EXPECT_TRUE(ribbon.active);
      const radar3d::Point2 end = route->points.back();
      EXPECT_NEAR(std::hypot(end.x - ribbon.x, end.y - ribbon.y), route->gap, 0.01f);
      return true;
    };
    size_t next = 0;
    for (int frame = 0; frame < 60; ++frame) {
      if (frame % 2 == 0) {
        const auto [x, y] = targets[next++ % std::size(targets)];
        g.Gps(x, y);
      }
      g.Tick();
      g.Capture(0, 0);
      if (frame % 4 == 0) {  // a new destination while the search may be running
        const auto [x, y] = targets[next++ % std::size(targets)];
        g.Gps(x, y);
        g.Tick();
      }
      g.game.RunFrame();
      checkRoute();
    }
    for (int frame = 0; frame < 3; ++frame) {
      g.Capture(0, 0);
      g.game.RunFrame();
    }
    EXPECT_TRUE(checkRoute()) << "the last destination got its route";
    EXPECT_TRUE(g.game.Faults().empty());
  });
}

}  // namespace
