#include "radar3d/MapCamera.h"

namespace radar3d {
namespace MapCamera {
namespace {

float Dot(const Point3& a, const Point3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The transform and the outcode as the view-volume test uses them, inside it: it runs for
// every group of every tile a map render draws, each frame that CJ moves the map, and the
// library's exported functions are not inlined into their own callers (another module could
// stand in for them).
inline Point3 TransformPoint(const render::Matrix& m, const Point3& p) {
  return {p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
          p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
          p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2]};
}

inline uint32_t OutcodeOf(const Point3& inCamera, const Frustum& frustum) {
  const float x = inCamera.x * frustum.xScale, y = inCamera.y * frustum.yScale, d = inCamera.z;
  uint32_t code = 0;
  if (x < -d) code |= Left;
  if (x > d) code |= Right;
  if (y < -d) code |= Below;
  if (y > d) code |= Above;
  if (d < frustum.nearZ) code |= Near;
  if (d > frustum.farZ) code |= Far;
  return code;
}

}  // namespace

render::Matrix View(const Point3& right, const Point3& up, const Point3& look, const Point3& eye) {
  return {{{right.x, up.x, look.x, 0},
           {right.y, up.y, look.y, 0},
           {right.z, up.z, look.z, 0},
           {-Dot(right, eye), -Dot(up, eye), -Dot(look, eye), 1}}};
}

render::Matrix Perspective(float xScale, float yScale, float nearZ, float farZ) {
  const float depth = farZ / (farZ - nearZ);
  return {{{xScale, 0, 0, 0}, {0, yScale, 0, 0}, {0, 0, depth, 1}, {0, 0, -nearZ * depth, 0}}};
}

Point3 Transform(const render::Matrix& m, const Point3& p) { return TransformPoint(m, p); }

uint32_t Outcode(const Point3& inCamera, const Frustum& frustum) { return OutcodeOf(inCamera, frustum); }

bool BoxInView(const TileBounds& box, const render::Matrix& camera, const Frustum& frustum) {
  if (!HasUsableBounds(box)) return true;
  uint32_t all = Left | Right | Below | Above | Near | Far;
  for (uint32_t corner = 0; corner < 8 && all; ++corner) {
    const Point3 p{corner & 1 ? box.maxX : box.minX, corner & 2 ? box.maxY : box.minY,
                   corner & 4 ? box.maxZ : box.minZ};
    all &= OutcodeOf(TransformPoint(camera, p), frustum);
  }
  return all == 0;
}

}  // namespace MapCamera
}  // namespace radar3d
