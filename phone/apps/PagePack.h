// The browser's page pack ("ostrelle-web.dat"), read once when the phone is made ready.
#pragma once

#include <string>

namespace PagePack {

// True when the pack was read.
bool Load(const std::string& path);
// Lets go of the picture of the page shown last, if one is held.
void ReleaseImage();

}  // namespace PagePack
