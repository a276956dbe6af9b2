// What the trainer's pages have selected and typed that the actions and the exports use
// too: a bound key acts on the same choice the page shows. Game's main thread only.
#pragma once

#include <cstdint>

struct PageSelections {
  // Weapons page: the row of WeaponTable and the ammunition amount.
  int32_t weaponRow = 0;
  int32_t weaponAmmo = 120;
  // Vehicles page and Skin page: model ids.
  int32_t selectedVehicleId = 400;
  bool spawnInVehicle = true;  // a vehicle spawned gets the player in its driver's seat
  int32_t selectedSkinId = 0;
  // Teleport page: the destination (an index into TravelDestinations, -1 none) and the
  // typed coordinates.
  int32_t selectedDestination = -1;
  float customX = 0.0f;
  float customY = 0.0f;
  float customZ = 20.0f;

  static PageSelections& Get();
};
