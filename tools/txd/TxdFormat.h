// The RenderWare texture dictionary as San Andreas loads it on the PC: a stream of chunks,
// each a 12-byte header (type, size of what follows, library stamp) and its body, nested
//
//   TextureDictionary 0x16
//     Struct 0x01          texture count (16 bits), device id (16 bits)
//     TextureNative 0x15   once per texture
//       Struct 0x01        the Direct3D 9 raster header, then each mip level's size and bytes
//       Extension 0x03     empty
//     Extension 0x03       empty
//
// The raster header, all little-endian:
//   platform id (32)   9, Direct3D 9
//   filter and addressing (32): filter mode in bits 0-7, u addressing 8-11, v addressing 12-15
//   name (32 bytes), mask name (32 bytes), NUL-padded
//   raster format (32) the 8888 or 888 format, with the mipmap bit when levels follow
//   Direct3D format (32): A8R8G8B8 (21) or X8R8G8B8 (22)
//   width (16), height (16), depth (8) 32, level count (8), raster type (8) 4, flags (8):
//   bit 0 the raster has alpha
// Each level holds width x height 32-bit words 0xAARRGGBB, rows packed, that is the bytes
// blue, green, red, alpha; a level is half the size of the one before, at least 1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Txd {

constexpr uint32_t kChunkStruct = 0x01;
constexpr uint32_t kChunkExtension = 0x03;
constexpr uint32_t kChunkTextureNative = 0x15;
constexpr uint32_t kChunkTextureDictionary = 0x16;

// RenderWare 3.6.0.3, the library San Andreas was built with, in the stamp's packed form.
constexpr uint32_t kLibraryStamp = 0x1803FFFF;
constexpr uint32_t kLibraryVersion = 0x36003;
constexpr uint32_t kChunkHeaderBytes = 12;

constexpr uint32_t kPlatformD3D9 = 9;
constexpr uint16_t kDeviceD3D9 = 2;
constexpr uint32_t kRasterFormat8888 = 0x0500;
constexpr uint32_t kRasterFormat888 = 0x0600;
constexpr uint32_t kRasterFormatMipmap = 0x8000;
constexpr uint32_t kD3dFormatA8R8G8B8 = 21;
constexpr uint32_t kD3dFormatX8R8G8B8 = 22;
constexpr uint8_t kRasterTypeTexture = 4;
constexpr uint8_t kRasterFlagAlpha = 0x01;
constexpr uint32_t kNameBytes = 32;  // a name holds at most 31 characters and its NUL
constexpr uint32_t kRasterHeaderBytes = 88;

// Trilinear filtering, clamped in u and v: sprites are stretched over their rectangle and
// must not wrap the opposite edge in.
constexpr uint32_t kFilterTrilinearClamp = 0x3306;

struct Texture {
  std::string name;
  std::string mask;  // the alpha mask's name; empty for an opaque texture
  uint32_t filterAndAddress = kFilterTrilinearClamp;
  uint16_t width = 0, height = 0;
  bool alpha = false;  // the raster says it has alpha (A8R8G8B8), else X8R8G8B8
  // Level 0 first; each level's pixels row by row, 0xAARRGGBB.
  std::vector<std::vector<uint32_t>> levels;
};

struct Dictionary {
  uint16_t device = kDeviceD3D9;
  std::vector<Texture> textures;
};

// The pixel count of a level: each side halves, and stays at least 1.
constexpr uint64_t LevelPixels(uint32_t width, uint32_t height, uint32_t level) {
  const uint64_t w = level < 32 ? width >> level : 0, h = level < 32 ? height >> level : 0;
  return (w ? w : 1) * (h ? h : 1);
}

// The number of levels of a full chain down to 1 x 1.
constexpr uint32_t FullChain(uint32_t width, uint32_t height) {
  uint32_t levels = 1;
  while (width > 1 || height > 1) {
    width >>= 1;
    height >>= 1;
    ++levels;
  }
  return levels;
}

}  // namespace Txd
