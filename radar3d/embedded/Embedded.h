// What the radar carries in its own code, made at build time from readable sources by
// ostrelle-embed (tools/embed): the panel's emblem from resources/emblem/radar-emblem.svg
// and the Lua HUD adapter script resources/lua/ostrelle-hud-adapter.lua.
#pragma once

#include <cstdint>

namespace radar3d::Embedded {

constexpr uint32_t kEmblemSide = 128;
// The emblem's alpha, one byte a texel, row by row from the top.
extern const uint8_t kEmblemMask[kEmblemSide * kEmblemSide];
// The adapter's text, kHudAdapterSize bytes (a terminating zero follows them).
extern const char kHudAdapter[];
extern const uint32_t kHudAdapterSize;

}  // namespace radar3d::Embedded
