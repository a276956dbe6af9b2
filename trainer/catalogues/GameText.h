// The game's own text table: the in-game wording of a text key, in the player's language.
#pragma once

#include <string>

namespace GameText {

// At most this many characters of a text are taken.
constexpr size_t MaxLength = 511;

// The text the game keeps for key; false when the game answers with no text at all. Only
// on the game's main thread, once the game has loaded its texts.
bool Lookup(const std::string& key, std::string& text);

}  // namespace GameText
