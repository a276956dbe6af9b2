// Following the player along a route: the fresh match over a new route's first 60 units,
// the window that grows with the distance moved, and routes that cannot be matched.
#include "radar3d/RouteProgress.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/native/TestSupport.h"

namespace {

using radar3d::MatchRoute;
using radar3d::RouteGeometry;
using radar3d::RouteProgress;

// A route through the given points, as the builder would describe its centreline.
RouteGeometry RouteProgressRoute(uint32_t serial, const std::vector<radar3d::Point2>& points) {
  RouteGeometry route;
  route.serial = serial;
  route.points = points;
  float arc = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    if (i > 0) arc += std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y);
    route.arc.push_back(arc);
  }
  route.length = arc;
  return route;
}

// Straight along x from 0 to 1000, a point every 10 units.
RouteGeometry Straight(uint32_t serial) {
  std::vector<radar3d::Point2> points;
  for (int i = 0; i <= 100; ++i) points.push_back({10.0f * static_cast<float>(i), 0});
  return RouteProgressRoute(serial, points);
}

// Fresh game processes stay where the radar's route state, held for the run, is used.
TEST(RouteProgress, AJumpOf500UnitsAlongTheRouteStillMatches) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    const RouteGeometry route = Straight(1);
    ASSERT_TRUE(MatchRoute(route, 0, 5));
    ASSERT_TRUE(MatchRoute(route, 500, 5));
    const RouteProgress& p = RouteProgress::Get();
    EXPECT_EQ(p.serial, 1u);
    EXPECT_TRUE(p.valid);
    EXPECT_FLOAT_EQ(p.arc, 500);
    EXPECT_FLOAT_EQ(p.pointX, 500);
    EXPECT_FLOAT_EQ(p.pointY, 0);
    EXPECT_FLOAT_EQ(p.tangentX, 1);
    EXPECT_FLOAT_EQ(p.tangentY, 0);
    EXPECT_FLOAT_EQ(p.offRoute, 5);
    EXPECT_EQ(p.lastX, 500);
    // 600 further in one go: the window reaches 500 + 600 + 12, past the route's end.
    ASSERT_TRUE(MatchRoute(route, 1100, 0));
    EXPECT_FLOAT_EQ(RouteProgress::Get().arc, 1000);
    EXPECT_FLOAT_EQ(RouteProgress::Get().offRoute, 100);
  });
}

TEST(RouteProgress, ANewRouteIsMatchedWithinItsFirst60Units) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    // A hairpin: out along y = 0 and back along y = 10. The player at (5, 9) is nearest the
    // way back, 200 units on, but has only just set out.
    const RouteGeometry hairpin = RouteProgressRoute(7, {{0, 0}, {100, 0}, {100, 10}, {0, 10}});
    ASSERT_TRUE(MatchRoute(hairpin, 5, 9));
    EXPECT_FLOAT_EQ(RouteProgress::Get().arc, 5);
    EXPECT_FLOAT_EQ(RouteProgress::Get().offRoute, 9);
    ASSERT_TRUE(MatchRoute(hairpin, 5, 9));
    EXPECT_FLOAT_EQ(RouteProgress::Get().arc, 5) << "continuing, the window stays near the last match";

    // Far from the start on a new route: the first 60 units give nothing nearer than their
    // end, which is taken.
    ASSERT_TRUE(MatchRoute(Straight(8), 300, 0));
    EXPECT_EQ(RouteProgress::Get().serial, 8u);
    EXPECT_FLOAT_EQ(RouteProgress::Get().arc, 60);
  });
}

TEST(RouteProgress, RoutesThatCannotBeMatchedLeaveTheRecord) {
  struct Case {
    const char* name;
    RouteGeometry route;
    float x, y;
    bool recordKept;  // false: a fresh match began and left the record not valid
  };
  RouteGeometry shortArc = Straight(3);
  shortArc.arc.pop_back();
  const Case cases[] = {
      {"one point", RouteProgressRoute(2, {{0, 0}}), 0, 0, true},
      {"an arc list of the wrong length", shortArc, 0, 0, true},
      {"every segment of no length", RouteProgressRoute(4, {{5, 5}, {5, 5}, {5, 5}}), 0, 0, false},
      {"the player nowhere", Straight(1), std::nanf(""), 0, true},
  };
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      const RouteGeometry route = Straight(1);
      ASSERT_TRUE(MatchRoute(route, 0, 0));
      ASSERT_TRUE(MatchRoute(route, 200, 3));
      const RouteProgress before = RouteProgress::Get();
      EXPECT_FALSE(MatchRoute(c.route, c.x, c.y));
      const RouteProgress& after = RouteProgress::Get();
      if (c.recordKept) {
        EXPECT_EQ(after.serial, before.serial);
        EXPECT_TRUE(after.valid);
        EXPECT_EQ(after.arc, before.arc);
        EXPECT_EQ(after.lastX, before.lastX);
      } else {
        EXPECT_EQ(after.serial, c.route.serial);
        EXPECT_FALSE(after.valid);
      }
    }
  });
}

}  // namespace
