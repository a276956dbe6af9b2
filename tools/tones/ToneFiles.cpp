// Index
//   [SECTION] Notes, noise and envelopes
//   [SECTION] Instruments
//   [SECTION] Drums
//   [SECTION] Finishing a tone
//   [SECTION] Ringtones
//   [SECTION] Text tones
//   [SECTION] The catalogue and the files
#include "tools/tones/ToneFiles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

namespace ToneFiles {
namespace {

constexpr double kRate = kSampleRate;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
// Partials stay clear of the Nyquist frequency, where they would fold back as noise.
constexpr double kHighestPartial = 10000.0;

// [SECTION] Notes, noise and envelopes

// Equal temperament from MIDI note numbers: 69 is A4, 440 Hz.
double Note(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// A seeded noise source: the same seed gives the same noise on every machine.
struct Noise {
  uint32_t state;
  explicit Noise(uint32_t seed) : state(seed * 2654435761u + 0x9E3779B9u) {}
  double Next() {  // -1 to 1
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return (state >> 8) * (2.0 / 16777216.0) - 1.0;
  }
};

// Every voice draws its noise from the next seed, so a tone's noise is fixed by its score.
uint32_t g_seed = 1;

// The buffer a tone is mixed into, in seconds and samples.
struct Mix {
  std::vector<double> s;
  explicit Mix(double seconds) : s(static_cast<size_t>(std::lround(seconds * kRate)), 0.0) {}
  size_t Index(double t) const { return static_cast<size_t>(std::lround(std::max(t, 0.0) * kRate)); }
  void Add(size_t i, double v) {
    if (i < s.size()) s[i] += v;
  }
};

// Rises over attack seconds from silence along half a cosine, then falls away at decay per
// second; the last release seconds fade to silence, so a voice starts and ends without a step.
struct Envelope {
  double attack = 0.004;
  double decay = 0.0;
  double release = 0.02;
  double At(double t, double length) const {
    if (t < 0.0 || t >= length) return 0.0;
    double a = t < attack ? 0.5 - 0.5 * std::cos(kPi * t / attack) : 1.0;
    a *= std::exp(-decay * t);
    const double left = length - t;
    if (left < release) a *= 0.5 - 0.5 * std::cos(kPi * left / release);
    return a;
  }
};

// The state-variable filter (trapezoidal form): low-pass, band-pass and high-pass at once.
struct Filter {
  double ic1 = 0.0, ic2 = 0.0;
  double low = 0.0, band = 0.0, high = 0.0;
  void Step(double x, double cutoff, double q) {
    const double g = std::tan(kPi * std::min(cutoff, 0.45 * kRate) / kRate);
    const double k = 1.0 / q;
    const double a1 = 1.0 / (1.0 + g * (g + k));
    const double a2 = g * a1;
    const double a3 = g * a2;
    const double v3 = x - ic2;
    const double v1 = a1 * ic1 + a2 * v3;
    const double v2 = ic2 + a2 * ic1 + a3 * v3;
    ic1 = 2.0 * v1 - ic1;
    ic2 = 2.0 * v2 - ic2;
    low = v2;
    band = v1;
    high = x - k * v1 - v2;
  }
};

// The correction that takes the alias-making corner off a jump in a naive waveform.
double PolyBlep(double phase, double step) {
  if (phase < step) {
    const double t = phase / step;
    return t + t - t * t - 1.0;
  }
  if (phase > 1.0 - step) {
    const double t = (phase - 1.0) / step;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

// [SECTION] Instruments

struct Partial {
  double ratio;      // of the note's frequency
  double amplitude;
  double decay;      // per second, on top of the envelope's
};

// Struck things (bells, bars, glass): sines at fixed ratios, each dying away at its own rate.
void AddPartials(Mix& mix, double start, double length, double frequency, const std::vector<Partial>& partials,
                 double gain, Envelope envelope = {}) {
  const size_t first = mix.Index(start);
  const size_t count = static_cast<size_t>(length * kRate);
  for (const Partial& p : partials) {
    const double f = frequency * p.ratio;
    if (f >= kHighestPartial) continue;
    for (size_t i = 0; i < count; ++i) {
      const double t = i / kRate;
      mix.Add(first + i, gain * p.amplitude * std::exp(-p.decay * t) * envelope.At(t, length) * std::sin(kTwoPi * f * t));
    }
  }
}

// Two-operator FM: a carrier swept by a modulator whose depth dies away, as an electric
// piano or a small bell.
void AddFm(Mix& mix, double start, double length, double frequency, double ratio, double index, double indexDecay,
           double gain, Envelope envelope) {
  const size_t first = mix.Index(start);
  const size_t count = static_cast<size_t>(length * kRate);
  for (size_t i = 0; i < count; ++i) {
    const double t = i / kRate;
    const double depth = index * std::exp(-indexDecay * t);
    const double v = std::sin(kTwoPi * frequency * t + depth * std::sin(kTwoPi * frequency * ratio * t));
    mix.Add(first + i, gain * envelope.At(t, length) * v);
  }
}

// A plucked string (Karplus-Strong): a burst of noise circulating in a delay line one period
// long, losing its highs a little on every pass. Brightness 0 to 1 softens the burst.
void AddPluck(Mix& mix, double start, double length, double frequency, double gain, double brightness,
              double loss = 0.996) {
  Noise noise(g_seed++);
  const double delay = kRate / frequency - 0.5;  // the averaging below delays by half a sample
  const size_t size = static_cast<size_t>(delay) + 4;
  std::vector<double> line(size, 0.0);
  const size_t burst = static_cast<size_t>(delay);
  double soft = 0.0;
  for (size_t i = 0; i < burst; ++i) {
    soft += (0.15 + 0.85 * brightness) * (noise.Next() - soft);
    line[i] = soft;
  }
  // The burst is played back from the line's start: shift it to sit behind the read point.
  const size_t first = mix.Index(start);
  const size_t count = static_cast<size_t>(length * kRate);
  const Envelope envelope{0.001, 0.0, 0.03};
  size_t write = burst;
  double previous = 0.0;
  for (size_t i = 0; i < count; ++i) {
    const double read = double(write) - delay;
    const double at = read < 0.0 ? read + double(size) : read;
    const size_t j = static_cast<size_t>(at);
    const double frac = at - double(j);
    const double out = line[j % size] * (1.0 - frac) + line[(j + 1) % size] * frac;
    const double filtered = loss * 0.5 * (out + previous);
    previous = out;
    line[write % size] = filtered;
    write = (write + 1) % size;
    mix.Add(first + i, gain * out * envelope.At(i / kRate, length));
  }
}

enum class Wave { Saw, Square, Pulse25 };

struct Synth {
  Wave wave = Wave::Saw;
  double detuneCents = 0.0;  // a second oscillator this far above (0: one oscillator)
  double cutoff = 2000.0;    // the filter's resting cutoff, Hz
  double cutoffPeak = 0.0;   // added at the note's start, dying away at cutoffDecay
  double cutoffDecay = 8.0;
  double q = 0.9;
  double glideFrom = 0.0;    // a note that slides in from this frequency (0: none)
  double glideTime = 0.05;
  Envelope envelope;
};

double Oscillator(Wave wave, double phase, double step) {
  switch (wave) {
    case Wave::Saw:
      return 2.0 * phase - 1.0 - PolyBlep(phase, step);
    case Wave::Square:
    case Wave::Pulse25: {
      const double width = wave == Wave::Square ? 0.5 : 0.25;
      double v = phase < width ? 1.0 : -1.0;
      v += PolyBlep(phase, step);
      v -= PolyBlep(std::fmod(phase + 1.0 - width, 1.0), step);
      return v;
    }
  }
  return 0.0;
}

// A subtractive synthesiser voice: one or two band-limited oscillators through a low-pass.
void AddSynth(Mix& mix, double start, double length, double frequency, double gain, const Synth& synth) {
  const size_t first = mix.Index(start);
  const size_t count = static_cast<size_t>(length * kRate);
  Filter filter;
  double phase1 = 0.0, phase2 = 0.0;
  const double detune = std::pow(2.0, synth.detuneCents / 1200.0);
  for (size_t i = 0; i < count; ++i) {
    const double t = i / kRate;
    double f = frequency;
    if (synth.glideFrom > 0.0 && t < synth.glideTime) {
      f = synth.glideFrom * std::pow(frequency / synth.glideFrom, t / synth.glideTime);
    }
    const double step1 = f / kRate;
    double v = Oscillator(synth.wave, phase1, step1);
    phase1 = std::fmod(phase1 + step1, 1.0);
    if (synth.detuneCents != 0.0) {
      const double step2 = f * detune / kRate;
      v = 0.5 * (v + Oscillator(synth.wave, phase2, step2));
      phase2 = std::fmod(phase2 + step2, 1.0);
    }
    filter.Step(v, synth.cutoff + synth.cutoffPeak * std::exp(-synth.cutoffDecay * t), synth.q);
    mix.Add(first + i, gain * synth.envelope.At(t, length) * filter.low);
  }
}

// A sine that slides between frequencies: whistles, trills, blips and pops. frequencyAt
// gives the frequency at a time into the voice.
void AddSweep(Mix& mix, double start, double length, double gain, Envelope envelope,
              const std::function<double(double)>& frequencyAt, double harmonic3 = 0.0) {
  const size_t first = mix.Index(start);
  const size_t count = static_cast<size_t>(length * kRate);
  double phase = 0.0;
  for (size_t i = 0; i < count; ++i) {
    const double t = i / kRate;
    const double v = std::sin(kTwoPi * phase) + harmonic3 * std::sin(3.0 * kTwoPi * phase);
    mix.Add(first + i, gain * envelope.At(t, length) * v);
    phase = std::fmod(phase + frequencyAt(t) / kRate, 1.0);
  }
}

// Filtered noise: band-pass at a centre that moves from one frequency to another.
void AddNoiseBand(Mix& mix, double start, double length, double fromHz, double toHz, double q, double gain,
                  Envelope envelope, bool highPass = false) {
  Noise noise(g_seed++);
  Filter filter;
  const size_t first = mix.Index(start);
  const size_t count = static_cast<size_t>(length * kRate);
  for (size_t i = 0; i < count; ++i) {
    const double t = i / kRate;
    const double centre = fromHz * std::pow(toHz / fromHz, t / length);
    filter.Step(noise.Next(), centre, q);
    mix.Add(first + i, gain * envelope.At(t, length) * (highPass ? filter.high : filter.band));
  }
}

// [SECTION] Drums

void AddKick(Mix& mix, double start, double gain) {
  const double length = 0.42;
  AddSweep(mix, start, length, gain, {0.001, 7.5, 0.03}, [](double t) { return 46.0 + 100.0 * std::exp(-t * 32.0); });
}

void AddSnare(Mix& mix, double start, double gain) {
  AddPartials(mix, start, 0.2, 190.0, {{1.0, 0.55, 22.0}, {1.6, 0.25, 30.0}}, gain, {0.001, 0.0, 0.02});
  AddNoiseBand(mix, start, 0.24, 2200.0, 1600.0, 0.6, gain * 1.4, {0.001, 16.0, 0.03});
}

void AddHat(Mix& mix, double start, double gain, bool open = false) {
  AddNoiseBand(mix, start, open ? 0.3 : 0.07, 8000.0, 8000.0, 0.7, gain, {0.0005, open ? 9.0 : 55.0, 0.01}, true);
}

// [SECTION] Finishing a tone

// Repeats of a signal at delay seconds, each feedback times the one before, on a bus that
// is then added to the mix.
void AddEcho(Mix& mix, const Mix& bus, double delay, double feedback, double wet) {
  const size_t d = static_cast<size_t>(delay * kRate);
  std::vector<double> echo(bus.s.size(), 0.0);
  for (size_t i = d; i < echo.size(); ++i) echo[i] = feedback * echo[i - d] + bus.s[i - d];
  for (size_t i = 0; i < echo.size() && i < mix.s.size(); ++i) mix.s[i] += bus.s[i] + wet * echo[i];
}

std::vector<int16_t> ToSamples(const std::vector<double>& s, double peak) {
  double largest = 0.0;
  for (const double v : s) largest = std::max(largest, std::fabs(v));
  const double scale = largest > 0.0 ? peak * 32767.0 / largest : 0.0;
  std::vector<int16_t> out(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    out[i] = static_cast<int16_t>(std::clamp(std::lround(s[i] * scale), -32767L, 32767L));
  }
  return out;
}

// A ringtone: the mix runs on past the loop for the tails of its last notes, which are added
// back onto its start, exactly as they ring into the next time round.
std::vector<int16_t> FinishRingtone(const Mix& mix, double loopSeconds) {
  const size_t loop = static_cast<size_t>(std::lround(loopSeconds * kRate));
  std::vector<double> folded(loop, 0.0);
  for (size_t i = 0; i < mix.s.size(); ++i) folded[i % loop] += mix.s[i];
  return ToSamples(folded, 0.86);
}

// A text tone: cut to its length with a short fade, so it ends in silence.
std::vector<int16_t> FinishTextTone(Mix& mix, double seconds) {
  mix.s.resize(static_cast<size_t>(std::lround(seconds * kRate)), 0.0);
  const size_t fade = std::min<size_t>(mix.s.size(), static_cast<size_t>(0.015 * kRate));
  for (size_t i = 0; i < fade; ++i) {
    mix.s[mix.s.size() - 1 - i] *= 0.5 - 0.5 * std::cos(kPi * double(i) / double(fade));
  }
  return ToSamples(mix.s, 0.8);
}

// [SECTION] Ringtones

// Tubular chimes: a free bar's partials.
const std::vector<Partial> kChimeBar = {{1.0, 1.0, 1.6}, {2.756, 0.55, 3.5}, {5.404, 0.3, 7.0}, {8.933, 0.12, 12.0}};

std::vector<int16_t> Chimes() {
  // Wind through a pentatonic set: a fall, a rise, and a high note left to ring.
  const double loop = 4.0;
  Mix mix(loop + 3.0);
  const struct {
    double at;
    int note;
    double gain;
  } strikes[] = {{0.00, 88, 1.0}, {0.16, 86, 0.8}, {0.34, 84, 0.85}, {0.55, 81, 0.75}, {0.90, 84, 0.7},
                 {1.05, 86, 0.75}, {1.22, 88, 0.85}, {1.42, 91, 0.9}, {1.80, 93, 1.0}, {2.45, 88, 0.55},
                 {2.62, 91, 0.5}, {3.10, 86, 0.45}};
  for (const auto& s : strikes) AddPartials(mix, s.at, 2.8, Note(s.note), kChimeBar, s.gain, {0.002, 0.0, 0.3});
  return FinishRingtone(mix, loop);
}

std::vector<int16_t> Digital() {
  // The handset trill of the first mobile phones: two tones swapped 20 times a second.
  const double loop = 3.0;
  Mix mix(loop);
  for (const double burst : {0.0, 0.55}) {
    AddSweep(mix, burst, 0.42, 0.6, {0.004, 0.0, 0.006},
             [](double t) { return std::fmod(t, 0.05) < 0.025 ? 1320.0 : 1760.0; }, 0.25);
  }
  return FinishRingtone(mix, loop);
}

std::vector<int16_t> Funk() {
  // Two bars at 108 beats a minute: a slap bass line, a scratched E9 on the off-beats, drums.
  const double sixteenth = 60.0 / 108.0 / 4.0;
  const double loop = 32 * sixteenth;
  Mix mix(loop + 1.5);
  Synth bass{Wave::Saw, 6.0, 260.0, 1800.0, 18.0, 1.4, 0.0, 0.04, {0.003, 3.0, 0.03}};
  const struct {
    int step;
    int note;
    int length;
  } line[] = {{0, 40, 2},  {3, 40, 1},  {4, 52, 1},  {6, 43, 2},  {8, 45, 2},  {10, 40, 1}, {11, 52, 1},
              {12, 47, 2}, {14, 50, 1}, {16, 40, 2}, {19, 40, 1}, {20, 52, 1}, {22, 43, 2}, {24, 45, 1},
              {26, 47, 1}, {27, 48, 1}, {28, 50, 2}, {30, 52, 1}, {31, 43, 1}};
  for (const auto& n : line) {
    Synth voice = bass;
    if (n.note >= 52) voice.glideFrom = Note(n.note - 2);  // the popped octave slides up
    AddSynth(mix, n.step * sixteenth, n.length * sixteenth * 0.95, Note(n.note), 0.9, voice);
  }
  const int e9[] = {52, 56, 62, 66};  // E, G sharp, D, F sharp
  for (const int step : {2, 5, 9, 13, 18, 21, 25, 29}) {
    for (size_t k = 0; k < 4; ++k) {
      AddPluck(mix, step * sixteenth + 0.006 * k, sixteenth * 1.1, Note(e9[k]), 0.28, 0.95, 0.99);
    }
  }
  for (int bar = 0; bar < 2; ++bar) {
    const double at = bar * 16 * sixteenth;
    for (const int step : {0, 7, 10}) AddKick(mix, at + step * sixteenth, 1.0);
    for (const int step : {4, 12}) AddSnare(mix, at + step * sixteenth, 0.7);
    for (const int step : {6, 15}) AddSnare(mix, at + step * sixteenth, 0.15);  // ghost notes
    for (int step = 0; step < 16; ++step) AddHat(mix, at + step * sixteenth, step % 2 ? 0.12 : 0.22);
  }
  return FinishRingtone(mix, loop);
}

std::vector<int16_t> GroveBeat() {
  // West-coast funk at 92: a deep round bass, a laid-back beat with swung hats, soft
  // electric-piano chords and a high whistle lead that slides between its notes.
  const double beat = 60.0 / 92.0;
  const double loop = 8 * beat;
  Mix mix(loop + 2.0);
  const double swing = beat * 0.58;  // where the off-beat eighth falls
  for (int bar = 0; bar < 2; ++bar) {
    const double at = bar * 4 * beat;
    AddKick(mix, at, 1.0);
    AddKick(mix, at + beat + swing, 0.8);
    AddKick(mix, at + 2 * beat + swing * 0.5, 0.7);
    AddSnare(mix, at + beat, 0.75);
    AddSnare(mix, at + 3 * beat, 0.75);
    for (int b = 0; b < 4; ++b) {
      AddHat(mix, at + b * beat, 0.2);
      AddHat(mix, at + b * beat + swing, 0.13, b == 3);
    }
  }
  Synth bass{Wave::Saw, 0.0, 180.0, 300.0, 10.0, 0.8, 0.0, 0.05, {0.005, 0.8, 0.05}};
  const struct {
    double beat;
    int note;
    double beats;
  } bassLine[] = {{0.0, 33, 1.4}, {1.58, 33, 0.4}, {2.0, 36, 0.9}, {3.0, 38, 0.9},
                  {4.0, 38, 1.4}, {5.58, 38, 0.4}, {6.0, 41, 0.9}, {7.0, 40, 0.9}};
  for (const auto& n : bassLine) AddSynth(mix, n.beat * beat, n.beats * beat, Note(n.note), 1.0, bass);
  const int am7[] = {57, 60, 64, 67};
  const int dm9[] = {57, 60, 62, 65};
  for (int bar = 0; bar < 2; ++bar) {
    for (const double b : {0.58, 2.58}) {
      for (const int note : bar == 0 ? am7 : dm9) {
        AddFm(mix, (bar * 4 + b) * beat, beat * 1.2, Note(note), 1.0, 1.2, 6.0, 0.09, {0.003, 2.5, 0.1});
      }
    }
  }
  const struct {
    double beat;
    int note;
    int from;
    double beats;
  } lead[] = {{0.5, 88, 84, 1.2}, {2.0, 86, 88, 0.9}, {3.0, 84, 86, 0.8}, {4.5, 81, 84, 1.8}, {6.5, 84, 81, 1.2}};
  for (const auto& n : lead) {
    const double from = Note(n.from), to = Note(n.note);
    AddSweep(mix, n.beat * beat, n.beats * beat, 0.2, {0.04, 0.0, 0.12}, [from, to](double t) {
      const double slid = t < 0.09 ? from * std::pow(to / from, t / 0.09) : to;
      const double vibrato = t > 0.15 ? 0.25 * std::sin(kTwoPi * 5.5 * (t - 0.15)) : 0.0;
      return slid * std::pow(2.0, vibrato / 12.0);
    }, 0.08);
  }
  return FinishRingtone(mix, loop);
}

std::vector<int16_t> Harp() {
  // A glissando up a C major ninth and back down through F, then a chord left to ring.
  const double loop = 4.0;
  Mix mix(loop + 2.5);
  const int up[] = {48, 52, 55, 59, 62, 64, 67, 71, 74, 76, 79, 83, 84};
  const int down[] = {89, 84, 81, 77, 76, 72, 69, 65, 64, 60};
  double at = 0.0;
  for (const int note : up) {
    AddPluck(mix, at, 2.4, Note(note), 0.5, 0.35, 0.998);
    at += 0.075;
  }
  at += 0.25;
  for (const int note : down) {
    AddPluck(mix, at, 2.4, Note(note), 0.45, 0.35, 0.998);
    at += 0.085;
  }
  at += 0.3;
  for (const int note : {48, 55, 64, 72}) AddPluck(mix, at, 2.5, Note(note), 0.5, 0.3, 0.998);
  return FinishRingtone(mix, loop);
}

// A marimba bar: a deep fundamental with its tuned overtone two octaves up, and the
// mallet's soft knock.
void AddMarimba(Mix& mix, double at, int note, double gain) {
  AddPartials(mix, at, 0.9, Note(note), {{1.0, 1.0, 5.0}, {3.93, 0.35, 18.0}, {9.8, 0.08, 40.0}}, gain,
              {0.002, 0.0, 0.05});
  AddNoiseBand(mix, at, 0.02, Note(note) * 2.0, Note(note) * 2.0, 1.2, gain * 0.25, {0.0005, 120.0, 0.005});
}

std::vector<int16_t> Marimba() {
  // A bouncing figure of eighth notes at 140, up and down two broken chords.
  const double eighth = 60.0 / 140.0 / 2.0;
  const double loop = 16 * eighth;
  Mix mix(loop + 1.0);
  const int tune[16] = {67, 72, 76, 72, 79, 76, 72, 76, 69, 74, 77, 74, 81, 77, 74, 71};
  for (int i = 0; i < 16; ++i) AddMarimba(mix, i * eighth, tune[i], i % 4 == 0 ? 1.0 : 0.75);
  return FinishRingtone(mix, loop);
}

std::vector<int16_t> NightDrive() {
  // Synthwave at 100: wide detuned pads through Am, F, C and G, a pulsing bass, and an
  // arpeggio whose echo trails behind it.
  const double beat = 0.6;
  const double loop = 8 * beat;
  Mix mix(loop + 3.0);
  const int chords[4][3] = {{57, 60, 64}, {53, 57, 60}, {55, 60, 64}, {55, 59, 62}};
  const int roots[4] = {33, 29, 36, 31};
  Synth pad{Wave::Saw, 9.0, 1100.0, 0.0, 1.0, 0.7, 0.0, 0.05, {0.25, 0.0, 0.3}};
  Synth bass{Wave::Saw, 0.0, 420.0, 900.0, 14.0, 1.0, 0.0, 0.05, {0.003, 2.0, 0.03}};
  Synth arp{Wave::Pulse25, 0.0, 2400.0, 1500.0, 20.0, 1.0, 0.0, 0.05, {0.002, 6.0, 0.02}};
  Mix arpBus(loop + 3.0);
  for (int c = 0; c < 4; ++c) {
    const double at = c * 2 * beat;
    for (const int note : chords[c]) AddSynth(mix, at, 2 * beat, Note(note), 0.22, pad);
    for (int e = 0; e < 4; ++e) AddSynth(mix, at + e * beat / 2, beat / 2 * 0.9, Note(roots[c]), 0.5, bass);
    const int pattern[8] = {0, 1, 2, 1, 0, 2, 1, 2};
    for (int s = 0; s < 8; ++s) {
      AddSynth(arpBus, at + s * beat / 4, beat / 4 * 0.9, Note(chords[c][pattern[s]] + 12), 0.2, arp);
    }
  }
  AddEcho(mix, arpBus, beat * 0.75, 0.4, 0.5);
  return FinishRingtone(mix, loop);
}

std::vector<int16_t> OldPhone() {
  // A bell ringer of the old desk telephones: a hammer swinging between two gongs twenty
  // times a second, in the double ring: on, off, on, then a long pause.
  const double loop = 3.0;
  Mix mix(loop + 1.0);
  const std::vector<Partial> gong = {{1.0, 1.0, 4.0}, {2.32, 0.6, 7.0}, {4.25, 0.35, 12.0}, {6.63, 0.2, 18.0}};
  Noise jitter(g_seed++);
  for (const double ring : {0.0, 0.6}) {
    for (int strike = 0; strike < 16; ++strike) {
      const double at = ring + strike * 0.025;
      const double frequency = strike % 2 ? 1020.0 : 880.0;  // the two gongs
      AddPartials(mix, at, 0.6, frequency, gong, 0.55 + 0.08 * jitter.Next(), {0.0008, 0.0, 0.05});
    }
  }
  return FinishRingtone(mix, loop);
}

std::vector<int16_t> Pulse() {
  // Sixteen pulsing eighth notes at 150 with a filter that snaps open on each, jumping
  // octaves over a steady root, and a soft kick under every beat.
  const double eighth = 0.2;
  const double loop = 16 * eighth;
  Mix mix(loop + 0.8);
  Synth pulse{Wave::Pulse25, 5.0, 500.0, 3200.0, 16.0, 2.2, 0.0, 0.05, {0.002, 5.0, 0.02}};
  const int notes[16] = {48, 60, 48, 55, 48, 60, 58, 55, 46, 58, 46, 53, 46, 58, 60, 62};
  for (int i = 0; i < 16; ++i) AddSynth(mix, i * eighth, eighth * 0.8, Note(notes[i]), 0.6, pulse);
  for (int b = 0; b < 8; ++b) AddKick(mix, b * 2 * eighth, 0.55);
  return FinishRingtone(mix, loop);
}

std::vector<int16_t> Sonar() {
  // A submarine's ping, and its echo coming back from far away: lower, softer and duller.
  const double loop = 3.5;
  Mix mix(loop + 2.0);
  const auto ping = [&mix](double at, double frequency, double gain, double decay) {
    AddSweep(mix, at, 2.4, gain, {0.006, decay, 0.2},
             [frequency](double t) { return frequency * (1.0 + 0.03 * std::exp(-t * 40.0)); });
    AddPartials(mix, at, 2.4, frequency, {{2.0, 0.08, 4.0}}, gain, {0.006, decay, 0.2});
  };
  ping(0.0, 1150.0, 1.0, 2.2);
  ping(1.15, 1135.0, 0.32, 2.8);
  ping(1.75, 1135.0, 0.1, 3.2);
  return FinishRingtone(mix, loop);
}

std::vector<int16_t> Strum() {
  // An acoustic guitar strummed at 100: down, down-up, up-down-up on G, then C and D.
  const double beat = 0.6;
  const double loop = 8 * beat;
  Mix mix(loop + 2.0);
  const std::vector<int> g = {43, 47, 50, 55, 59, 67};
  const std::vector<int> c = {48, 52, 55, 60, 64};
  const std::vector<int> d = {50, 57, 62, 66};
  const auto strum = [&mix](double at, const std::vector<int>& chord, bool down, double gain) {
    for (size_t k = 0; k < chord.size(); ++k) {
      const int note = down ? chord[k] : chord[chord.size() - 1 - k];
      AddPluck(mix, at + 0.014 * k, 1.6, Note(note), gain, 0.6, 0.997);
    }
  };
  const struct {
    double beat;
    bool down;
  } pattern[] = {{0.0, true}, {1.0, true}, {1.5, false}, {2.5, false}, {3.0, true}, {3.5, false}};
  for (int bar = 0; bar < 2; ++bar) {
    for (const auto& p : pattern) {
      const double b = bar * 4 + p.beat;
      const std::vector<int>& chord = bar == 0 ? g : (p.beat < 2.0 ? c : d);
      strum(b * beat, chord, p.down, p.down ? 0.35 : 0.22);
    }
  }
  return FinishRingtone(mix, loop);
}

std::vector<int16_t> Trill() {
  // A bird-like trill: a tone rocking quickly between two notes a minor third apart,
  // gliding between them, in two phrases.
  const double loop = 3.0;
  Mix mix(loop);
  for (const double phrase : {0.0, 1.0}) {
    AddSweep(mix, phrase, 0.8, 0.7, {0.03, 0.0, 0.08}, [](double t) {
      const double rock = 0.5 + 0.5 * std::tanh(6.0 * std::sin(kTwoPi * 14.0 * t));
      return Note(93) * std::pow(2.0, 3.0 * rock / 12.0);
    });
  }
  return FinishRingtone(mix, loop);
}

// A xylophone bar: brighter and shorter than a marimba's, its overtone a twelfth up, and a
// hard mallet.
void AddXylophone(Mix& mix, double at, int note, double gain) {
  AddPartials(mix, at, 0.6, Note(note), {{1.0, 1.0, 9.0}, {3.0, 0.45, 16.0}, {6.0, 0.18, 30.0}}, gain,
              {0.001, 0.0, 0.05});
  AddNoiseBand(mix, at, 0.012, 4500.0, 4500.0, 1.0, gain * 0.35, {0.0003, 200.0, 0.004});
}

std::vector<int16_t> Xylophone() {
  // A quick run up and a tune tapped out at 150 in sixteenths and eighths.
  const double sixteenth = 60.0 / 150.0 / 4.0;
  const double loop = 32 * sixteenth;
  Mix mix(loop + 0.8);
  const struct {
    int step;
    int note;
  } tune[] = {{0, 72},  {1, 74},  {2, 76},  {3, 77},  {4, 79},  {6, 84},  {8, 79},  {10, 76},
              {12, 77}, {14, 81}, {16, 79}, {18, 76}, {20, 72}, {22, 74}, {24, 76}, {26, 79}, {28, 84}};
  for (const auto& n : tune) AddXylophone(mix, n.step * sixteenth, n.note, n.step % 4 == 0 ? 1.0 : 0.8);
  return FinishRingtone(mix, loop);
}

// [SECTION] Text tones

std::vector<int16_t> Bell() {
  // A hand bell: hum, prime, minor third, fifth and nominal, the highs dying first.
  Mix mix(1.5);
  AddPartials(mix, 0.0, 1.5, Note(81),
              {{0.5, 0.35, 2.0}, {1.0, 1.0, 3.0}, {1.19, 0.45, 3.5}, {1.5, 0.3, 4.5}, {2.0, 0.5, 5.0},
               {2.51, 0.2, 7.0}, {3.01, 0.12, 9.0}},
              1.0, {0.002, 0.0, 0.2});
  return FinishTextTone(mix, 1.5);
}

std::vector<int16_t> Blip() {
  Mix mix(0.12);
  AddSweep(mix, 0.0, 0.12, 1.0, {0.003, 18.0, 0.02}, [](double t) { return 980.0 + 1600.0 * std::min(t / 0.05, 1.0); },
           0.2);
  return FinishTextTone(mix, 0.12);
}

std::vector<int16_t> Chime() {
  // Two soft bell notes a fourth apart, the second left to ring.
  Mix mix(1.2);
  const std::vector<Partial> soft = {{1.0, 1.0, 3.5}, {2.0, 0.25, 6.0}, {3.0, 0.1, 9.0}, {4.16, 0.06, 14.0}};
  AddPartials(mix, 0.0, 0.9, Note(79), soft, 0.8, {0.003, 0.0, 0.15});
  AddPartials(mix, 0.17, 1.03, Note(84), soft, 1.0, {0.003, 0.0, 0.2});
  return FinishTextTone(mix, 1.2);
}

std::vector<int16_t> Ding() {
  Mix mix(0.9);
  AddPartials(mix, 0.0, 0.9, Note(91), {{1.0, 1.0, 4.5}, {2.0, 0.18, 8.0}, {2.76, 0.07, 14.0}}, 1.0, {0.002, 0.0, 0.15});
  return FinishTextTone(mix, 0.9);
}

std::vector<int16_t> Glass() {
  // Two glasses touched: high, clear, slightly out of tune with each other, and a tap.
  Mix mix(0.8);
  const std::vector<Partial> glass = {{1.0, 1.0, 5.5}, {2.32, 0.35, 12.0}, {3.87, 0.15, 22.0}};
  AddPartials(mix, 0.0, 0.8, 2350.0, glass, 0.8, {0.0008, 0.0, 0.1});
  AddPartials(mix, 0.0, 0.8, 2390.0, glass, 0.6, {0.0008, 0.0, 0.1});
  AddNoiseBand(mix, 0.0, 0.01, 6000.0, 6000.0, 1.5, 0.4, {0.0002, 300.0, 0.003});
  AddPartials(mix, 0.11, 0.69, 2350.0, glass, 0.45, {0.0008, 0.0, 0.1});
  return FinishTextTone(mix, 0.8);
}

std::vector<int16_t> NoteTone() {
  // One note of an electric piano.
  Mix mix(0.8);
  AddFm(mix, 0.0, 0.8, Note(81), 1.0, 2.2, 7.0, 1.0, {0.002, 3.2, 0.12});
  AddFm(mix, 0.0, 0.8, Note(81) * 1.002, 14.0, 0.4, 40.0, 0.15, {0.001, 12.0, 0.05});  // the tine's ping
  return FinishTextTone(mix, 0.8);
}

std::vector<int16_t> Pop() {
  // A bubble popping: a short sine whose pitch leaps up as it dies.
  Mix mix(0.1);
  AddSweep(mix, 0.0, 0.1, 1.0, {0.001, 38.0, 0.02}, [](double t) { return 260.0 * std::pow(4.0, std::min(t / 0.035, 1.0)); });
  return FinishTextTone(mix, 0.1);
}

std::vector<int16_t> Swoosh() {
  // Air rushing past: noise whose band sweeps from low to high, swelling and falling away.
  Mix mix(0.55);
  AddNoiseBand(mix, 0.0, 0.55, 300.0, 7000.0, 3.5, 1.0, {0.22, 0.0, 0.3});
  return FinishTextTone(mix, 0.55);
}

std::vector<int16_t> ThreeNotes() {
  // C, E and G up the major chord, the last one held a little.
  Mix mix(0.75);
  const std::vector<Partial> tone = {{1.0, 1.0, 6.0}, {2.0, 0.2, 10.0}, {3.0, 0.06, 16.0}};
  AddPartials(mix, 0.0, 0.16, Note(84), tone, 0.9, {0.002, 0.0, 0.03});
  AddPartials(mix, 0.16, 0.16, Note(88), tone, 0.9, {0.002, 0.0, 0.03});
  AddPartials(mix, 0.32, 0.43, Note(91), tone, 1.0, {0.002, 0.0, 0.12});
  return FinishTextTone(mix, 0.75);
}

// [SECTION] The catalogue and the files

struct Entry {
  Tone tone;
  std::vector<int16_t> (*render)();
};

const std::vector<Entry>& Entries() {
  static const std::vector<Entry> entries = {
      {{"ostrelle-phone-tones\\ringtones\\Chimes.wav", true}, Chimes},
      {{"ostrelle-phone-tones\\ringtones\\Digital.wav", true}, Digital},
      {{"ostrelle-phone-tones\\ringtones\\Funk.wav", true}, Funk},
      {{"ostrelle-phone-tones\\ringtones\\Grove Beat.wav", true}, GroveBeat},
      {{"ostrelle-phone-tones\\ringtones\\Harp.wav", true}, Harp},
      {{"ostrelle-phone-tones\\ringtones\\Marimba.wav", true}, Marimba},
      {{"ostrelle-phone-tones\\ringtones\\Night Drive.wav", true}, NightDrive},
      {{"ostrelle-phone-tones\\ringtones\\Old Phone.wav", true}, OldPhone},
      {{"ostrelle-phone-tones\\ringtones\\Pulse.wav", true}, Pulse},
      {{"ostrelle-phone-tones\\ringtones\\Sonar.wav", true}, Sonar},
      {{"ostrelle-phone-tones\\ringtones\\Strum.wav", true}, Strum},
      {{"ostrelle-phone-tones\\ringtones\\Trill.wav", true}, Trill},
      {{"ostrelle-phone-tones\\ringtones\\Xylophone.wav", true}, Xylophone},
      {{"ostrelle-phone-tones\\texttones\\Bell.wav", false}, Bell},
      {{"ostrelle-phone-tones\\texttones\\Blip.wav", false}, Blip},
      {{"ostrelle-phone-tones\\texttones\\Chime.wav", false}, Chime},
      {{"ostrelle-phone-tones\\texttones\\Ding.wav", false}, Ding},
      {{"ostrelle-phone-tones\\texttones\\Glass.wav", false}, Glass},
      {{"ostrelle-phone-tones\\texttones\\Note.wav", false}, NoteTone},
      {{"ostrelle-phone-tones\\texttones\\Pop.wav", false}, Pop},
      {{"ostrelle-phone-tones\\texttones\\Swoosh.wav", false}, Swoosh},
      {{"ostrelle-phone-tones\\texttones\\Three Notes.wav", false}, ThreeNotes},
  };
  return entries;
}

void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void PutTag(std::vector<uint8_t>& out, const char (&tag)[5]) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

}  // namespace

const std::vector<Tone>& Catalogue() {
  static const std::vector<Tone> tones = [] {
    std::vector<Tone> list;
    for (const Entry& e : Entries()) list.push_back(e.tone);
    return list;
  }();
  return tones;
}

std::vector<int16_t> Render(const std::string& entry) {
  for (const Entry& e : Entries()) {
    if (entry != e.tone.entry) continue;
    g_seed = 1;  // each tone's noise depends on nothing rendered before it
    return e.render();
  }
  return {};
}

std::vector<uint8_t> WaveFile(const std::vector<int16_t>& samples) {
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  std::vector<uint8_t> out;
  out.reserve(44 + dataBytes);
  PutTag(out, "RIFF");
  PutLe(out, 36 + dataBytes, 4);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  PutLe(out, 16, 4);
  PutLe(out, 1, 2);  // PCM
  PutLe(out, 1, 2);  // mono
  PutLe(out, kSampleRate, 4);
  PutLe(out, kSampleRate * 2, 4);  // bytes a second
  PutLe(out, 2, 2);                // bytes a sample
  PutLe(out, 16, 2);               // bits a sample
  PutTag(out, "data");
  PutLe(out, dataBytes, 4);
  for (const int16_t s : samples) PutLe(out, static_cast<uint16_t>(s), 2);
  return out;
}

bool WriteAll(const std::string& folder, std::string& error) {
  for (const Tone& tone : Catalogue()) {
    std::string relative = tone.entry;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    const std::filesystem::path path = std::filesystem::path(folder) / relative;
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
    const std::vector<uint8_t> bytes = WaveFile(Render(tone.entry));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      error = "cannot write " + path.string();
      return false;
    }
  }
  return true;
}

}  // namespace ToneFiles
