// Where a segment first meets a tile group's triangles: the capture keeps its camera clear
// of map geometry with it and finds the one group that hides the player.
#pragma once

#include "radar3d/RouteGeometry.h"
#include "radar3d/TileMesh.h"

namespace radar3d {

// No hit.
constexpr float kNoHit = 2.0f;

// The first hit of the segment origin..end on the group's triangles as the fraction t of
// the segment (tMin < t < tMax), or kNoHit. With allowInside, an origin inside the group's
// box grown by 0.5 is a hit at 0. The box is tried first over the fixed stretch 0.04..0.97
// of the segment, whatever tMin and tMax say, so a hit at 0.98 is never found.
float SegmentHit(const TileMesh& tile, const TileGroup& group, const Point3& origin, const Point3& end,
                 bool allowInside, float tMin, float tMax);

}  // namespace radar3d
