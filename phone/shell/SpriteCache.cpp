#include "phone/shell/SpriteCache.h"

namespace SpriteCache {

// Waiting for the canvas's own issue.
HostAddr Get(const std::string&) { return 0; }

}  // namespace SpriteCache
