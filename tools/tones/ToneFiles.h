// The phone's ringtones and text tones, synthesised on the build machine into the asset
// pack's folder: 16-bit PCM mono .wav files at 22,050 Hz. Everything is computed from fixed
// numbers (the noise too comes from seeded generators), so a build makes the same bytes
// every time. A ringtone is a few seconds long and loops without a seam: whatever still
// rings at its end is folded back onto its start, as it would sound on the second time
// round. A text tone is short and fades to silence.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ToneFiles {

constexpr uint32_t kSampleRate = 22050;

struct Tone {
  const char* entry;  // the pack entry it becomes: a relative path with backslashes
  bool ringtone;      // loops; a text tone plays once
};

// Every tone, ringtones first, each in the order of the pack.
const std::vector<Tone>& Catalogue();

// The samples of one tone by its entry name; empty for a name not in the catalogue.
std::vector<int16_t> Render(const std::string& entry);

// A whole .wav file (RIFF, a 16-byte PCM "fmt " chunk, "data") holding samples.
std::vector<uint8_t> WaveFile(const std::vector<int16_t>& samples);

// Renders every tone into folder + its entry name with slashes, making the folders on the
// way. False, with a reason, when a file cannot be written.
bool WriteAll(const std::string& folder, std::string& error);

}  // namespace ToneFiles
