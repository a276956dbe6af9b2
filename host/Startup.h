// How the plug-in comes alive in the game process and decides to stand down.
#pragma once

#include <cstdint>

// What DllMain does on process attach, apart from the Win32-only call that turns off
// thread notifications: start StartThread and return at once, under the loader lock.
void ProcessAttach();

// The set-up thread: checks that the phone may run at all, then sets it up.
uint32_t StartThread();

constexpr const char* kPhoneVersion = "0.2.0";
