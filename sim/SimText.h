// The game's text table in the simulated game: CText::Get on TheText answers from a table
// that a test sets, as the real game answers from its language file.
#pragma once

#include <map>
#include <string>

#include "sim/SimGame.h"

namespace sim {

// Replaces the game's texts. A key that has no entry answers with an empty text.
void SetGameTexts(SimGame& game, const std::map<std::string, std::string>& texts);

}  // namespace sim
