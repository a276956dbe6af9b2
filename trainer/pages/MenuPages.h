// The pages of the tabs the menu window draws itself; the other tabs have a header of their
// own (AboutPage, ControlsPage...).
#pragma once

namespace MenuPages {

// The pages of the "Player", "Weapons", "Vehicles", "World" and "Skin" tabs.
void PlayerPage();
void WeaponsPage();
void VehiclesPage();
void WorldPage();
void SkinPage();

}  // namespace MenuPages
