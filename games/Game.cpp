#include "games/Game.h"

namespace games {

// Each game's own source replaces its factory here when the game joins the phone; until
// then the row is shown and a tap on it starts nothing.
std::unique_ptr<Game> MakeUranus() { return nullptr; }
std::unique_ptr<Game> MakeSpaceMonkey() { return nullptr; }

const std::array<GameEntry, 4> GameTable = {{
    {"Zarozir", "Zarozir", "game_duality", MakeDuality},
    {"Red'e Dad Ivude De Rirori", "Bumble", "game_bumble", MakeBumble},
    {"Vevi Zavovoz Edad Averad", "Uranus", "game_uranus", MakeUranus},
    {"Va Vi Viviz Ivarov", "Space Monkey", "game_spacemonkey", MakeSpaceMonkey},
}};

}  // namespace games
