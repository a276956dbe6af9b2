// Index
//   [SECTION] The wave-out device
//   [SECTION] PlaySound
//   [SECTION] The game's radio
#include "sim/SimAudio.h"

#include <algorithm>
#include <cstring>

#include "data/LittleEndian.h"
#include "sim/SimGame.h"

namespace sim {
namespace {

using LittleEndian::U32;

// PlayWaveImage treats the two failures differently: NotPlayable makes it return false quietly,
// while ReadsPastTheEnd is reported as a fault of the game.
enum class ImageRead { Playable, NotPlayable, ReadsPastTheEnd };

// As PlaySound opens a memory image: the RIFF header, the first "fmt " chunk inside the
// RIFF, then the first "data" chunk after it, walking by the sizes the chunks give. Only
// the bytes it touches are read; a size that sends it past the image is a read past the end.
ImageRead ReadAsPlaySound(const uint8_t* image, uint32_t size) {
  if (size < 12) return ImageRead::ReadsPastTheEnd;
  if (std::memcmp(image, "RIFF", 4) != 0 || std::memcmp(image + 8, "WAVE", 4) != 0) return ImageRead::NotPlayable;
  // The size field leaves out the eight bytes before "WAVE", so a field of 36 puts the end at 44.
  // The sum is 64-bit because a field near the 32-bit limit would wrap and end the walk early.
  const uint64_t riffEnd = 8 + uint64_t(U32(image + 4));
  bool fmtFound = false;
  for (uint64_t at = 12; at + 8 <= riffEnd;) {
    // The loop runs to the end the header claims, which may lie beyond the bytes handed over, so
    // each chunk header is checked against the real size before it is read.
    if (at + 8 > size) return ImageRead::ReadsPastTheEnd;
    const uint64_t length = U32(image + at + 4);
    const uint64_t end = at + 8 + length;
    if (!fmtFound && std::memcmp(image + at, "fmt ", 4) == 0) {
      if (length < 16) return ImageRead::NotPlayable;
      if (end > size) return ImageRead::ReadsPastTheEnd;
      fmtFound = true;
    } else if (fmtFound && std::memcmp(image + at, "data", 4) == 0) {
      return end > size ? ImageRead::ReadsPastTheEnd : ImageRead::Playable;
    }
    // Chunks start on even offsets: a chunk at 12 with length 5 ends at 25, and the next is looked
    // for at 26. A "data" chunk met before "fmt " is passed over here too.
    at = end + (length & 1);
  }
  return ImageRead::NotPlayable;
}

}  // namespace

// [SECTION] The wave-out device

void SimAudio::RefuseWaveOut(bool refuse) {
  std::lock_guard<std::mutex> lock(mutex_);
  refuseWaveOut_ = refuse;
}

Platform::SoundDevice SimAudio::OpenWaveOut(uint32_t samplesPerSecond) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A refused open changes neither the count nor the rate.
  if (refuseWaveOut_) return nullptr;
  ++opens_;
  rate_ = samplesPerSecond;
  // The object's own address serves as the device handle, which is what StopWaveOut and
  // PlayOnWaveOut compare against.
  return this;
}

// Settles the last play before a stop, a replacement or a clear. While playingFrom_ is set,
// wavePlays_ must not be empty, since its last entry is taken as the play in progress.
void SimAudio::LetGoOfBuffer() {
  if (!playingFrom_) return;
  WaveOutPlay& last = wavePlays_.back();
  // Once the clock has reached playingUntil_ the caller's buffer is no longer looked at, so it may
  // be changed or freed. Before that it must still exist, because it is compared with the copy
  // taken at the start.
  if (game_.Clock().Ticks() < playingUntil_) {
    last.cutOff = true;
    if (!std::equal(last.samples.begin(), last.samples.end(), playingFrom_)) {
      game_.Fault("wave-out samples were changed while the device was still playing them");
    }
  }
  playingFrom_ = nullptr;
}

void SimAudio::StopWaveOut(Platform::SoundDevice device) {
  if (device != this) {
    game_.Fault("wave-out stopped on a device that was never opened");
    return;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  LetGoOfBuffer();
}

bool SimAudio::PlayOnWaveOut(Platform::SoundDevice device, const int16_t* samples, uint32_t count) {
  if (device != this) {
    game_.Fault("wave-out played on a device that was never opened");
    return false;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  // This has to come before the new play is recorded, or the cut-off mark and the comparison would
  // fall on the new entry instead of the old one.
  LetGoOfBuffer();
  const uint64_t now = game_.Clock().Ticks();
  wavePlays_.push_back({std::vector<int16_t>(samples, samples + count), now, false});
  playingFrom_ = samples;
  // The length in milliseconds is rounded up: 1000 samples at 44100 give 1044099 / 44100 = 23,
  // where the exact length is about 22.7. Without the fallback to 1, a rate of 0 would divide by
  // zero.
  playingUntil_ = now + (uint64_t(count) * 1000 + rate_ - 1) / (rate_ ? rate_ : 1);
  return true;
}

int SimAudio::WaveOutOpens() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return opens_;
}

uint32_t SimAudio::WaveOutRate() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return rate_;
}

std::vector<WaveOutPlay> SimAudio::WaveOutPlays() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return wavePlays_;
}

size_t SimAudio::WaveOutPlayCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return wavePlays_.size();
}

// [SECTION] PlaySound

void SimAudio::RefusePlaySound(bool refuse) {
  std::lock_guard<std::mutex> lock(mutex_);
  refusePlaySound_ = refuse;
}

bool SimAudio::PlayWaveImage(const uint8_t* image, uint32_t size, bool loop) {
  if (!image) {
    game_.Fault("PlaySound was handed no image");
    return false;
  }
  // The image is judged before the refusal is looked at, so one that runs past its end is a fault
  // even while PlaySound is refused.
  const ImageRead read = ReadAsPlaySound(image, size);
  if (read == ImageRead::ReadsPastTheEnd) {
    game_.Fault("PlaySound would read past the end of the %u-byte image it was handed", size);
    return false;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  // A new sound ends the one before, as PlaySound does.
  playing_ = false;
  // Failing here still leaves the earlier sound ended, and the attempt isn't recorded.
  if (refusePlaySound_ || read != ImageRead::Playable) return false;
  imagePlays_.push_back({std::vector<uint8_t>(image, image + size), loop, game_.Clock().Ticks()});
  playing_ = true;
  return true;
}

void SimAudio::StopWaveImage() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++stops_;
  playing_ = false;
}

std::vector<WaveImagePlay> SimAudio::WaveImagePlays() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return imagePlays_;
}

size_t SimAudio::WaveImagePlayCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return imagePlays_.size();
}

int SimAudio::WaveImageStops() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return stops_;
}

std::optional<WaveImagePlay> SimAudio::NowPlaying() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // No length is worked out for an image, so one played without loop also counts as playing until
  // it is stopped or replaced. Clear empties the list without resetting playing_, hence the second
  // test before back().
  if (!playing_ || imagePlays_.empty()) return std::nullopt;
  return imagePlays_.back();
}

// [SECTION] The game's radio

void SimAudio::Install() {
  // Each handler below keeps its own copy of this check, since they are called after Install has
  // returned.
  const auto onTheEngine = [this](const CallArgs& a) {
    if (a.self != HostAddress::AudioEngine) game_.Fault("a radio method called on %08X, not the audio engine", a.self);
  };
  game_.DefineFunction(
      HostAddress::AudioStartRadio, CallConv::Thiscall,
      [this, onTheEngine](const CallArgs& a) {
        onTheEngine(a);
        std::lock_guard<std::mutex> lock(mutex_);
        radioStation_ = a.Int(0);
        radioStarts_.push_back(a.Int(0));
        return CallResult{};
      },
      "CAudioEngine::StartRadio");
  game_.DefineFunction(
      HostAddress::AudioRetuneRadio, CallConv::Thiscall,
      [this, onTheEngine](const CallArgs& a) {
        onTheEngine(a);
        std::lock_guard<std::mutex> lock(mutex_);
        // Only the low byte of the argument counts, and it is signed: 0xFF becomes -1, which
        // IsRadioOn takes as on and the station getter gives back as 255.
        radioStation_ = static_cast<int8_t>(a.Word(0) & 0xFF);
        radioRetunes_.push_back(radioStation_);
        return CallResult{};
      },
      "CAudioEngine::RetuneRadio");
  game_.DefineFunction(
      HostAddress::AudioStopRadio, CallConv::Thiscall,
      [this, onTheEngine](const CallArgs& a) {
        onTheEngine(a);
        std::lock_guard<std::mutex> lock(mutex_);
        radioStation_ = 0;
        ++radioStops_;
        return CallResult{};
      },
      "CAudioEngine::StopRadio");
  game_.DefineFunction(
      HostAddress::AudioIsRadioOn, CallConv::Thiscall,
      [this, onTheEngine](const CallArgs& a) {
        onTheEngine(a);
        std::lock_guard<std::mutex> lock(mutex_);
        return CallResult::Word(radioStation_ != 0 ? 1 : 0);
      },
      "CAudioEngine::IsRadioOn");
  game_.DefineFunction(
      HostAddress::AudioRadioStation, CallConv::Thiscall,
      [this, onTheEngine](const CallArgs& a) {
        onTheEngine(a);
        std::lock_guard<std::mutex> lock(mutex_);
        return CallResult::Word(static_cast<uint32_t>(radioStation_) & 0xFF);
      },
      "CAudioEngine::GetCurrentRadioStationID");
}

void SimAudio::SetRadio(int32_t station) {
  std::lock_guard<std::mutex> lock(mutex_);
  radioStation_ = station;
}

int32_t SimAudio::RadioStationPlaying() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return radioStation_;
}

std::vector<int32_t> SimAudio::RadioStarts() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return radioStarts_;
}

int SimAudio::RadioStops() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return radioStops_;
}

void SimAudio::StopRadioByGame() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Counts only stops that silenced a playing radio, whereas the plug-in's StopRadio is counted on
  // every call.
  if (radioStation_ != 0) ++radioStopsByGame_;
  radioStation_ = 0;
}

int SimAudio::RadioStopsByGame() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return radioStopsByGame_;
}

std::vector<int32_t> SimAudio::RadioRetunes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return radioRetunes_;
}

void SimAudio::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  // The buffer is let go of while its entry still exists; the radio's state, the refusals, the
  // open count and the rate outlast a clear.
  LetGoOfBuffer();
  wavePlays_.clear();
  imagePlays_.clear();
  stops_ = 0;
}

}  // namespace sim
