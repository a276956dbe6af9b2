// The route ribbon drawn on the radar's own device: how far ahead the connector joins the
// route, its ends and its fade, the route's strips up to 600 units on or to the route's
// end, nothing at the very end, the ribbon-drawn flag and the depth bias around the draws.
#include "radar3d/RibbonDraw.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <numbers>

#include "radar3d/RouteProgress.h"
#include "tests/native/radar3d/CaptureFixtures.h"

namespace {

using radar3d::RibbonVertex;
using radar3d::RouteGeometry;

constexpr float kZ = 5;
constexpr uint32_t kOutline = 0xFFFFFFFF;

// North along x = 0 from y = 0 to y = length, a point every unit; the ribbon's colour
// carries its point's number in the blue byte, its alpha is 0xC0.
RouteGeometry North(float length, uint32_t serial = 1) {
  RouteGeometry route;
  route.serial = serial;
  route.length = length;
  for (int i = 0; i <= static_cast<int>(length); ++i) {
    const float y = static_cast<float>(i);
    route.points.push_back({0, y});
    route.arc.push_back(y);
    route.outline.push_back({-0.72f, y, kZ, kOutline});
    route.outline.push_back({0.72f, y, kZ, kOutline});
    const uint32_t colour = 0xC0FF3E00 | static_cast<uint32_t>(i & 0xFF);
    route.ribbon.push_back({-0.6f, y, kZ, colour});
    route.ribbon.push_back({0.6f, y, kZ, colour});
  }
  return route;
}

struct RibbonGame : testsupport::CaptureGame {
  RibbonGame() { EXPECT_TRUE(radar3d::IsolatedRenderer::Ensure(Game())); }

  // The player followed from the route's start to (x, y), then the ribbon drawn; what was
  // drawn, as vertices. (A new route is matched within its first 60 units.)
  static void Follow(const RouteGeometry& route, float x, float y) {
    radar3d::MatchRoute(route, 0, 0);
    radar3d::MatchRoute(route, x, y);
  }
  std::vector<std::vector<RibbonVertex>> Draw(const RouteGeometry& route, float x, float y, float heading) {
    Follow(route, x, y);
    Radar().ClearCalls();
    radar3d::DrawRibbon(&route, x, y, kZ, heading);
    std::vector<std::vector<RibbonVertex>> draws;
    for (const sim::RecordedDraw& draw : Radar().Draws()) {
      EXPECT_EQ(draw.primitive, render::Primitive::TriangleStrip);
      EXPECT_EQ(draw.stride, 16u);
      const auto* v = reinterpret_cast<const RibbonVertex*>(draw.vertices.data());
      draws.emplace_back(v, v + draw.vertices.size() / sizeof(RibbonVertex));
      EXPECT_EQ(draws.back().size(), draw.count + 2);
    }
    return draws;
  }
  static bool Drawn() {
    radar3d::NavigationGuard guard;
    return radar3d::NavigationState::Get().ribbonDrawn;
  }
};

bool Same(const RibbonVertex& a, const RibbonVertex& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z && a.colour == b.colour;
}

radar3d::Point3 Centre(const std::vector<RibbonVertex>& strip, size_t k) {
  return {(strip[2 * k].x + strip[2 * k + 1].x) / 2, (strip[2 * k].y + strip[2 * k + 1].y) / 2, strip[2 * k].z};
}

TEST(RibbonLookAhead, OneAndAHalfTimesTheWayOffWithinLimits) {
  const std::pair<float, float> cases[] = {{0, 60}, {10, 60}, {40, 60}, {100, 150}, {146.6f, 219.9f}, {200, 220}};
  for (const auto& [offRoute, ahead] : cases) EXPECT_FLOAT_EQ(radar3d::LookAhead(offRoute), ahead) << offRoute;
}

struct JointCase {
  const char* name;
  float offRoute;   // east of the route, level with its point 100
  size_t outlinePoints;  // the outline strip's points (0: all)
  float jointY;     // where the connector meets the route
  size_t draws;     // the connector's two passes, then the strips that go on beyond it
};

const JointCase kJointCases[] = {
    {"10 off joins 60 on", 10, 0, 160, 4},
    {"100 off joins 150 on", 100, 0, 250, 4},
    {"200 off joins 220 on", 200, 0, 320, 4},
    // The outline ends at the joint: nothing of it goes on, the ribbon's strip does.
    {"a short outline pulls the joint back", 10, 131, 130, 3},
};

class RibbonJoints : public ::testing::TestWithParam<JointCase> {};

// Fresh game processes stay where the radar's renderer and capture, built once a run, and its maps
// and route-search threads last as long as the process.
TEST_P(RibbonJoints, TheConnectorMeetsTheRouteAhead) {
  const JointCase c = GetParam();
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([c] {
    RibbonGame g;
    RouteGeometry route = North(1000);
    if (c.outlinePoints) route.outline.resize(2 * c.outlinePoints);
    const auto draws = g.Draw(route, c.offRoute, 100, std::numbers::pi_v<float> / 2);
    ASSERT_EQ(draws.size(), c.draws);
    const size_t joint = static_cast<size_t>(c.jointY);
    for (int pass = 0; pass < 2; ++pass) {
      const std::vector<RibbonVertex>& strip = pass == 0 ? route.outline : route.ribbon;
      const std::vector<RibbonVertex>& connector = draws[static_cast<size_t>(pass)];
      ASSERT_EQ(connector.size(), 82u);
      EXPECT_TRUE(Same(connector[80], strip[2 * joint]));
      EXPECT_TRUE(Same(connector[81], strip[2 * joint + 1]));
    }
    // The strips go on from there, the ribbon's last.
    EXPECT_TRUE(Same(draws.back()[0], route.ribbon[2 * joint]));
    if (c.draws == 4) {
      EXPECT_TRUE(Same(draws[2][0], route.outline[2 * joint]));
    }
    EXPECT_TRUE(RibbonGame::Drawn());
  });
}

INSTANTIATE_TEST_SUITE_P(Offsets, RibbonJoints, ::testing::ValuesIn(kJointCases), testsupport::RowName<JointCase>);

TEST(RibbonDraw, TheConnectorLeavesThePlayerAlongHisHeadingAndFadesIn) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    RibbonGame g;
    const RouteGeometry route = North(1000);
    const float heading = 0.3f;  // a little west of the route's north
    const auto draws = g.Draw(route, 10, 100, heading);
    ASSERT_EQ(draws.size(), 4u);
    for (int pass = 0; pass < 2; ++pass) {
      SCOPED_TRACE(pass);
      const std::vector<RibbonVertex>& connector = draws[static_cast<size_t>(pass)];
      const float halfWidth = pass == 0 ? 0.66f : 0.55f;
      // At the player, half a unit above his feet, the pass's width across.
      const radar3d::Point3 start = Centre(connector, 0);
      EXPECT_NEAR(start.x, 10, 1e-4);
      EXPECT_NEAR(start.y, 100, 1e-4);
      EXPECT_NEAR(start.z, kZ + 0.5f, 1e-4);
      EXPECT_NEAR(std::hypot(connector[0].x - connector[1].x, connector[0].y - connector[1].y), 2 * halfWidth, 1e-3);
      const radar3d::Point3 next = Centre(connector, 1);
      const float leaving = std::atan2(-(next.x - start.x), next.y - start.y);
      EXPECT_NEAR(leaving, heading, 0.05) << "along the heading";

      // The colour of the strip where the player is on the route (point 100), its alpha
      // rising from 0 along the first 20 units of the curve.
      const uint32_t colour = (pass == 0 ? route.outline : route.ribbon)[200].colour;
      const float alpha = static_cast<float>(colour >> 24);
      float along = 0;
      for (size_t k = 0; k < 40; ++k) {
        if (k > 0) {
          const radar3d::Point3 a = Centre(connector, k - 1), b = Centre(connector, k);
          along += std::hypot(b.x - a.x, b.y - a.y);
        }
        EXPECT_EQ(connector[2 * k].colour & 0xFFFFFF, colour & 0xFFFFFF) << k;
        const float g = std::min(along / 20, 1.0f);
        EXPECT_NEAR(static_cast<float>(connector[2 * k].colour >> 24), g * g * (3 - 2 * g) * alpha, 1.0f) << k;
      }
      EXPECT_EQ(connector[0].colour >> 24, 0u);
      EXPECT_EQ(connector[78].colour, colour) << "well past 20 units";
    }
  });
}

struct StripCase {
  const char* name;
  float playerY;
  float routeLength;
  float lastY;  // the strips' last point
};

const StripCase kStripCases[] = {
    {"600 units on", 100, 1000, 700},
    {"under 600 left: to the end", 700, 1000, 1000},
};

class RibbonStrips : public ::testing::TestWithParam<StripCase> {};

TEST_P(RibbonStrips, RunFromTheJointOn) {
  const StripCase c = GetParam();
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([c] {
    RibbonGame g;
    const RouteGeometry route = North(c.routeLength);
    const auto draws = g.Draw(route, 0, c.playerY, 0);
    ASSERT_EQ(draws.size(), 4u);
    const size_t last = static_cast<size_t>(c.lastY);
    EXPECT_TRUE(Same(draws[2].back(), route.outline[2 * last + 1]));
    EXPECT_TRUE(Same(draws[3].back(), route.ribbon[2 * last + 1]));
    EXPECT_EQ(draws[2].front().y, c.playerY + 60) << "from the joint";
  });
}

INSTANTIATE_TEST_SUITE_P(Lengths, RibbonStrips, ::testing::ValuesIn(kStripCases), testsupport::RowName<StripCase>);

struct NothingCase {
  const char* name;
  std::function<RouteGeometry()> route;
  float playerY;
  bool matchOther;  // the last match was of another route
};

const NothingCase kNothingCases[] = {
    {"within 1 unit of the end", [] { return North(1000); }, 999.5f, false},
    {"an outline of 2 vertices", [] {
       RouteGeometry r = North(1000);
       r.outline.resize(2);
       return r;
     },
     100, false},
    {"matched to another route", [] { return North(1000); }, 100, true},
};

class RibbonNothing : public ::testing::TestWithParam<NothingCase> {};

TEST_P(RibbonNothing, IsDrawnAndTheFlagGoesDown) {
  const NothingCase c = GetParam();
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([c] {
    RibbonGame g;
    const RouteGeometry drawn = North(1000, 7);
    ASSERT_EQ(g.Draw(drawn, 0, 100, 0).size(), 4u);
    ASSERT_TRUE(RibbonGame::Drawn());

    const RouteGeometry route = c.route();
    RibbonGame::Follow(c.matchOther ? drawn : route, 0, c.playerY);
    g.Radar().ClearCalls();
    radar3d::DrawRibbon(&route, 0, c.playerY, kZ, 0);
    EXPECT_TRUE(g.Radar().Draws().empty());
    EXPECT_FALSE(RibbonGame::Drawn());
  });
}

INSTANTIATE_TEST_SUITE_P(Routes, RibbonNothing, ::testing::ValuesIn(kNothingCases), testsupport::RowName<NothingCase>);

TEST(RibbonDraw, StatesAndTheDepthBiasAroundTheDraws) {
  for (const bool depthBias : {true, false}) {
    SCOPED_TRACE(depthBias);
    OSTRELLE_EXPECT_IN_FRESH_PROCESS([depthBias] {
      sim::AdapterScope adapter;
      adapter->caps.depthBias = depthBias;
      RibbonGame g;
      const RouteGeometry route = North(1000);
      g.Draw(route, 0, 100, 0);
      const auto state = [](const sim::RecordedDraw& draw, render::RenderState s) {
        const auto found = draw.state.renderStates.find(static_cast<uint32_t>(s));
        return found == draw.state.renderStates.end() ? 0xFFFFFFFFu : found->second;
      };
      ASSERT_EQ(g.Radar().Draws().size(), 4u);
      for (const sim::RecordedDraw& draw : g.Radar().Draws()) {
        EXPECT_EQ(draw.state.fvf, render::Fvf::Xyz | render::Fvf::Diffuse);
        EXPECT_EQ(draw.state.textures[0], nullptr);
        EXPECT_EQ(state(draw, render::RenderState::AlphaBlendEnable), 1u);
        EXPECT_EQ(state(draw, render::RenderState::SrcBlend), render::Blend::SrcAlpha);
        EXPECT_EQ(state(draw, render::RenderState::DestBlend), render::Blend::InvSrcAlpha);
        EXPECT_EQ(state(draw, render::RenderState::ZWriteEnable), 0u);
        EXPECT_EQ(state(draw, render::RenderState::ZEnable), 1u);
        EXPECT_EQ(state(draw, render::RenderState::FogEnable), 1u);
        EXPECT_EQ(draw.state.stageStates.at({0, 1}), render::StageOp::SelectArg1);
        EXPECT_EQ(draw.state.stageStates.at({0, 2}), render::StageArg::Diffuse);
        EXPECT_EQ(draw.state.stageStates.at({1, 1}), render::StageOp::Disable);
        EXPECT_EQ(state(draw, render::RenderState::SlopeScaleDepthBias),
                  depthBias ? std::bit_cast<uint32_t>(-2.0f) : 0xFFFFFFFFu);
        EXPECT_EQ(state(draw, render::RenderState::DepthBias),
                  depthBias ? std::bit_cast<uint32_t>(-0.00001f) : 0xFFFFFFFFu);
      }
      // Put back for what is drawn after.
      const uint32_t after = g.Radar().RenderStateValue(render::RenderState::SlopeScaleDepthBias);
      EXPECT_EQ(after, 0u);
      EXPECT_EQ(g.Radar().RenderStateValue(render::RenderState::DepthBias), 0u);
    });
  }
}

}  // namespace
