// The trainer's effects that hold while their flags are on (infinite health, freeze...)
// and the character change asked for by the pages, the actions and the exports.
#pragma once

#include <cstdint>
#include <string>

#include "host/GameOperations.h"

// The six flags and where Freeze Player holds the player. The pages, the actions and
// ResetAllCheats write them; the last tick stage applies them. Game's main thread only.
struct PersistentFlags {
  bool infiniteHealth = false;
  bool infiniteArmour = false;
  bool neverWanted = false;
  bool godMode = false;
  bool freezePlayer = false;
  bool infiniteAmmo = false;
  GameVector freezePosition = {0.0f, 0.0f, 0.0f};

  static PersistentFlags& Get();
};

// The tick's stage "persistent effects and skin change".
void PersistentEffects();

// Clears the six flags, switches autowalk off and runs the game's own cheat reset.
void ResetAllCheats();

namespace CharacterChange {

// Asks for the player to become model id on the next tick; the ped is not used (the tick
// takes the player's ped as it is then).
void Request(HostAddr ped, int32_t model);
// The model asked for and not yet applied, or -1.
int32_t Pending();
// The last word of the character change, for the Skin page.
const std::string& Status();

}  // namespace CharacterChange
