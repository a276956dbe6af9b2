// The ringtones and text tones the build renders into the asset pack: the files themselves,
// their lengths and loudness, seamless loops, the same bytes on every build, and a few
// things a listener would recognise each by.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "tests/native/TestSupport.h"
#include "tools/pack/Packer.h"
#include "tools/tones/ToneFiles.h"

using testsupport::ReadFile;
using testsupport::TempDir;

namespace {

constexpr double kRate = ToneFiles::kSampleRate;
const std::string kTonesFolder = "ostrelle-phone-tones\\";

uint32_t ToneFilesLe32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  std::memcpy(&value, bytes.data() + at, 4);
  return value;
}

uint16_t Le16(const std::string& bytes, size_t at) {
  uint16_t value = 0;
  std::memcpy(&value, bytes.data() + at, 2);
  return value;
}

std::string Name(const std::string& entry) { return entry.substr(entry.find_last_of('\\') + 1); }

// Each tone rendered once for the tests that only look at it.
const std::vector<int16_t>& Rendered(const std::string& entry) {
  static std::map<std::string, std::vector<int16_t>> cache;
  auto found = cache.find(entry);
  if (found == cache.end()) found = cache.emplace(entry, ToneFiles::Render(entry)).first;
  return found->second;
}

// The power of one frequency in a stretch of samples (Goertzel).
double ToneFilesPower(const std::vector<int16_t>& s, size_t from, size_t to, double frequency) {
  const double w = 2.0 * std::cos(2.0 * M_PI * frequency / kRate);
  double a = 0.0, b = 0.0;
  for (size_t i = from; i < to && i < s.size(); ++i) {
    const double c = s[i] + w * a - b;
    b = a;
    a = c;
  }
  return a * a + b * b - w * a * b;
}

// The equal-tempered note (MIDI number) that stands out most between two times.
int StrongestNote(const std::vector<int16_t>& s, double fromSeconds, double toSeconds) {
  const size_t from = static_cast<size_t>(fromSeconds * kRate), to = static_cast<size_t>(toSeconds * kRate);
  int best = 0;
  double bestPower = -1.0;
  for (int note = 48; note <= 108; ++note) {
    const double power = ToneFilesPower(s, from, to, 440.0 * std::pow(2.0, (note - 69) / 12.0));
    if (power > bestPower) {
      bestPower = power;
      best = note;
    }
  }
  return best;
}

double Rms(const std::vector<int16_t>& s, double fromSeconds, double toSeconds) {
  const size_t from = static_cast<size_t>(fromSeconds * kRate);
  const size_t to = std::min(s.size(), static_cast<size_t>(toSeconds * kRate));
  double sum = 0.0;
  for (size_t i = from; i < to; ++i) sum += double(s[i]) * s[i];
  return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
}

// The roughness of a stretch going round the loop: the energy of its second differences,
// which a click (a step, or a kink) fills and a smooth waveform barely touches.
double Roughness(const std::vector<int16_t>& s, size_t from, size_t count) {
  const size_t n = s.size();
  double sum = 0.0;
  for (size_t i = from; i < from + count; ++i) {
    const double d = double(s[i % n]) - 2.0 * s[(i + n - 1) % n] + s[(i + n - 2) % n];
    sum += d * d;
  }
  return sum;
}

// True when the stretch across the loop's seam (where sample 0 follows the last) is no
// rougher than the stretches on either side of it.
bool SeamIsSmooth(const std::vector<int16_t>& s) {
  const size_t n = s.size(), w = 24;
  const double across = Roughness(s, n - w / 2, w);
  const double before = Roughness(s, n - w / 2 - w, w), after = Roughness(s, n + w / 2, w);
  return across <= 1.5 * std::max({before, after, 1.0});
}

TEST(ToneFiles, AreExactlyThePacksToneEntries) {
  std::vector<std::string> names;
  std::string error;
  ASSERT_TRUE(Packer::ReadManifest(OSTRELLE_SOURCE_DIR "/resources/pack.manifest", names, error)) << error;
  std::vector<std::string> expected;
  for (const std::string& name : names) {
    if (name.rfind(kTonesFolder, 0) == 0) expected.push_back(name);
  }
  std::vector<std::string> made;
  for (const ToneFiles::Tone& tone : ToneFiles::Catalogue()) {
    made.push_back(tone.entry);
    EXPECT_EQ(tone.ringtone, std::string(tone.entry).rfind(kTonesFolder + "ringtones\\", 0) == 0) << tone.entry;
  }
  EXPECT_EQ(made, expected);
  EXPECT_EQ(made.size(), 22u);
}

TEST(ToneFiles, AreMonoSixteenBitPcmWaveFilesAt22050) {
  TempDir dir;
  std::string error;
  ASSERT_TRUE(ToneFiles::WriteAll(dir.Path(), error)) << error;
  for (const ToneFiles::Tone& tone : ToneFiles::Catalogue()) {
    std::string path = tone.entry;
    std::replace(path.begin(), path.end(), '\\', '/');
    const std::string bytes = ReadFile(dir / path);
    const std::vector<int16_t>& samples = Rendered(tone.entry);
    ASSERT_EQ(bytes.size(), 44 + 2 * samples.size()) << tone.entry;
    EXPECT_EQ(bytes.substr(0, 4), "RIFF") << tone.entry;
    EXPECT_EQ(ToneFilesLe32(bytes, 4), bytes.size() - 8) << tone.entry;
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ") << tone.entry;
    EXPECT_EQ(ToneFilesLe32(bytes, 16), 16u) << tone.entry;
    EXPECT_EQ(Le16(bytes, 20), 1) << tone.entry << ": PCM";
    EXPECT_EQ(Le16(bytes, 22), 1) << tone.entry << ": mono";
    EXPECT_EQ(ToneFilesLe32(bytes, 24), 22050u) << tone.entry;
    EXPECT_EQ(ToneFilesLe32(bytes, 28), 44100u) << tone.entry;
    EXPECT_EQ(Le16(bytes, 32), 2) << tone.entry;
    EXPECT_EQ(Le16(bytes, 34), 16) << tone.entry;
    EXPECT_EQ(bytes.substr(36, 4), "data") << tone.entry;
    EXPECT_EQ(ToneFilesLe32(bytes, 40), 2 * samples.size()) << tone.entry;
    EXPECT_EQ(std::memcmp(bytes.data() + 44, samples.data(), 2 * samples.size()), 0) << tone.entry;
  }
}

TEST(ToneFiles, RingtonesLastSecondsAndTextTonesAMomentAllLoudWithoutClipping) {
  for (const ToneFiles::Tone& tone : ToneFiles::Catalogue()) {
    const std::vector<int16_t>& s = Rendered(tone.entry);
    const double seconds = s.size() / kRate;
    if (tone.ringtone) {
      EXPECT_GE(seconds, 2.5) << tone.entry;
      EXPECT_LE(seconds, 6.0) << tone.entry;
    } else {
      EXPECT_GE(seconds, 0.08) << tone.entry;
      EXPECT_LE(seconds, 1.6) << tone.entry;
    }
    int peak = 0;
    for (const int16_t v : s) peak = std::max(peak, std::abs(int(v)));
    EXPECT_GE(peak, 20000) << tone.entry << " is too quiet to ring through a street";
    EXPECT_LE(peak, 30000) << tone.entry << " leaves no headroom";
  }
}

TEST(ToneFiles, RingtonesLoopWithoutAClickAndTextTonesStartAndEndInSilence) {
  for (const ToneFiles::Tone& tone : ToneFiles::Catalogue()) {
    const std::vector<int16_t>& s = Rendered(tone.entry);
    ASSERT_GT(s.size(), 100u);
    if (tone.ringtone) {
      EXPECT_TRUE(SeamIsSmooth(s)) << tone.entry;
    } else {
      EXPECT_LE(std::abs(int(s.front())), 64) << tone.entry;
      EXPECT_EQ(s.back(), 0) << tone.entry;
    }
  }
  // What the seam test catches: a tone cut off in the middle of a cycle.
  std::vector<int16_t> cut(5000);
  for (size_t i = 0; i < cut.size(); ++i) cut[i] = static_cast<int16_t>(20000 * std::sin(2 * M_PI * 440.3 * i / kRate));
  EXPECT_FALSE(SeamIsSmooth(cut));
}

TEST(ToneFiles, EveryBuildMakesTheSameSamples) {
  for (const ToneFiles::Tone& tone : ToneFiles::Catalogue()) Rendered(tone.entry);
  // Again, in the other order: no tone's noise depends on what was rendered before it.
  const std::vector<ToneFiles::Tone>& all = ToneFiles::Catalogue();
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    EXPECT_EQ(ToneFiles::Render(it->entry), Rendered(it->entry)) << it->entry;
  }
  EXPECT_TRUE(ToneFiles::Render("ostrelle-phone-tones\\ringtones\\Kazoo.wav").empty());
}

TEST(ToneFiles, SoundLikeTheirNames) {
  auto tone = [](const char* name) {
    for (const ToneFiles::Tone& t : ToneFiles::Catalogue()) {
      if (Name(t.entry) == name) return Rendered(t.entry);
    }
    ADD_FAILURE() << "no tone " << name;
    return std::vector<int16_t>{};
  };

  // Three notes, each higher than the last.
  const std::vector<int16_t> three = tone("Three Notes.wav");
  const int n1 = StrongestNote(three, 0.03, 0.13), n2 = StrongestNote(three, 0.19, 0.29),
            n3 = StrongestNote(three, 0.35, 0.45);
  EXPECT_LT(n1, n2);
  EXPECT_LT(n2, n3);

  // A trill rocks between two notes a few semitones apart, many times a phrase.
  const std::vector<int16_t> trill = tone("Trill.wav");
  std::map<int, int> heard;
  int changes = 0, last = 0;
  for (double t = 0.1; t < 0.7; t += 0.012) {
    const int note = StrongestNote(trill, t, t + 0.012);
    ++heard[note];
    if (last && note != last) ++changes;
    last = note;
  }
  std::vector<std::pair<int, int>> byCount;
  for (const auto& [note, count] : heard) byCount.push_back({count, note});
  std::sort(byCount.rbegin(), byCount.rend());
  ASSERT_GE(byCount.size(), 2u);
  EXPECT_GE(changes, 10);
  EXPECT_GE(std::abs(byCount[0].second - byCount[1].second), 2);
  EXPECT_LE(std::abs(byCount[0].second - byCount[1].second), 4);

  // An old phone rings, and then is quiet before it rings again.
  const std::vector<int16_t> phone = tone("Old Phone.wav");
  EXPECT_LT(Rms(phone, 1.8, 2.9), 0.01 * Rms(phone, 0.0, 1.0));

  // A swoosh is air, not a note: no note stands out of it the way one does out of a ding.
  auto tonality = [](const std::vector<int16_t>& s, double from, double to) {
    const size_t a = static_cast<size_t>(from * kRate), b = static_cast<size_t>(to * kRate);
    double best = 0.0, total = 0.0;
    for (int note = 48; note <= 108; ++note) {
      const double p = ToneFilesPower(s, a, b, 440.0 * std::pow(2.0, (note - 69) / 12.0));
      best = std::max(best, p);
      total += p;
    }
    return best / total;
  };
  EXPECT_LT(tonality(tone("Swoosh.wav"), 0.1, 0.45), 0.2);
  EXPECT_GT(tonality(tone("Ding.wav"), 0.1, 0.45), 0.5);
}

}  // namespace
