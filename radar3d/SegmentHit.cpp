/*
 * Finds the nearest point where a segment meets a tile group's triangles. An optional test answers
 * at once for an origin inside the enlarged box, a slab test then turns away groups whose box the
 * segment misses, and only the rest pay for a test of each triangle over the copied indices.
 * Distances are fractions of the segment, so 0.5 is its midpoint, and nothing is kept between
 * calls.
 */
#include "radar3d/SegmentHit.h"

#include <algorithm>
#include <cmath>

namespace radar3d {
namespace {

constexpr float kInsideMargin = 0.5f;
constexpr float kSlabStart = 0.04f;
constexpr float kSlabEnd = 0.97f;
constexpr float kParallel = 1e-6f;
constexpr float kDeterminant = 1e-7f;

Point3 Minus(const Point3& a, const Point3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Point3 Cross(const Point3& a, const Point3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Dot(const Point3& a, const Point3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Whether the segment's stretch kSlabStart..kSlabEnd passes through the box.
bool CrossesBox(const TileBounds& box, const Point3& o, const Point3& d) {
  const float origin[3] = {o.x, o.y, o.z};
  const float direction[3] = {d.x, d.y, d.z};
  const float low[3] = {box.minX, box.minY, box.minZ};
  const float high[3] = {box.maxX, box.maxY, box.maxZ};
  // The interval shrinks axis by axis to the part between both faces. For a segment from x = 0 to
  // 100, a box at 10..20 leaves 0.1..0.2, while one at 98..99 begins at 0.98, past 0.97, and is a
  // miss.
  float start = kSlabStart, end = kSlabEnd;
  for (int axis = 0; axis < 3; ++axis) {
    // Almost parallel to these two faces, a division would give useless limits, so the origin
    // alone decides this axis.
    if (std::fabs(direction[axis]) < kParallel) {
      if (origin[axis] < low[axis] || origin[axis] > high[axis]) return false;
      continue;
    }
    float t1 = (low[axis] - origin[axis]) / direction[axis];
    float t2 = (high[axis] - origin[axis]) / direction[axis];
    // Heading towards lower coordinates, the segment meets the high face first.
    if (t1 > t2) std::swap(t1, t2);
    start = std::max(start, t1);
    end = std::min(end, t2);
    if (start > end) return false;
  }
  return true;
}

// Möller-Trumbore: the segment's parameter at the triangle, or kNoHit.
float TriangleHit(const Point3& o, const Point3& d, const Point3& a, const Point3& b, const Point3& c) {
  const Point3 edge1 = Minus(b, a), edge2 = Minus(c, a);
  const Point3 p = Cross(d, edge2);
  const float det = Dot(edge1, p);
  // The absolute value lets either face of a triangle be hit, whatever its winding. Near zero, the
  // segment is parallel to the triangle or the triangle has no area.
  if (std::fabs(det) < kDeterminant) return kNoHit;
  const float inverse = 1.0f / det;
  const Point3 s = Minus(o, a);
  const float u = Dot(s, p) * inverse;
  if (u < 0.0f || u > 1.0f) return kNoHit;
  const Point3 q = Cross(s, edge1);
  const float v = Dot(d, q) * inverse;
  if (v < 0.0f || u + v > 1.0f) return kNoHit;
  // This may lie outside 0..1, negative behind the origin; the caller's limits sort that out.
  return Dot(edge2, q) * inverse;
}

}  // namespace

float SegmentHit(const TileMesh& tile, const TileGroup& group, const Point3& origin, const Point3& end,
                 bool allowInside, float tMin, float tMax) {
  const TileBounds& box = group.bounds;
  if (allowInside && origin.x >= box.minX - kInsideMargin && origin.x <= box.maxX + kInsideMargin &&
      origin.y >= box.minY - kInsideMargin && origin.y <= box.maxY + kInsideMargin &&
      origin.z >= box.minZ - kInsideMargin && origin.z <= box.maxZ + kInsideMargin) {
    return 0.0f;
  }
  const Point3 d = Minus(end, origin);
  if (!CrossesBox(box, origin, d)) return kNoHit;
  const std::vector<uint32_t>& indices = group.indexCopy;
  if (indices.size() < 3) return kNoHit;
  const size_t positions = tile.positions.size();
  float nearest = kNoHit;
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    const uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
    if (a >= positions || b >= positions || c >= positions) continue;
    const float t = TriangleHit(origin, d, tile.positions[a], tile.positions[b], tile.positions[c]);
    // A miss comes back as 2, which is not below the starting value of nearest, so it is never
    // taken even with a larger tMax.
    if (t > tMin && t < tMax && t < nearest) nearest = t;
  }
  return nearest;
}

}  // namespace radar3d
