// The phone map's pure steps: the picture's size fitted into the capture, the clamps, the
// camera and its planes, where points land on the picture, the tiles of a view and their
// order, the view-volume test and the chunks a group is drawn in.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <vector>

#include "radar3d/MapCamera.h"
#include "radar3d/PhoneMap.h"
#include "radar3d/TileMesh.h"
#include "tests/native/TestSupport.h"

namespace {

namespace PM = radar3d::PhoneMap;
namespace MC = radar3d::MapCamera;
using radar3d::PhoneMapRequest;

const float kTan30 = std::tan(std::numbers::pi_v<float> / 6);

// [SECTION] Size

struct PhoneMapStepsSizeCase {
  const char* name;
  uint32_t width, height, captureWidth, captureHeight;
  uint32_t fittedWidth, fittedHeight;  // 0 x 0: no picture
};

const PhoneMapStepsSizeCase kPhoneMapStepsSizeCases[] = {
    {"wide halves its height", 2048, 1024, 1024, 1024, 1024, 512},
    {"very wide keeps 16 rows", 4096, 64, 1024, 1024, 1024, 16},
    {"very wide keeps 8 rows - too few", 4096, 32, 1024, 1024, 0, 0},
    {"within the capture as asked", 480, 720, 1024, 1024, 480, 720},
    {"tall into a wide capture", 480, 720, 584, 456, 304, 456},
    {"twice a wide capture", 1168, 912, 584, 456, 584, 456},
    {"the smallest", 16, 16, 1024, 1024, 16, 16},
    {"15 columns", 15, 400, 1024, 1024, 0, 0},
    {"nothing asked", 0, 0, 1024, 1024, 0, 0},
    // 3,000,000,000 x 1024 in 32 bits would wrap to a few hundred rows.
    {"huge sizes do not wrap", 3'000'000'000u, 3'000'000'000u, 1024, 1024, 1024, 1024},
};

class PhoneMapSize : public ::testing::TestWithParam<PhoneMapStepsSizeCase> {};

TEST_P(PhoneMapSize, FitsIntoTheCaptureSize) {
  const PhoneMapStepsSizeCase c = GetParam();
  const PM::Size size = PM::FitSize(c.width, c.height, c.captureWidth, c.captureHeight);
  EXPECT_EQ(size.width, c.fittedWidth);
  EXPECT_EQ(size.height, c.fittedHeight);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PhoneMapSize, ::testing::ValuesIn(kPhoneMapStepsSizeCases), testsupport::RowName<PhoneMapStepsSizeCase>);

// [SECTION] Clamps and planes

TEST(PhoneMapCamera, ClampsTiltAndDistance) {
  const std::pair<float, float> tilts[] = {{-0.3f, 0.0f}, {0.0f, 0.0f}, {0.7f, 0.7f}, {1.1f, 1.1f}, {1.5f, 1.1f}};
  for (const auto& [asked, used] : tilts) {
    EXPECT_EQ(PM::MakeCamera({0, 0, 0, 0, asked, 500}, 1).tilt, used) << asked;
  }
  const std::pair<float, float> distances[] = {{10, 20}, {20, 20}, {1000, 1000}, {3000, 3000}, {5000, 3000}};
  for (const auto& [asked, used] : distances) {
    EXPECT_EQ(PM::MakeCamera({0, 0, 0, 0, 0.5f, asked}, 1).distance, used) << asked;
  }
}

TEST(PhoneMapCamera, NearAndFarFollowTheDistance) {
  const float tilt = 0.7f;
  const PM::Camera at1000 = PM::MakeCamera({0, 0, 0, 0, tilt, 1000}, 1);
  EXPECT_FLOAT_EQ(at1000.frustum.nearZ, 20);
  EXPECT_FLOAT_EQ(at1000.frustum.farZ, 400 + 1000 * (1 + 2.5f * std::sin(tilt)));
  EXPECT_FLOAT_EQ(PM::MakeCamera({0, 0, 0, 0, 0, 400}, 1).frustum.nearZ, 1) << "not beyond 400";
  EXPECT_FLOAT_EQ(PM::MakeCamera({0, 0, 0, 0, 0, 401}, 1).frustum.nearZ, 8.02f);
  EXPECT_FLOAT_EQ(PM::MakeCamera({0, 0, 0, 0, 0, 10}, 1).frustum.farZ, 420) << "with the clamped distance";

  // The projection's planes: depth 0 at near, 1 at far.
  const render::Matrix& p = at1000.projection;
  const auto depth = [&p](float z) { return (z * p.m[2][2] + p.m[3][2]) / (z * p.m[2][3]); };
  EXPECT_NEAR(depth(at1000.frustum.nearZ), 0, 1e-6);
  EXPECT_NEAR(depth(at1000.frustum.farZ), 1, 1e-6);
  EXPECT_FLOAT_EQ(p.m[1][1], 1 / kTan30);
  EXPECT_FLOAT_EQ(PM::MakeCamera({0, 0, 0, 0, 0, 1000}, 2).projection.m[0][0], 1 / kTan30 / 2);
}

// [SECTION] Where points land

// Straight down from 1000 above (100, 200, 10), a picture twice as wide as high.
struct Landing {
  const char* name;
  float heading;
  float x, y;  // a world point at the looked-at height
  float u, v;
};

const float kHalfHigh = 1000 * kTan30;  // the ground half a picture's height away
const Landing kLandings[] = {
    {"the centre", 0, 100, 200, 0.5f, 0.5f},
    {"north is up", 0, 100, 200 + kHalfHigh, 0.5f, 0},
    {"south is down", 0, 100, 200 - kHalfHigh, 0.5f, 1},
    {"east is right", 0, 100 + 2 * kHalfHigh, 200, 1, 0.5f},
    {"west is left", 0, 100 - kHalfHigh, 200, 0.25f, 0.5f},
    {"turned a quarter, west is up", std::numbers::pi_v<float> / 2, 100 - kHalfHigh, 200, 0.5f, 0},
    {"turned a quarter, north is right", std::numbers::pi_v<float> / 2, 100, 200 + 2 * kHalfHigh, 1, 0.5f},
    {"turned half, south is up", std::numbers::pi_v<float>, 100, 200 - kHalfHigh, 0.5f, 0},
    {"off the picture, not clamped", 0, 100 + 4 * kHalfHigh, 200 + 2 * kHalfHigh, 1.5f, -0.5f},
};

class PhoneMapLanding : public ::testing::TestWithParam<Landing> {};

TEST_P(PhoneMapLanding, PutsTheWorldWhereTheHeadingTurnsIt) {
  const Landing c = GetParam();
  const PM::Camera camera = PM::MakeCamera({100, 200, 10, c.heading, 0, 1000}, 2);
  const float xyz[3] = {c.x, c.y, 10};
  float uv[2] = {-9, -9};
  ASSERT_TRUE(PM::Project(camera.view, camera.projection, xyz, uv));
  EXPECT_NEAR(uv[0], c.u, 1e-4);
  EXPECT_NEAR(uv[1], c.v, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Points, PhoneMapLanding, ::testing::ValuesIn(kLandings), testsupport::RowName<Landing>);

TEST(PhoneMapCamera, TiltingLooksForwardFromBehind) {
  // Tilted towards the horizon, the camera stands south of the point (heading 0) and
  // looks north: the point stays in the middle, and what lies north of it rises.
  const PM::Camera camera = PM::MakeCamera({0, 0, 0, 0, 0.8f, 500}, 1);
  const radar3d::Point3 eye = MC::Transform(camera.view, {0, -500 * std::sin(0.8f), 500 * std::cos(0.8f)});
  EXPECT_NEAR(eye.x, 0, 1e-3);
  EXPECT_NEAR(eye.y, 0, 1e-3);
  EXPECT_NEAR(eye.z, 0, 1e-3) << "the eye is the camera's origin";
  const radar3d::Point3 centre = MC::Transform(camera.view, {0, 0, 0});
  EXPECT_NEAR(centre.z, 500, 1e-3) << "the point lies the distance ahead";
  const float north[3] = {0, 100, 0};
  float uv[2];
  ASSERT_TRUE(PM::Project(camera.view, camera.projection, north, uv));
  EXPECT_NEAR(uv[0], 0.5f, 1e-5);
  EXPECT_LT(uv[1], 0.5f);
}

TEST(PhoneMapCamera, APointBehindTheCameraHasNoPlace) {
  // From the origin straight down at a point 1000 below: the depth is -z, exactly.
  const PM::Camera camera = PM::MakeCamera({0, 0, -1000, 0, 0, 1000}, 1);
  float uv[2] = {-9, -9};
  const float atTheLimit[3] = {5, 5, -0.01f};
  EXPECT_FALSE(PM::Project(camera.view, camera.projection, atTheLimit, uv));
  const float behind[3] = {5, 5, 10};
  EXPECT_FALSE(PM::Project(camera.view, camera.projection, behind, uv));
  EXPECT_EQ(uv[0], -9) << "untouched";
  const float justAhead[3] = {5, 5, -std::nextafter(0.01f, 1.0f)};
  EXPECT_TRUE(PM::Project(camera.view, camera.projection, justAhead, uv));
}

// [SECTION] The tiles of a view

TEST(PhoneMapTiles, TheRangeReachesTheGroundAroundAPointAheadOfTheView) {
  // Straight down 300 from the player: ground 1 x tan 30 x 300 + 64 = 237.2 each way.
  PM::Camera camera = PM::MakeCamera({2495, -1687, 13.5f, 0, 0, 300}, 480.0f / 720);
  EXPECT_NEAR(camera.groundHalf, 237.2f, 0.05f);
  EXPECT_EQ(camera.range.x0, 4);
  EXPECT_EQ(camera.range.x1, 5);
  EXPECT_EQ(camera.range.y0, -4);
  EXPECT_EQ(camera.range.y1, -3);

  // Wide: the ground grows with the aspect. Tilted: it grows threefold with sin t and the
  // range moves half of its forward reach ahead (north at heading 0).
  EXPECT_NEAR(PM::MakeCamera({0, 0, 0, 0, 0, 300}, 2).groundHalf, 2 * kTan30 * 300 + 64, 0.05f);
  const float st = std::sin(0.5f), ground = kTan30 * 300 * (3 * st + 1) + 64, ahead = st * ground;
  camera = PM::MakeCamera({2495, -1687, 0, 0, 0.5f, 300}, 1);
  EXPECT_NEAR(camera.groundHalf, ground, 0.05f);
  EXPECT_EQ(camera.range.y0, radar3d::TileIndex(-1687 + ahead / 2 - (ground + ahead / 2)));
  EXPECT_EQ(camera.range.y1, radar3d::TileIndex(-1687 + ahead / 2 + (ground + ahead / 2)));
  // Turned a quarter, ahead is west.
  camera = PM::MakeCamera({2495, -1687, 0, std::numbers::pi_v<float> / 2, 0.5f, 300}, 1);
  EXPECT_EQ(camera.range.x0, radar3d::TileIndex(2495 - ahead / 2 - (ground + ahead / 2)));
  EXPECT_EQ(camera.range.y1, radar3d::TileIndex(-1687 + (ground + ahead / 2)));

  // Far and flat: the reach stops at 1100.
  camera = PM::MakeCamera({0, 0, 0, 0, 1.1f, 3000}, 1);
  const float far = std::sin(1.1f) * camera.groundHalf / 2;
  EXPECT_EQ(camera.range.x0, radar3d::TileIndex(-1100));
  EXPECT_EQ(camera.range.x1, radar3d::TileIndex(1100));
  EXPECT_EQ(camera.range.y1, radar3d::TileIndex(far + 1100));
}

TEST(PhoneMapTiles, NearestFirstAndTiesInRowOrder) {
  const PM::TileOrder around = PM::OrderTiles({4, 5, -4, -3}, 2495, -1687);
  ASSERT_EQ(around.count, 4u);
  const std::pair<int32_t, int32_t> nearest[] = {{4, -4}, {5, -4}, {4, -3}, {5, -3}};
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(around.keys[i].x, nearest[i].first) << i;
    EXPECT_EQ(around.keys[i].y, nearest[i].second) << i;
  }
  // On the corner of four tiles every one is as near: south row first, west to east.
  const PM::TileOrder corner = PM::OrderTiles({-1, 0, -1, 0}, 0, 0);
  const std::pair<int32_t, int32_t> rows[] = {{-1, -1}, {0, -1}, {-1, 0}, {0, 0}};
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(corner.keys[i].x, rows[i].first) << i;
    EXPECT_EQ(corner.keys[i].y, rows[i].second) << i;
  }
  EXPECT_EQ(PM::OrderTiles({0, 99, 0, 99}, 0, 0).count, PM::kMaxRangeTiles) << "a range no view makes is cut";
}

TEST(PhoneMapTiles, OnlyFiniteRequestsAndKeysWithinBounds) {
  EXPECT_TRUE(PM::Usable({1, 2, 3, 4, 5, 6}));
  const float wild[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                        -std::numeric_limits<float>::infinity()};
  for (const float value : wild) {
    for (int field = 0; field < 6; ++field) {
      float request[6] = {0, 0, 0, 0, 0.5f, 500};
      request[field] = value;
      PhoneMapRequest asked;
      std::memcpy(&asked, request, sizeof asked);
      EXPECT_FALSE(PM::Usable(asked)) << field << " " << value;
    }
  }
  // A finite point far beyond any world still gives keys whose neighbours are integers.
  const PM::Camera camera = PM::MakeCamera({-3e38f, 3e38f, 0, 0, 0, 500}, 1);
  EXPECT_EQ(camera.range.x0, -(1 << 30));
  EXPECT_EQ(camera.range.y1, 1 << 30);
}

// [SECTION] The view-volume test

// From 1000 above the origin, straight down, a square picture: near 20, far 1400, and the
// ground visible out to tan 30 x 1000 = 577 each way.
struct BoxCase {
  const char* name;
  radar3d::TileBounds box;
  bool drawn;
};

const BoxCase kBoxCases[] = {
    {"in the middle", {-10, -10, 0, 10, 10, 20}, true},
    {"behind the camera", {-10, -10, 1100, 10, 10, 1200}, false},
    {"nearer than the near plane", {-10, -10, 990, 10, 10, 995}, false},
    {"beyond the far plane", {-10, -10, -700, 10, 10, -500}, false},
    {"beside, east", {700, -10, 0, 800, 10, 20}, false},
    {"beside, north", {-10, 700, 0, 10, 800, 20}, false},
    {"straddling the west edge", {-700, -10, 0, -500, 10, 20}, true},
    {"straddling the far plane", {-10, -10, -500, 10, 10, 20}, true},
    {"around the whole view", {-5000, -5000, -100, 5000, 5000, 100}, true},
    {"no box, far away", {0, 0, 0, 0, 0, 0}, true},
    {"no extent east, far away", {5000, 5000, 0, 5000, 6000, 10}, true},
};

class PhoneMapBoxes : public ::testing::TestWithParam<BoxCase> {};

TEST_P(PhoneMapBoxes, SkipsOnlyABoxWhollyBeyondOnePlane) {
  const BoxCase c = GetParam();
  const PM::Camera camera = PM::MakeCamera({0, 0, 0, 0, 0, 1000}, 1);
  EXPECT_EQ(MC::BoxInView(c.box, camera.view, camera.frustum), c.drawn);
}

INSTANTIATE_TEST_SUITE_P(Boxes, PhoneMapBoxes, ::testing::ValuesIn(kBoxCases), testsupport::RowName<BoxCase>);

TEST(PhoneMapBoxes, OutcodesNameThePlanes) {
  const MC::Frustum frustum{1, 1, 1, 300};
  const std::pair<radar3d::Point3, uint32_t> points[] = {
      {{0, 0, 10}, 0u},        {{-11, 0, 10}, MC::Left},    {{11, 0, 10}, MC::Right},
      {{0, -11, 10}, MC::Below}, {{0, 11, 10}, MC::Above},  {{0, 0, 0.5f}, MC::Near},
      {{0, 0, 301}, MC::Far},  {{0, 0, -5}, MC::Left | MC::Right | MC::Below | MC::Above | MC::Near},
  };
  for (const auto& [point, code] : points) {
    EXPECT_EQ(MC::Outcode(point, frustum), code) << point.x << " " << point.y << " " << point.z;
  }
}

// [SECTION] Chunks

TEST(PhoneMapChunks, AtMostTheDevicesPrimitivesAtATime) {
  // 200,000 triangles on a device that takes 65535 at a time.
  uint32_t left = 600'000;
  std::vector<uint32_t> chunks;
  while (const uint32_t triangles = radar3d::TileDraw::ChunkTriangles(left, 65535)) {
    chunks.push_back(triangles);
    left -= 3 * triangles;
  }
  EXPECT_EQ(chunks, (std::vector<uint32_t>{65535, 65535, 65535, 3395}));
  EXPECT_EQ(radar3d::TileDraw::ChunkTriangles(600'000, 0), 65535u) << "caps that do not say";
  EXPECT_EQ(radar3d::TileDraw::ChunkTriangles(4, 65535), 1u) << "the whole triangle of four indices";
  EXPECT_EQ(radar3d::TileDraw::ChunkTriangles(2, 65535), 0u);
}

}  // namespace
