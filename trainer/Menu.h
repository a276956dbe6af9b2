// The trainer's menu contents: its actions and the pages of the tabs it draws itself.
#pragma once

namespace Menu {

// The tick's stage "action initialization": builds the action table once a player exists,
// in a trainer that started.
void InitActions();

// The pages of the "Player", "Weapons", "Vehicles", "World" and "Skin" tabs.
void PlayerPage();
void WeaponsPage();
void VehiclesPage();
void WorldPage();
void SkinPage();

}  // namespace Menu
