// The game's setters of CJ's clothes description, one body part at a time. The player's
// look changes only when the game rebuilds him from the description
// (Host::RebuildPlayerClothes). Game's main thread only.
#pragma once

#include <cstdint>

#include "host/HostTable.h"

namespace Host {

// The part takes the item of these texture and model names.
void SetClothesByNames(HostAddr description, const char* texture, const char* model, int32_t bodyPart);
// The part emptied (texture and model hashes 0).
void ClearClothesPart(HostAddr description, int32_t bodyPart);

}  // namespace Host
