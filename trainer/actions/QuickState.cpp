/*
 * Turns the quick state into words of text and back, and keeps that text in a file. Format and
 * Parse must agree on the order: location flag, three coordinates, interior, ride model, loadout
 * flag, entry count, then a type and an ammo number for each entry. Parse fills local copies and
 * hands them over at the end, so text it refuses leaves the caller's state as it was.
 */
#include "trainer/actions/QuickState.h"

#include <utility>

#include "trainer/actions/TravelState.h"
#include "trainer/catalogues/TrainerFiles.h"
#include "trainer/catalogues/WeaponTable.h"

namespace {

constexpr const char* kQuickStateFile = "ostrelle-quick-state.cfg";
constexpr uint32_t kMaxInterior = 255;

// Takes 0 or 1 alone; on anything else the flag keeps its value.
bool ReadFlag(WordReader& reader, bool& flag) {
  uint32_t value = 0;
  if (!reader.Unsigned(value) || value > 1) return false;
  flag = value == 1;
  return true;
}

}  // namespace

QuickState& QuickState::Get() {
  static QuickState state;
  return state;
}

std::string QuickState::FilePath() { return TrainerFiles::PathOf(kQuickStateFile); }

void QuickState::Load() {
  std::string text;
  if (TrainerFiles::Read(FilePath(), text)) Parse(text, Get());
}

bool QuickState::Save() { return TrainerFiles::Write(FilePath(), Format(Get()), "Quick state"); }

std::string QuickState::Format(const QuickState& state) {
  const SavedLocation& location = state.location;
  std::string text = location.valid ? "1 " : "0 ";
  text += Words::Float(location.position.x) + " " + Words::Float(location.position.y) + " " +
          Words::Float(location.position.z) + " " + std::to_string(location.interior) + "\r\n";
  // Ride model 400 with a saved loadout of two entries gives "400 1 2".
  text += std::to_string(state.rideModel) + (state.loadoutSaved ? " 1 " : " 0 ") +
          std::to_string(state.loadout.size()) + "\r\n";
  for (const LoadoutEntry& entry : state.loadout) {
    text += std::to_string(entry.type) + " " + std::to_string(entry.ammo) + "\r\n";
  }
  return text;
}

bool QuickState::Parse(std::string_view text, QuickState& state) {
  WordReader reader{text};
  SavedLocation location;
  QuickState read;
  uint32_t count = 0;
  // The count is checked here, before the loop, so that a huge number cannot grow the list.
  if (!ReadFlag(reader, location.valid) || !reader.Float(location.position.x) || !reader.Float(location.position.y) ||
      !reader.Float(location.position.z) || !reader.Unsigned(location.interior) || !reader.Int(read.rideModel) ||
      !ReadFlag(reader, read.loadoutSaved) || !reader.Unsigned(count) || count > kMaxLoadout) {
    return false;
  }
  for (uint32_t i = 0; i < count; ++i) {
    LoadoutEntry entry{};
    if (!reader.Int(entry.type) || !reader.Unsigned(entry.ammo)) return false;
    // One bad entry refuses the whole text, not just itself.
    if (entry.type < HostAddress::WeaponTypeFirst || entry.type > HostAddress::WeaponTypeLast) return false;
    if (entry.ammo > static_cast<uint32_t>(WeaponTable::MaxAmmo)) return false;
    read.loadout.push_back(entry);
  }
  const GameVector& at = location.position;
  // A bad place costs only the location: interior 300 clears its valid flag, while the ride model
  // and loadout are still taken.
  if (location.interior > kMaxInterior || !TravelState::IsValidPosition(at.x, at.y, at.z)) location.valid = false;
  read.location = location;
  state = std::move(read);
  return true;
}
