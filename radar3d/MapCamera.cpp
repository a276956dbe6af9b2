#include "radar3d/MapCamera.h"

namespace radar3d {
namespace MapCamera {
namespace {

float Dot(const Point3& a, const Point3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

}  // namespace

render::Matrix View(const MapCameraAxes& a) {
  return {{{a.right.x, a.up.x, a.look.x, 0},
           {a.right.y, a.up.y, a.look.y, 0},
           {a.right.z, a.up.z, a.look.z, 0},
           {-Dot(a.right, a.eye), -Dot(a.up, a.eye), -Dot(a.look, a.eye), 1}}};
}

render::Matrix Perspective(float xScale, float yScale, float nearZ, float farZ) {
  const float depth = farZ / (farZ - nearZ);
  return {{{xScale, 0, 0, 0}, {0, yScale, 0, 0}, {0, 0, depth, 1}, {0, 0, -nearZ * depth, 0}}};
}

void Transform(const render::Matrix& m, const Point3& p, float out[4]) {
  for (int column = 0; column < 4; ++column) {
    out[column] = p.x * m.m[0][column] + p.y * m.m[1][column] + p.z * m.m[2][column] + m.m[3][column];
  }
}

bool ToPicture(const render::Matrix& camera, const render::Matrix& projection, const Point3& p, float width,
               float height, float& px, float& py) {
  float seen[4], clip[4];
  Transform(camera, p, seen);
  Transform(projection, {seen[0], seen[1], seen[2]}, clip);
  if (clip[3] <= 0) return false;
  px = (clip[0] / clip[3] + 1) * 0.5f * width;
  py = (1 - clip[1] / clip[3]) * 0.5f * height;
  return true;
}

bool MaySee(const TileBounds& b, const render::Matrix& camera, float xScale, float yScale, float nearZ, float farZ) {
  if (!HasUsableBounds(b)) return true;
  uint32_t outside = 0x3F;
  for (int corner = 0; corner < 8; ++corner) {
    const Point3 p{corner & 1 ? b.maxX : b.minX, corner & 2 ? b.maxY : b.minY, corner & 4 ? b.maxZ : b.minZ};
    float seen[4];
    Transform(camera, p, seen);
    const float x = seen[0] * xScale, y = seen[1] * yScale, d = seen[2];
    uint32_t code = 0;
    if (x < -d) code |= 1;
    if (x > d) code |= 2;
    if (y < -d) code |= 4;
    if (y > d) code |= 8;
    if (d < nearZ) code |= 16;
    if (d > farZ) code |= 32;
    outside &= code;
  }
  return outside == 0;
}

}  // namespace MapCamera
}  // namespace radar3d
