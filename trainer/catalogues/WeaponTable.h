// The weapons the trainer offers, in the order its lists show them: list 1 of the trainer
// exports, the actions "Give Weapon" and "Give All Weapons", and the Weapons page.
#pragma once

#include <cstdint>

struct WeaponRow {
  const char* name;
  int32_t type;  // the game's weapon type
};

namespace WeaponTable {

// Katana comes after Chainsaw: the order is the lists', not the game's type numbers.
constexpr WeaponRow Rows[] = {
    {"Brass Knuckles", 1},   {"Knife", 4},
    {"Baseball Bat", 5},     {"Chainsaw", 9},
    {"Katana", 8},           {"Grenade", 16},
    {"Molotov", 18},         {"Pistol", 22},
    {"Silenced Pistol", 23}, {"Desert Eagle", 24},
    {"Shotgun", 25},         {"Sawnoff Shotgun", 26},
    {"SPAS-12", 27},         {"Micro Uzi", 28},
    {"MP5", 29},             {"AK-47", 30},
    {"M4", 31},              {"Tec-9", 32},
    {"Country Rifle", 33},   {"Sniper Rifle", 34},
    {"Rocket Launcher", 35}, {"Rocket Launcher (HS)", 36},
    {"Flamethrower", 37},    {"Minigun", 38},
    {"Satchel Charge", 39},  {"Spraycan", 41},
    {"Fire Extinguisher", 42}, {"Camera", 43},
    {"Parachute", 46},
};
constexpr int32_t Count = static_cast<int32_t>(sizeof Rows / sizeof Rows[0]);

// The most ammunition the trainer hands out or keeps for one weapon.
constexpr int32_t MaxAmmo = 999999;
// An amount typed on the Weapons page, as the give-weapon routine may be handed it.
uint32_t ClampAmmo(int32_t amount);

}  // namespace WeaponTable
