// The cameras the radar draws its map through, on its own device: the left-handed view of
// three axes and an eye, the perspective, and the view-volume test that skips a tile group
// whose box lies wholly outside the view. The phone map and the radar's capture build their
// cameras alike and test groups alike, each with its own near and far planes.
//
// Conventions: row vectors (a point times the matrix), world x east, y north, z up. The
// camera transform is set as the device's WORLD transform with VIEW the identity, so what
// it makes of a point is (right, up, depth) as seen from the eye.
#pragma once

#include <cstdint>

#include "radar3d/RouteGeometry.h"
#include "radar3d/TileMesh.h"
#include "render/Render.h"

namespace radar3d {

namespace MapCamera {

// The view matrix of the axes: its upper 3 x 3 has the columns right, up and look; its last
// row is -right.eye, -up.eye, -look.eye, 1.
render::Matrix View(const Point3& right, const Point3& up, const Point3& look, const Point3& eye);
// A left-handed perspective: x and y scales, depth 0 at nearZ and 1 at farZ.
render::Matrix Perspective(float xScale, float yScale, float nearZ, float farZ);
// A point through a matrix (w taken as 1); the fourth column is dropped.
Point3 Transform(const render::Matrix& m, const Point3& p);

// The planes a point of the camera's space lies beyond: 1 left, 2 right, 4 below, 8 above,
// 16 nearer than nearZ, 32 farther than farZ; 0 inside.
enum Outside : uint32_t { Left = 1, Right = 2, Below = 4, Above = 8, Near = 16, Far = 32 };
struct Frustum {
  float xScale, yScale, nearZ, farZ;
};
uint32_t Outcode(const Point3& inCamera, const Frustum& frustum);
// False only when all eight corners of the box lie beyond one same plane. A box without
// extent east or north (a single-list tile's) cannot be judged and is always drawn.
bool BoxInView(const TileBounds& box, const render::Matrix& camera, const Frustum& frustum);

}  // namespace MapCamera

}  // namespace radar3d
