// The Vehicles tab: the vehicle browser with its preview, spawning, the condition of the
// vehicle the player sits in, and the game's own special-vehicle and traffic routines.
#pragma once

#include "host/HostTable.h"

namespace MenuPages {

// A button of the page that calls one of the game's cheat routines; a new row starts where
// newRow is set.
struct VehicleRoutineButton {
  const char* label;
  HostAddr routine;
  bool newRow;
};
// The "Special vehicles & equipment" section: the first kSpecialBeforeStockCars buttons,
// then the heading "Stock Cars (demolition derby)" and the rest.
extern const VehicleRoutineButton kSpecialVehicles[18];
constexpr int kSpecialBeforeStockCars = 14;
extern const VehicleRoutineButton kTrafficEffects[6];

// The condition the page shows, in percent, of a vehicle's health (1000 is sound).
float VehicleCondition(float health);

}  // namespace MenuPages
