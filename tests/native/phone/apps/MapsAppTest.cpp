// The Maps app in the simulated game, its map drawn by the simulated standalone radar
// plug-in: panning and where it is not, following CJ and "Me", the zoom's limits, the tilt's
// easing and its cap, CJ's arrow, the pages while no map comes, and no render in a picture.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "data/PhoneSettings.h"
#include "host/Platform.h"
#include "phone/apps/MapsApp.h"
#include "phone/shell/PhoneState.h"
#include "phone/shell/ShellGlobals.h"
#include "radar3d/MapsSetup.h"
#include "render/GameDevice.h"
#include "sim/SimRadarPlugin.h"
#include "tests/native/phone/shell/WidgetFixtures.h"

using sim::SimRadarPlugin::Exports;
using testsupport::Hold;
using testsupport::Press;
using testsupport::Tap;
using testsupport::Wheel;

namespace {

// World units per canvas point at the default distance of 360.
const float kUnitsPerPoint = 2.0f * 360.0f * std::tan(0.5236f) / 368.0f;

// CJ at (1000, -500, 12) facing east; the radar plug-in loaded with exports.
struct MapsGame : testsupport::WidgetGame {
  explicit MapsGame(Exports exports = Exports::Both) {
    if (exports != Exports::None) sim::SimRadarPlugin::Load(game, exports);
    game.World().SetPlayerPosition(1000, -500, 12);
    game.World().SetEntityForward(game.World().PlayerPed(), 1, 0);
    Shell().gameFolder = Platform::FolderOf(Platform::ExecutablePath());
    g_phone.screen = ScreenId::Maps;
    // The frame's device step, as the device hooks run it at an end of scene: the game's
    // device is bound and judged, and only then may the HUD draw on it.
    GameDevice::OnEndScene(game.Device().Address());
  }
  sim::DisplayList Show(const testsupport::Pointer& pointer = {}, uint32_t ms = 33) {
    Frame(pointer, ms);
    MapsApp::Screen();
    return List();
  }
};

bool HasText(const sim::DisplayList& list, const char* text) { return testsupport::FindText(list, text) != nullptr; }

const sim::DrawItem* Arrow(const sim::DisplayList& list) {
  for (const sim::DrawItem& item : list.items) {
    if (item.op == sim::DrawOp::Quad && std::string(item.textureName) == "radar_centre") return &item;
  }
  return nullptr;
}

// [SECTION] Panning

struct Pan {
  const char* name;
  float y;
  bool pans;
};

const Pan kPans[] = {
    {"over the map", 200, true},
    {"just below the navigation bar", 65, true},
    {"on the navigation bar's edge", 64, false},
    {"on the bottom bar's edge", 432, false},
    {"over the buttons", 450, false},
};

class MapPan : public ::testing::TestWithParam<Pan> {};

// Fresh game processes stay where the radar's renderer and capture, built once a run, and its maps
// and route-search threads last as long as the process.
TEST_P(MapPan, MovesTheMapWithThePointerOnlyOverTheMap) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    const Pan& c = GetParam();
    MapsGame w;
    w.Show(Press(100, c.y));
    w.Show(Hold(120, c.y));  // 20 points to the right: a drag
    EXPECT_EQ(g_mapView.mapFollow, !c.pans);
    const float expectedX = c.pans ? 1000.0f - 20.0f * kUnitsPerPoint : 1000.0f;
    EXPECT_NEAR(g_mapView.mapCentre[0], expectedX, 1e-3f);
    EXPECT_NEAR(g_mapView.mapCentre[1], -500.0f, 1e-3f);
  });
}

INSTANTIATE_TEST_SUITE_P(Table, MapPan, ::testing::ValuesIn(kPans), testsupport::RowName<Pan>);

TEST(MapFollow, TheFirstDragEndsItAndMeRecentresOnTheNextFrame) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    MapsGame w;
    w.Show(Press(160, 200));
    w.Show(Hold(160, 240));
    EXPECT_FALSE(g_mapView.mapFollow);
    w.Show(testsupport::Release(160, 240));
    w.game.World().SetPlayerPosition(1100, -400, 12);
    w.Show();
    EXPECT_NE(g_mapView.mapCentre[0], 1100.0f);  // not following
    w.Show(Tap(40, 456));
    EXPECT_TRUE(g_mapView.mapFollow);
    w.Show();
    EXPECT_FLOAT_EQ(g_mapView.mapCentre[0], 1100.0f);
    EXPECT_FLOAT_EQ(g_mapView.mapCentre[1], -400.0f);
  });
}

// [SECTION] MapsAppZoom and tilt

struct MapsAppZoom {
  const char* name;
  std::vector<testsupport::Pointer> frames;
  float distance;
};

std::vector<testsupport::Pointer> Times(int n, const testsupport::Pointer& p) {
  std::vector<testsupport::Pointer> frames;
  for (int i = 0; i < n; ++i) {
    frames.push_back(p);
    frames.push_back({});
  }
  return frames;
}

const MapsAppZoom kMapsAppZooms[] = {
    {"one wheel step in", {Wheel(1)}, 360.0f * std::exp(-0.18f)},
    {"the wheel stops at 40", {Wheel(40)}, 40.0f},
    {"the wheel stops at 1800", {Wheel(-40)}, 1800.0f},
    {"the minus button stops at 1800", Times(6, Tap(120, 456)), 1800.0f},
    {"the plus button stops at 40", Times(8, Tap(200, 456)), 40.0f},
    {"one minus", Times(1, Tap(120, 456)), 540.0f},
};

class MapZoom : public ::testing::TestWithParam<MapsAppZoom> {};

TEST_P(MapZoom, StaysWithinItsLimits) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    MapsGame w;
    for (const testsupport::Pointer& p : GetParam().frames) w.Show(p);
    EXPECT_NEAR(g_mapView.mapDistance, GetParam().distance, 1e-2f);
  });
}

INSTANTIATE_TEST_SUITE_P(Table, MapZoom, ::testing::ValuesIn(kMapsAppZooms), testsupport::RowName<MapsAppZoom>);

TEST(MapTilt, EasesTowardsTheTiltAndTheRequestStaysBelowTheCap) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    MapsGame w;
    w.Show();
    w.Show(Tap(280, 456));
    EXPECT_TRUE(g_mapView.mapTilted);
    const float step = std::min(g_phone.frameDelta * 8.0f, 1.0f);
    w.Show();
    EXPECT_NEAR(g_mapView.mapTilt, step, 1e-5f);
    for (int i = 0; i < 60; ++i) w.Show();
    const std::vector<sim::SimRadarPlugin::Request> requests = sim::SimRadarPlugin::Requests();
    EXPECT_NEAR(requests.back().tilt, 0.95f, 1e-4f);
    for (const sim::SimRadarPlugin::Request& r : requests) EXPECT_LE(r.tilt, 0.95f);
    // The screen's map rectangle, in whole pixels.
    EXPECT_EQ(requests.back().width, 320);
    EXPECT_EQ(requests.back().height, 368);
    EXPECT_FLOAT_EQ(requests.back().distance, 360.0f);
    EXPECT_FLOAT_EQ(requests.back().heading, 0.0f);
  });
}

// [SECTION] The map and CJ's arrow

TEST(MapArrow, PointsWhereCjFacesAtHisPlaceOnTheMap) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    MapsGame w;
    const sim::DisplayList list = w.Show();
    EXPECT_EQ(testsupport::Count(list, sim::DrawOp::DeviceQuad), 1);
    const sim::DrawItem* arrow = Arrow(list);
    ASSERT_NE(arrow, nullptr);
    // CJ faces east (heading -90 degrees): the arrow's top turns to the right. Its centre is
    // the map's, (160, 248), 22 points wide.
    const float x[4] = {149, 149, 171, 171}, y[4] = {237, 259, 237, 259};
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(arrow->x[i], x[i], 1e-3f) << "corner " << i;
      EXPECT_NEAR(arrow->y[i], y[i], 1e-3f) << "corner " << i;
    }
  });
}

TEST(MapArrow, IsNotDrawnWithoutTheProjectExport) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    MapsGame w(Exports::MapOnly);
    const sim::DisplayList list = w.Show();
    EXPECT_EQ(testsupport::Count(list, sim::DrawOp::DeviceQuad), 1);
    EXPECT_EQ(Arrow(list), nullptr);
  });
}

TEST(MapTexture, NoneSaysLoadingForThreeSecondsThenUnavailable) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    MapsGame w;
    sim::SimRadarPlugin::SetAnswersNull(true);
    EXPECT_TRUE(HasText(w.Show(), "Loading the map..."));
    EXPECT_TRUE(HasText(w.Show({}, 2900), "Loading the map..."));
    const sim::DisplayList later = w.Show({}, 200);
    EXPECT_TRUE(HasText(later, "Maps Unavailable"));
    EXPECT_EQ(testsupport::Count(later, sim::DrawOp::DeviceQuad), 0);
    // A map that comes at last is shown, and the wait starts anew after it.
    sim::SimRadarPlugin::SetAnswersNull(false);
    EXPECT_EQ(testsupport::Count(w.Show(), sim::DrawOp::DeviceQuad), 1);
    sim::SimRadarPlugin::SetAnswersNull(true);
    EXPECT_TRUE(HasText(w.Show(), "Loading the map..."));
  });
}

TEST(MapTexture, AsAPictureOnlyTheLastRequestIsAskedForAgain) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    MapsGame w;
    w.Show();
    EXPECT_EQ(sim::SimRadarPlugin::Renders(), 1);
    w.game.World().SetPlayerPosition(1200, -500, 12);
    Shell().pictureOnly = true;
    const sim::DisplayList list = w.Show(Wheel(3));
    Shell().pictureOnly = false;
    EXPECT_EQ(testsupport::Count(list, sim::DrawOp::DeviceQuad), 1);
    EXPECT_EQ(sim::SimRadarPlugin::Renders(), 1);
    const std::vector<sim::SimRadarPlugin::Request> requests = sim::SimRadarPlugin::Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_FLOAT_EQ(requests[1].x, 1000.0f);
    EXPECT_FLOAT_EQ(g_mapView.mapDistance, 360.0f);  // no input in a picture
  });
}

// [SECTION] Without a provider

struct NoMap {
  const char* name;
  bool tiles;
  bool setupFinished;
  const char* settings;
  const char* title;
  bool detail;
};

const NoMap kNoMaps[] = {
    {"tiles while the set-up runs", true, false, "", "Loading the map...", false},
    {"tiles but the set-up ended without a map", true, true, "", "Maps Unavailable", true},
    {"no tiles", false, false, "", "Maps Unavailable", true},
    {"Maps switched off", true, false, "[Features]\r\nMaps=0\r\n", "Maps Unavailable", true},
};

class NoProvider : public ::testing::TestWithParam<NoMap> {};

TEST_P(NoProvider, SaysWhetherTheMapMayStillCome) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    const NoMap& c = GetParam();
    MapsGame w(Exports::None);
    if (c.tiles) std::filesystem::create_directory(w.dir / "holtmere-radar3d-tiles");
    testsupport::WriteFile(w.dir / "ostrelle-phone.ini", c.settings);
    PhoneSettings::Load(GameFolder());
    radar3d::SetMapStateForTest(false, c.setupFinished);
    const sim::DisplayList list = w.Show();
    EXPECT_TRUE(HasText(list, c.title));
    EXPECT_EQ(HasText(list, "No map data could be loaded."), c.detail);
    EXPECT_EQ(testsupport::Count(list, sim::DrawOp::DeviceQuad), 0);
  });
}

INSTANTIATE_TEST_SUITE_P(Table, NoProvider, ::testing::ValuesIn(kNoMaps), testsupport::RowName<NoMap>);

}  // namespace
