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
//   raster format (32) the 8888 or 888 format (565 for DXT1), with the mipmap bit when
//   levels follow
//   Direct3D format (32): A8R8G8B8 (21), X8R8G8B8 (22) or the FourCC "DXT1"
//   width (16), height (16), depth (8) 32 (16 for DXT1), level count (8), raster type (8) 4,
//   flags (8): bit 0 the raster has alpha, bit 3 its Direct3D format is a compressed one
//   (the game then makes the texture from that format rather than from the raster format)
// A 32-bit level holds width x height words 0xAARRGGBB, rows packed, that is the bytes blue,
// green, red, alpha; a DXT1 level holds its 8-byte blocks (tools/txd/Dxt1.h). A level is half
// the size of the one before, at least 1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/txd/Dxt1.h"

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
constexpr uint32_t kRasterFormat565 = 0x0200;
constexpr uint32_t kRasterFormatPalette = 0x6000;  // either palette bit: 8 or 4 bits an index
constexpr uint32_t kRasterFormatMipmap = 0x8000;
constexpr uint32_t kD3dFormatA8R8G8B8 = 21;
constexpr uint32_t kD3dFormatX8R8G8B8 = 22;
constexpr uint32_t kD3dFormatDxt1 = 0x31545844;  // the FourCC "DXT1"
constexpr uint8_t kRasterTypeTexture = 4;
constexpr uint8_t kRasterFlagAlpha = 0x01;
constexpr uint8_t kRasterFlagCompressed = 0x08;
constexpr uint32_t kNameBytes = 32;  // a name holds at most 31 characters and its NUL
constexpr uint32_t kRasterHeaderBytes = 88;

// Trilinear filtering, clamped in u and v: sprites are stretched over their rectangle and
// must not wrap the opposite edge in.
constexpr uint32_t kFilterTrilinearClamp = 0x3306;

// How a texture's levels are held in the file.
enum class Storage : uint8_t {
  Argb32,  // 32 bits a pixel, A8R8G8B8 or X8R8G8B8
  Dxt1,    // DXT1 blocks, 4 bits a pixel; opaque only (the writer's encoder), both sides a
           // multiple of 4 (Direct3D 9 makes no compressed texture of other sizes)
};

struct Texture {
  std::string name;
  std::string mask;  // the alpha mask's name; empty for an opaque texture
  uint32_t filterAndAddress = kFilterTrilinearClamp;
  uint16_t width = 0, height = 0;
  bool alpha = false;  // the raster says it has alpha (A8R8G8B8), else X8R8G8B8 or DXT1
  Storage storage = Storage::Argb32;
  // Level 0 first; each level's pixels row by row, 0xAARRGGBB, in either storage: the
  // writer compresses DXT1 levels and the reader hands them back decoded.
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

// The bytes a level takes in the file.
constexpr uint64_t LevelBytes(Storage storage, uint32_t width, uint32_t height, uint32_t level) {
  if (storage == Storage::Argb32) return LevelPixels(width, height, level) * 4;
  const uint32_t w = level < 32 ? width >> level : 0, h = level < 32 ? height >> level : 0;
  return Dxt1::LevelBytes(w ? w : 1, h ? h : 1);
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
