// The menu's icons: the 46 weapon icons, from the plug-in's own dictionary (resource 102,
// or "ostrelle-trainer-weapons.txd" beside the game), and the tabs' icons, radar icons of
// the game's "models\hud.txd", each loaded into a slot of the game's texture store that
// keeps a reference for the run. A dictionary that does not load leaves its icons missing;
// a missing icon is not drawn. Nothing logs.
//
// Threads: the game's main thread (the tick, and the menu's frame).
#pragma once

#include <cstdint>

#include "host/HostMemory.h"

namespace TrainerIcons {

constexpr uint16_t kWeaponIconsResource = 102;

// The tick's step while the menu is open; does its work once.
void Load();
// The Direct3D texture of a weapon type's icon (1 to 46); 0 out of range, or when the icon
// or its raster is missing.
HostWord WeaponIcon(int weaponType);
// The Direct3D texture of a tab's icon (0 to 9), as the menu's texture identifier; 0 the same.
uint64_t NavigationIcon(int tab);

}  // namespace TrainerIcons
