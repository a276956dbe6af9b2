// The segment test on a tile group: a wall across the segment's way, the box tried first
// over its fixed stretch, the inside rule, and triangles that cannot be hit.
#include <gtest/gtest.h>

#include <vector>

#include "radar3d/SegmentHit.h"
#include "tests/native/TestSupport.h"

namespace {

using radar3d::Point3;

// A wall at x = wallX across y -5..5 and z 0..10 (two triangles split along the diagonal
// from (y -5, z 0) to (y 5, z 10)), in a box of its size. The segments below pass at y 2,
// z 3, well inside the first triangle.
struct Wall {
  radar3d::TileMesh tile;
  radar3d::TileGroup group;
  explicit Wall(float wallX) {
    tile.positions = {{wallX, -5, 0}, {wallX, 5, 0}, {wallX, 5, 10}, {wallX, -5, 10}};
    group.indexCopy = {0, 1, 2, 0, 2, 3};
    group.indexCount = 6;
    group.bounds = {wallX, -5, 0, wallX, 5, 10};
  }
};

struct Case {
  const char* name;
  float wallX;
  Point3 origin, end;
  bool allowInside;
  float tMin, tMax;
  std::vector<uint32_t> indices;  // empty: the wall's own
  float expected;
};

constexpr float kNone = radar3d::kNoHit;

const Case kCases[] = {
    {"a wall half way", 10, {0, 2, 3}, {20, 2, 3}, false, 0.0f, 1.0f, {}, 0.5f},
    {"the same seen from the other side", 10, {20, 2, 3}, {0, 2, 3}, false, 0.0f, 1.0f, {}, 0.5f},
    {"a hit before tMin", 10, {0, 2, 3}, {20, 2, 3}, false, 0.6f, 1.0f, {}, kNone},
    {"a hit at tMax itself", 10, {0, 2, 3}, {20, 2, 3}, false, 0.0f, 0.5f, {}, kNone},
    // The box is tried over 0.04 .. 0.97 of the segment only: a wall at 0.98 is never found.
    {"a wall at t = 0.98", 19.6f, {0, 2, 3}, {20, 2, 3}, false, 0.0f, 1.0f, {}, kNone},
    {"a wall at t = 0.96", 19.2f, {0, 2, 3}, {20, 2, 3}, false, 0.0f, 1.0f, {}, 0.96f},
    {"a wall at t = 0.03", 0.6f, {0, 2, 3}, {20, 2, 3}, false, 0.0f, 1.0f, {}, kNone},
    // The origin 0.4 outside the box, in the box grown by 0.5: a hit at 0.
    {"0.4 outside with allowInside", 10, {10.4f, 2, 3}, {30, 2, 3}, true, 0.0f, 1.0f, {}, 0.0f},
    {"0.6 outside with allowInside", 10, {10.6f, 2, 3}, {30, 2, 3}, true, 0.0f, 1.0f, {}, kNone},
    {"0.4 outside without allowInside", 10, {10.4f, 2, 3}, {30, 2, 3}, false, 0.0f, 1.0f, {}, kNone},
    // Parallel to the y and z slabs: decided by whether the origin lies within them.
    {"a parallel slab missed", 10, {0, 6, 3}, {20, 6, 3}, false, 0.0f, 1.0f, {}, kNone},
    {"a parallel slab met", 10, {0, 4.9f, 3}, {20, 4.9f, 3}, false, 0.0f, 1.0f, {}, 0.5f},
    {"passing over the wall", 10, {0, 2, 11}, {20, 2, 11}, false, 0.0f, 1.0f, {}, kNone},
    {"a degenerate triangle", 10, {0, 2, 3}, {20, 2, 3}, false, 0.0f, 1.0f, {0, 1, 1}, kNone},
    {"an index past the positions", 10, {0, 2, 3}, {20, 2, 3}, false, 0.0f, 1.0f, {0, 1, 4}, kNone},
    {"the good triangle after a bad one", 10, {0, 2, 3}, {20, 2, 3}, false, 0.0f, 1.0f, {0, 2, 9, 0, 1, 2}, 0.5f},
    {"fewer than three indices", 10, {0, 2, 3}, {20, 2, 3}, false, 0.0f, 1.0f, {0, 1}, kNone},
    {"indices past the last whole triangle", 10, {0, 2, 3}, {20, 2, 3}, false, 0.0f, 1.0f, {0, 1, 2, 0, 2}, 0.5f},
    {"only the other half of the wall", 10, {0, 2, 3}, {20, 2, 3}, false, 0.0f, 1.0f, {0, 2, 3}, kNone},
};

class SegmentHits : public ::testing::TestWithParam<Case> {};

TEST_P(SegmentHits, FindTheFirstHit) {
  const Case& c = GetParam();
  Wall wall(c.wallX);
  if (!c.indices.empty()) {
    wall.group.indexCopy = c.indices;
    wall.group.indexCount = static_cast<uint32_t>(c.indices.size());
  }
  EXPECT_NEAR(radar3d::SegmentHit(wall.tile, wall.group, c.origin, c.end, c.allowInside, c.tMin, c.tMax), c.expected,
              1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Walls, SegmentHits, ::testing::ValuesIn(kCases),
                         testsupport::RowName<Case>);

TEST(SegmentHits, TheNearestOfTwoWallsInOneGroup) {
  Wall wall(15);
  wall.tile.positions.insert(wall.tile.positions.end(), {{5, -5, 0}, {5, 5, 0}, {5, 5, 10}});
  wall.group.indexCopy.insert(wall.group.indexCopy.end(), {4, 5, 6});
  wall.group.bounds.minX = 5;
  EXPECT_NEAR(radar3d::SegmentHit(wall.tile, wall.group, {0, 2, 3}, {20, 2, 3}, false, 0.0f, 1.0f), 0.25f, 1e-5f);
}

}  // namespace
