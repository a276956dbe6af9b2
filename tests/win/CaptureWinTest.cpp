// The radar capture on a real Direct3D 9 (wine's, on Xvfb and Mesa): looks at our tile set
// (beside this program, as the tile folder lies beside the game) rendered on the radar's own
// device, judged on the real read-back and uploaded with a mip chain built on the processor
// into a texture of a second real device standing for the game's. From a helicopter over
// the town at noon, at 19:30 and at night, the picture's top rows are the hour's sky; on
// foot just north of Harbour Gate, facing north, the camera pulls in and the gate hiding
// the player fades to 12 % over the looks; on Grove Way a route from a small road
// graph filled by hand is drawn as ribbon and connector, whose pixels lie along the route.
// The pictures are kept under pictures/.
//
// Index
//   [SECTION] The game, the pictures and the town
//   [SECTION] The hour's sky and the mip chain
//   [SECTION] The gate that hides the player
//   [SECTION] The route
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "radar3d/Capture.h"
#include "radar3d/CaptureRender.h"
#include "radar3d/CaptureState.h"
#include "radar3d/IsolatedRenderer.h"
#include "radar3d/MapCamera.h"
#include "radar3d/MapsSetup.h"
#include "radar3d/Navigation.h"
#include "radar3d/RibbonDraw.h"
#include "radar3d/RouteProgress.h"
#include "radar3d/RouteSearch.h"
#include "radar3d/SegmentHit.h"
#include "radar3d/TileCache.h"
#include "render/PixelLock.h"
#include "render/RenderDevice.h"
#include "tests/shared/RoadFixtures.h"
#include "tests/win/Pictures.h"

namespace CaptureWinTests {
namespace {

using render::Device, render::Format, render::Matrix, render::Texture;
namespace LockFlag = render::LockFlag;
namespace IR = radar3d::IsolatedRenderer;
namespace Capture = radar3d::Capture;
using radar3d::Point3;
using wintest::Channel;

// [SECTION] The game, the pictures and the town

constexpr float kQuarter = 1.5707963f;
constexpr uint32_t kWidth = 584, kHeight = 456;  // the default panel's capture on 640 x 448

int Difference(uint32_t a, uint32_t b) {
  int most = 0;
  for (int shift : {0, 8, 16}) most = std::max(most, std::abs(Channel(a, shift) - Channel(b, shift)));
  return most;
}

struct Picture {
  uint32_t width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + static_cast<size_t>(x)]; }
};

// A level of a texture, read through a lock as the radar panel's draw would see it.
Picture Level(Texture* texture, uint32_t level) {
  Picture picture;
  PixelLock lock;
  if (!lock.Level(texture, level, Format::A8R8G8B8, LockFlag::ReadOnly)) return picture;
  picture.width = lock.Width();
  picture.height = lock.Height();
  picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height);
  lock.CopyOut(picture.pixels.data(), picture.width * 4);
  return picture;
}

Picture ReadBack() {
  Picture picture;
  PixelLock lock;
  if (!lock.Whole(IR::Current().readBack.Get(), Format::A8R8G8B8, LockFlag::ReadOnly)) return picture;
  picture.width = lock.Width();
  picture.height = lock.Height();
  picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height);
  lock.CopyOut(picture.pixels.data(), picture.width * 4);
  return picture;
}

// Pictures side by side, columns to a row, on black.
bool SaveSheet(const std::string& name, const std::vector<Picture>& pictures, uint32_t columns) {
  if (pictures.empty()) return false;
  const uint32_t w = pictures[0].width, h = pictures[0].height;
  const uint32_t rows = (static_cast<uint32_t>(pictures.size()) + columns - 1) / columns;
  std::vector<uint32_t> sheet(static_cast<size_t>(columns) * w * rows * h, 0xFF000000);
  for (size_t i = 0; i < pictures.size(); ++i) {
    const uint32_t left = static_cast<uint32_t>(i) % columns * w, top = static_cast<uint32_t>(i) / columns * h;
    for (uint32_t y = 0; y < h; ++y) {
      std::copy_n(pictures[i].pixels.begin() + static_cast<std::ptrdiff_t>(y * w), w,
                  sheet.begin() + static_cast<std::ptrdiff_t>((top + y) * columns * w + left));
    }
  }
  return wintest::SavePicture(name, columns * w, rows * h, sheet);
}

// The ground's height under a point: where a line straight down meets the tile's ground
// group (its first), through the capture's own segment test.
float GroundAt(float x, float y) {
  const radar3d::TileMesh* tile = radar3d::TileCache::Get(radar3d::TileIndex(x), radar3d::TileIndex(y));
  if (!tile || tile->groups.empty()) {
    ADD_FAILURE() << "no tile under " << x << ", " << y;
    return 0;
  }
  const float t = radar3d::SegmentHit(*tile, tile->groups[0], {x, y, 1000}, {x, y, -1000}, false, 0, 1);
  if (t > 1) ADD_FAILURE() << "no ground under " << x << ", " << y;
  return 1000 - 2000 * t;
}

// Where a world point shows on the last look's picture, in pixels from its top left; false
// behind the camera.
bool OnPicture(const Point3& p, float& px, float& py) {
  const radar3d::CaptureState& s = radar3d::CaptureState::Get();
  const Matrix projection = Capture::Projection(Capture::RenderAspect(s.panelAspect));
  const Point3 seen = radar3d::MapCamera::Transform(s.last.view.camera, p);
  if (seen.z < 1) return false;
  px = (seen.x * projection.m[0][0] / seen.z + 1) / 2 * static_cast<float>(kWidth);
  py = (1 - seen.y * projection.m[1][1] / seen.z) / 2 * static_cast<float>(kHeight);
  return true;
}

// A real game device, the tile set found beside the program and a fresh capture; all let
// go at the end.
struct CaptureWorld {
  Device game;
  bool ready = false;

  CaptureWorld() {
    static const bool navigationLock = (radar3d::InitNavigationLock(), true);
    (void)navigationLock;
    if (!RenderDevice::CreateOwn(game, 64, 64)) {
      ADD_FAILURE() << "no Direct3D 9 device: is a display there?";
      return;
    }
    if (!radar3d::FindTileFolder()) {
      ADD_FAILURE() << "the tile set beside the program: " << radar3d::TileFolder();
      return;
    }
    ready = true;
  }
  ~CaptureWorld() {
    radar3d::CaptureState::Get() = radar3d::CaptureState{};
    {
      radar3d::NavigationGuard guard;
      radar3d::NavigationState::Get().route.reset();
      radar3d::NavigationState::Get().ribbon = {};
      radar3d::NavigationState::Get().ribbonDrawn = false;
    }
    radar3d::RouteProgress::Get() = radar3d::RouteProgress{};
    radar3d::SetRouteSearchStarter(nullptr);
    IR::Release();
    RenderDevice::DestroyOwn(game);
  }

  // One look with the game's screen at 640 x 448: true when a picture was accepted.
  bool Look(const radar3d::ViewSample& view, uint8_t hour, uint8_t minute = 0) {
    Capture::Step(game, view, {640, 448, hour, minute});
    return radar3d::CaptureState::Get().valid;
  }
  static Picture Captured() { return Level(radar3d::CaptureState::Get().texture.Get(), 0); }
};

// [SECTION] The hour's sky and the mip chain

// 70 units above the corner of four tiles in Kestle's west, looking away from the tower:
// nothing there stands high enough to reach into the top rows before the fog has turned
// it into the sky.
struct Hour {
  const char* name;
  uint8_t hour, minute;
  float heading;
};
const Hour kHours[] = {{"noon", 12, 0, 0}, {"dusk", 19, 30, kQuarter}, {"night", 2, 0, 2 * kQuarter}};

TEST(RadarOnWindows, CaptureAtNoonDuskAndNight) {
  CaptureWorld w;
  ASSERT_TRUE(w.ready);
  for (const Hour& hour : kHours) {
    SCOPED_TRACE(hour.name);
    ASSERT_TRUE(w.Look({2050, -2040, 70, 180, hour.heading}, hour.hour, hour.minute)) << "the real read-back accepted";
    const Picture picture = CaptureWorld::Captured();
    ASSERT_EQ(picture.pixels.size(), kWidth * kHeight);
    EXPECT_TRUE(wintest::SavePicture(std::string("radar-capture-") + hour.name, kWidth, kHeight, picture.pixels));
    EXPECT_EQ(picture.pixels, ReadBack().pixels) << "level 0 is the picture read back";

    const uint32_t sky = Capture::SkyColour(hour.hour, hour.minute);
    int off = 0;
    for (int y = 0; y < 6; ++y) {
      for (int x = 0; x < static_cast<int>(kWidth); ++x) off += Difference(picture.At(x, y), sky) > 2;
    }
    EXPECT_EQ(off, 0) << "pixels of the top rows not of the sky";
    int ground = 0;
    for (uint32_t pixel : picture.pixels) ground += Difference(pixel, sky) > 2;
    EXPECT_GT(ground, static_cast<int>(kWidth * kHeight / 2)) << "the town fills most of the picture";
  }

  // The chain of the last look: each level the halving of the one above, as the real
  // texture's locks hand them out, down to 1 x 1.
  Texture* texture = radar3d::CaptureState::Get().texture.Get();
  ASSERT_EQ(render::LevelCount(texture), 10u);
  std::vector<Picture> levels{Level(texture, 0)};
  for (uint32_t level = 1; level < 10; ++level) {
    SCOPED_TRACE(level);
    Picture above = levels.back();
    Picture expected;
    expected.width = std::max(1u, above.width / 2);
    expected.height = std::max(1u, above.height / 2);
    expected.pixels.resize(static_cast<size_t>(expected.width) * expected.height);
    Capture::HalveLevel({reinterpret_cast<uint8_t*>(above.pixels.data()), above.width * 4, above.width, above.height},
                        {reinterpret_cast<uint8_t*>(expected.pixels.data()), expected.width * 4, expected.width,
                         expected.height});
    levels.push_back(Level(texture, level));
    EXPECT_EQ(levels.back().width, expected.width);
    EXPECT_EQ(levels.back().height, expected.height);
    EXPECT_EQ(levels.back().pixels, expected.pixels);
  }
  EXPECT_EQ(levels.back().width * levels.back().height, 1u);
  // Level 0 with the others stacked beside it.
  std::vector<uint32_t> chain(static_cast<size_t>(kWidth + kWidth / 2) * kHeight, 0xFF000000);
  for (uint32_t y = 0; y < kHeight; ++y) {
    std::copy_n(levels[0].pixels.begin() + y * kWidth, kWidth, chain.begin() + y * (kWidth + kWidth / 2));
  }
  uint32_t top = 0;
  for (size_t level = 1; level < levels.size(); ++level) {
    for (uint32_t y = 0; y < levels[level].height; ++y) {
      std::copy_n(levels[level].pixels.begin() + y * levels[level].width, levels[level].width,
                  chain.begin() + (top + y) * (kWidth + kWidth / 2) + kWidth);
    }
    top += levels[level].height;
  }
  EXPECT_TRUE(wintest::SavePicture("radar-capture-mip-chain", kWidth + kWidth / 2, kHeight, chain));
}

// [SECTION] The gate that hides the player

TEST(RadarOnWindows, CaptureFadesTheGateThatHidesThePlayer) {
  CaptureWorld w;
  ASSERT_TRUE(w.ready);
  ASSERT_TRUE(IR::Ensure(w.game));
  // Harbour Gate, a wall half a unit thick from 2700 to 2740 east at -1712 north, 30 high,
  // south of Grove Way; the player stands a unit north of it, facing north over the street.
  const float x = 2720, y = -1711, z = GroundAt(x, y) + 1;
  radar3d::TileMesh* tile = radar3d::TileCache::Get(5, -4);
  ASSERT_NE(tile, nullptr);
  const auto gate = std::find_if(tile->groups.begin(), tile->groups.end(),
                                 [](const radar3d::TileGroup& g) { return g.flags & radar3d::kGroupMayFade; });
  ASSERT_NE(gate, tile->groups.end());
  ASSERT_EQ(gate->bounds.maxY - gate->bounds.minY, 0.5f) << "the gate";

  std::vector<Picture> looks;
  std::vector<float> alphas;
  for (int look = 0; look < 9; ++look) {
    if (look > 0) Sleep(300);  // past the settled interval, and a quarter second of fading
    ASSERT_TRUE(w.Look({x, y, z, 180, 0}, 12)) << look;
    looks.push_back(CaptureWorld::Captured());
    alphas.push_back(gate->fadeAlpha);
    if (look == 0) {
      EXPECT_FLOAT_EQ(radar3d::CaptureState::Get().zoom, 0.3f) << "pulled in at once";
    }
  }
  EXPECT_TRUE(SaveSheet("radar-capture-gate-fading", looks, 3));
  EXPECT_TRUE(gate->occluder);
  EXPECT_GT(alphas[0], 0.9f) << "1/60 s of fading at the first look";
  EXPECT_TRUE(std::is_sorted(alphas.rbegin(), alphas.rend()));
  EXPECT_EQ(alphas.back(), 0.12f);

  // From the second look on the camera stands still, pulled in south of the gate, which
  // covers the whole picture: what it hides shows through more and more.
  int changed = 0;
  for (size_t i = 0; i < looks[1].pixels.size(); ++i) changed += Difference(looks[1].pixels[i], looks.back().pixels[i]) > 3;
  EXPECT_GT(changed, static_cast<int>(kWidth * kHeight * 9 / 10));
}

// [SECTION] The route

// Searches held until the test runs them on its own thread.
uint32_t (*g_heldSearch)() = nullptr;
bool HoldSearch(uint32_t (*procedure)()) {
  g_heldSearch = procedure;
  return true;
}

// A ribbon pixel: the GPS ribbon's pink (255, 62, 168), fogged a little at most; not the
// town's magenta fountain, whose red and blue are alike.
bool Pink(uint32_t pixel) {
  const int r = Channel(pixel, 16), g = Channel(pixel, 8), b = Channel(pixel, 0);
  return r >= 170 && g <= 150 && r - b >= 40 && b >= 60;
}

struct Segment2 {
  float x0, y0, x1, y1;
};

float DistanceTo(const Segment2& s, float x, float y) {
  const float dx = s.x1 - s.x0, dy = s.y1 - s.y0, lengthSq = dx * dx + dy * dy;
  float t = lengthSq > 0 ? ((x - s.x0) * dx + (y - s.y0) * dy) / lengthSq : 0;
  t = std::clamp(t, 0.0f, 1.0f);
  return std::hypot(s.x0 + t * dx - x, s.y0 + t * dy - y);
}

// The segments between successive points in front of the camera, in picture pixels.
void Project(const std::vector<Point3>& points, std::vector<Segment2>& out) {
  float lastX = 0, lastY = 0;
  bool last = false;
  for (const Point3& p : points) {
    float px, py;
    const bool seen = OnPicture(p, px, py);
    if (seen && last) out.push_back({lastX, lastY, px, py});
    last = seen;
    lastX = px;
    lastY = py;
  }
}

// Whether a pink pixel lies within radius pixels of (x, y).
bool PinkNear(const Picture& picture, float x, float y, int radius) {
  for (int py = static_cast<int>(y) - radius; py <= static_cast<int>(y) + radius; ++py) {
    for (int px = static_cast<int>(x) - radius; px <= static_cast<int>(x) + radius; ++px) {
      if (px >= 0 && py >= 0 && px < static_cast<int>(picture.width) && py < static_cast<int>(picture.height) &&
          Pink(picture.At(px, py))) {
        return true;
      }
    }
  }
  return false;
}

// A road along Grove Way from the east to Quarry Avenue, then up it to the north: a node
// every 20 units, on the ground.
void FillGroveWayAndQuarryAvenue() {
  std::vector<Point3> road;
  for (float x = 2700; x > 2440; x -= 20) road.push_back({x, -1700, GroundAt(x, -1700)});
  for (float y = -1700; y <= -1400; y += 20) road.push_back({2440, y, GroundAt(2440, y)});
  ASSERT_TRUE(testsupport::FillRoadThrough(road));
}

TEST(RadarOnWindows, CaptureDrawsTheRouteAlongTheRoads) {
  CaptureWorld w;
  ASSERT_TRUE(w.ready);
  ASSERT_TRUE(IR::Ensure(w.game));
  FillGroveWayAndQuarryAvenue();
  radar3d::SetRouteSearchStarter(HoldSearch);
  {
    radar3d::NavigationGuard guard;
    radar3d::NavigationState::Get().ribbon = {2440, -1420, true, radar3d::SourceRouteList, radar3d::RouteKindGps};
  }
  // 12 units north of Grove Way's middle, facing west along it.
  const float x = 2560, y = -1688, z = GroundAt(x, y) + 1;
  const radar3d::ViewSample view{x, y, z, 180, kQuarter};
  ASSERT_TRUE(w.Look(view, 12));
  ASSERT_NE(g_heldSearch, nullptr) << "the look asked for a route";
  std::exchange(g_heldSearch, nullptr)();
  radar3d::RouteGeometryRef route;
  {
    radar3d::NavigationGuard guard;
    route = radar3d::NavigationState::Get().route;
  }
  ASSERT_TRUE(route) << "the search found the road";

  Sleep(300);  // past the settled interval
  ASSERT_TRUE(w.Look(view, 12));
  const Picture picture = CaptureWorld::Captured();
  EXPECT_TRUE(wintest::SavePicture("radar-capture-route", kWidth, kHeight, picture.pixels));
  {
    radar3d::NavigationGuard guard;
    EXPECT_TRUE(radar3d::NavigationState::Get().ribbonDrawn);
  }
  const radar3d::RouteProgress& progress = radar3d::RouteProgress::Get();
  ASSERT_TRUE(progress.valid);
  EXPECT_NEAR(progress.offRoute, 12, 0.5);

  // The route's centre line and the connector's, on the picture.
  std::vector<Point3> centre;
  for (size_t i = 0; i < route->points.size(); ++i) {
    centre.push_back({route->points[i].x, route->points[i].y, route->ribbon[2 * i].z});
  }
  const float lookAhead = radar3d::LookAhead(std::hypot(x - progress.pointX, y - progress.pointY));
  size_t joint = radar3d::ArcIndex(route->arc, progress.arc + lookAhead);
  joint = std::min(joint, route->points.size() - 1);
  const radar3d::ConnectorCurve connector =
      radar3d::Connector(*route, x, y, z, kQuarter, route->arc[joint] - progress.arc);
  std::vector<Segment2> route2, connector2;
  Project(centre, route2);
  Project(std::vector<Point3>(std::begin(connector.points), std::end(connector.points)), connector2);
  ASSERT_FALSE(route2.empty());

  // Every pink pixel lies along the route or the connector (within the ribbon's width,
  // which near the camera is some 30 pixels).
  int pink = 0, astray = 0;
  for (int py = 0; py < static_cast<int>(kHeight); ++py) {
    for (int px = 0; px < static_cast<int>(kWidth); ++px) {
      if (!Pink(picture.At(px, py))) continue;
      ++pink;
      float nearest = 1e9f;
      for (const std::vector<Segment2>* line : {&route2, &connector2}) {
        for (const Segment2& s : *line) nearest = std::min(nearest, DistanceTo(s, static_cast<float>(px), static_cast<float>(py)));
      }
      astray += nearest > 16;
    }
  }
  EXPECT_GT(pink, 2000);
  EXPECT_EQ(astray, 0) << "of " << pink << " pink pixels";

  // From where the connector joins it, the route shows at its centre line wherever its
  // points fall on the picture; so does the connector past its fade.
  int shown = 0, onPicture = 0;
  for (size_t i = joint; i < route->points.size(); ++i) {
    float px, py;
    if (!OnPicture(centre[i], px, py)) continue;
    if (px < 0 || py < 0 || px >= kWidth || py >= kHeight) continue;
    ++onPicture;
    shown += PinkNear(picture, px, py, 3);
  }
  EXPECT_GT(onPicture, 5);
  EXPECT_GE(shown, onPicture * 9 / 10) << "of " << onPicture << " route points beyond the joint";
  int connectorShown = 0;
  for (int k = 25; k < radar3d::kConnectorPoints - 1; ++k) {
    float px, py;
    ASSERT_TRUE(OnPicture(connector.points[k], px, py));
    connectorShown += PinkNear(picture, px, py, 3);
  }
  EXPECT_GE(connectorShown, 14) << "of 15 connector points past its fade";
}

}  // namespace
}  // namespace CaptureWinTests
