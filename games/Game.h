// What the phone knows of the mini-games: the base every game derives from and the table of
// the four games with their factories. The Games screen makes a game from its row; the new
// object becomes the phone's running game, which the router steps once per HUD frame over
// the whole phone screen and the shell destroys. The kit a game draws and reads with is in
// games/GameKit.h.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "games/GameKit.h"

namespace games {

// The base of the four games. The phone calls Frame once per HUD frame while the game runs,
// after clearing the phone's screen to black, clipping to it and fitting the playfield into
// it; a game that returns false is destroyed. The phone also destroys a running game when a
// call starts, when the home button, Escape, locking or putting the phone away ends it, and
// when another game is launched, and never touches the object afterwards. A game therefore
// keeps nothing that must be closed or saved at its end: it writes its high scores when they
// change. Its constructor does all of its set-up: it seeds its generator with the tick
// count, loads its texture dictionary and shows its first screen.
class Game {
 public:
  virtual ~Game() = default;
  // nowMs: the low 32 bits of the millisecond tick count; elapsedMs: since the last call,
  // at most 100, and 20 on the first.
  virtual bool Frame(const GameInput& input, uint32_t nowMs, float elapsedMs) = 0;
};

// Makes a new game and hands it over.
using GameFactory = std::unique_ptr<Game> (*)();

// One row of the game table.
struct GameEntry {
  const char* title;      // the full title, for the log line of a launch
  const char* shortName;  // the label under the icon on the Games screen
  const char* icon;       // a sprite of the phone's texture set
  GameFactory factory;
};

std::unique_ptr<Game> MakeDuality();
std::unique_ptr<Game> MakeBumble();
std::unique_ptr<Game> MakeUranus();
std::unique_ptr<Game> MakeSpaceMonkey();

// The four games in the order the Games screen lays them out.
extern const std::array<GameEntry, 4> GameTable;

}  // namespace games
