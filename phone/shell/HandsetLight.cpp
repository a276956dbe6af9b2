#include "phone/shell/HandsetLight.h"

#include <algorithm>
#include <cmath>

namespace HandsetLight {
namespace {

constexpr float kTwoPi = 6.2831855f;
// The sun's colour: a warm white.
constexpr float kSunColour[3] = {1.0f, 0.95f, 0.86f};
constexpr float kAmbientLeast = 0.03f;
constexpr float kPitchShift = 0.3f;  // of the camera's pitch, the studio picture's vertical shift
constexpr float kReflections = 1.0f;

// The plain handset's brightness: a floor, a share of the ambient and of the sun's height.
constexpr float kBaseFloor = 0.22f, kBaseAmbient = 0.9f, kBaseSun = 0.5f;
constexpr float kHueShare = 0.3f;  // of the ambient's hue the tint keeps
constexpr float kTintFloor = 0.15f;
constexpr float kEaseRate = 3.0f;  // a second's share of the way

float Dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

uint32_t Byte(float factor) {
  if (!(factor > 0.0f)) return 0;
  return factor >= 1.0f ? 255u : static_cast<uint32_t>(factor * 255.0f);
}

}  // namespace

PhoneHud::LightRecord Record(const GameLight& light) {
  PhoneHud::LightRecord r;
  r.direction[0] = -Dot(light.sun, light.right);
  r.direction[1] = Dot(light.sun, light.up);
  r.direction[2] = -Dot(light.sun, light.forward);
  r.direction[3] = 0.0f;
  for (int i = 0; i < 3; ++i) r.sun[i] = kSunColour[i];
  r.sun[3] = std::clamp(2.0f * light.sun[2], 0.0f, 1.0f);
  for (int i = 0; i < 3; ++i) r.ambient[i] = std::clamp(light.ambient[i], kAmbientLeast, 1.0f);
  r.ambient[3] = 0.0f;
  r.environment[0] = std::atan2(-light.forward[0], light.forward[1]) / kTwoPi;
  r.environment[1] = -std::asin(std::clamp(light.forward[2], -1.0f, 1.0f)) * kPitchShift;
  r.environment[2] = kReflections;
  r.environment[3] = 0.0f;
  r.valid = true;
  return r;
}

void Smooth(float rgb[3], const PhoneHud::LightRecord& record, float seconds) {
  const float* a = record.ambient;
  const float most = std::max({a[0], a[1], a[2], 0.01f});
  const float base = std::clamp(most * kBaseAmbient + kBaseFloor + record.sun[3] * kBaseSun, kBaseFloor, 1.0f);
  const float step = std::min(kEaseRate * seconds, 1.0f);
  for (int i = 0; i < 3; ++i) {
    const float target = std::clamp((a[i] * kHueShare / most + (1 - kHueShare)) * base, kTintFloor, 1.0f);
    if (std::isfinite(target)) rgb[i] += (target - rgb[i]) * step;
  }
}

uint32_t TintColour(const float rgb[3]) {
  return 0xFF000000u | Byte(rgb[0]) << 16 | Byte(rgb[1]) << 8 | Byte(rgb[2]);
}

}  // namespace HandsetLight
