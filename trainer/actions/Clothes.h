// CJ's clothes: changes asked for by the Skin page's clothes section, made by the tick on
// the game's own clothes description of the player, which the game then rebuilds him from.
// The outfit from before the first change is kept, so that it can be put back. Game's main
// thread only.
#pragma once

#include <cstdint>

#include "host/HostMemory.h"

struct ClothesState {
  // Requests for the next tick.
  int32_t wearIndex = -1;   // a catalogue index to put on
  int32_t removePart = -1;  // a body part to clear
  bool restoreRequested = false;
  // The player's clothes description as it was before the first change since the last
  // restore, where it was taken from, and the player ped it belonged to: a new ped (a
  // loaded game) may reuse the description's address for another outfit.
  uint8_t savedOutfit[HostOffset::ClothesDescriptionSize] = {};
  HostAddr savedFrom = 0;
  HostAddr savedPed = 0;
  bool saved = false;
  const char* status = "";  // the page's message; a literal
  // The page.
  int32_t categoryIndex = 0;
  int32_t selectedIndex = -1;
  char search[80] = "";

  static ClothesState& Get();
};

namespace Clothes {

// The page's categories and the body part each lists.
struct Category {
  const char* name;
  int32_t bodyPart;
};
constexpr Category kCategories[] = {{"Tops", 0},      {"Trousers", 2}, {"Shoes", 3}, {"Necklaces", 13},
                                    {"Watches", 14},  {"Glasses", 15}, {"Hats", 16}, {"Outfits", 17}};
constexpr int32_t kCategoryCount = 8;
// The categories whose item can be taken off (necklaces to hats): the others always have
// something on.
bool IsRemovable(int32_t bodyPart);

// From the stage "persistent effects and skin change": carries out a pending wear, remove or
// restore on the player ped (0 when there is none), consuming the requests.
void ApplyPending(HostAddr playerPed);

}  // namespace Clothes
