// The radar's tile textures (".r3a") as the tile loader reads them from bytes. A texture it
// takes has a side of 1 to 2048 and a pixel for every place.
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "radar3d/TileLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  radar3d::TileStream stream = radar3d::MemoryStream(data, size);
  radar3d::TileTextureData texture;
  if (radar3d::ReadTexture(stream, texture) != radar3d::TileRefusal::None) return 0;
  fuzz::Require(texture.width >= 1 && texture.width <= radar3d::kMaxTextureSide && texture.height >= 1 &&
                    texture.height <= radar3d::kMaxTextureSide &&
                    texture.pixels.size() == uint64_t(texture.width) * texture.height,
                "a texture taken has a pixel for every place of a side from 1 to 2048");
  return 0;
}
