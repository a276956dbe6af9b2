// Direct3D 9 textures of our own made from textures of the game's store, so that a shader
// can sample them: the flat handset's body, normal, material and studio pictures (and the
// 3D handset's textures). A game texture's raster is locked once, its level 0 copied into a
// managed A8R8G8B8 texture whose smaller levels are averaged on the processor, and the copy
// is kept by name for the run; managed textures live through a device reset. A name whose
// copy failed stays empty and is never tried again.
//
// Only 32-bit rasters are copied, and only when the lock's row stride holds a whole row:
// a compressed or narrower raster "could not be copied".
//
// Game's main thread only, inside the game's frame (the copies are made on the game's device).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "host/HostTable.h"
#include "render/Render.h"

namespace RasterTexture {

// The copy of the named texture of the phone's own dictionary (the canvas's slot).
render::Texture* Get(std::string_view name);
// The copy of a game texture (possibly none) kept under name: the kept one when the name
// has been asked for before, even when that copy failed; else made now.
render::Texture* ForTexture(HostAddr texture, std::string_view name);

// No copies, as at loading: for a game that ended. The copies went with the game's device
// that made them, so they are let go of without a release.
void Reset();
// How many names are kept, those whose copy failed too.
size_t KeptCount();

// The next mip level of width x height 0xAARRGGBB pixels into out, max(1, width / 2) by
// max(1, height / 2): each pixel the average of the 2 x 2 pixels above it (the last column
// and row repeated where they run out), per channel (sum + 2) / 4.
void Halve(const uint32_t* pixels, uint32_t width, uint32_t height, uint32_t* out);

}  // namespace RasterTexture
