// The Games app: the phone's Games screen shows the game table as a grid of icons and starts
// the game tapped.
// A started game becomes the phone's running game, which the screen router steps over the
// whole screen from the next frame on. Game's main thread only.
#pragma once

#include <cstddef>
#include <string>

#include "games/Game.h"

namespace GamesApp {

// Makes the row's game and runs it in place of a game still running, its first step taking
// 20 ms ("phone: playing <title>"); the phone keeps the row beside the game, so the row must
// outlive it (the table's do). A row whose game is not on the phone yet makes nothing and
// leaves the phone as it was (one line). Whether a game started.
bool Launch(const games::GameEntry& entry);

// The Games screen: one cell per row of the game table, in one row of four; a tap launches.
// It does not scroll.
void Launcher();

// The names cut to their cells forgotten, as at load.
void Reset();
// The row's short name as the screen last cut it to its cell; empty before.
const std::string& CutName(size_t row);

}  // namespace GamesApp
