/*
 * Passes a key to the host's text lookup, capped at MaxLength characters.
 */
#include "trainer/catalogues/GameText.h"

#include "host/GameState.h"

namespace GameText {

bool Lookup(const std::string& key, std::string& text) { return Host::LookupText(key.c_str(), MaxLength, text); }

}  // namespace GameText
