// The capture render on the recording device: the camera that keeps the player at one spot
// of the picture, the sky by the hour, the states of a picture, the camera pulled in by a
// wall, the one flagged group that hides the player fading and coming back, groups cut into
// chunks of the device's most primitives, the ground alone, the view-volume test, and the
// order of opaque groups, the ribbon and the faded groups.
#include "radar3d/CaptureRender.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <numbers>

#include "radar3d/Navigation.h"
#include "tests/native/radar3d/CaptureFixtures.h"

namespace {

namespace RadarCapture = radar3d::Capture;
using render::RenderState;
using testsupport::CaptureGame;
using testsupport::GroveStreet;
using testsupport::MapBox;

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kDefaultAspect = 106.0f / 82.0f;

// Where a world point lands on the picture, from its left (0) to its right (1) and from its
// top (0) to its bottom (1); false behind the camera.
bool OnPicture(const render::Matrix& camera, const render::Matrix& projection, const radar3d::Point3& p, float& u,
               float& v) {
  const radar3d::Point3 seen = radar3d::MapCamera::Transform(camera, p);
  if (seen.z <= 0) return false;
  u = (seen.x * projection.m[0][0] / seen.z + 1) / 2;
  v = (1 - seen.y * projection.m[1][1] / seen.z) / 2;
  return true;
}

uint32_t StateAt(const sim::RecordedDraw& draw, RenderState state) {
  const auto found = draw.state.renderStates.find(static_cast<uint32_t>(state));
  return found == draw.state.renderStates.end() ? 0 : found->second;
}

// [SECTION] The camera

TEST(CaptureCamera, ThePlayerStandsOnTheCentreLineFourFifthsDown) {
  for (const float heading : {0.0f, 1.0f, -2.5f, kPi}) {
    for (const float zoom : {1.0f, 0.55f, 0.3f}) {
      for (const float aspect : {kDefaultAspect, 0.5f}) {
        const render::Matrix camera = RadarCapture::Transform(RadarCapture::CameraAt(100, -40, 12, heading, zoom));
        float px = 0, py = 0;
        ASSERT_TRUE(OnPicture(camera, RadarCapture::Projection(aspect), {100, -40, 12}, px, py));
        EXPECT_NEAR(px, 0.5, 1e-5) << heading << " " << zoom;
        EXPECT_NEAR(py, 0.8, 1e-5) << heading << " " << zoom;
      }
    }
  }
  // Facing north, the camera stands south of the player and above.
  const RadarCapture::CaptureCamera north = RadarCapture::CameraAt(0, 0, 0, 0, 1);
  EXPECT_NEAR(north.eye.x, 0, 1e-4);
  EXPECT_NEAR(north.eye.y, -11.0, 0.01);
  EXPECT_NEAR(north.eye.z, 18.08, 0.01);
}

TEST(CaptureCamera, ThePerspectiveIsLeftHandedToThreeHundred) {
  const render::Matrix p = RadarCapture::Projection(2.0f);
  EXPECT_NEAR(p.m[1][1], 1.7320508, 1e-5);
  EXPECT_NEAR(p.m[0][0], 1.7320508 / 2, 1e-5);
  EXPECT_NEAR(p.m[2][2], 300.0 / 299, 1e-6);
  EXPECT_EQ(p.m[2][3], 1.0f);
  EXPECT_NEAR(p.m[3][2], -300.0 / 299, 1e-6);
  EXPECT_EQ(p.m[3][3], 0.0f);
  EXPECT_EQ(RadarCapture::RenderAspect(50), 20.0f);
  EXPECT_EQ(RadarCapture::RenderAspect(0.01f), 0.05f);
}

// [SECTION] The hour's sky

TEST(CaptureSky, FollowsTheHour) {
  const struct {
    uint8_t hour, minute;
    uint32_t sky;
  } cases[] = {{12, 0, 0xFFD9D9DE}, {18, 0, 0xFFD9D9DE}, {6, 0, 0xFFD9D9DE}, {19, 30, 0xFF71757E},
               {4, 30, 0xFF71757E}, {21, 0, 0xFF08101E}, {2, 0, 0xFF08101E}, {0, 0, 0xFF08101E}};
  for (const auto& c : cases) {
    EXPECT_EQ(RadarCapture::SkyColour(c.hour, c.minute), c.sky) << int{c.hour} << ":" << int{c.minute};
  }
  EXPECT_FLOAT_EQ(RadarCapture::NightFactor(19.5f), 0.5f);
}

// [SECTION] Pulling in and fading

TEST(CaptureZoom, InAtOnceOutByTwelvePercent) {
  // A wall at a quarter of the way to the camera: 0.2125 wanted, 0.3 at most near.
  EXPECT_FLOAT_EQ(RadarCapture::ZoomWanted(0.25f), 0.2125f);
  EXPECT_FLOAT_EQ(RadarCapture::ZoomWanted(1.0f), 1.0f);
  float zoom = RadarCapture::NextZoom(1.0f, RadarCapture::ZoomWanted(0.25f));
  EXPECT_FLOAT_EQ(zoom, 0.3f);
  zoom = RadarCapture::NextZoom(zoom, 1);
  EXPECT_NEAR(zoom, 0.384, 1e-6);
  zoom = RadarCapture::NextZoom(zoom, 1);
  EXPECT_NEAR(zoom, 0.45792, 1e-6);
  EXPECT_FLOAT_EQ(RadarCapture::NextZoom(0.9f, 0.6f), 0.6f);
}

TEST(CaptureFade, TimeIsHeldToAQuarterSecond) {
  EXPECT_FLOAT_EQ(RadarCapture::FadeSeconds(5000, 0), 1.0f / 60) << "no fade before";
  EXPECT_FLOAT_EQ(RadarCapture::FadeSeconds(5100, 5000), 0.1f);
  EXPECT_FLOAT_EQ(RadarCapture::FadeSeconds(7000, 5000), 0.25f) << "a pause of 2 s";
  EXPECT_FLOAT_EQ(RadarCapture::FadeSeconds(100, 0xFFFFFF9C), 0.2f) << "across the tick count's wrap";

  EXPECT_NEAR(RadarCapture::FadeStep(1, 0.12f, 0.25f), 0.12 + 0.88 * std::exp(-0.85), 1e-6) << "out at 3.4";
  EXPECT_NEAR(RadarCapture::FadeStep(0.12f, 1, 0.25f), 1 - 0.88 * std::exp(-1.425), 1e-6) << "in at 5.7";
  EXPECT_EQ(RadarCapture::FadeStep(0.1215f, 0.12f, 0.01f), 0.12f) << "snapped";
  EXPECT_NE(RadarCapture::FadeStep(0.125f, 0.12f, 0.01f), 0.12f);
}

// [SECTION] Pictures in the simulated game

// Fresh game processes stay where the radar's renderer and capture, built once a run, and its maps
// and route-search threads last as long as the process; what the 3D handset, the viewfinder and the
// shader compiler make on the game's device is kept for the run, past the device.
TEST(CaptureRender, ThePicturesCameraStatesAndTiles) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    CaptureGame g;
    g.WriteTile(4, -4, testsupport::TileOf(4, -4, 12, {}));
    g.WriteTile(9, 9, testsupport::TileOf(9, 9, 12, {}));
    ASSERT_TRUE(radar3d::IsolatedRenderer::Ensure(g.Game()));
    ASSERT_NE(radar3d::TileCache::Get(9, 9), nullptr);
    ASSERT_TRUE(g.Render(GroveStreet(0.5f), 19));
    ASSERT_FALSE(g.Radar().Draws().empty());
    const sim::RecordedDraw& tile = g.Radar().Draws().back();
    ASSERT_TRUE(tile.indexed);

    const render::Matrix camera = RadarCapture::Transform(RadarCapture::CameraAt(2495, -1687, 13.5f, 0.5f, 1));
    const auto same = [](const render::Matrix& a, const render::Matrix& b) {
      return std::equal(&a.m[0][0], &a.m[0][0] + 16, &b.m[0][0]);
    };
    EXPECT_TRUE(same(tile.state.transforms.at(256), camera)) << "the camera as WORLD";
    EXPECT_TRUE(same(tile.state.transforms.at(2), render::Matrix{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}));
    EXPECT_TRUE(same(tile.state.transforms.at(3), RadarCapture::Projection(kDefaultAspect)));

    // 19:00: two thirds of the way from day to night.
    const uint32_t sky = RadarCapture::SkyColour(19, 0);
    EXPECT_EQ(g.State().last.skyColour, sky);
    EXPECT_EQ(std::count(g.Radar().Calls().begin(), g.Radar().Calls().end(), "Clear(7, " + std::to_string(sky) + ", 0)"), 1);
    EXPECT_EQ(StateAt(tile, RenderState::FogEnable), 1u);
    EXPECT_EQ(StateAt(tile, RenderState::FogVertexMode), render::FogMode::Linear);
    EXPECT_EQ(StateAt(tile, RenderState::FogColor), sky);
    EXPECT_EQ(StateAt(tile, RenderState::FogStart), std::bit_cast<uint32_t>(125.0f));
    EXPECT_EQ(StateAt(tile, RenderState::FogEnd), std::bit_cast<uint32_t>(276.0f));
    EXPECT_EQ(StateAt(tile, RenderState::RangeFogEnable), 0u);
    EXPECT_EQ(StateAt(tile, RenderState::Lighting), 0u);
    EXPECT_EQ(StateAt(tile, RenderState::CullMode), render::Cull::None);
    EXPECT_EQ(StateAt(tile, RenderState::ZFunc), render::Compare::LessEqual);
    EXPECT_EQ(StateAt(tile, RenderState::AlphaBlendEnable), 0u);
    EXPECT_EQ(StateAt(tile, RenderState::MultisampleAntialias), 1u);
    EXPECT_EQ(StateAt(tile, RenderState::TextureFactor), 196u << 24 | (sky & 0xFFFFFF)) << "NavigationGrade";
    EXPECT_EQ(tile.state.fvf, radar3d::kTileFvf);
    EXPECT_EQ(tile.state.samplerStates.at({0, 6}), render::Filter::Anisotropic);
    EXPECT_EQ(tile.state.samplerStates.at({0, 10}), 16u);
    EXPECT_EQ(tile.state.samplerStates.at({0, 1}), render::Address::Clamp);
    EXPECT_EQ(tile.state.samplerStates.at({0, 7}), render::Filter::None);
    // The map's stages (texture times baked light, then the factor), not the ground's.
    EXPECT_EQ(tile.state.stageStates.at({0, 1}), render::StageOp::Modulate);
    EXPECT_EQ(tile.state.stageStates.at({0, 5}), render::StageArg::TFactor);
    EXPECT_EQ(tile.state.stageStates.at({1, 1}), render::StageOp::BlendFactorAlpha);
    EXPECT_EQ(tile.target, radar3d::IsolatedRenderer::Current().multisampled.Get());
    EXPECT_EQ(tile.state.viewport.width, 1024u) << "the whole capture size: no step has changed it";
    EXPECT_EQ(tile.state.viewport.height, 1024u);

    // The ground reaches 1.1 times the reach around the player; the tile range is kept and
    // the cache holds nothing beyond it.
    const float reach = RadarCapture::Reach(kDefaultAspect);
    const sim::RecordedDraw& ground = g.Radar().Draws().front();
    EXPECT_FALSE(ground.indexed);
    EXPECT_NEAR(reinterpret_cast<const float*>(ground.vertices.data())[0], 2495 - 1.1 * reach, 1e-2);
    const radar3d::TileRange range = radar3d::TileCache::CaptureRange();
    EXPECT_EQ(range.x0, 4);
    EXPECT_EQ(range.x1, 5);
    EXPECT_EQ(range.y0, -4);
    EXPECT_EQ(range.y1, -3);
    EXPECT_FALSE(radar3d::TileCache::Holds(9, 9)) << "evicted";
    EXPECT_EQ(g.State().last.tileCount, 1) << "4_-4; the other three are absent";
    EXPECT_EQ(g.State().last.draws, 1);
    EXPECT_FALSE(g.State().last.groundOnly);
    EXPECT_TRUE(g.State().last.view.exists);
    EXPECT_TRUE(same(g.State().last.view.camera, camera));
    EXPECT_EQ(g.State().last.view.z, 13.5f);
    EXPECT_EQ(CaptureGame::Count(g.Radar(), "GetRenderTargetData"), 1);
    EXPECT_EQ(CaptureGame::Count(g.Radar(), "StretchRect"), 1) << "the multisampled target resolved first";
  });
}

TEST(CaptureRender, TheGroundAloneIsAPicture) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    CaptureGame g;
    ASSERT_TRUE(g.Render(GroveStreet()));
    EXPECT_TRUE(g.State().last.groundOnly);
    EXPECT_EQ(g.State().last.draws, 0);
    EXPECT_EQ(g.State().last.tileCount, 0);
    EXPECT_EQ(g.Radar().Draws().size(), 24u) << "the ground's strips";
  });
}

// A scene that did not begin or end, or a picture that could not be resolved or read back,
// is no picture; the next render draws again.
TEST(CaptureRender, AFailedSceneOrReadBackIsNoPicture) {
  const struct {
    const char* call;
    bool drew;  // the tile was drawn before the failure
  } cases[] = {{"BeginScene", false}, {"EndScene", true}, {"StretchRect", true}, {"GetRenderTargetData", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    OSTRELLE_EXPECT_IN_FRESH_PROCESS([c] {
      CaptureGame g;
      g.WriteTile(4, -4, testsupport::TileOf(4, -4, 12, {}));
      ASSERT_TRUE(radar3d::IsolatedRenderer::Ensure(g.Game()));
      g.Radar().FailNextCall(c.call);
      EXPECT_FALSE(g.Render(GroveStreet()));
      const std::vector<sim::RecordedDraw>& draws = g.Radar().Draws();
      EXPECT_EQ(std::any_of(draws.begin(), draws.end(), [](const auto& d) { return d.indexed; }), c.drew);
      if (std::string(c.call) == "EndScene") {
        EXPECT_EQ(CaptureGame::Count(g.Radar(), "StretchRect"), 0) << "nothing read back of a scene that did not end";
      }
      EXPECT_TRUE(g.Render(GroveStreet()));
      EXPECT_TRUE(g.Radar().Faults().empty());
    });
  }
}

TEST(CaptureRender, NothingWithoutTheRadarsDevice) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    CaptureGame g;
    g.game.Device().Lose();
    EXPECT_FALSE(g.Render(GroveStreet()));
    EXPECT_EQ(radar3d::IsolatedRenderer::Current().device.native, nullptr);
    EXPECT_FALSE(g.State().last.view.exists);
  });
}

// A thin wall (no fading) across the segment from the player's head to the camera at full
// distance, a quarter of the way along it (the camera is 11 units south of the player).
TEST(CaptureRender, AWallBehindThePlayerPullsTheCameraIn) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    CaptureGame g;
    g.WriteTile(4, -4, testsupport::TileOf(4, -4, 12, {{2490, -1689.8f, 0, 2500, -1689.7f, 60}}));
    ASSERT_TRUE(g.Render(GroveStreet()));
    EXPECT_FLOAT_EQ(g.State().zoom, 0.3f) << "at once";
    ASSERT_TRUE(g.Render(GroveStreet()));
    const render::Matrix seen = g.Radar().Draws().back().state.transforms.at(256);
    const render::Matrix near = RadarCapture::Transform(RadarCapture::CameraAt(2495, -1687, 13.5f, 0, 0.3f));
    EXPECT_FLOAT_EQ(seen.m[3][2], near.m[3][2]) << "the second picture from 0.3 of the distance";
    EXPECT_FLOAT_EQ(g.State().zoom, 0.3f) << "still there";

    // Facing south, the camera stands north: nothing in the way any more.
    ASSERT_TRUE(g.Render(GroveStreet(kPi)));
    EXPECT_NEAR(g.State().zoom, 0.384, 1e-6);
    ASSERT_TRUE(g.Render(GroveStreet(kPi)));
    EXPECT_NEAR(g.State().zoom, 0.45792, 1e-6);
  });
}

struct FadeCase {
  const char* name;
  std::vector<MapBox> boxes;  // after the ground, groups 1, 2...
  int faded;                  // the group that fades; 0: none
};

// Boxes between the camera (at 0.3 of its distance: the boxes pull it in) and the player's
// feet: 1 to 2.5 units south of him.
const FadeCase kFadeCases[] = {
    {"a flagged group", {{2490, -1688.5f, 0, 2500, -1688, 40, 1}}, 1},
    {"flags without bit 0", {{2490, -1688.5f, 0, 2500, -1688, 40, 2}}, 0},
    {"the one nearest the camera", {{2490, -1688.5f, 0, 2500, -1688, 40, 1}, {2490, -1689.5f, 0, 2500, -1689, 40, 3}},
     2},
    {"a tie: the first found", {{2490, -1688.5f, 0, 2500, -1688, 40, 1}, {2490, -1688.5f, 0, 2500, -1688, 40, 1}}, 1},
};

class CaptureFades : public ::testing::TestWithParam<FadeCase> {};

TEST_P(CaptureFades, TheGroupHidingThePlayerFadesAndComesBack) {
  const FadeCase c = GetParam();
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([c] {
    CaptureGame g;
    g.WriteTile(4, -4, testsupport::TileOf(4, -4, 12, c.boxes));
    ASSERT_TRUE(g.Render(GroveStreet()));
    const radar3d::TileMesh* tile = radar3d::TileCache::Get(4, -4);
    ASSERT_NE(tile, nullptr);
    const auto alpha = [tile](int group) { return tile->groups[static_cast<size_t>(group)].fadeAlpha; };
    for (int group = 1; group <= static_cast<int>(c.boxes.size()); ++group) {
      SCOPED_TRACE(group);
      EXPECT_EQ(tile->groups[static_cast<size_t>(group)].occluder, group == c.faded);
    }
    if (c.faded == 0) {
      for (int i = 0; i < 3; ++i) ASSERT_TRUE(g.Render(GroveStreet()));
      EXPECT_EQ(alpha(1), 1.0f) << "never faded";
      return;
    }
    // The first fade counts 1/60 s; a pause of 2 s counts 0.25 s.
    const float first = 1 + (0.12f - 1) * (1 - std::exp(-3.4f / 60));
    EXPECT_NEAR(alpha(c.faded), first, 1e-5);
    g.game.Clock().AdvanceClock(2000);
    ASSERT_TRUE(g.Render(GroveStreet()));
    EXPECT_NEAR(alpha(c.faded), 0.12 + (first - 0.12) * std::exp(-0.85), 1e-5);
    for (int i = 0; i < 8; ++i) {
      g.game.Clock().AdvanceClock(250);
      ASSERT_TRUE(g.Render(GroveStreet()));
    }
    EXPECT_EQ(alpha(c.faded), 0.12f) << "snapped onto 12 %";
    for (int group = 1; group <= static_cast<int>(c.boxes.size()); ++group) {
      if (group != c.faded) {
        EXPECT_EQ(alpha(group), 1.0f) << group;
      }
    }

    // Facing south the boxes are behind the player: back in at the faster rate.
    g.game.Clock().AdvanceClock(250);
    ASSERT_TRUE(g.Render(GroveStreet(kPi)));
    EXPECT_FALSE(tile->groups[static_cast<size_t>(c.faded)].occluder);
    EXPECT_NEAR(alpha(c.faded), 1 - 0.88 * std::exp(-1.425), 1e-5);
  });
}

INSTANTIATE_TEST_SUITE_P(Groups, CaptureFades, ::testing::ValuesIn(kFadeCases), testsupport::RowName<FadeCase>);

struct ChunkCase {
  const char* name;
  uint32_t maxPrimitives;
  std::vector<uint32_t> chunks;
};

const ChunkCase kChunkCases[] = {
    {"65535 a draw", 65535, {65535, 65535, 65535, 3395}},
    {"the caps say nothing", 0, {65535, 65535, 65535, 3395}},
    {"100000 a draw", 100000, {100000, 100000}},
};

class CaptureChunks : public ::testing::TestWithParam<ChunkCase> {};

TEST_P(CaptureChunks, ALargeGroupIsDrawnInChunks) {
  const ChunkCase c = GetParam();
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([c] {
    sim::AdapterScope adapter;
    adapter->caps.maxPrimitiveCount = c.maxPrimitives;
    CaptureGame g;
    TileWriter::Mesh mesh = testsupport::TileOf(4, -4, 12, {});
    // 200,000 triangles, every one the same small one in front of the player.
    const uint32_t first = static_cast<uint32_t>(mesh.vertices.size());
    mesh.vertices.push_back({2494, -1670, 12, 0xFFFFFFFF, 0, 0});
    mesh.vertices.push_back({2496, -1670, 12, 0xFFFFFFFF, 0, 0});
    mesh.vertices.push_back({2495, -1668, 14, 0xFFFFFFFF, 0, 0});
    TileWriter::Group big;
    const float bounds[6] = {2494, -1670, 12, 2496, -1668, 14};
    std::copy(bounds, bounds + 6, big.bounds);
    for (int i = 0; i < 200000; ++i) big.indices.insert(big.indices.end(), {first, first + 1, first + 2});
    mesh.groups.push_back(std::move(big));
    g.WriteTile(4, -4, mesh);

    ASSERT_TRUE(g.Render(GroveStreet()));
    std::vector<uint32_t> chunks;
    uint32_t start = 0;
    for (const sim::RecordedDraw& draw : g.Radar().Draws()) {
      if (!draw.indexed || draw.count == 2) continue;  // the ground of the tile: 2 triangles
      EXPECT_EQ(draw.startIndex, start);
      start += 3 * draw.count;
      chunks.push_back(draw.count);
    }
    EXPECT_EQ(chunks, c.chunks);
    EXPECT_EQ(g.State().last.draws, static_cast<int32_t>(c.chunks.size()) + 1);
  });
}

INSTANTIATE_TEST_SUITE_P(Caps, CaptureChunks, ::testing::ValuesIn(kChunkCases), testsupport::RowName<ChunkCase>);

// [SECTION] What is drawn, and in what order

TEST(CaptureRender, GroupsOutOfViewAreNotDrawn) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    CaptureGame g;
    // One box ahead of the player; one far behind the camera, one wholly left of the view and
    // one across its right edge.
    g.WriteTile(4, -4, testsupport::TileOf(4, -4, 12,
                                           {{2480, -1650, 12, 2490, -1640, 20},
                                            {2480, -1780, 12, 2490, -1770, 20},
                                            {2280, -1650, 12, 2290, -1640, 20},
                                            {2500, -1650, 12, 2600, -1640, 20}}));
    ASSERT_TRUE(g.Render(GroveStreet()));
    EXPECT_EQ(g.State().last.draws, 3) << "the ground, the box ahead and the one across the edge";
  });
}

// What each of the picture's draws is, from the states it was drawn with.
std::string KindOf(const sim::RecordedDraw& draw) {
  if (!draw.indexed) return StateAt(draw, RenderState::AlphaBlendEnable) ? "ribbon" : "ground";
  if (StateAt(draw, RenderState::ColorWriteEnable) == render::ColourWrite::None) return "depth";
  if (StateAt(draw, RenderState::ZFunc) == render::Compare::Equal) return "faded";
  return "opaque";
}

struct CaptureRenderOrderCase {
  const char* name;
  bool blendFactor;
};

class CaptureOrder : public ::testing::TestWithParam<CaptureRenderOrderCase> {};

TEST_P(CaptureOrder, OpaqueThenTheRibbonThenTheFaded) {
  const CaptureRenderOrderCase c = GetParam();
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([c] {
    sim::AdapterScope adapter;
    adapter->caps.blendFactor = c.blendFactor;
    CaptureGame g;
    g.WriteTile(4, -4, testsupport::TileOf(4, -4, 12, {{2490, -1688.5f, 0, 2500, -1688, 40, 1}}));
    std::vector<float> path;
    for (int i = 0; i <= 20; ++i) path.insert(path.end(), {2495.0f, -1687.0f + 20.0f * static_cast<float>(i), 12.5f});
    {
      radar3d::NavigationGuard guard;
      radar3d::NavigationState::Get().route = radar3d::BuildRouteGeometry(
          path, 2495, -1287, radar3d::RouteKindGps, radar3d::RibbonStyle{0.72f, 0.6f, 0xFFFFFFFF, 0xFFFF3EA8, 1});
    }
    ASSERT_TRUE(g.Render(GroveStreet()));
    std::vector<std::string> kinds;
    for (const sim::RecordedDraw& draw : g.Radar().Draws()) {
      const std::string kind = KindOf(draw);
      if (kinds.empty() || kinds.back() != kind) kinds.push_back(kind);
    }
    EXPECT_EQ(kinds, (std::vector<std::string>{"ground", "opaque", "ribbon", "depth", "faded"}));
    {
      radar3d::NavigationGuard guard;
      EXPECT_TRUE(radar3d::NavigationState::Get().ribbonDrawn);
    }

    const sim::RecordedDraw& faded = g.Radar().Draws().back();
    const uint32_t sky = RadarCapture::SkyColour(12, 0) & 0xFFFFFF;
    const float alpha = 1 + (0.12f - 1) * (1 - std::exp(-3.4f / 60));
    const auto a = static_cast<uint32_t>(alpha * 255);
    EXPECT_EQ(StateAt(faded, RenderState::AlphaBlendEnable), 1u);
    EXPECT_EQ(StateAt(faded, RenderState::ZWriteEnable), 0u);
    if (c.blendFactor) {
      EXPECT_EQ(StateAt(faded, RenderState::BlendFactor), a * 0x01010101u);
      EXPECT_EQ(StateAt(faded, RenderState::SrcBlend), render::Blend::BlendFactor);
      EXPECT_EQ(StateAt(faded, RenderState::DestBlend), render::Blend::InvBlendFactor);
      EXPECT_EQ(StateAt(faded, RenderState::TextureFactor), 196u << 24 | sky);
    } else {
      EXPECT_EQ(StateAt(faded, RenderState::SrcBlend), render::Blend::SrcAlpha);
      EXPECT_EQ(StateAt(faded, RenderState::DestBlend), render::Blend::InvSrcAlpha);
      EXPECT_EQ(StateAt(faded, RenderState::TextureFactor), a << 24 | sky);
    }
    EXPECT_EQ(g.Radar().RenderStateValue(RenderState::ZFunc), render::Compare::LessEqual) << "put back";
    EXPECT_EQ(g.Radar().RenderStateValue(RenderState::ColorWriteEnable), render::ColourWrite::All);
    EXPECT_EQ(g.State().last.draws, 2) << "the tile's ground and the faded box; its depth alone is not counted";
  });
}

INSTANTIATE_TEST_SUITE_P(Blends, CaptureOrder,
                         ::testing::Values(CaptureRenderOrderCase{"with the blend factor", true},
                                           CaptureRenderOrderCase{"without the blend factor", false}),
                         testsupport::RowName<CaptureRenderOrderCase>);

}  // namespace
