// The cameras the radar draws its map with: a left-handed view from three axes and an eye,
// set as the WORLD transform (the VIEW transform stays the identity), a left-handed
// perspective, and the view-volume test that skips a tile group whose box lies wholly
// outside. Row vectors throughout, as Direct3D 9 multiplies them: a world point p is seen
// at p x camera, then p x camera x projection in clip space.
#pragma once

#include "radar3d/RouteGeometry.h"
#include "radar3d/TileMesh.h"
#include "render/Render.h"

namespace radar3d {

struct MapCameraAxes {
  Point3 right, up, look;  // unit vectors: the picture's x, its y and the depth
  Point3 eye;
};

namespace MapCamera {

// The columns of the upper 3 x 3 are right, up and look; the last row is -right.eye,
// -up.eye, -look.eye, 1.
render::Matrix View(const MapCameraAxes& axes);
// y scale yScale, x scale xScale, depth 0 at nearZ and 1 at farZ.
render::Matrix Perspective(float xScale, float yScale, float nearZ, float farZ);
// p x m, with w.
void Transform(const render::Matrix& m, const Point3& p, float out[4]);
// Where a world point lands on a picture of width x height (pixels from the top left);
// false when it lies behind the camera.
bool ToPicture(const render::Matrix& camera, const render::Matrix& projection, const Point3& p, float width,
               float height, float& px, float& py);

// Whether a group's box may be seen: its eight corners through the camera, each with its
// outcode against the side planes (x or y beyond +-depth after the projection's scale) and
// the near and far depths; false only when one plane has every corner outside. A group
// without a usable box is always seen.
bool MaySee(const TileBounds& bounds, const render::Matrix& camera, float xScale, float yScale, float nearZ,
            float farZ);

}  // namespace MapCamera

}  // namespace radar3d
