// The route ribbon's geometry: smoothing, resampling, strips and the queries on a built route.
#include "radar3d/RouteGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "radar3d/RadarConfig.h"

namespace {

using radar3d::BuildRouteGeometry;
using radar3d::Point2;
using radar3d::Point3;
using radar3d::RibbonStyle;
using radar3d::RouteGeometryRef;

// In order: outline half width, ribbon half width, outline colour, ribbon colour, settings
// generation. The two widths and the two colours differ, so a strip built with the other's values
// fails the checks.
constexpr RibbonStyle kStyle{0.72f, 0.6f, 0xFFFFFFFF, 0xFFFF3EA8, 7};

float Distance(float ax, float ay, float bx, float by) { return std::hypot(ax - bx, ay - by); }

// The path is a flat list of x, y, z triples, so six numbers make two points. The destination
// feeds only what the tests read as reaches and gap, so tests that check neither leave it at the
// origin. The result tests false when no geometry could be built.
RouteGeometryRef Build(const std::vector<float>& path, float destX = 0, float destY = 0, int32_t kind = 0) {
  return BuildRouteGeometry(path, destX, destY, kind, kStyle);
}

TEST(RouteGeometry, StraightPathIsSampledEveryHalfUnitWithPerpendicularStrips) {
  const RouteGeometryRef g = Build({0, 0, 5, 10, 0, 5}, 10, 0);
  ASSERT_TRUE(g);
  // 10 units at a spacing of 0.5 make 20 steps, hence 21 points with both ends counted. Each strip
  // has two vertices a point, left then right, so point i owns vertices 2i and 2i + 1.
  ASSERT_EQ(g->points.size(), 21u);
  ASSERT_EQ(g->arc.size(), 21u);
  ASSERT_EQ(g->outline.size(), 42u);
  ASSERT_EQ(g->ribbon.size(), 42u);
  EXPECT_FLOAT_EQ(g->length, 10.0f);
  for (size_t i = 0; i < 21; ++i) {
    EXPECT_NEAR(g->points[i].x, 0.5f * i, 1e-4f) << i;
    EXPECT_NEAR(g->points[i].y, 0.0f, 1e-4f) << i;
    EXPECT_NEAR(g->arc[i], 0.5f * i, 1e-4f) << i;
    // Travel is along +x, so the left vertex lies at +y, at the point's height plus 0.25.
    const radar3d::RibbonVertex& left = g->ribbon[2 * i];
    const radar3d::RibbonVertex& right = g->ribbon[2 * i + 1];
    EXPECT_NEAR(left.x, g->points[i].x, 1e-4f);
    EXPECT_NEAR(left.y, 0.6f, 1e-4f);
    EXPECT_NEAR(right.y, -0.6f, 1e-4f);
    EXPECT_NEAR(left.z, 5.25f, 1e-4f);
    EXPECT_NEAR(g->outline[2 * i].y, 0.72f, 1e-4f);
    EXPECT_EQ(left.colour, 0xFFFF3EA8u);
    EXPECT_EQ(g->outline[2 * i + 1].colour, 0xFFFFFFFFu);
  }
  EXPECT_EQ(g->arc.back(), g->length);
  EXPECT_EQ(g->settingsGeneration, 7u);
  EXPECT_TRUE(g->reaches);
  EXPECT_EQ(g->gap, 0.0f);
}

TEST(RouteGeometry, ReachesTheDestinationWithinEightyUnits) {
  struct Case {
    const char* name;
    float destX;
    bool reaches;
  };
  // The road ends at x = 10, so a destination at 90 leaves a gap of exactly 80, which still counts
  // as reached, while 90.1 leaves 80.1 and does not. The gap is reported either way.
  for (const Case& c : {Case{"at the road's end", 10, true}, Case{"80 units on", 90, true},
                        Case{"80.1 units on", 90.1f, false}}) {
    const RouteGeometryRef g = Build({0, 0, 0, 10, 0, 0}, c.destX, 0);
    ASSERT_TRUE(g) << c.name;
    EXPECT_EQ(g->reaches, c.reaches) << c.name;
    EXPECT_NEAR(g->gap, c.destX - 10, 1e-4f) << c.name;
  }
}

TEST(RouteGeometry, SerialsAreUniqueAndNeverZero) {
  const RouteGeometryRef a = Build({0, 0, 0, 10, 0, 0});
  const RouteGeometryRef b = Build({0, 0, 0, 10, 0, 0});
  ASSERT_TRUE(a && b);
  EXPECT_NE(a->serial, 0u);
  // The counter is shared by the builds of the whole process, so this holds only while nothing
  // else builds a route between the two calls.
  EXPECT_EQ(b->serial, a->serial + 1);

  // Coming round, the count skips 0.
  radar3d::SetNextSerial(UINT32_MAX);
  const RouteGeometryRef last = Build({0, 0, 0, 10, 0, 0});
  const RouteGeometryRef wrapped = Build({0, 0, 0, 10, 0, 0});
  ASSERT_TRUE(last && wrapped);
  EXPECT_EQ(last->serial, UINT32_MAX);
  EXPECT_EQ(wrapped->serial, 1u);
}

TEST(RouteGeometry, NoGeometryForTooFewPointsOrNoLength) {
  EXPECT_FALSE(Build({}));
  EXPECT_FALSE(Build({1, 2, 3}));
  // Two points are enough in number, but they coincide and the path has no length.
  EXPECT_FALSE(Build({1, 2, 3, 1, 2, 3}));
  EXPECT_FALSE(Build({1, 2, 3, 1.001f, 2, 3}));  // 0.001 long: below 0.01
}

TEST(RouteGeometry, RightAngleCornerBecomesASmoothArc) {
  const RouteGeometryRef g = Build({0, 0, 0, 20, 0, 0, 20, 20, 0}, 20, 20);
  ASSERT_TRUE(g);
  // The smoothing has to cut the corner: the input's own corner point (20, 0) must not survive,
  // nor may a sample lie within 1 unit of it.
  for (const Point2& p : g->points) EXPECT_GT(Distance(p.x, p.y, 20, 0), 1.0f) << "a point at the corner";
  // Even spacing, and the heading turns a little at a time.
  for (size_t i = 1; i + 1 < g->points.size(); ++i) {
    const Point2 &a = g->points[i - 1], &p = g->points[i], &b = g->points[i + 1];
    // The loop stops one short of the last point, so the closing segment is not measured. It may
    // differ from 0.5, because the end point is kept wherever the last full step falls.
    EXPECT_NEAR(Distance(a.x, a.y, p.x, p.y), 0.5f, 0.01f) << i;
    // The headings run from 0 to a quarter turn, far from where atan2 jumps between pi and -pi, so
    // the plain difference needs no wrapping.
    const float turn = std::atan2(b.y - p.y, b.x - p.x) - std::atan2(p.y - a.y, p.x - a.x);
    EXPECT_LT(std::fabs(turn), 0.1f) << i;
  }
  EXPECT_EQ(g->points.front().x, 0.0f);
  EXPECT_EQ(g->points.back().y, 20.0f);
}

TEST(RouteGeometry, BuilderMiterStaysWithinAboutThreeHalfWidths) {
  // A hairpin so tight that a free miter would reach about nine half widths.
  const RouteGeometryRef g = Build({0, 0, 0, 20, 0, 0, 0, 0.2f, 0});
  ASSERT_TRUE(g);
  float widest = 0;
  for (size_t i = 0; i < g->points.size(); ++i) {
    const radar3d::RibbonVertex& left = g->ribbon[2 * i];
    widest = std::max(widest, Distance(left.x, left.y, g->points[i].x, g->points[i].y));
  }
  // The cap must be reached, not just respected: 0.6 / 0.333 is about 1.8 units. The builder
  // limits the length of the miter here, whereas MiterOffset drops to a plain half width at a
  // hairpin.
  EXPECT_NEAR(widest, 0.6f / 0.333f, 1e-3f);
}

TEST(RouteGeometry, MissionRibbonTakesTheObjectiveColourWhenThereIsOne) {
  RadarSnapshot snapshot{RadarSettings{}, 3};
  snapshot.settings.GpsRibbon = 0xFF0000FF;
  snapshot.settings.MissionRibbon = 0xFFFFE000;
  snapshot.settings.RibbonWidth = 1.5f;
  struct Case {
    const char* name;
    int32_t kind;
    uint32_t objective;
    uint32_t ribbon;
  };
  // The gps row passes an objective colour too, to show that kind 0 ignores it. For kind 1 an
  // objective of 0 means there is none, and the mission setting is used.
  for (const Case& c : {Case{"gps", 0, 0xFF00FF00, 0xFF0000FF}, Case{"mission, objective", 1, 0xFF00FF00, 0xFF00FF00},
                        Case{"mission, no objective", 1, 0, 0xFFFFE000}}) {
    const RibbonStyle style = radar3d::RibbonStyleFor(snapshot, c.kind, c.objective);
    EXPECT_EQ(style.ribbonColour, c.ribbon) << c.name;
    EXPECT_EQ(style.outlineColour, snapshot.settings.RibbonOutline) << c.name;
    // The RibbonWidth setting is taken as the half width as it stands, without halving.
    EXPECT_EQ(style.ribbonHalfWidth, 1.5f) << c.name;
    EXPECT_EQ(style.settingsGeneration, 3u) << c.name;
    const RouteGeometryRef g = BuildRouteGeometry({0, 0, 0, 4, 0, 0}, 4, 0, c.kind, style);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->ribbon[0].colour, c.ribbon) << c.name;
    EXPECT_EQ(g->kind, c.kind) << c.name;
  }
}

TEST(ResamplePolyline, CarriesTheSpacingAcrossSegmentsAndKeepsTheEnds) {
  struct Case {
    const char* name;
    std::vector<Point3> in;
    std::vector<Point3> out;
    float spacing = 0.5f;
  };
  // Spacing is measured in x and y only, and z is interpolated. In the carried row the first
  // sample lies 0.2 into a segment 0.7 long, so its height is 1.4 * 0.2 / 0.7 = 0.4, and the input
  // point at 0.3 is dropped. A tail of 0.2 gets a point of its own, but at 1.005 the sample at 1.0
  // is so near the end that the end replaces it.
  const std::vector<Case> cases = {
      {"one point", {{1, 2, 3}}, {{1, 2, 3}}},
      {"a spacing of 0 gives the polyline back", {{0, 0, 0}, {1, 0, 0}}, {{0, 0, 0}, {1, 0, 0}}, 0.0f},
      {"a spacing below 0 gives the polyline back", {{0, 0, 0}, {1, 0, 0}}, {{0, 0, 0}, {1, 0, 0}}, -0.5f},
      {"carried over a short segment", {{0, 0, 0}, {0.3f, 0, 0}, {1, 0, 1.4f}},
       {{0, 0, 0}, {0.5f, 0, 0.4f}, {1, 0, 1.4f}}},
      {"doubled point skipped", {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}}, {{0, 0, 0}, {0.5f, 0, 0}, {1, 0, 0}}},
      {"short tail appended", {{0, 0, 0}, {1.2f, 0, 0}}, {{0, 0, 0}, {0.5f, 0, 0}, {1, 0, 0}, {1.2f, 0, 0}}},
      {"near end snapped", {{0, 0, 0}, {1.005f, 0, 2}}, {{0, 0, 0}, {0.5f, 0, 0.995f}, {1.005f, 0, 2}}},
  };
  for (const Case& c : cases) {
    const std::vector<Point3> out = radar3d::ResamplePolyline(c.in, c.spacing);
    ASSERT_EQ(out.size(), c.out.size()) << c.name;
    for (size_t i = 0; i < out.size(); ++i) {
      EXPECT_NEAR(out[i].x, c.out[i].x, 1e-3f) << c.name << " point " << i;
      EXPECT_NEAR(out[i].y, c.out[i].y, 1e-3f) << c.name << " point " << i;
      EXPECT_NEAR(out[i].z, c.out[i].z, 1e-3f) << c.name << " point " << i;
    }
  }
}

TEST(RouteQueries, ArcIndexIsTheLowerBound) {
  const std::vector<float> arc = {0, 0.5f, 1.0f};
  // A value equal to an entry gives that entry's index. One past the last entry gives the size, 3
  // here, so the result must be checked before it is used as an index.
  const std::vector<std::pair<float, size_t>> cases = {{-1, 0}, {0, 0}, {0.3f, 1}, {0.5f, 1}, {0.7f, 2}, {1.2f, 3}};
  for (const auto& [s, index] : cases) EXPECT_EQ(radar3d::ArcIndex(arc, s), index) << "s = " << s;
  EXPECT_EQ(radar3d::ArcIndex({}, 1), 0u);
}

TEST(RouteQueries, PointAtArcInterpolatesAndStopsAtTheEnds) {
  const RouteGeometryRef g = Build({0, 0, 2, 10, 0, 2});
  ASSERT_TRUE(g);
  struct Case {
    float s, x;
  };
  for (const Case& c : {Case{-3, 0}, Case{0, 0}, Case{0.25f, 0.25f}, Case{7.3f, 7.3f}, Case{10, 10}, Case{50, 10}}) {
    const Point3 p = radar3d::PointAtArc(*g, c.s);
    EXPECT_NEAR(p.x, c.x, 1e-4f) << "s = " << c.s;
    EXPECT_NEAR(p.y, 0.0f, 1e-4f) << "s = " << c.s;
    // The height includes the strips' lift of 0.25 above the path's own 2.
    EXPECT_NEAR(p.z, 2.25f, 1e-4f) << "s = " << c.s;
  }
}

TEST(RouteQueries, MiterOffsetCapsSharpCornersAtTheFollowingNormal) {
  struct Case {
    const char* name;
    std::vector<Point2> points;
    size_t index;
    Point2 offset;
  };
  const float r = 1.0f / std::sqrt(2.0f);
  // Offsets point to the left of travel, with a half width of 2. At the right angle the normals
  // (0, 1) and (-1, 0) meet at 45 degrees, so the miter is 2 / cos 45 = 2.83 long, which is (-2,
  // 2). The hairpin's second segment runs along (-5, 1), whose left normal is (-1, -5) / sqrt(26).
  // With no direction at all, travel is taken as +x.
  const std::vector<Case> cases = {
      {"first point of a straight line", {{0, 0}, {5, 0}, {10, 0}}, 0, {0, 2}},
      {"last point", {{0, 0}, {5, 0}, {10, 0}}, 2, {0, 2}},
      {"right angle: a full miter", {{0, 0}, {5, 0}, {5, 5}}, 1, {-2, 2}},
      {"hairpin: the following segment's normal", {{0, 0}, {5, 0}, {0, 1}}, 1,
       {-2 * 1 / std::sqrt(26.0f), -2 * 5 / std::sqrt(26.0f)}},
      {"doubled point: the sum of both directions", {{0, 0}, {0, 0}, {3, 3}}, 1, {-2 * r, 2 * r}},
      {"all one point", {{1, 1}, {1, 1}}, 0, {0, 2}},
  };
  for (const Case& c : cases) {
    const Point2 o = radar3d::MiterOffset(c.points.data(), c.points.size(), c.index, 2);
    EXPECT_NEAR(o.x, c.offset.x, 1e-4f) << c.name;
    EXPECT_NEAR(o.y, c.offset.y, 1e-4f) << c.name;
  }
}

TEST(RouteQueries, NearestOnRouteKeepsTheBestProjectionInTheRange) {
  const RouteGeometryRef g = Build({0, 0, 0, 10, 0, 0});
  ASSERT_TRUE(g);
  radar3d::RouteProjection best;
  // The range counts segments, its end excluded. 21 points have only 20 segments, so an end of 21
  // must be cut to what exists.
  radar3d::NearestOnRoute(*g, 3.1f, 2, 0, g->points.size(), best);
  ASSERT_TRUE(best.found);
  EXPECT_NEAR(best.x, 3.1f, 1e-4f);
  EXPECT_NEAR(best.y, 0, 1e-4f);
  EXPECT_NEAR(best.arc, 3.1f, 1e-4f);
  EXPECT_NEAR(best.distanceSq, 4, 1e-3f);
  EXPECT_NEAR(best.dirX, 1, 1e-5f);

  // Segments 0..3 end at x = 2: projected onto that end. A later, farther range changes nothing.
  radar3d::RouteProjection limited;
  radar3d::NearestOnRoute(*g, 3.1f, 2, 0, 4, limited);
  EXPECT_NEAR(limited.x, 2.0f, 1e-4f);
  EXPECT_NEAR(limited.arc, 2.0f, 1e-4f);
  const radar3d::RouteProjection kept = limited;
  // The projection is both input and output, so several ranges can be searched in turn. Segments
  // 16 to 19 start at x = 8, farther off than the 2.0 already held.
  radar3d::NearestOnRoute(*g, 3.1f, 2, 16, 20, limited);
  EXPECT_EQ(limited.x, kept.x);

  // Equally near three sides of a U: the earliest segment wins.
  radar3d::RouteGeometry u;
  // The search needs only points and arc, so the strips stay empty.
  u.points = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
  u.arc = {0, 2, 4, 6};
  radar3d::RouteProjection tie;
  radar3d::NearestOnRoute(u, 1, 1, 0, 3, tie);
  EXPECT_EQ(tie.arc, 1.0f);
  EXPECT_EQ(tie.dirX, 1.0f);

  radar3d::RouteProjection none;
  // The last segment is number 19, so a range starting at 20 is empty and leaves the projection
  // not found.
  radar3d::NearestOnRoute(*g, 1, 1, 20, 40, none);
  EXPECT_FALSE(none.found);
}

}  // namespace
