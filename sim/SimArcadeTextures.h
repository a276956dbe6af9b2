// The simulated game's arcade texture dictionaries. The real game keeps its own under
// "models\txd\" of its folder, and the phone's mini-games load them by name; the simulated
// game has none of the game's files, so it lays small dictionaries of ours there in their
// place, drawn here pixel by pixel. Their names and sprites are ours: they stand in for the
// game's only so that the games draw something in a session.
//
// Now: "arcade_test" for the native build's test game, a ship ("ship", 32 by 32) and a coin
// with a notch that shows its turn ("coin", 16 by 16); "LD_SPAC" (Zarozir), "ld_grav"
// (Bumble), "LD_NONE" (Uranus) and "ld_shtr" (Space Monkey), with the sprite names those
// games look up. "bstars" and the grounds of LD_SPAC and ld_grav tile seamlessly.
#pragma once

#include <string>

namespace sim::SimArcadeTextures {

// Writes every stand-in dictionary into gameDir's "models/txd/" (made when missing). False,
// with what failed in error, when a file cannot be written.
bool Write(const std::string& gameDir, std::string& error);

}  // namespace sim::SimArcadeTextures
