#include "data/ToneSynth.h"

#include <algorithm>
#include <cmath>

#include "data/TonePlayer.h"
#include "host/Platform.h"

namespace ToneSynth {
namespace {

struct Partial {
  double start;      // seconds into the click
  double frequency;  // Hz
  double decay;      // per second
  double noise;      // share of noise against the sine, 0 to 1
  double amplitude;  // 0: no partial
};

struct Click {
  uint32_t samples;
  Partial partials[2];
};

// By kind: the tap, the key click, the lock and the unlock sound.
constexpr Click kClicks[4] = {
    {485, {{0.0, 3400.0, 420.0, 0.55, 1.0}, {}}},
    {352, {{0.0, 2100.0, 620.0, 0.7, 0.55}, {}}},
    {1543, {{0.0, 1500.0, 260.0, 0.65, 1.0}, {0.034, 1150.0, 220.0, 0.7, 0.8}}},
    {1323, {{0.0, 1900.0, 330.0, 0.6, 0.75}, {0.028, 2800.0, 300.0, 0.55, 0.9}}},
};
static_assert(kClicks[2].samples == kMaxSamples, "the lock sound is the longest click");

constexpr uint32_t kNoiseSeed = 0x2545F491;
constexpr double kGainPerVolumeSquared = 5200.0;
constexpr double kTwoPi = 6.283185307179586;

// One buffer for every click: the device reads it while the click plays.
int16_t g_samples[kMaxSamples];
Platform::SoundDevice g_device = nullptr;

}  // namespace

uint32_t Render(int kind, float volume, int16_t* out, uint32_t capacity) {
  const Click& click = kClicks[kind >= 1 && kind <= 3 ? kind : 0];
  const double gain = double(volume) * kGainPerVolumeSquared * double(volume);
  uint32_t x = kNoiseSeed;
  const uint32_t count = std::min(click.samples, capacity);
  for (uint32_t i = 0; i < count; ++i) {
    const double t = double(i) / kSampleRate;
    x = x * 1664525u + 1013904223u;
    const double noise = (double(x >> 16) - 32768.0) / 32768.0;
    double sum = 0.0;
    for (const Partial& p : click.partials) {
      if (p.amplitude <= 0.0 || p.start > t) continue;
      const double d = t - p.start;
      sum += (std::sin(kTwoPi * p.frequency * d) * (1.0 - p.noise) + p.noise * noise) * std::exp(-d * p.decay) *
             p.amplitude;
    }
    // Truncated toward zero, and never -32768: the click is symmetric about silence.
    out[i] = static_cast<int16_t>(std::clamp(sum * gain, -32767.0, 32767.0));
  }
  return click.samples;
}

void Play(int kind) {
  const float volume = TonePlayer::Volume();
  if (volume <= 0.0f) return;
  if (!g_device) g_device = Platform::OpenWaveOut(kSampleRate);
  if (!g_device) return;
  // Cut off a click still playing before its buffer is written again.
  Platform::StopWaveOut(g_device);
  const uint32_t count = Render(kind, volume, g_samples, kMaxSamples);
  Platform::PlayOnWaveOut(g_device, g_samples, count);
}

void Reset() { g_device = nullptr; }

bool HasDevice() { return g_device != nullptr; }

}  // namespace ToneSynth
