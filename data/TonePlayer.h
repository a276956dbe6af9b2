// The tones a user picks (ringtones, text tones, the alarm, the ringback, key and sent
// sounds), each given as text: all digits names one of the game's own sounds, a short
// effect at the player (1000 to 1999) or a mission-audio track (2000 up), which plays in the
// game's mission-audio slot 4; anything else is a .wav file, read into memory, scaled to the
// phone's volume and played with PlaySound. One tone plays at a time: Play stops the last.
//
// Game's main thread only (hook callbacks).
#pragma once

#include <cstdint>
#include <string>

namespace TonePlayer {

// The game's mission-audio slot the phone plays its tracks in.
constexpr int32_t kMissionSlot = 4;
// A track that has not loaded after this long is given up.
constexpr uint64_t kLoadTimeoutMs = 5000;

enum class MissionAudio { Idle, Loading, Playing };

// Stops what plays, then plays tone (nothing for an empty text or at volume 0). A .wav file
// is looked for in the game folder unless its text holds a ':' (then it is a full path).
void Play(const std::string& tone, bool loop);
// Stops a .wav and clears the mission-audio slot.
void Stop();
// Moves mission audio on: plays it once loaded, loads it again when it ends and should
// loop, clears the slot when it ends. Once per frame; allocates nothing.
void Tick();
MissionAudio MissionState();

// 0 to 1; clicks follow it too.
void SetVolume(float volume);
float Volume();
// The folder relative .wav paths are read from, with its trailing separator.
void SetGameFolder(const std::string& folder);

// Reads a .wav file into the player's buffer and scales 16-bit PCM samples by volume
// squared. False, with a log line, when the file cannot be read or is no usable PCM wave.
// The chunk sizes the file gives are never trusted past its end: the data chunk is cut to
// what the file holds, in the buffer too, so PlaySound reads nothing beyond it.
bool ReadWav(const std::string& path);

// Nothing loaded or playing, full volume, no game folder: as at load.
void Reset();

}  // namespace TonePlayer
