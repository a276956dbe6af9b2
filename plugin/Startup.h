// How the plug-in comes alive in the game process and decides to stand down. The one place
// that knows every subsystem: it wires the settings, the assets, the shell's callbacks and
// the radar's map set-up onto the host's hooks. The exports each live beside what they
// serve (ostrelle-phone.def beside this file names them all).
#pragma once

#include <cstdint>
#include <string>

#include "host/Version.h"  // kPhoneVersion

// What DllMain does on process attach, apart from the Win32-only call that turns off
// thread notifications: start the trainer (TrainerStartup::Start), make the radar's navigation lock
// ready and start StartThread, returning at once, under the loader lock.
void ProcessAttach();

// The set-up thread: checks that the phone may run at all (no multiplayer client, a
// supported executable), starts the maps thread, reads the settings and the assets and
// installs the frame and HUD hooks. Ends once set-up is done; always returns 0.
uint32_t StartThread();

// Waits 2 s, then leaves the map to the standalone radar plug-in when it can draw it, or
// sets up the phone's own map renderer. Always returns 0.
uint32_t MapsThread();

// The game folder, the asset pack, the settings, the theme, the tones and the phone key.
void ApplyStartupConfig(const std::string& folder);
