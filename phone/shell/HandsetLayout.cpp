#include "phone/shell/HandsetLayout.h"

#include <algorithm>
#include <cmath>

namespace HandsetLayout {
namespace {

constexpr float kCanvasWidth = 320.0f;

// Slightly underdamped (a damping ratio of 0.8): a step of the target overshoots by about
// 1.5 % before it settles.
constexpr float kStiffness = 190.0f;
constexpr float kDamping = 22.05448f;  // 2 sqrt(190) x 0.8
constexpr float kStepsPerSecond = 240.0f;
constexpr float kRestDistance = 0.003f, kRestSpeed = 0.05f;
constexpr float kLowered = 0.42f;
constexpr float kMaxFrameDelta = 0.1f;  // a long pause moves everything as one slow frame

constexpr float kShakeRate = 0.11f;    // radians a millisecond
constexpr float kShakeWidth = 0.012f;  // of the handset's width

// The 3D handset's swing while it rises: how far aside and below it starts, and its turn,
// tilt and roll there.
constexpr float kSwingAside = 1.15f, kSwingBelow = 1.1f;
constexpr float kSwingTurn = 0.9f, kSwingTilt = 0.35f, kSwingRoll = 0.45f;

}  // namespace

// [SECTION] The placement

Placement Place(float screenWidth, float screenHeight, float heightShare, bool onRight, float slide, float shiftX) {
  Placement p;
  p.phoneHeight = heightShare * screenHeight;
  p.margin = kMargin * screenHeight;
  p.width = p.phoneHeight / kAspect;
  p.body = 2 * p.width;
  p.x = (onRight ? screenWidth - p.width - 1.5f * p.margin : 1.5f * p.margin) + shiftX;
  p.y = screenHeight - p.phoneHeight - p.margin + slide;
  p.screenX = p.x + kScreenLeft * p.width;
  p.screenY = p.y + kScreenTop * p.body;
  p.scale = kScreenWidth * p.width / kCanvasWidth;
  p.canvasWidth = kScreenWidth * p.width;
  p.canvasHeight = kScreenHeight * p.width;
  p.glass[0] = (p.x + kGlassLeft * p.width - p.screenX) / p.scale;
  p.glass[1] = (p.y - p.screenY) / p.scale;
  p.glass[2] = p.glass[0] + kGlassWidth * p.width / p.scale;
  p.glass[3] = p.glass[1] + kGlassHeight * p.body / p.scale;
  return p;
}

float Slide(const Placement& placement, float raise) {
  return (2 * placement.margin + placement.phoneHeight) * (1 - raise);
}

float Shake(uint64_t now, uint64_t vibrateUntil, float width) {
  if (now >= vibrateUntil) return 0.0f;
  return std::sin(static_cast<float>(now) * kShakeRate) * width * kShakeWidth;
}

// [SECTION] The raise spring

float RaiseTarget(bool out, bool focused) { return !out ? 0.0f : focused ? 1.0f : kLowered; }

void StepRaise(float& raise, float& velocity, float target, float seconds) {
  const int steps = std::max(1, static_cast<int>(std::ceil(seconds * kStepsPerSecond)));
  const float h = seconds / static_cast<float>(steps);
  for (int i = 0; i < steps; ++i) {
    velocity += ((target - raise) * kStiffness - velocity * kDamping) * h;
    raise += velocity * h;
  }
  if (std::fabs(target - raise) < kRestDistance && std::fabs(velocity) < kRestSpeed) {
    raise = target;
    velocity = 0.0f;
  }
  if (raise < 0.0f) raise = velocity = 0.0f;
}

float FrameDelta(uint64_t now, uint64_t lastDraw) {
  if (!lastDraw || now <= lastDraw) return 0.0f;
  return std::min(static_cast<float>(now - lastDraw) / 1000.0f, kMaxFrameDelta);
}

// [SECTION] The 3D handset's swing and its projected display

Swing SwingFor(float raise, bool onRight, const Placement& placement, float shake, const float handOffset[3]) {
  const float side = onRight ? 1.0f : -1.0f, u = 1 - raise;
  Swing s;
  s.shiftX = side * u * placement.width * kSwingAside + shake;
  s.shiftY = u * placement.phoneHeight * kSwingBelow;
  s.turn = side * u * kSwingTurn + handOffset[0];
  s.tilt = u * kSwingTilt + handOffset[1];
  s.roll = handOffset[2] - side * u * kSwingRoll;
  return s;
}

bool Unproject(const float corners[6], float px, float py, float& u, float& v) {
  const float ax = corners[2] - corners[0], ay = corners[3] - corners[1];  // across: p1 - p0
  const float bx = corners[4] - corners[0], by = corners[5] - corners[1];  // down: p2 - p0
  const float d = ax * by - ay * bx;
  if (!(std::fabs(d) > 1.0f)) return false;
  const float qx = px - corners[0], qy = py - corners[1];
  u = (qx * by - qy * bx) / d;
  v = (ax * qy - ay * qx) / d;
  return true;
}

void Project(const float corners[6], float u, float v, float& px, float& py) {
  px = corners[0] + u * (corners[2] - corners[0]) + v * (corners[4] - corners[0]);
  py = corners[1] + u * (corners[3] - corners[1]) + v * (corners[5] - corners[1]);
}

}  // namespace HandsetLayout
