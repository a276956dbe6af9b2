// The simulated game's stand-in for the game's front-end dictionary "models\fronten1.txd",
// of which the phone's radio list uses the station logos. The real file is the game's; this
// one holds logos of ours for four stations only (K-Rose, K-DST, SF-UR and Radio Los Santos,
// as "radio_KROSE", "radio_KDST", "radio_SFUR" and "radio_RLS", 64 by 64), so that a session
// shows both a logo and the list's disc with two letters in its place.
#pragma once

#include <string>

namespace sim::SimFrontendTextures {

// Writes gameDir's "models/fronten1.txd" (the folder made when missing). False, with what
// failed in error, when it cannot be written.
bool Write(const std::string& gameDir, std::string& error);

}  // namespace sim::SimFrontendTextures
