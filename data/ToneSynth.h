// The phone's interface clicks, synthesised on the spot and played on the wave-out device:
// a tap on a button, a key click, the lock and the unlock sounds. Each is up to two decaying
// partials, part sine and part noise, at 22,050 samples per second; the noise starts from
// the same seed every time, so a click sounds the same every time. They follow the tone
// player's volume.
#pragma once

#include <cstdint>

namespace ToneSynth {

constexpr uint32_t kSampleRate = 22050;

enum ClickKind : int {
  kTap = 0,  // buttons and controls; also any kind not listed here
  kKeyClick = 1,
  kLock = 2,
  kUnlock = 3,
};

// The longest click (the lock sound), in samples.
constexpr uint32_t kMaxSamples = 1543;

// The kind's samples at a volume (0 to 1, squared into the gain; past 1 the samples clip at
// +-32767). Writes at most capacity samples; returns the click's full length.
uint32_t Render(int kind, float volume, int16_t* out, uint32_t capacity);

// Plays one click at the tone player's volume, cutting off a click still playing. Silent at
// volume 0, and while no wave-out device can be opened (it is tried again each time).
void Play(int kind);
// No wave-out device: the one opened went with the game that ended, and the next click opens
// its own.
void Reset();
// Whether a wave-out device is open for the clicks.
bool HasDevice();

}  // namespace ToneSynth
