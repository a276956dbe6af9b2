// The menu's "Info" tab: the trainer's pictures, credits and licences.
#pragma once

#include <string>

#include "host/HostMemory.h"

namespace AboutPage {

void Draw();
// Set once at the menu's set-up: where the page's pictures may be read from, and the game's
// device the page makes its textures on.
void SetAssetFolder(const std::string& folder);
void SetDevice(HostWord device);

}  // namespace AboutPage
