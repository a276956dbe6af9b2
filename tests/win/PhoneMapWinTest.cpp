// The phone's map on a real Direct3D 9 (wine's, on Xvfb and Mesa): views of our tile set
// (made beside this program, as the tile folder lies beside the game) rendered on the radar's
// own device and copied into a texture of a second real device standing for the game's.
// Straight down with north up, tilted, turned, near and far, and a view building up tile by
// tile. Each picture is opaque everywhere, shows the ground's colour where there is no tile,
// and has the town's landmark where the projection export puts it: a mirrored camera, a
// flipped texture or rows upside down would move it. The pictures are kept under pictures/.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "radar3d/IsolatedRenderer.h"
#include "radar3d/MapsSetup.h"
#include "radar3d/PhoneMap.h"
#include "radar3d/PhoneMapExports.h"
#include "radar3d/TileCache.h"
#include "render/PixelLock.h"
#include "render/RenderDevice.h"
#include "tests/win/Pictures.h"
#include "tools/tiles/TownTiles.h"

namespace PhoneMapWinTests {
namespace {

using render::Device, render::Format, render::Texture;
namespace LockFlag = render::LockFlag;
namespace IR = radar3d::IsolatedRenderer;
using wintest::Channel;
using radar3d::PhoneMapRequest;

// The fountain on Grove Way (resources/tiles/town.txt): magenta inside 8 units of it.
constexpr float kLandmarkX = 2496, kLandmarkY = -1696;
constexpr float kQuarter = 1.5707963f;

// The ground's height under a point of a tile: on the triangle of its ground group (the
// first) that holds the point.
float GroundHeight(const radar3d::TileMesh& tile, float x, float y) {
  const radar3d::TileGroup& ground = tile.groups[0];
  for (size_t i = 0; i + 2 < ground.indexCopy.size(); i += 3) {
    const radar3d::Point3& a = tile.positions[ground.indexCopy[i]];
    const radar3d::Point3& b = tile.positions[ground.indexCopy[i + 1]];
    const radar3d::Point3& c = tile.positions[ground.indexCopy[i + 2]];
    const float det = (b.y - c.y) * (a.x - c.x) + (c.x - b.x) * (a.y - c.y);
    if (std::fabs(det) < 1e-6f) continue;
    const float wa = ((b.y - c.y) * (x - c.x) + (c.x - b.x) * (y - c.y)) / det;
    const float wb = ((c.y - a.y) * (x - c.x) + (a.x - c.x) * (y - c.y)) / det;
    const float wc = 1 - wa - wb;
    if (wa >= -1e-4f && wb >= -1e-4f && wc >= -1e-4f) return wa * a.z + wb * b.z + wc * c.z;
  }
  ADD_FAILURE() << "no ground under " << x << ", " << y;
  return 0;
}

struct Picture {
  uint32_t width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(float u, float v) const {
    const auto x = static_cast<uint32_t>(u * static_cast<float>(width));
    const auto y = static_cast<uint32_t>(v * static_cast<float>(height));
    return pixels[static_cast<size_t>(y) * width + x];
  }
};

// The texture of the game's device, read back through a lock as the phone would draw it.
Picture ReadTexture(Texture* texture) {
  Picture picture;
  PixelLock lock;
  if (!lock.Level(texture, 0, Format::A8R8G8B8, LockFlag::ReadOnly)) return picture;
  picture.width = lock.Width();
  picture.height = lock.Height();
  picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height);
  lock.CopyOut(picture.pixels.data(), picture.width * 4);
  return picture;
}

// Calls the view until its tiles are all drawn, as the Maps app would frame after frame.
Picture Complete(Device& game, const PhoneMapRequest& request, uint32_t width, uint32_t height) {
  for (int call = 0; call < 64; ++call) {
    Texture* texture = radar3d::PhoneMapView(game, request, width, height);
    if (!texture) break;
    if (radar3d::PhoneMapCache::Get().complete) return ReadTexture(texture);
  }
  ADD_FAILURE() << "the view never completed";
  return {};
}

::testing::AssertionResult AllOpaque(const Picture& picture) {
  for (size_t i = 0; i < picture.pixels.size(); ++i) {
    if (picture.pixels[i] >> 24 != 0xFF) {
      return ::testing::AssertionFailure() << "pixel " << i % picture.width << ", " << i / picture.width
                                           << " has alpha " << (picture.pixels[i] >> 24);
    }
  }
  return ::testing::AssertionSuccess();
}

// The landmark's magenta (red and blue alike and well above green, whatever the light) as
// the centre of its pixels within 24 pixels of where it should be (x, y from the picture's
// top left; tiles' corner marks meeting at a tile edge can blend into a purple elsewhere);
// false when none shows there.
bool FindLandmark(const Picture& picture, float& x, float& y) {
  constexpr int kWindow = 24;
  const int left = std::max(0, static_cast<int>(x) - kWindow), top = std::max(0, static_cast<int>(y) - kWindow);
  const int right = std::min(static_cast<int>(picture.width), static_cast<int>(x) + kWindow);
  const int bottom = std::min(static_cast<int>(picture.height), static_cast<int>(y) + kWindow);
  double sumX = 0, sumY = 0;
  int count = 0;
  for (int row = top; row < bottom; ++row) {
    for (int column = left; column < right; ++column) {
      const uint32_t p = picture.pixels[static_cast<size_t>(row) * picture.width + column];
      const int r = Channel(p, 16), g = Channel(p, 8), b = Channel(p, 0);
      if (r > 70 && b > 70 && std::abs(r - b) < 40 && g * 3 < std::min(r, b)) {
        sumX += column + 0.5;
        sumY += row + 0.5;
        ++count;
      }
    }
  }
  if (count == 0) return false;
  x = static_cast<float>(sumX / count);
  y = static_cast<float>(sumY / count);
  return true;
}

struct View {
  const char* name;
  PhoneMapRequest request;
  uint32_t width, height;
  // Where the landmark lies from the picture's centre, by the world's geometry alone (so a
  // mirrored camera fails even where picture and projection would agree): +1 right or
  // above, -1 left or below, 0 too near the centre line to say.
  int side, rise;
  float groundX, groundY;  // a point without a tile that the view shows, or 0, 0
};

// The landmark lies off the centre, so a mirror or rows upside down move it; the tilted
// views look along Grove Way, so no building stands between it and the camera.
const View kViews[] = {
    // North up: the landmark 56 east and 56 south of the centre.
    {"down", {2440, -1640, 10, 0, 0, 400}, 512, 384, +1, -1, 0, 0},
    // Looking east, south on the right: the landmark 76 ahead.
    {"tilted", {2420, -1690, 10, -kQuarter, 0.7f, 400}, 512, 384, 0, +1, 0, 0},
    // West up, north on the right: the landmark east (below) and south (left).
    {"turned", {2440, -1640, 10, kQuarter, 0, 400}, 512, 384, -1, -1, 0, 0},
    {"turned-tilted", {2440, -1702, 10, kQuarter, 0.5f, 350}, 384, 512, 0, -1, 0, 0},
    // Turned 0.4 rad left, 11 east and 11 south: right of the centre line and behind.
    {"near", {2485, -1685, 10, 0.4f, 0.2f, 60}, 512, 384, +1, -1, 0, 0},
    // Far: tile 6_-3 east of the town and 5_-5 (its texture missing) show the ground.
    {"far", {2300, -1600, 10, 0, 0, 1400}, 512, 384, +1, -1, 3300, -1600},
    {"far-absent", {2300, -1900, 10, 0, 0, 1400}, 512, 384, +1, +1, 2816, -2304},
};

}  // namespace

TEST(RadarOnWindows, PhoneMapViewsOfOurTown) {
  Device game;
  ASSERT_TRUE(RenderDevice::CreateOwn(game, 64, 64)) << "no Direct3D 9 device: is a display there?";
  ASSERT_TRUE(radar3d::FindTileFolder()) << "the tile set beside the program: " << radar3d::TileFolder();
  IR::Current().captureWidth = IR::Current().captureHeight = 1024;
  ASSERT_TRUE(IR::Ensure(game));

  // [SECTION] Building up: one more tile each call, nearest first; a sheet of the calls.
  {
    const PhoneMapRequest town{2495, -1687, 13.5f, 0, 0.3f, 300};
    constexpr uint32_t kW = 240, kH = 360;
    std::vector<uint32_t> sheet(3 * kW * 3 * kH, 0xFF000000);
    for (int call = 1; call <= 9; ++call) {
      SCOPED_TRACE("call " + std::to_string(call));
      Texture* texture = radar3d::PhoneMapView(game, town, kW, kH);
      ASSERT_NE(texture, nullptr);
      EXPECT_EQ(radar3d::PhoneMapCache::Get().complete, call == 9);
      const Picture picture = ReadTexture(texture);
      ASSERT_EQ(picture.pixels.size(), kW * kH);
      EXPECT_TRUE(AllOpaque(picture));
      const uint32_t left = (call - 1) % 3 * kW, top = (call - 1) / 3 * kH;
      for (uint32_t y = 0; y < kH; ++y) {
        for (uint32_t x = 0; x < kW; ++x) sheet[(top + y) * 3 * kW + left + x] = picture.pixels[y * kW + x];
      }
    }
    EXPECT_TRUE(wintest::SavePicture("phone-map-build-up", 3 * kW, 3 * kH, sheet));
  }

  const radar3d::TileMesh* grove = radar3d::TileCache::Get(4, -4);
  ASSERT_NE(grove, nullptr);
  const float landmark[3] = {kLandmarkX, kLandmarkY, GroundHeight(*grove, kLandmarkX, kLandmarkY)};

  // [SECTION] The views
  for (const View& view : kViews) {
    SCOPED_TRACE(view.name);
    const Picture picture = Complete(game, view.request, view.width, view.height);
    ASSERT_EQ(picture.pixels.size(), static_cast<size_t>(view.width) * view.height);
    EXPECT_TRUE(wintest::SavePicture(std::string("phone-map-") + view.name, view.width, view.height, picture.pixels));
    EXPECT_TRUE(AllOpaque(picture));

    float uv[2];
    ASSERT_EQ(OstrelleRadarPhoneMapProject(landmark, uv), 1);
    ASSERT_TRUE(uv[0] > 0.05f && uv[0] < 0.95f && uv[1] > 0.05f && uv[1] < 0.95f) << "well inside";
    const float expectedX = uv[0] * static_cast<float>(view.width), expectedY = uv[1] * static_cast<float>(view.height);
    float x = expectedX, y = expectedY;
    ASSERT_TRUE(FindLandmark(picture, x, y)) << "no landmark near " << expectedX << ", " << expectedY;
    EXPECT_NEAR(x, expectedX, 3.0f);
    EXPECT_NEAR(y, expectedY, 3.0f);
    if (view.side) {
      EXPECT_EQ(x > view.width / 2.0f ? 1 : -1, view.side) << "right or left of the centre";
    }
    EXPECT_EQ(y < view.height / 2.0f ? 1 : -1, view.rise) << "above or below the centre";

    if (view.groundX != 0) {
      const float point[3] = {view.groundX, view.groundY, -1};
      ASSERT_EQ(OstrelleRadarPhoneMapProject(point, uv), 1);
      ASSERT_TRUE(uv[0] > 0 && uv[0] < 1 && uv[1] > 0 && uv[1] < 1);
      EXPECT_TRUE(wintest::NearColour(picture.At(uv[0], uv[1]), radar3d::PhoneMap::kClearColour)) << "the ground, no tile";
    }
  }

  radar3d::PhoneMapCache::Get() = radar3d::PhoneMapCache{};
  IR::Release();
  RenderDevice::DestroyOwn(game);
}

}  // namespace PhoneMapWinTests
