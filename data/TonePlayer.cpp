// Index
//   [SECTION] State
//   [SECTION] Tone texts
//   [SECTION] Mission audio
//   [SECTION] Reading .wav files
#include "data/TonePlayer.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "data/LittleEndian.h"
#include "host/GameState.h"
#include "host/HostTable.h"
#include "host/Log.h"
#include "host/Platform.h"
#include "host/ScriptCommand.h"

namespace TonePlayer {
namespace {

using LittleEndian::PutU32;
using LittleEndian::U16;
using LittleEndian::U32;

// [SECTION] State

float g_volume = 1.0f;
std::string g_gameFolder;
// The .wav being played: PlaySound reads it while it plays, so it is kept untouched until
// the next play or stop.
std::vector<uint8_t> g_image;
bool g_wavPlaying = false;
MissionAudio g_mission = MissionAudio::Idle;
int32_t g_missionSound = 0;
uint64_t g_loadTick = 0;
bool g_loop = false;

// Game sounds by number: below this nothing, then one-off effects, then mission audio.
constexpr int32_t kFirstEffect = 1000;
constexpr int32_t kFirstTrack = 2000;

// Texts in the log are cut here: a tone text comes from a settings file anyone can edit.
constexpr int kLoggedTextMax = 200;

// [SECTION] Tone texts

bool AllDigits(const std::string& text) {
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The number an all-digit text names, when it fits the game's 32-bit sound argument.
bool SoundNumber(const std::string& digits, int32_t& out) {
  int64_t value = 0;
  for (const char c : digits) {
    value = value * 10 + (c - '0');
    if (value > INT32_MAX) return false;
  }
  out = static_cast<int32_t>(value);
  return true;
}

void PlayEffect(int32_t sound) {
  float x = 0.0f, y = 0.0f, z = 0.0f;
  if (!Host::PlayerPosition(x, y, z)) return;
  ScriptCommand::Run(HostOpcode::AddOneOffSound,
                     {ScriptArg::Float(x), ScriptArg::Float(y), ScriptArg::Float(z), ScriptArg::Int(sound)});
}

// [SECTION] Mission audio

void LoadTrack() {
  ScriptCommand::Run(HostOpcode::LoadMissionAudio, {ScriptArg::Int(kMissionSlot), ScriptArg::Int(g_missionSound)});
  g_mission = MissionAudio::Loading;
  g_loadTick = Platform::TickCount64();
}

// [SECTION] Reading .wav files

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;  // the real format is the sub-format's first word
constexpr uint32_t kWaveHeaderMin = 44;         // RIFF header, a 16-byte "fmt " chunk, a "data" header

// Scales the 16-bit samples of one data chunk, in place.
void Scale16(uint8_t* data, uint64_t bytes, float volume) {
  const double factor = double(volume) * double(volume);
  for (uint64_t at = 0; at + 2 <= bytes; at += 2) {
    const int16_t sample = static_cast<int16_t>(U16(data + at));
    const int16_t scaled = static_cast<int16_t>(std::lround(sample * factor));
    data[at] = static_cast<uint8_t>(scaled);
    data[at + 1] = static_cast<uint8_t>(static_cast<uint16_t>(scaled) >> 8);
  }
}

// Walks the image's chunks, clamping what overshoots the file and scaling 16-bit PCM.
// Returns null when the image is a usable PCM wave, else what is wrong with it. Offsets are
// 64-bit and each step moves forward by at least a chunk header, so no size can wrap the
// walk round or hold it in place.
const char* MakePlayable(std::vector<uint8_t>& image, float volume, char (&reason)[64]) {
  const uint64_t size = image.size();
  uint8_t* bytes = image.data();
  if (size < kWaveHeaderMin) return "too short";
  if (std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0) return "no RIFF WAVE header";
  // PlaySound looks for its chunks within the size the header gives: never past the file.
  if (8 + uint64_t(U32(bytes + 4)) > size) PutU32(bytes + 4, static_cast<uint32_t>(size - 8));

  bool formatSeen = false, formatCut = false, pcm = false, pcm16 = false, data = false;
  uint16_t format = 0;
  for (uint64_t at = 12; at + 8 <= size;) {
    const uint8_t* id = bytes + at;
    const uint32_t length = U32(bytes + at + 4);
    const uint64_t body = at + 8;
    uint64_t end = body + length;
    if (std::memcmp(id, "fmt ", 4) == 0) {
      formatSeen = true;
      const bool whole = length >= 16 && end <= size;
      formatCut = !whole;
      format = whole ? U16(bytes + body) : 0;
      if (whole && format == kFormatExtensible && length >= 40) format = U16(bytes + body + 24);
      pcm = whole && format == kFormatPcm;
      pcm16 = pcm && U16(bytes + body + 14) == 16;
    } else if (std::memcmp(id, "data", 4) == 0) {
      if (end > size) {
        end = size;
        PutU32(bytes + at + 4, static_cast<uint32_t>(size - body));
      }
      data = data || pcm;
      if (pcm16) Scale16(bytes + body, end - body, volume);
    }
    at = end + (length & 1);
  }
  if (!formatSeen) return "no format chunk";
  if (!pcm && !data) {
    if (formatCut) return "format chunk cut short";
    std::snprintf(reason, sizeof reason, "format %u, not PCM", unsigned(format));
    return reason;
  }
  if (!data) return "no sound data after its format";
  return nullptr;
}

}  // namespace

// [SECTION] Tone texts

void Play(const std::string& tone, bool loop) {
  Stop();
  if (tone.empty() || g_volume <= 0.0f) return;
  if (!AllDigits(tone)) {
    const std::string path = tone.find(':') != std::string::npos ? tone : g_gameFolder + tone;
    if (!ReadWav(path)) return;
    g_wavPlaying = Platform::PlayWaveImage(g_image.data(), static_cast<uint32_t>(g_image.size()), loop);
    if (!g_wavPlaying) Log::Print("sound: could not play %s", path.c_str());
    return;
  }
  int32_t sound = 0;
  if (!SoundNumber(tone, sound)) {
    Log::Print("sound: %.*s is too large for a game sound number - nothing plays", kLoggedTextMax, tone.c_str());
    return;
  }
  if (sound < kFirstEffect) return;
  if (sound < kFirstTrack) {
    PlayEffect(sound);  // not tracked: it ends on its own, and Stop cannot end it
    return;
  }
  g_missionSound = sound;
  g_loop = loop;
  LoadTrack();
}

void Stop() {
  if (g_mission != MissionAudio::Idle) ScriptCommand::Run(HostOpcode::ClearMissionAudio, {ScriptArg::Int(kMissionSlot)});
  if (g_wavPlaying) Platform::StopWaveImage();
  g_mission = MissionAudio::Idle;
  g_wavPlaying = false;
  g_loop = false;
}

// [SECTION] Mission audio

void Tick() {
  switch (g_mission) {
    case MissionAudio::Idle:
      return;
    case MissionAudio::Loading:
      if (ScriptCommand::Run(HostOpcode::HasMissionAudioLoaded, {ScriptArg::Int(kMissionSlot)})) {
        ScriptCommand::Run(HostOpcode::PlayMissionAudio, {ScriptArg::Int(kMissionSlot)});
        g_mission = MissionAudio::Playing;
      } else if (Platform::TickCount64() - g_loadTick > kLoadTimeoutMs) {
        Log::Print("sound: %d did not load", g_missionSound);
        Stop();
      }
      return;
    case MissionAudio::Playing:
      if (!ScriptCommand::Run(HostOpcode::HasMissionAudioFinished, {ScriptArg::Int(kMissionSlot)})) return;
      if (g_loop) {
        LoadTrack();
      } else {
        ScriptCommand::Run(HostOpcode::ClearMissionAudio, {ScriptArg::Int(kMissionSlot)});
        g_mission = MissionAudio::Idle;
      }
      return;
  }
}

MissionAudio MissionState() { return g_mission; }

void SetVolume(float volume) { g_volume = volume > 0.0f ? (volume < 1.0f ? volume : 1.0f) : 0.0f; }

float Volume() { return g_volume; }

void SetGameFolder(const std::string& folder) { g_gameFolder = folder; }

// [SECTION] Reading .wav files

bool ReadWav(const std::string& path) {
  // The buffer may still be playing: PlaySound lets go of it before it is written.
  if (g_wavPlaying) {
    Platform::StopWaveImage();
    g_wavPlaying = false;
  }
  FILE* file = nullptr;
  bool read = Platform::OpenForReading(path, file) == Platform::OpenResult::Opened;
  uint64_t size = 0;
  read = read && Platform::FileSize(file, size) && size <= UINT32_MAX;
  if (read) {
    // A file too large for the game's address space is unreadable, not a crash.
    try {
      g_image.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
      read = false;
    }
  }
  read = read && (size == 0 || Platform::ReadAt(file, 0, g_image.data(), static_cast<size_t>(size)));
  if (file) std::fclose(file);
  if (!read) {
    g_image.clear();
    Log::Print("sound: could not read %s", path.c_str());
    return false;
  }
  char reason[64];
  if (const char* problem = MakePlayable(g_image, g_volume, reason)) {
    g_image.clear();
    Log::Print("sound: %s is not a PCM wave file (%s) - nothing plays", path.c_str(), problem);
    return false;
  }
  return true;
}

void Reset() {
  g_volume = 1.0f;
  g_gameFolder.clear();
  g_image.clear();
  g_wavPlaying = false;
  g_mission = MissionAudio::Idle;
  g_missionSound = 0;
  g_loadTick = 0;
  g_loop = false;
}

}  // namespace TonePlayer
