// The radio app and the phone radio on foot, with the two kinds of detour in the game's
// audio code that keep the game's radio playing while CJ walks.
#pragma once

#include <cstdint>

#include "host/HostMemory.h"

namespace RadioApp {

// One of the game's stations, as the list shows it; the number is the game's.
struct Station {
  int32_t number;
  const char* name;
  const char* genre;
  const char* logo;  // its sprite in the game's front-end dictionary
  uint32_t disc;     // the disc drawn when the logo is missing
};
constexpr int kStationCount = 12;
extern const Station kStations[kStationCount];
// The row of the game's station number; null for a number the table lacks.
const Station* FindStation(int32_t number);

// Plays station s: on the car's radio in a vehicle, through the phone on foot.
void StartStation(int32_t station);
// Screen 30: the stations the settings list, the one playing, and its now-playing bar.
void Screen();
// What the game's pause check (CallSiteRadioPauseCheck) reaches once redirected: a method
// of the object the site passes, answering whether the radio may keep playing.
bool HOST_THISCALL PauseCheckHook(HostAddr self);

}  // namespace RadioApp

// What the ambience manager's three radio stops (CallSiteAmbienceStop[site]) reach once
// redirected: methods with two stack arguments, as the calls they stand for.
template <int Site>
uint32_t HOST_THISCALL AmbienceStopDetour(HostAddr self, uint32_t a, uint32_t b);
