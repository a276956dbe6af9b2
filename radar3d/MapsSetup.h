// The set-up of the phone's own map renderer, run once on the phone's maps thread, and the
// flag that tells the Maps app the map can be drawn.
#pragma once

#include <string>

#include "host/Platform.h"

namespace radar3d {

// Waits 5 s, checks the executable again, then looks for the tile folder beside the game
// and, when there is one, registers the radar's steps at the game device's Present and
// Reset.
void MapsSetup();
// True once MapsSetup found the tiles and registered its device steps; never false again.
bool MapAvailable();
// True once MapsSetup has ended, with a map or without: no map comes later than that.
bool SetupFinished();
// Both flags as a test wants them, without the maps thread's waits.
void SetMapStateForTest(bool available, bool finished);

// The tile folder beside the game ("Ostrelle-radar-tiles", else "holtmere-radar3d-tiles");
// registers the radar's device steps when it is a folder.
bool FindTileFolder();
const std::string& TileFolder();
// The radar runs only for the phone's map in this program: no radar panel of its own. The
// tile folder sets it; only the tests clear it again, to reach the radar mode of the
// device steps.
bool PhoneMapOnly();
void SetPhoneMapOnly(bool phoneMapOnly);

// The lock of the radar's navigation state, made ready by the DLL entry.
void InitNavigationLock();
Platform::CriticalSection& NavigationLock();

}  // namespace radar3d
