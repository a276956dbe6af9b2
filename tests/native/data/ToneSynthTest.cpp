// The interface clicks: the samples themselves, and what reaches the wave-out device of the
// simulated process.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "data/TonePlayer.h"
#include "data/ToneSynth.h"
#include "sim/SimGame.h"
#include "tests/native/ProcessState.h"
#include "tests/native/TestSupport.h"

namespace {

std::vector<int16_t> Click(int kind, float volume) {
  std::vector<int16_t> out(ToneSynth::kMaxSamples);
  out.resize(ToneSynth::Render(kind, volume, out.data(), ToneSynth::kMaxSamples));
  return out;
}

// The power of one frequency in the samples (Goertzel).
double Power(const std::vector<int16_t>& s, double frequency) {
  const double w = 2.0 * std::cos(2.0 * M_PI * frequency / ToneSynth::kSampleRate);
  double a = 0.0, b = 0.0;
  for (const int16_t v : s) {
    const double c = v + w * a - b;
    b = a;
    a = c;
  }
  return a * a + b * b - w * a * b;
}

TEST(ToneSynth, EachKindHasItsLengthAndItsPitch) {
  struct Case {
    const char* name;
    int kind;
    size_t samples;
    double frequency;  // the kind's first partial
  };
  const Case cases[] = {
      {"tap", ToneSynth::kTap, 485, 3400.0},       {"key click", ToneSynth::kKeyClick, 352, 2100.0},
      {"lock", ToneSynth::kLock, 1543, 1500.0},    {"unlock", ToneSynth::kUnlock, 1323, 1900.0},
      {"an unknown kind taps", 9, 485, 3400.0},    {"so does a negative one", -1, 485, 3400.0},
  };
  for (const Case& c : cases) {
    const std::vector<int16_t> s = Click(c.kind, 1.0f);
    EXPECT_EQ(s.size(), c.samples) << c.name;
    // Louder at its own frequency than half an octave away on either side.
    EXPECT_GT(Power(s, c.frequency), 2.0 * Power(s, c.frequency * 1.41)) << c.name;
    EXPECT_GT(Power(s, c.frequency), 2.0 * Power(s, c.frequency / 1.41)) << c.name;
  }
}

TEST(ToneSynth, TheNoiseStartsFromTheSameSeedEveryClick) {
  EXPECT_EQ(Click(ToneSynth::kLock, 0.8f), Click(ToneSynth::kLock, 0.8f));
  // At the first sample every sine is at zero: what sounds is the noise's first draw.
  const uint32_t x = 0x2545F491u * 1664525u + 1013904223u;
  const double noise = (double(x >> 16) - 32768.0) / 32768.0;
  EXPECT_EQ(Click(ToneSynth::kKeyClick, 1.0f)[0], static_cast<int16_t>(0.7 * noise * 0.55 * 5200.0));
  // The lock sound's second partial strikes 0.034 s in, when the first has mostly died away.
  const std::vector<int16_t> lock = Click(ToneSynth::kLock, 1.0f);
  const size_t joins = static_cast<size_t>(std::ceil(0.034 * ToneSynth::kSampleRate));
  double before = 0.0, after = 0.0;
  for (size_t i = joins - 40; i < joins; ++i) before += std::abs(lock[i]);
  for (size_t i = joins; i < joins + 40; ++i) after += std::abs(lock[i]);
  EXPECT_GT(after, 2.0 * before);
}

TEST(ToneSynth, GainFollowsTheSquareOfTheVolumeAndNeverPassesSixteenBits) {
  const std::vector<int16_t> full = Click(ToneSynth::kUnlock, 1.0f);
  const std::vector<int16_t> half = Click(ToneSynth::kUnlock, 0.5f);
  int peak = 0;
  for (size_t i = 0; i < full.size(); ++i) {
    EXPECT_LE(std::abs(half[i] - full[i] / 4.0), 1.0) << i;
    peak = std::max(peak, std::abs(int(full[i])));
  }
  EXPECT_GT(peak, 2000) << "a click at full volume is heard";
  // Far past full volume the samples clip at +-32767, never wrapping or reaching -32768.
  int clipped = 0;
  for (const int16_t v : Click(ToneSynth::kTap, 4.0f)) {
    EXPECT_NE(v, -32768);
    clipped += std::abs(int(v)) == 32767;
  }
  EXPECT_GT(clipped, 10);
}

TEST(ToneSynth, PlaysOnTheWaveOutDeviceOpenedOnce) {
  OSTRELLE_IN_RESET_PROCESS([] {
    sim::SimGame game;
    TonePlayer::SetVolume(0.6f);
    ToneSynth::Play(ToneSynth::kKeyClick);
    game.Clock().AdvanceClock(100);
    ToneSynth::Play(ToneSynth::kLock);
    EXPECT_EQ(game.Audio().WaveOutOpens(), 1);
    EXPECT_EQ(game.Audio().WaveOutRate(), 22050u);
    const std::vector<sim::WaveOutPlay> plays = game.Audio().WaveOutPlays();
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[0].samples, Click(ToneSynth::kKeyClick, 0.6f));
    EXPECT_EQ(plays[1].samples, Click(ToneSynth::kLock, 0.6f));
    EXPECT_FALSE(plays[0].cutOff) << "it had finished";
    EXPECT_TRUE(game.Faults().empty());
  });
}

TEST(ToneSynth, ASecondClickCutsTheFirstOff) {
  OSTRELLE_IN_RESET_PROCESS([] {
    sim::SimGame game;
    ToneSynth::Play(ToneSynth::kLock);
    game.Clock().AdvanceClock(10);  // the lock sound lasts 70 ms
    ToneSynth::Play(ToneSynth::kTap);
    const std::vector<sim::WaveOutPlay> plays = game.Audio().WaveOutPlays();
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_TRUE(plays[0].cutOff);
    EXPECT_EQ(plays[1].samples, Click(ToneSynth::kTap, 1.0f));
    // The device let go of the first click's buffer before the second was written into it.
    EXPECT_TRUE(game.Faults().empty()) << game.Faults()[0];
  });
}

TEST(ToneSynth, SilentAtVolumeZeroAndWhileThereIsNoDevice) {
  OSTRELLE_IN_RESET_PROCESS([] {
    sim::SimGame game;
    TonePlayer::SetVolume(0.0f);
    ToneSynth::Play(ToneSynth::kTap);
    EXPECT_EQ(game.Audio().WaveOutOpens(), 0) << "not even opened";

    TonePlayer::SetVolume(1.0f);
    game.Audio().RefuseWaveOut(true);
    ToneSynth::Play(ToneSynth::kTap);
    EXPECT_TRUE(game.Audio().WaveOutPlays().empty());
    game.Audio().RefuseWaveOut(false);
    ToneSynth::Play(ToneSynth::kTap);  // tried again, and there now
    EXPECT_EQ(game.Audio().WaveOutOpens(), 1);
    EXPECT_EQ(game.Audio().WaveOutPlays().size(), 1u);
  });
}

}  // namespace
