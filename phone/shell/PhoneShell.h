// Small phone-wide services the screens and the callbacks share.
#pragma once

#include <string>
#include <vector>

#include "data/PhoneSettings.h"  // ToneEntry

namespace PhoneShell {

// The tone chosen under key in the store's values from list: the record whose name equals
// the stored one ("Holtmere" reads as "Ostrelle", the built-in tone's old name), else the
// list's first; a record named "None" with no tone for an empty list.
const ToneEntry& ChosenTone(const std::vector<ToneEntry>& list, const char* key);
// Shows text as a game subtitle for 4.5 s when [Features] Subtitles is on; at most 255
// characters of it.
void ShowSubtitle(const char* text);

}  // namespace PhoneShell
