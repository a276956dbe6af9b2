// The game's own operations that the trainer shares between its parts: whether the game is
// paused, a message on the screen, a cheat routine. Not guarded by the phone's executable
// check (as host/GameState.h and host/GameActions.h are): the trainer runs on its own probe
// of the game's layout, which its start-up passed before anything here is called, also
// under a multiplayer client.
#pragma once

#include <cstdint>

#include "host/HostTable.h"

namespace Host {

// Either of the game's pause bytes is set.
bool IsGamePaused();
// Shows text at once in the game's message area for durationMs. The game keeps the pointer
// and reads the text while it shows it: text must live for the whole run (a literal).
void ShowHudMessage(const char* text, uint32_t durationMs);
// Runs one of the game's cheat routines (HostCheat); what it returns is of no use.
void RunCheat(HostAddr routine);

}  // namespace Host
