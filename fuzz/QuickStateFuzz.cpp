// The quick state's file ("ostrelle-quick-state.cfg") as any text: taken whole within its
// rules (a loadout of real weapons within the clamp, a location only when in range) and
// written back to a file that reads the same, or not taken at all.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "trainer/actions/QuickState.h"
#include "trainer/actions/TravelState.h"
#include "trainer/catalogues/WeaponTable.h"

namespace {

QuickState Before() {
  QuickState before;
  before.location = {true, {1.0f, 2.0f, 3.0f}, 7};
  before.rideModel = 522;
  before.loadoutSaved = true;
  before.loadout = {{4, 1}};
  return before;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string beforeText = QuickState::Format(Before());
  QuickState state = Before();
  if (!QuickState::Parse(std::string_view(reinterpret_cast<const char*>(data), size), state)) {
    fuzz::Require(QuickState::Format(state) == beforeText, "a refused file changes nothing");
    return 0;
  }
  fuzz::Require(state.loadout.size() <= QuickState::kMaxLoadout, "a loadout holds a weapon per slot at most");
  for (const LoadoutEntry& entry : state.loadout) {
    fuzz::Require(entry.type >= 1 && entry.type <= 46 && entry.ammo <= static_cast<uint32_t>(WeaponTable::MaxAmmo),
                  "a loadout holds real weapons with ammunition within the clamp");
  }
  if (state.location.valid) {
    const GameVector& at = state.location.position;
    fuzz::Require(state.location.interior <= 255u && TravelState::IsValidPosition(at.x, at.y, at.z),
                  "a location is taken only within range");
  }
  const std::string written = QuickState::Format(state);
  QuickState again;
  fuzz::Require(QuickState::Parse(written, again) && QuickState::Format(again) == written,
                "the state written reads back the same");
  return 0;
}
