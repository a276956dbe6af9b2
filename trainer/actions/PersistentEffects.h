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

// God Mode's hold on the player's fire-proof flag let go: the flag as it was before God Mode
// took it. For the trainer's disable path, after which nothing applies the flags.
void PutBackFireProof();

namespace CharacterChange {

// Asks for the player to become model id on the next tick; the ped is not used (the tick
// takes the player's ped as it is then).
void Request(HostAddr ped, int32_t model);
// From the stage: carries out the pending request on the player's ped, consuming it; a
// refusal is said in Status().
void Apply(HostAddr ped);
// The model asked for and not yet applied, or -1.
int32_t Pending();
// The last word of the character change, for the Skin page.
const std::string& Status();

}  // namespace CharacterChange
