// The radio app and the phone radio on foot, with the two kinds of detour in the game's
// audio code that keep the game's radio playing while CJ walks.
#pragma once

#include <cstdint>

#include "host/HostMemory.h"

namespace RadioApp {

// Plays station s: on the car's radio in a vehicle, through the phone on foot.
void StartStation(int32_t station);
// What the game's pause check (CallSiteRadioPauseCheck) reaches once redirected: a method
// of the object the site passes, answering whether the radio may keep playing.
bool HOST_THISCALL PauseCheckHook(HostAddr self);

}  // namespace RadioApp

// What the ambience manager's three radio stops (CallSiteAmbienceStop[site]) reach once
// redirected: methods with two stack arguments, as the calls they stand for.
template <int Site>
uint32_t HOST_THISCALL AmbienceStopDetour(HostAddr self, uint32_t a, uint32_t b);
