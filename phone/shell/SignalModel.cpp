// Index
//   [SECTION] Noise
//   [SECTION] The frame's update
//   [SECTION] Bars and quality
#include "phone/shell/SignalModel.h"

#include <algorithm>
#include <cmath>

#include "host/GameState.h"
#include "host/Platform.h"
#include "phone/shell/SignalGrid.h"

namespace {

constexpr float kFullLevel = 100.0f;
constexpr int32_t kFullBars = 5;
// The worst level of each bar count, from five bars down to one; worse than the last is none.
constexpr float kBarThresholds[kFullBars] = {115.0f, 123.0f, 131.0f, 140.0f, 150.0f};
constexpr float kHysteresis = 1.5f;
constexpr float kLeastQuality = 0.05f;  // while a bar remains

// What a place adds to the grid's loss: walls and car bodies cost signal, height buys it
// back (up to 12 at 260 units, Mount Chiliad's summit and the tallest towers).
constexpr float kIndoorsLoss = 16.0f;
constexpr float kVehicleLoss = 6.0f;
constexpr float kHeightFloor = 80.0f;
constexpr float kHeightPerPoint = 15.0f;
constexpr float kHeightGainMax = 12.0f;

// The noise: a normal draw spread to about +/-2 levels, held to +/-5, now and then a dip of
// 9 more, a new target every 0.8 to 2.2 s, followed with a time constant of 1.2 s.
constexpr float kNoiseSpread = 2.2f;
constexpr float kNoiseLimit = 5.0f;
constexpr float kDipChance = 0.06f;
constexpr float kDipLoss = 9.0f;
constexpr float kNoiseHoldMs = 800.0f;
constexpr float kNoiseHoldSpreadMs = 1400.0f;
constexpr float kNoiseFollowSeconds = 1.2f;
constexpr float kLongestStepSeconds = 0.25f;  // a stall or a pause does not jump the noise

SignalModel g_model;

// [SECTION] Noise

// 24 bits of the generator as a number in [0, 1).
float Uniform(std::mt19937& random) { return static_cast<float>(random() >> 8) * (1.0f / 16777216.0f); }

// A standard normal value by the polar method.
float StandardNormal(std::mt19937& random) {
  for (;;) {
    const float u = Uniform(random) * 2.0f - 1.0f;
    const float v = Uniform(random) * 2.0f - 1.0f;
    const float s = u * u + v * v;
    if (s >= 1.0f || u == 0.0f || v == 0.0f) continue;
    return u * std::sqrt(-2.0f * std::log(s) / s);
  }
}

void DrawNoiseTarget(SignalModel& model, uint64_t now) {
  model.noiseTarget = std::clamp(StandardNormal(model.random) * kNoiseSpread, -kNoiseLimit, kNoiseLimit);
  if (Uniform(model.random) < kDipChance) model.noiseTarget += kDipLoss;
  model.nextNoiseTick = now + static_cast<uint64_t>(kNoiseHoldMs + Uniform(model.random) * kNoiseHoldSpreadMs);
}

}  // namespace

SignalModel::SignalModel() : random(Platform::TickCount()), sources{Platform::TickCount64, Host::PlayerPosition} {}

SignalModel& SignalModel::Get() { return g_model; }

void SignalModel::Reset() { g_model = SignalModel(); }

// [SECTION] The frame's update

void SignalModel::Update(bool enabled) {
  SignalModel& model = g_model;
  const uint64_t now = model.sources.now();
  const float dt = model.previousTick == 0
                       ? 0.0f
                       : std::min(static_cast<float>(now - model.previousTick) / 1000.0f, kLongestStepSeconds);
  model.previousTick = now;

  if (!enabled || !SignalGrid::Get().loaded) {
    model.level = kFullLevel;
    model.bars = kFullBars;
    return;
  }
  float x = 0.0f, y = 0.0f, z = 0.0f;
  if (!model.sources.position(x, y, z)) return;  // no player this frame: the bars stay

  float base = SignalGrid::Sample(x, y);
  // The accessor answers -1 for an area it could not read; the game's own are never negative.
  if (Host::CurrentInterior() > 0) base += kIndoorsLoss;
  PlayerVehicleInfo vehicle;
  if (Host::PlayerVehicle(vehicle)) base += kVehicleLoss;
  base -= std::clamp((z - kHeightFloor) / kHeightPerPoint, 0.0f, kHeightGainMax);
  if (Host::NoSignalAmount() > 0.0f) base = SignalGrid::kNoSignal;

  if (now >= model.nextNoiseTick) DrawNoiseTarget(model, now);
  model.noise += (model.noiseTarget - model.noise) * std::min(dt / kNoiseFollowSeconds, 1.0f);
  model.level = model.noise + base;
  model.bars = NextBars(model.bars, model.level);
}

// [SECTION] Bars and quality

int32_t SignalModel::Bars() { return g_model.bars; }

bool SignalModel::HasSignal() { return g_model.bars > 0; }

float SignalModel::Quality() {
  if (g_model.bars <= 0) return 0.0f;
  // Full quality down to the last level of five bars, falling evenly to the edge of none.
  const float worst = kBarThresholds[kFullBars - 1];
  return std::clamp((worst - g_model.level) / (worst - kBarThresholds[0]), kLeastQuality, 1.0f);
}

int32_t SignalModel::BarsForLevel(float level) {
  for (int32_t i = 0; i < kFullBars; ++i) {
    if (level <= kBarThresholds[i]) return kFullBars - i;
  }
  return 0;
}

int32_t SignalModel::NextBars(int32_t current, float level) {
  const int32_t up = BarsForLevel(level + kHysteresis);
  const int32_t down = BarsForLevel(level - kHysteresis);
  if (current < up) return up;
  if (down < current) return down;
  return current;
}
