// The Flashlight app: the phone's light, cast into the game world while it is on and CJ
// holds the phone, through the game's own shadow, point-light and corona routines.
#pragma once

#include <cstdint>

#include "host/GameLights.h"

namespace FlashlightApp {

// The corona's identity in the game's corona list: "OPLT" read from the high byte.
constexpr uint32_t kCoronaId = 0x4F504C54;

// How dark it is at that time of day: 1 from 21:00 to 05:00, 0 from 07:00 to 19:00, a ramp
// between.
float NightFactor(int hours, int minutes);
// The same at the game clock's time; 0 when it cannot be read.
float NightFactor();

// Where the light leaves the phone held by ped standing at position: the lens of the
// phone's weapon model when the game has a weapon type for the phone (phoneWeaponType above
// 0) and the ped holds its model, else the hand (bone 25 with such a type, bone 35 without),
// else 0.4 above position.
Host::Vec3 LightOrigin(HostAddr ped, const Host::Vec3& position, int32_t phoneWeaponType);

// Once per frame, from the frame update.
void CastLight();
// Screen 33: the one big switch.
void Screen();

}  // namespace FlashlightApp
