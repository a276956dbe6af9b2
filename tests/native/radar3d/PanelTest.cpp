// The radar panel in the simulated game: its place on the screen and its rounded ring, the
// markers projected through a camera (behind, far ahead, faded with depth, hidden at the
// far plane, none for the game's own objective), their discs, the status the panel shows,
// the stepping dots, the projection other modules ask for, and the background export: what
// it draws on the game's device, and nothing drawn without a device, a view, an accepted
// capture or a state block.
//
// Index
//   [SECTION] The panel's place
//   [SECTION] Markers
//   [SECTION] Status
//   [SECTION] Projection onto the panel
//   [SECTION] The background export
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "benchmarks/AllocationCounter.h"
#include "radar3d/Composite.h"
#include "radar3d/DeviceSteps.h"
#include "radar3d/HudBridge.h"
#include "radar3d/NavigationExports.h"
#include "radar3d/PanelExports.h"
#include "radar3d/PanelProjection.h"
#include "render/RenderDevice.h"
#include "tests/native/radar3d/CaptureFixtures.h"

namespace {

using radar3d::Destination;
using radar3d::PanelMarker;
using testsupport::CaptureGame;

constexpr float kPanelPi = std::numbers::pi_v<float>;
const render::Matrix kIdentity{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

// [SECTION] The panel's place

TEST(RadarPanel, TheDefaultPanelOnA1280By896Screen) {
  const radar3d::PanelGeometry p = radar3d::PanelOf(1280, 896, RadarSettings{});
  EXPECT_FLOAT_EQ(p.hw, 106);
  EXPECT_FLOAT_EQ(p.hh, 82);
  EXPECT_FLOAT_EQ(p.cx, 122);
  EXPECT_FLOAT_EQ(p.cy, 796);
  EXPECT_NEAR(radar3d::CornerRadius(p), 14.76, 1e-4);

  // The ring: four quarter circles clockwise from the top right corner's top, closed.
  const radar3d::PanelRing ring = radar3d::RingOf(p);
  const float r = radar3d::CornerRadius(p);
  EXPECT_NEAR(ring.x[0], 122 + 106 - r, 1e-3);
  EXPECT_NEAR(ring.y[0], 796 - 82, 1e-3) << "the top edge";
  EXPECT_NEAR(ring.x[8], 122 + 106, 1e-3) << "the right edge at the first corner's end";
  EXPECT_NEAR(ring.y[8], 796 - 82 + r, 1e-3);
  EXPECT_NEAR(ring.y[17], 796 + 82, 1e-3) << "the bottom edge";
  EXPECT_NEAR(ring.x[26], 122 - 106, 1e-3) << "the left edge";
  EXPECT_EQ(ring.x[36], ring.x[0]);
  EXPECT_EQ(ring.y[36], ring.y[0]);
  for (uint32_t i = 0; i < radar3d::kRingPoints; ++i) {
    EXPECT_GE(ring.x[i], 122 - 106 - 1e-3);
    EXPECT_LE(ring.x[i], 122 + 106 + 1e-3);
    EXPECT_GE(ring.y[i], 796 - 82 - 1e-3);
    EXPECT_LE(ring.y[i], 796 + 82 + 1e-3);
  }
}

// [SECTION] Markers

// Through the identity, a record at (x, y) seen from height z lies at view (x, y, depth z).
struct MarkerCase {
  const char* name;
  float x, y, depth;
  bool active;
  float u, v, alpha;
};
const MarkerCase kMarkerCases[] = {
    {"inside at a depth of 200: faded", 0, 0, 200, true, 0.5f, 0.5f, 0.503311f},
    {"inside at 275.3: just shown", 0, 0, 275.3f, true, 0.5f, 0.5f, 0.004636f},
    {"inside at 275.5: hidden", 0, 0, 275.5f, false, 0, 0, 0},
    {"near: opaque", 10, 0, 40, true, 0.5f + 1.7320508f / 1.5f * 10 / 40 * 0.5f, 0.5f, 1},
    {"behind, below the camera: the bottom edge", 0, -10, -50, true, 0.5f, 1, 1},
    {"behind, to the right: the right edge", 30, -10, -50, true, 1, 0.75f, 1},
    {"far ahead above the picture: the top edge", 0, 1000, 300, true, 0.5f, 0, 1},
    {"straight behind the eye: the top edge", 0, 0, -5, true, 0.5f, 0, 1},
};

class PanelMarkers : public ::testing::TestWithParam<MarkerCase> {};

TEST_P(PanelMarkers, LandOnThePictureOrItsEdge) {
  const MarkerCase& c = GetParam();
  // A 300 x 200 picture of a panel 1.5 wide to 1 high.
  const PanelMarker m = radar3d::MarkerFor(kIdentity, c.depth, {c.x, c.y, true, radar3d::SourceRouteList, 1},
                                           {300, 200, 1.5f});
  ASSERT_EQ(m.active, c.active);
  if (!c.active) return;
  EXPECT_NEAR(m.u, c.u, 1e-4);
  EXPECT_NEAR(m.v, c.v, 1e-4);
  EXPECT_NEAR(m.alpha, c.alpha, 1e-4);
  EXPECT_EQ(m.kind, radar3d::RouteKindMission);
}

INSTANTIATE_TEST_SUITE_P(Cases, PanelMarkers, ::testing::ValuesIn(kMarkerCases), testsupport::RowName<MarkerCase>);

TEST(RadarPanel, AnInactiveRecordMakesNoMarker) {
  EXPECT_FALSE(radar3d::MarkerFor(kIdentity, 50, {0, 0, false}, {300, 200, 1.5f}).active);
}

// Through the capture's own camera facing north from the origin: a destination straight
// behind the player sits on the bottom edge, one 300 units ahead on the top edge.
TEST(RadarPanel, TheCapturesCameraPutsBehindAtTheBottomAndFarAheadAtTheTop) {
  const render::Matrix camera = radar3d::Capture::Transform(radar3d::Capture::CameraAt(0, 0, 0, 0, 1));
  const radar3d::PictureShape picture{584, 456, 106.0f / 82};
  const PanelMarker behind = radar3d::MarkerFor(camera, 0, {0, -100, true}, picture);
  EXPECT_TRUE(behind.active);
  EXPECT_NEAR(behind.u, 0.5, 1e-4);
  EXPECT_NEAR(behind.v, 1, 1e-4);
  EXPECT_EQ(behind.alpha, 1);
  const PanelMarker ahead = radar3d::MarkerFor(camera, 0, {0, 300, true}, picture);
  EXPECT_TRUE(ahead.active);
  EXPECT_NEAR(ahead.v, 0, 1e-4);
  EXPECT_EQ(ahead.alpha, 1);
}

// Fresh game processes stay where the radar's renderer and capture, built once a run, and its maps
// and route-search threads last as long as the process.
// Which destinations become discs: the ribbon's target as marker 0, the GPS destination as
// marker 1 only while the ribbon leads to the mission, never the game's own objective.
TEST(RadarPanel, MarkersComeFromTheRibbonsTargetAndTheGpsBesideAMission) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    CaptureGame g;
    radar3d::PanelMarkers& panel = radar3d::PanelMarkers::Get();
    const auto set = [](Destination gps, Destination mission, Destination ribbon) {
      radar3d::NavigationGuard guard;
      radar3d::NavigationState& n = radar3d::NavigationState::Get();
      n.gps = gps;
      n.mission = mission;
      n.ribbon = ribbon;
    };
    const Destination gps{0, 100, true, radar3d::SourceMapMarker, radar3d::RouteKindGps};
    const Destination mission{0, 150, true, radar3d::SourceRouteList, radar3d::RouteKindMission};
    set(gps, mission, mission);
    radar3d::ProjectMarkers(kIdentity, 100);
    EXPECT_TRUE(panel.markers[0].active);
    EXPECT_EQ(panel.markers[0].kind, radar3d::RouteKindMission);
    EXPECT_TRUE(panel.markers[1].active);
    EXPECT_EQ(panel.markers[1].kind, radar3d::RouteKindGps);

    set(gps, {}, gps);
    radar3d::ProjectMarkers(kIdentity, 100);
    EXPECT_TRUE(panel.markers[0].active);
    EXPECT_FALSE(panel.markers[1].active) << "no mission: no second disc";

    Destination objective = mission;
    objective.source = radar3d::SourceObjective;
    set(gps, objective, objective);
    radar3d::ProjectMarkers(kIdentity, 100);
    EXPECT_FALSE(panel.markers[0].active) << "the game's radar shows its own objective";
    EXPECT_TRUE(panel.markers[1].active);
  });
}

struct RadiiCase {
  const char* name;
  float size, outline, scale;
  float outer, inner;
};
const RadiiCase kRadiiCases[] = {
    {"the defaults at scale 2", 3.5f, 2, 2, 7, 5},
    {"an outline wider than the disc", 3.5f, 10, 2, 7, 2.31f},
    {"no outline", 3.5f, 0, 1, 3.5f, 3.5f},
};

TEST(RadarPanel, DiscRadii) {
  for (const RadiiCase& c : kRadiiCases) {
    const radar3d::MarkerRadii r = radar3d::MarkerRadiiFor(c.size, c.outline, c.scale);
    EXPECT_FLOAT_EQ(r.outline, c.outer) << c.name;
    EXPECT_NEAR(r.fill, c.inner, 1e-5) << c.name;
  }
}

// [SECTION] Status

TEST(RadarPanel, TheStatusTable) {
  using radar3d::PanelStatus;
  const struct {
    const char* name;
    radar3d::StatusInputs in;
    PanelStatus status;
  } cases[] = {
      {"the ribbon shows: nothing else", {true, true, false, true}, PanelStatus::Ribbon},
      {"the ribbon shows without a destination", {true, false, true, false}, PanelStatus::Ribbon},
      {"a destination on the way: the dots", {false, true, false, true}, PanelStatus::Dots},
      {"a destination with no road to it", {false, true, true, true}, PanelStatus::Emblem},
      {"a destination and no road graph", {false, true, false, false}, PanelStatus::Emblem},
      {"no destination", {false, false, false, true}, PanelStatus::Emblem},
  };
  for (const auto& c : cases) EXPECT_EQ(radar3d::StatusFor(c.in), c.status) << c.name;
}

TEST(RadarPanel, TheBrightDotStepsEvery250Ms) {
  const struct {
    uint32_t tick, dot;
  } cases[] = {{0, 0}, {249, 0}, {250, 1}, {499, 1}, {500, 2}, {749, 2}, {750, 0}, {0xFFFFFFFFu, 0}};
  for (const auto& c : cases) EXPECT_EQ(radar3d::BrightDot(c.tick), c.dot) << c.tick;
}

// [SECTION] Projection onto the panel

// The capture's view facing north from Grove Street, as a render would leave it.
void KeepView(float heading = 0) {
  radar3d::CaptureState::Get().last.view = {
      radar3d::Capture::Transform(radar3d::Capture::CameraAt(2495, -1687, 13.5f, heading, 1)), 13.5f, true};
}

TEST(RadarPanel, WorldPointsOnThePanel) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    CaptureGame g;
    float u = -1, v = -1;
    EXPECT_FALSE(radar3d::WorldToRadar(2495, -1687, u, v)) << "no capture view yet";
    EXPECT_EQ(HoltmereRadar3DProjectWorld(2495, -1687, &u, &v), 0);
    EXPECT_EQ(u, -1) << "nothing written";

    KeepView();
    ASSERT_EQ(HoltmereRadar3DProjectWorld(2495, -1687, &u, &v), 1);
    EXPECT_NEAR(u, 0.5, 1e-4) << "the player on the centre line";
    EXPECT_NEAR(v, 0.8, 1e-4) << "four fifths down";
    ASSERT_EQ(HoltmereRadar3DProjectWorld(2495, -1687 - 1000, &u, &v), 1) << "far behind";
    EXPECT_NEAR(u, 0.5, 1e-4);
    EXPECT_TRUE(std::fabs(v - 0.5f) > 0.4999f && std::fabs(v - 0.5f) < 0.5001f) << "on the border: " << v;

    // All around the player, near and far: always within the panel, and off the picture
    // on its border.
    for (float distance : {30.0f, 400.0f, 5000.0f}) {
      for (int step = 0; step < 72; ++step) {
        const float angle = static_cast<float>(step) * 2 * kPanelPi / 72;
        ASSERT_EQ(HoltmereRadar3DProjectWorld(2495 + distance * std::sin(angle), -1687 + distance * std::cos(angle),
                                              &u, &v),
                  1);
        EXPECT_TRUE(u >= 0 && u <= 1 && v >= 0 && v <= 1) << distance << " at " << angle << ": " << u << ", " << v;
      }
    }
    EXPECT_EQ(HoltmereRadar3DProjectWorld(std::nanf(""), 0, &u, &v), 0);
    EXPECT_EQ(HoltmereRadar3DProjectWorld(0, INFINITY, &u, &v), 0);
    EXPECT_EQ(HoltmereRadar3DProjectWorld(0, 0, nullptr, &v), 0);
  });
}

// [SECTION] The background export

// A game with a player driving north over Grove Street, a tile under him, and its device
// judged usable; the next read-back a picture with contrast.
struct PanelGame : CaptureGame {
  PanelGame() {
    game.Draw().SetScreenSize(1280, 896);
    const HostAddr car = game.World().SpawnVehicle(411, 2495, -1687, 13.5f);
    game.World().SeatPlayer(car);
    game.World().SetRadar(2495, -1687, 0, 180);
    WriteTile(4, -4, testsupport::TileOf(4, -4, 12, {}));
    RenderDevice::Judge(Game());
  }
  static void HandBackContrast() {
    std::vector<uint32_t> picture(584 * 456);
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = (i / 3) % 2 ? 0xFF204060 : 0xFFE0E0E0;
    HandBack(std::move(picture));
  }
  std::vector<sim::RecordedDraw> DrawsOnTheGame() { return GameRender().Draws(); }
};

TEST(RadarPanel, TheBackgroundIsDrawnOnTheGamesDeviceAndItsStatesKept) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PanelGame g;
    g.HandBackContrast();
    {
      radar3d::NavigationGuard guard;
      radar3d::NavigationState::Get().ribbon = {2495, -1600, true, radar3d::SourceRouteList, radar3d::RouteKindGps};
    }
    sim::SimRender& d = g.GameRender();
    d.ClearCalls();
    const sim::RenderStateRecord before = d.State();
    ASSERT_EQ(HoltmereRadar3DDrawBackground(), 1);
    EXPECT_EQ(d.State().renderStates, before.renderStates) << "the state block put everything back";
    EXPECT_EQ(d.State().stageStates, before.stageStates);
    EXPECT_EQ(d.State().samplerStates, before.samplerStates);
    EXPECT_EQ(d.State().textures, before.textures);
    EXPECT_EQ(d.LiveObjects(sim::RenderKind::StateBlock), 0);

    // The backdrop copied from the screen, then: its fan, the capture's fan at 80 %, the
    // emblem (no road graph: no dots), the border, and the ribbon target's disc, outline
    // then fill.
    EXPECT_EQ(CaptureGame::Count(d, "StretchRect"), 1);
    const std::vector<sim::RecordedDraw> draws = g.DrawsOnTheGame();
    ASSERT_EQ(draws.size(), 6u);
    EXPECT_EQ(draws[0].primitive, render::Primitive::TriangleFan);
    EXPECT_EQ(draws[0].count, 36u);
    EXPECT_EQ(draws[0].state.renderStates.at(static_cast<uint32_t>(render::RenderState::TextureFactor)), 0xFFFFFFFFu);
    EXPECT_EQ(draws[1].state.textures[0], radar3d::CaptureState::Get().texture.Get());
    EXPECT_EQ(draws[1].state.renderStates.at(static_cast<uint32_t>(render::RenderState::TextureFactor)), 0xCCFFFFFFu);
    EXPECT_EQ(draws[2].primitive, render::Primitive::TriangleStrip) << "the emblem";
    EXPECT_EQ(draws[2].state.renderStates.at(static_cast<uint32_t>(render::RenderState::TextureFactor)), 0x3AFFFFFFu);
    EXPECT_EQ(draws[3].primitive, render::Primitive::LineStrip);
    EXPECT_EQ(draws[3].count, 36u);
    EXPECT_EQ(draws[4].primitive, render::Primitive::TriangleFan);
    EXPECT_EQ(draws[4].count, 24u) << "the outline disc";
    EXPECT_EQ(draws[5].count, 24u) << "the fill disc";

    // The disc where the marker lies on the panel, the outline black, the fill pink.
    const radar3d::PanelMarker& m = radar3d::PanelMarkers::Get().markers[0];
    ASSERT_TRUE(m.active);
    float centre[2];
    std::memcpy(centre, draws[5].vertices.data(), sizeof centre);
    EXPECT_NEAR(centre[0], 122 - 106 + 212 * m.u, 1e-3);
    EXPECT_NEAR(centre[1], 796 - 82 + 164 * m.v, 1e-3);
    uint32_t outline, fill;
    std::memcpy(&outline, draws[4].vertices.data() + 16, 4);
    std::memcpy(&fill, draws[5].vertices.data() + 16, 4);
    EXPECT_EQ(outline & 0xFFFFFF, 0u);
    EXPECT_EQ(fill & 0xFFFFFF, 0xFF3EA8u);
    EXPECT_EQ(g.LinesStarting("radar3d: composite sampler using").size(), 1u);
    EXPECT_EQ(g.LinesStarting("radar3d: composite hr=00000000").size(), 1u);
  });
}

TEST(RadarPanel, NothingIsDrawnWithoutDeviceViewCaptureOrStateBlock) {
  // No device.
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    testsupport::TempDir dir;
    sim::Options options = testsupport::InFolder(dir);
    options.device = false;
    sim::SimGame game(options);
    ASSERT_TRUE(Host::CheckExecutable());
    EXPECT_EQ(HoltmereRadar3DDrawBackground(), 0);
  });
  // No view: the player on foot.
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    CaptureGame g;
    RenderDevice::Judge(g.Game());
    EXPECT_EQ(HoltmereRadar3DDrawBackground(), 0);
    EXPECT_TRUE(g.GameRender().Draws().empty());
    EXPECT_EQ(CaptureGame::Count(g.GameRender(), "CreateStateBlock"), 0);
  });
  // No accepted capture: a picture of the sky alone is refused.
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PanelGame g;
    g.HandBack(std::vector<uint32_t>(584 * 456, 0xFFD9D9DE));
    EXPECT_EQ(HoltmereRadar3DDrawBackground(), 0);
    EXPECT_TRUE(g.GameRender().Draws().empty());
  });
  // No state block: an accepted capture, then the block cannot be made.
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PanelGame g;
    g.HandBackContrast();
    ASSERT_EQ(HoltmereRadar3DDrawBackground(), 1);
    g.GameRender().MutableDraws().clear();
    g.GameRender().FailCreations(1);  // the next picture is not due: only the block is made
    EXPECT_EQ(HoltmereRadar3DDrawBackground(), 0);
    EXPECT_TRUE(g.GameRender().Draws().empty());
  });
}

// The backdrop lives in the game device's default pool: gone before a Reset, made again at
// the next draw.
TEST(RadarPanel, TheBackdropGoesBeforeAResetAndComesBack) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PanelGame g;
    g.HandBackContrast();
    ASSERT_EQ(HoltmereRadar3DDrawBackground(), 1);
    EXPECT_EQ(g.GameRender().LiveDefaultPool(), 1);
    radar3d::ReleaseBackdrop();
    EXPECT_EQ(g.GameRender().LiveDefaultPool(), 0);
    g.GameRender().ClearCalls();
    ASSERT_EQ(HoltmereRadar3DDrawBackground(), 1);
    EXPECT_EQ(g.GameRender().LiveDefaultPool(), 1);
    EXPECT_EQ(CaptureGame::Count(g.GameRender(), "StretchRect"), 1);
    EXPECT_TRUE(g.GameRender().Faults().empty());
  });
}

// Between captures, a frame's background allocates nothing once the panel's textures exist
// (the recording device keeps no records, as a device drawing frame after frame).
TEST(RadarPanel, AFramesBackgroundAllocatesNothing) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PanelGame g;
    g.HandBackContrast();
    {
      radar3d::NavigationGuard guard;
      radar3d::NavigationState::Get().ribbon = {2495, -1600, true, radar3d::SourceRouteList, radar3d::RouteKindGps};
    }
    ASSERT_EQ(HoltmereRadar3DDrawBackground(), 1);
    g.GameRender().KeepRecords(false);
    // The recording device's own state maps grow over the first frames (states first set by
    // the panel, then first captured by the block): warm it up.
    for (int frame = 0; frame < 3; ++frame) HoltmereRadar3DDrawBackground();
    for (int frame = 0; frame < 3; ++frame) {
      g.game.Draw().BeginFrame();  // the display list starts anew, keeping its room
      const uint64_t before = AllocationCounter::Count();
      EXPECT_EQ(HoltmereRadar3DDrawBackground(), 1);
      EXPECT_EQ(AllocationCounter::Count() - before, 0u) << "frame " << frame;
    }
  });
}

// The radar mode of the game device's Present step, which this program never selects: the
// tests reach it by clearing the phone-map-only flag.
TEST(RadarPanel, ThePresentStepInRadarMode) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PanelGame g;
    radar3d::HudBridge::Reset();
    const HostWord device = g.game.Device().Address();
    g.game.Process().LoadModule(HostLuaHud::Module);  // the Lua HUD host, an image we cannot read
    radar3d::PresentStep(device);
    EXPECT_FALSE(radar3d::HudBridge::Tried()) << "phone map only: no bridge";

    radar3d::SetPhoneMapOnly(false);
    const float route[] = {2495, -1600, 13};
    HoltmereRadar3DSetGpsRoute(route, 3);
    radar3d::PresentStep(device);
    EXPECT_TRUE(radar3d::HudBridge::Tried()) << "the bridge, once the host is there";
    {
      radar3d::NavigationGuard guard;
      EXPECT_TRUE(radar3d::NavigationState::Get().ribbon.active) << "the queued route was taken";
    }
    EXPECT_NE(radar3d::IsolatedRenderer::Current().device.native, nullptr);

    // The backdrop goes while the game's device is lost, and before its Reset.
    g.HandBackContrast();
    ASSERT_EQ(HoltmereRadar3DDrawBackground(), 1);
    ASSERT_EQ(g.GameRender().LiveDefaultPool(), 1);
    radar3d::PresentStep(device);
    EXPECT_EQ(g.GameRender().LiveDefaultPool(), 1) << "a usable device keeps it";
    g.GameRender().SetCooperativeLevel(render::DeviceState::Lost);
    RenderDevice::Judge(g.Game());
    radar3d::PresentStep(device);
    EXPECT_EQ(g.GameRender().LiveDefaultPool(), 0);

    g.GameRender().SetCooperativeLevel(render::DeviceState::Usable);
    RenderDevice::Judge(g.Game());
    ASSERT_EQ(HoltmereRadar3DDrawBackground(), 1);
    ASSERT_EQ(g.GameRender().LiveDefaultPool(), 1);
    radar3d::LostStep(device);
    EXPECT_EQ(g.GameRender().LiveDefaultPool(), 0);
    EXPECT_FALSE(radar3d::CaptureState::Get().valid);
  });
}

}  // namespace
