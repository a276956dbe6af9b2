/*
 * Fills the table of mini-games: each row ties a game's names and icon to the factory that makes
 * it.
 */
#include "games/Game.h"

namespace games {

const std::array<GameEntry, 4> GameTable = {{
    {"Zarozir", "Zarozir", "game_duality", MakeDuality},
    {"Red'e Dad Ivude De Rirori", "Bumble", "game_bumble", MakeBumble},
    {"Vevi Zavovoz Edad Averad", "Uranus", "game_uranus", MakeUranus},
    {"Va Vi Viviz Ivarov", "Space Monkey", "game_spacemonkey", MakeSpaceMonkey},
}};

}  // namespace games
