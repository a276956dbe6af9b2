// The Player tab: the held flags, money and wanted level, and the game's own player cheats.
#pragma once

#include <cstdint>

#include "host/HostMemory.h"

// What the Player tab shows and edits, filled from the live state each frame and written
// back after drawing.
struct PlayerOptionsView {
  bool infiniteHealth = false;
  bool infiniteArmour = false;
  bool neverWanted = false;
  bool godMode = false;
  bool freezePlayer = false;
  bool playerInfoPresent = false;
  int32_t money = 0;
};

namespace MenuPages {

// What a button of the options asked for; None when no button was pressed this frame.
enum PlayerCode : int {
  PlayerNone = 0,
  PlayerMegaJump,
  PlayerLaunchVehicle,
  PlayerFullHealthArmourMoney,
  PlayerHealthOnly,
  PlayerWantedUp,
  PlayerWantedDown,
  PlayerClearWanted,
  PlayerFat,
  PlayerSkinny,
  PlayerMuscle,
  PlayerMaxStamina,
  PlayerAdrenaline,
  PlayerNinjaOutfit,
  PlayerMaxWeaponSkills,
  PlayerMaxVehicleSkills,
  PlayerSuicide,
  PlayerResetAllCheats,
};

// The options of the Player tab on view; money buttons change view.money at once. Returns
// the code of the last button pressed.
int PlayerOptions(PlayerOptionsView& view);
// Throws a ped or a vehicle upwards (Mega Jump, Launch Vehicle).
void Lift(HostAddr physical);

}  // namespace MenuPages
