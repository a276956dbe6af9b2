// The radio app and the phone radio on foot, with the two kinds of detour in the game's
// audio code that keep the game's radio playing while CJ walks.
#pragma once

#include <cstdint>

#include "host/HostMemory.h"
#include "phone/shell/PhoneState.h"

// The station playing on foot and the one to restart after a call.
struct RadioState {
  bool operator==(const RadioState&) const = default;
  int32_t radioStation = 0;  // the station playing on foot; 0 none
  int32_t radioResume = 0;   // the station to restart after a call
  uint64_t radioStartTick = 0;
};
extern RadioState g_radio;

namespace RadioApp {

// Every value of the app back to its start, as at load.
void ResetState();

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
// The frame update's step for the phone radio on foot: a vehicle's radio takes over, a call
// pauses it and restarts it after, and a station the game stopped is let go.
void FrameStep(uint64_t now);
// Screen 30: the stations the settings list, the one playing, and its now-playing bar.
void Screen();
// What the game's pause check (CallSiteRadioPauseCheck) reaches once redirected: a method
// of the object the site passes, answering whether the radio may keep playing.
bool OSTRELLE_THISCALL PauseCheckHook(HostAddr self);

}  // namespace RadioApp

// What the ambience manager's three radio stops (CallSiteAmbienceStop[site]) reach once
// redirected: methods with two stack arguments, as the calls they stand for.
template <int Site>
uint32_t OSTRELLE_THISCALL AmbienceStopDetour(HostAddr self, uint32_t a, uint32_t b);
