// The clothes section of the Skin page: CJ's clothes, worn, removed or restored.
#pragma once

#include "host/HostTable.h"

namespace ClothesPage {

// Draws the section for the player's ped (never 0: the page shows nothing without one).
void Draw(HostAddr playerPed);

}  // namespace ClothesPage
