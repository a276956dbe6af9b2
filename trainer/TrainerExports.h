// The trainer's exports (plain C names, the C calling convention): other modules list the
// named actions, read toggle states, run actions, and list and pick entries of three lists
// (0 vehicle models, 1 weapons, 2 character models). The phone's trainer screen uses the
// same eight names of the standalone trainer plug-in.
//
// They answer only while this module's trainer runs: until it has started (and when it
// stood down, or a fault disabled it) the count is 0, texts are empty, a state is -1 and
// a run or a pick does nothing. Texts handed out are never freed before the process ends.
// Game's main thread only.
#pragma once

#include <cstdint>

extern "C" {

// Builds the action table first, once a player exists; 0 until it could be built.
int32_t OstrelleTrainerActionCount();
const char* OstrelleTrainerActionLabel(int32_t index);
const char* OstrelleTrainerActionGroup(int32_t index);
// 1 on, 0 off, -1 for an action without a state or an index out of range.
int32_t OstrelleTrainerActionState(int32_t index);
void OstrelleTrainerActionRun(int32_t index);
int32_t OstrelleTrainerListCount(int32_t list);
const char* OstrelleTrainerListName(int32_t list, int32_t index);
// Spawns the vehicle, gives the weapon (with the Weapons page's amount) or asks for the
// character; nothing without a player ped or out of range.
void OstrelleTrainerListPick(int32_t list, int32_t index);

}  // extern "C"
