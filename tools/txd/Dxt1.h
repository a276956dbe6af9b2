// DXT1 (Direct3D's D3DFMT_DXT1): a picture cut into blocks of 4 x 4 pixels, each held in 8
// bytes, an eighth of its 32-bit size. A block is
//   colour 0 (16 bits), colour 1 (16 bits), both R5G6B5, little-endian
//   32 bits of indices, 2 per pixel, the block's first row in the lowest byte, each row's
//   left pixel in the lowest two bits
// When colour 0 is greater than colour 1 the four indices mean colour 0, colour 1, two
// thirds of the way from 0 to 1 and one third of it; otherwise colour 0, colour 1, their
// middle and transparent black. Blocks run row by row; a level narrower or lower than 4
// pixels still takes whole blocks, and the pixels outside it are ignored.
//
// The encoder writes opaque pictures only, always in the four-colour form (a block of one
// colour that R5G6B5 holds uses colour 0 alone), and has no randomness: the same pixels give
// the same bytes at every build.
#pragma once

#include <cstdint>
#include <vector>

namespace Dxt1 {

constexpr uint32_t kBlockBytes = 8;

// The bytes of a level of width x height pixels: every block counts, also a partial one.
constexpr uint64_t LevelBytes(uint32_t width, uint32_t height) {
  const uint64_t across = (static_cast<uint64_t>(width) + 3) / 4, down = (static_cast<uint64_t>(height) + 3) / 4;
  return (across ? across : 1) * (down ? down : 1) * kBlockBytes;
}

// The blocks of a picture of width x height pixels (0xAARRGGBB, rows packed; alpha is not
// looked at), LevelBytes(width, height) bytes.
std::vector<uint8_t> Encode(const uint32_t* pixels, uint32_t width, uint32_t height);

// The pixels (0xAARRGGBB, width x height) of LevelBytes(width, height) bytes of blocks, as
// the device samples them: opaque, but for the transparent index of a three-colour block.
void Decode(const uint8_t* blocks, uint32_t width, uint32_t height, uint32_t* pixels);

}  // namespace Dxt1
