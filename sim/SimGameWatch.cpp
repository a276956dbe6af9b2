/*
 * Turns what the simulated game has recorded since the last look into lines of text, each headed
 * by a frame number. Take polls the records one after another and keeps a position for each in the
 * watcher; NewFrom returns the old position as the start of the new entries and moves it to the
 * end, so the next call goes on from there. Lines come out grouped by record, not in the order
 * things happened across records. Script calls carry their own frame; the other lines carry the
 * frame passed to Take.
 */
#include "sim/SimGameWatch.h"

#include <cstdio>

#include "host/HostTable.h"
#include "sim/SimGame.h"

namespace sim {
namespace {

std::string At(uint64_t frame, const std::string& what) { return "frame " + std::to_string(frame) + ": " + what; }

// What was seen of a record that only grows: the new entries, from where the watcher stood
// (a record cleared since starts again from its beginning).
template <class T>
size_t NewFrom(const std::vector<T>& all, size_t& seen) {
  // With 3 seen and 5 in the record, entries 3 and 4 are new; with 2 in it, the record must have
  // been cleared, so both are.
  if (all.size() < seen) seen = 0;
  const size_t first = seen;
  seen = all.size();
  return first;
}

}  // namespace

std::vector<std::string> SimGameWatch::Take(uint64_t frame) {
  std::vector<std::string> lines;
  const std::vector<ScriptCall> calls = game_.Script().CallsFrom(scripts_);
  // CallsFrom already returns just the calls from this position on, so the position moves by their
  // number and NewFrom is not needed.
  scripts_ += calls.size();
  for (const ScriptCall& call : calls) lines.push_back(At(call.frame, "script " + call.Text()));

  const std::vector<SimScriptVehicle> vehicles = game_.GameScript().Vehicles();
  // NewFrom runs once, in the loop's start, and has already moved the position to the end when the
  // first line is made.
  for (size_t i = NewFrom(vehicles, vehicles_); i < vehicles.size(); ++i) {
    lines.push_back(At(frame, "vehicle made - model " + std::to_string(vehicles[i].model) + ", handle " +
                                  std::to_string(vehicles[i].handle)));
  }
  const std::vector<SimScriptChar> chars = game_.GameScript().Chars();
  for (size_t i = NewFrom(chars, chars_); i < chars.size(); ++i) {
    lines.push_back(At(frame, "character made - model " + std::to_string(chars[i].model) + ", handle " +
                                  std::to_string(chars[i].handle)));
  }
  const std::vector<HostAddr> made = game_.World().CreatedVehicles();
  for (size_t i = NewFrom(made, madeByGame_); i < made.size(); ++i) {
    // The model is the low 16 bits of the word read, taken as signed: 0x0254 is 596, 0xFFFF is -1.
    const auto model = static_cast<int16_t>(game_.Peek32(made[i] + HostOffset::VehicleModelIndex) & 0xFFFF);
    lines.push_back(At(frame, "vehicle made by the game's vehicle maker - model " + std::to_string(model)));
  }

  // The phone's subtitles and the trainer's HUD messages go through the one routine of the
  // game's: each as it was asked for.
  const std::vector<std::string> subtitles = game_.Draw().Subtitles();
  for (size_t i = NewFrom(subtitles, subtitles_); i < subtitles.size(); ++i) {
    lines.push_back(At(frame, "on-screen message \"" + subtitles[i] + "\""));
  }

  SimAudio& audio = game_.Audio();
  // The count is compared first so the recorded samples are copied only when it has changed.
  if (audio.WaveOutPlayCount() != tones_) {
    const std::vector<WaveOutPlay> tones = audio.WaveOutPlays();
    const uint32_t rate = audio.WaveOutRate();
    for (size_t i = NewFrom(tones, tones_); i < tones.size(); ++i) {
      // Multiplied before dividing to keep whole milliseconds: 4410 samples at 44100 a second give
      // 100 ms. A rate of 0 gives 0 instead of a division by zero.
      const uint64_t ms = rate ? tones[i].samples.size() * 1000 / rate : 0;
      lines.push_back(At(frame, "sound - a tone of " + std::to_string(ms) + " ms on the wave-out device"));
    }
  }
  if (audio.WaveImagePlayCount() != waves_) {
    const std::vector<WaveImagePlay> waves = audio.WaveImagePlays();
    for (size_t i = NewFrom(waves, waves_); i < waves.size(); ++i) {
      lines.push_back(At(frame, "sound - a wave of " + std::to_string(waves[i].image.size()) + " bytes" +
                                    (waves[i].loop ? ", looping" : "") + " through PlaySound"));
    }
  }
  const std::vector<int32_t> stations = audio.RadioStarts();
  for (size_t i = NewFrom(stations, radio_); i < stations.size(); ++i) {
    lines.push_back(At(frame, "sound - the radio's station " + std::to_string(stations[i])));
  }

  SimWorld& world = game_.World();
  const std::vector<std::string> cheats = world.CheatCalls();
  for (size_t i = NewFrom(cheats, cheats_); i < cheats.size(); ++i) lines.push_back(At(frame, "action - " + cheats[i]));
  const std::vector<HostAddr> repairs = world.Repairs();
  for (size_t i = NewFrom(repairs, repairs_); i < repairs.size(); ++i) {
    lines.push_back(At(frame, "action - vehicle repaired"));
  }
  const std::vector<SimWorld::WeaponGift> gifts = world.WeaponGifts();
  for (size_t i = NewFrom(gifts, gifts_); i < gifts.size(); ++i) {
    lines.push_back(At(frame, "action - weapon " + std::to_string(gifts[i].type) + " given with " +
                                  std::to_string(gifts[i].ammo) + " rounds"));
  }
  const int clears = world.WeaponClears();
  // This record is a bare count, so the restart NewFrom does for lists is done by hand. With 2
  // reported and a count of 5, three lines follow; with a count of 1, it starts again from 0 and
  // gives one.
  if (clears < clears_) clears_ = 0;
  for (; clears_ < clears; ++clears_) lines.push_back(At(frame, "action - weapons taken away"));
  const std::vector<SimGameTravel::Teleport> teleports = game_.Travel().Teleports();
  for (size_t i = NewFrom(teleports, teleports_); i < teleports.size(); ++i) {
    char where[96];
    // One decimal is enough to read the place; snprintf cuts the text to the buffer if huge
    // coordinates would overrun it.
    std::snprintf(where, sizeof where, "action - teleport to %.1f, %.1f, %.1f", static_cast<double>(teleports[i].x),
                  static_cast<double>(teleports[i].y), static_cast<double>(teleports[i].z));
    lines.push_back(At(frame, where));
  }
  return lines;
}

}  // namespace sim
