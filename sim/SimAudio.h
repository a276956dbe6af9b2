// The simulated process's sound: the wave-out device and PlaySound, as the platform layer
// reaches them, and the game's own radio, as its audio engine answers the plug-in. Nothing
// is heard; everything handed over is kept, so a test can assert on the very samples the
// device got or the image PlaySound was given. PlaySound reads its image the way Windows
// does (the RIFF header, then the chunks up to "fmt " and "data", by the sizes they give),
// and an image that would make it read past its end is a fault.
//
// Index
//   [SECTION] The wave-out device
//   [SECTION] PlaySound
//   [SECTION] The game's radio
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "host/Platform.h"

namespace sim {

class SimGame;

struct WaveOutPlay {
  std::vector<int16_t> samples;
  uint64_t tick = 0;     // the simulated clock when it started
  bool cutOff = false;  // stopped, or replaced, before it had played to its end
};

struct WaveImagePlay {
  std::vector<uint8_t> image;
  bool loop = false;
  uint64_t tick = 0;
};

class SimAudio {
 public:
  explicit SimAudio(SimGame& game) : game_(game) {}
  SimAudio(const SimAudio&) = delete;
  SimAudio& operator=(const SimAudio&) = delete;

  // [SECTION] The wave-out device
  // No device can be opened while refused (no sound card, or another program has it).
  void RefuseWaveOut(bool refuse);
  // A buffer the device still plays from must stay as it was handed over: one changed
  // before the device let go of it is a fault (the player would hear the new samples).
  Platform::SoundDevice OpenWaveOut(uint32_t samplesPerSecond);
  void StopWaveOut(Platform::SoundDevice device);
  bool PlayOnWaveOut(Platform::SoundDevice device, const int16_t* samples, uint32_t count);
  int WaveOutOpens() const;  // devices opened
  uint32_t WaveOutRate() const;
  std::vector<WaveOutPlay> WaveOutPlays() const;
  size_t WaveOutPlayCount() const;

  // [SECTION] PlaySound
  void RefusePlaySound(bool refuse);
  bool PlayWaveImage(const uint8_t* image, uint32_t size, bool loop);
  void StopWaveImage();
  std::vector<WaveImagePlay> WaveImagePlays() const;
  size_t WaveImagePlayCount() const;
  int WaveImageStops() const;
  // What PlaySound was last asked to play and has not been stopped since.
  std::optional<WaveImagePlay> NowPlaying() const;

  // [SECTION] The game's radio
  // Defines the audio engine's radio methods in the game.
  void Install();
  // The game's radio plays station (0: it is off).
  void SetRadio(int32_t station);
  int32_t RadioStationPlaying() const;
  // The stations the plug-in started, and the times it told the game's radio to stop.
  std::vector<int32_t> RadioStarts() const;
  int RadioStops() const;
  // The game's own audio code stops its radio (on foot, where it lets none play).
  void StopRadioByGame();
  int RadioStopsByGame() const;
  // The stations the vehicle's radio was retuned to.
  std::vector<int32_t> RadioRetunes() const;

  void Clear();

 private:
  SimGame& game_;
  mutable std::mutex mutex_;
  int32_t radioStation_ = 0;
  std::vector<int32_t> radioStarts_;
  int radioStops_ = 0;
  int radioStopsByGame_ = 0;
  std::vector<int32_t> radioRetunes_;
  bool refuseWaveOut_ = false;
  int opens_ = 0;
  uint32_t rate_ = 0;
  void LetGoOfBuffer();  // with mutex_ held
  std::vector<WaveOutPlay> wavePlays_;
  const int16_t* playingFrom_ = nullptr;  // the buffer of the last play, until a stop
  uint64_t playingUntil_ = 0;
  bool refusePlaySound_ = false;
  std::vector<WaveImagePlay> imagePlays_;
  int stops_ = 0;
  bool playing_ = false;
};

}  // namespace sim
