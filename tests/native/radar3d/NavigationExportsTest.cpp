// The navigation exports as another module calls them: route lists checked before they
// are queued, the remaining distance, whether there is a route, and a settings edit
// dropping the route once.
#include "radar3d/NavigationExports.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "tests/native/radar3d/NavigationFixtures.h"

namespace {

using testsupport::NavigationGame;

// Fresh game processes stay where the radar's renderer and capture, built once a run, and its maps
// and route-search threads last as long as the process.
TEST(NavigationExports, RouteListsAreCheckedAndOnlyTheirLastPointIsQueued) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::nanf("");
  struct Case {
    const char* name;
    std::vector<float> xyz;
    bool nullList;
    int32_t count;
    bool queued;
  };
  // The count is in floats, not points, so three points make a count of 9. The whole list is
  // judged, not just the point that is kept: the value that is not a number sits in the first of
  // two points and still refuses the list.
  const Case cases[] = {
      {"one point", {1, 2, 3}, false, 3, true},
      {"three points", {1, 2, 3, 4, 5, 6, 7, 8, 9}, false, 9, true},
      {"a count that is no multiple of three", {1, 2, 3, 4}, false, 4, false},
      {"a negative count", {1, 2, 3}, false, -3, false},
      {"an infinite value", {1, 2, 3, inf, 5, 6}, false, 6, false},
      {"a value that is not a number, before the last point", {nan, 2, 3, 4, 5, 6}, false, 6, false},
      {"no list for a count", {}, true, 3, false},
      {"a cancel: no list and no count", {}, true, 0, true},
  };
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([&] {
    NavigationGame g;
    // The queues are inspected right after each call, with no tick between, because a tick takes
    // the waiting lists.
    radar3d::PendingRoutes& queues = radar3d::PendingRoutes::Get();
    for (const Case& c : cases) {
      for (const bool mission : {false, true}) {
        SCOPED_TRACE(std::string(c.name) + (mission ? ", mission" : ", gps"));
        const float* list = c.nullList ? nullptr : c.xyz.data();
        (mission ? HoltmereRadar3DSetMissionRoute : HoltmereRadar3DSetGpsRoute)(list, c.count);
        std::vector<std::vector<float>>& queue = mission ? queues.mission : queues.gps;
        std::vector<std::vector<float>>& other = mission ? queues.gps : queues.mission;
        EXPECT_TRUE(other.empty());
        // This check ends the case when it fails, since queue[0] is read below and a refused list
        // must leave no entry at all.
        ASSERT_EQ(queue.size(), c.queued ? 1u : 0u);
        if (c.queued && c.count > 0) {
          // The nine-float list must leave {7, 8, 9}, its last three values.
          EXPECT_EQ(queue[0], std::vector<float>(c.xyz.end() - 3, c.xyz.end()));
        } else if (c.queued) {
          // A cancel waits in the queue as an empty entry, which sets it apart from a refused
          // list, which adds nothing.
          EXPECT_TRUE(queue[0].empty());
        }
        // Emptied so that the next case counts from zero and the check on the other queue stays
        // meaningful.
        queue.clear();
      }
    }
    // A long polyline costs one point's room, whatever its count.
    std::vector<float> longRoute(3 * 1000000, 1.0f);
    HoltmereRadar3DSetGpsRoute(longRoute.data(), static_cast<int32_t>(longRoute.size()));
    ASSERT_EQ(queues.gps.size(), 1u);
    EXPECT_EQ(queues.gps[0].size(), 3u);
    // Size alone would miss a full copy trimmed afterwards: that vector would hold 3 floats but
    // could keep room for 3,000,000.
    EXPECT_LE(queues.gps[0].capacity(), 3u);
  });
}

TEST(NavigationExports, AnEmptyListCancelsTheGpsDestinationOfAnEarlierList) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    NavigationGame g;
    g.Gps(1000, 0);
    g.Tick();
    EXPECT_EQ(HoltmereRadar3DHasGpsRoute(), 1) << "a ribbon target without a route yet";
    // The cancel is queued like a list, so the destination goes at the following tick, not inside
    // this call.
    HoltmereRadar3DSetGpsRoute(nullptr, 0);
    g.Tick();
    EXPECT_EQ(HoltmereRadar3DHasGpsRoute(), 0);
    EXPECT_EQ(g.Lines().back(), "radar3d: gps destination cancelled; marker and route cleared");
  });
}

// A route 1200 units along x from the origin, ending 40 short of its destination, and the
// player matched along it the way the capture follows them.
struct RemainingGame : NavigationGame {
  // The order matters: the tick turns the queued list into a destination, Capture asks for a
  // search towards it, and Release runs that held search over the road filled first. Without
  // Release there would be no route to measure.
  RemainingGame() {
    testsupport::FillRoad({{0, 0}, {1200, 0}});
    Gps(1240, 0);
    Tick();
    Capture(0, 0);
    Release();
  }
};

// The gap is 1240 - 1200 = 40. At 300 along, 900 of road remain, giving 940; at 1300 the road
// ahead counts as 0, not as -100, which leaves 40.
TEST(NavigationExports, RemainingDistanceIsTheRoadAheadPlusTheGap) {
  struct Case {
    const char* name;
    std::vector<float> walk;  // x positions the capture matches, in order
    float remaining;
  };
  const Case cases[] = {
      {"at the start", {0}, 1240},
      {"300 along", {0, 300}, 940},
      {"past the road's end: the gap alone", {0, 600, 1200, 1300}, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OSTRELLE_EXPECT_IN_FRESH_PROCESS([&] {
      RemainingGame g;
      for (const float x : c.walk) g.Capture(x, 0);
      EXPECT_FLOAT_EQ(HoltmereRadar3DGetRouteRemaining(), c.remaining);
      EXPECT_EQ(HoltmereRadar3DHasGpsRoute(), 1);
    });
  }
}

TEST(NavigationExports, RemainingDistanceIgnoresAnotherRoutesProgressAndIsMinusOneWithoutARoute) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    NavigationGame g;
    EXPECT_EQ(HoltmereRadar3DGetRouteRemaining(), -1.0f);
    EXPECT_EQ(HoltmereRadar3DHasGpsRoute(), 0);
    EXPECT_EQ(HoltmereRadar3DOwnsNavigation(), 0);
  });
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    RemainingGame g;
    g.Capture(0, 0);
    g.Capture(300, 0);
    // A copy, so changing the serial leaves navigation's own route as it is.
    radar3d::RouteGeometry other = *NavigationGame::Route();
    other.serial += 100;
    radar3d::MatchRoute(other, 0, 0);  // progress along some other route
    // The match at 300 had brought the figure to 940. Once the recorded progress carries another
    // serial, it no longer counts and the full 1200 + 40 is reported.
    EXPECT_FLOAT_EQ(HoltmereRadar3DGetRouteRemaining(), 1240);
  });
}

TEST(NavigationExports, ASettingsEditDropsTheRouteOnceAndItIsBuiltAgain) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    RemainingGame g;
    // Held so that its settings generation can still be compared after navigation has dropped the
    // route.
    const radar3d::RouteGeometryRef before = NavigationGame::Route();
    ASSERT_TRUE(before);
    testsupport::WriteFile(g.dir / "ostrelle-radar.ini", "[Radar]\nRibbonWidth=1.5\n");
    g.Wait(1000);
    // Discards the lines logged during setup, so the count below covers the two ticks alone. The
    // second tick must add nothing.
    g.NewLines();
    g.Tick();
    g.Tick();
    const std::vector<std::string> lines = g.NewLines();
    ASSERT_EQ(lines.size(), 2u);
    // A search backwards from position 0 can match only at the start, so this tests the prefix and
    // lets the rest of the line vary.
    EXPECT_EQ(lines[0].rfind("radar config: ostrelle-radar.ini read", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1], "radar3d: settings changed; rebuilding the route ribbon");
    EXPECT_FALSE(NavigationGame::Route());
    EXPECT_EQ(HoltmereRadar3DHasGpsRoute(), 1) << "the destination stands";

    g.Capture(0, 0);
    g.Release();
    ASSERT_TRUE(NavigationGame::Route());
    // One edit raises the generation by one, even though two ticks ran after it.
    EXPECT_EQ(NavigationGame::Route()->settingsGeneration, before->settingsGeneration + 1);
    // The road runs along x, so y is the sideways offset of the first ribbon vertex, here the
    // RibbonWidth written to the file.
    EXPECT_FLOAT_EQ(NavigationGame::Route()->ribbon[0].y, 1.5f);
    g.Wait(5000);
    g.Tick();
    EXPECT_TRUE(NavigationGame::Route()) << "a route of the settings in force stays";
  });
}

}  // namespace
