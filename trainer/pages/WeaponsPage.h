// The Weapons tab: a searchable list of the trainer's weapons, the amount of ammunition to
// give with one, the game's three weapon sets, and all or none.
#pragma once

#include <cstdint>

struct WeaponBrowserRow {
  const char* name;
  int32_t type;
  uint64_t icon;   // the menu's texture identifier of the weapon's icon, 0 for none
  bool usesAmmo;   // melee weapons and the parachute are given without ammunition
};

namespace MenuPages {

enum WeaponCode : int {
  WeaponNone = 0,
  WeaponGive,
  WeaponSet1,
  WeaponSet2,
  WeaponSet3,
  WeaponGiveAll,
  WeaponRemoveAll,
};

// The browser over rows: selected and ammo are clamped and changed by the user; returns the
// code of the last button pressed.
int WeaponBrowser(const WeaponBrowserRow* rows, int count, int32_t* selected, int32_t* ammo, bool* infiniteAmmo);
// The page's status line as it shows now: empty once its 3 seconds have passed.
const char* WeaponsStatus();
// Whether filter (lower case) occurs in name, case aside; an empty filter matches all.
bool WeaponMatches(const char* name, const char* filter);
// Types below the first projectile and the parachute need no ammunition.
bool UsesAmmo(int32_t weaponType);

}  // namespace MenuPages
