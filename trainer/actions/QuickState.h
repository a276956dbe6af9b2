// What the quick tools save: one location, one vehicle model (the ride) and one weapon
// loadout. It survives the game in "ostrelle-quick-state.cfg" beside the game: read once
// when the action table is built, written whole by every save tool. Game's main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/GameOperations.h"

struct SavedLocation {
  bool valid = false;
  GameVector position = {0.0f, 0.0f, 0.0f};
  uint32_t interior = 0;  // the game's interior number, 0 to 255
};

struct LoadoutEntry {
  int32_t type;   // a weapon type, 1 to 46
  uint32_t ammo;  // at most WeaponTable::MaxAmmo
  bool operator==(const LoadoutEntry&) const = default;
};

struct QuickState {
  static constexpr uint32_t kMaxLoadout = 13;  // one weapon per slot of the ped

  SavedLocation location;
  int32_t rideModel = -1;  // -1: no ride saved
  bool loadoutSaved = false;
  std::vector<LoadoutEntry> loadout;

  static QuickState& Get();
  static std::string FilePath();
  // Reads the file into the quick state; a missing or malformed file changes nothing.
  static void Load();
  // Writes the whole quick state; false (and one log line) when it could not be written.
  static bool Save();

  // The file's text: the location, then the ride, the loadout flag and its size, then one
  // line per weapon.
  static std::string Format(const QuickState& state);
  // The text read back into state: all of it, or (false) nothing of it. A location whose
  // interior or position is out of range is taken as not saved.
  static bool Parse(std::string_view text, QuickState& state);
};
