// The browser's page pack ("ostrelle-web.dat"), read once when the phone is made ready.
#pragma once

#include <string>

namespace PagePack {

// True when the pack was read.
bool Load(const std::string& path);

}  // namespace PagePack
