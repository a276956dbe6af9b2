// The phone slot's textures by sprite name, looked up once and cached.
#pragma once

#include <string>

#include "host/HostTable.h"

namespace SpriteCache {

// The named texture of the phone's slot (a RenderWare texture), or 0.
HostAddr Get(const std::string& name);

}  // namespace SpriteCache
