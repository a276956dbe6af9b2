/*
 * Walks the nested chunks of a dictionary with one cursor per chunk and turns each raster into
 * pixels. Chunk takes the next child off its parent's Span and moves the parent past it, so the
 * calls in Read have to come in the file's order: root, struct, each texture with its raster and
 * extension, then the closing extension. A failing step writes its line through the one shared
 * Failure and returns false, which ends the walk.
 */
#include "tools/txd/TxdReader.h"

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "data/LittleEndian.h"

namespace {

using LittleEndian::U16;
using LittleEndian::U32;

// A stretch of the file: [at, end) in offsets from its first byte, so that every message
// can say where in the file it is.
struct Span {
  // at must not pass end, or Left would wrap around to a huge number; code that moves at compares
  // its step with Left first.
  const uint8_t* bytes;
  uint64_t at, end;
  uint64_t Left() const { return end - at; }
};

// Formats into the caller's error string and returns false, so a check can report and leave in one
// statement. Text beyond 255 characters is cut off.
struct Failure {
  std::string& line;
  // The attribute counts the hidden this as argument 1, which makes the format 2 and its values 3.
  bool operator()(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    line = std::string("txd: ") + text;
    return false;
  }
};

// The library version a chunk stamp carries. Stamps before 3.1 held the version alone,
// shifted down by 8; later ones pack it with a build number.
uint32_t VersionOf(uint32_t stamp) {
  if ((stamp & 0xFFFF0000) == 0) return stamp << 8;
  // For 0x1803FFFF the shift by 14 and the mask give 0x6000, adding 0x30000 makes 0x36000, and the
  // low six bits of the upper half bring in 3: 0x36003.
  return (((stamp >> 14) & 0x3FF00) + 0x30000) | ((stamp >> 16) & 0x3F);
}

const char* ChunkName(uint32_t type) {
  switch (type) {
    case Txd::kChunkStruct: return "struct";
    case Txd::kChunkExtension: return "extension";
    case Txd::kChunkTextureNative: return "texture";
    case Txd::kChunkTextureDictionary: return "texture dictionary";
  }
  return "unknown";
}

// The next chunk of parent, which must be of type; body is what it holds.
bool Chunk(Span& parent, uint32_t type, Span& body, Failure& fail) {
  const uint64_t at = parent.at;
  if (parent.Left() < Txd::kChunkHeaderBytes) {
    return fail("the %s chunk's header at %" PRIu64 " is cut off: %" PRIu64 " of its 12 bytes are there",
                ChunkName(type), at, parent.Left());
  }
  const uint8_t* header = parent.bytes + at;
  const uint32_t found = U32(header), size = U32(header + 4), stamp = U32(header + 8);
  if (found != type) {
    return fail("expected a %s chunk (0x%02X) at %" PRIu64 ", found chunk type 0x%X", ChunkName(type), type, at, found);
  }
  const uint32_t version = VersionOf(stamp);
  if (version < 0x30000 || version > Txd::kLibraryVersion) {
    return fail("the %s chunk at %" PRIu64 " is stamped 0x%08X, not a library version the game reads", ChunkName(type),
                at, stamp);
  }
  const uint64_t room = parent.Left() - Txd::kChunkHeaderBytes;
  // Holding size against what the parent has left keeps a child inside its parent, and so, through
  // the nesting, inside the file.
  if (size > room) {
    return fail("the %s chunk at %" PRIu64 " claims %u bytes, only %" PRIu64 " remain", ChunkName(type), at, size, room);
  }
  body = {parent.bytes, at + Txd::kChunkHeaderBytes, at + Txd::kChunkHeaderBytes + size};
  // The parent steps over the whole body whatever the caller reads of it, so unread bytes at a
  // body's end do not shift the next chunk.
  parent.at = body.end;
  return true;
}

// The 32 bytes at p must be present, which ReadRaster's header check sees to. A field filled
// without a NUL ends at 32 characters.
std::string NameAt(const uint8_t* p) {
  size_t length = 0;
  while (length < Txd::kNameBytes && p[length]) ++length;
  return std::string(reinterpret_cast<const char*>(p), length);
}

bool ReadRaster(Span raster, uint32_t index, Txd::Texture& texture, Failure& fail) {
  if (raster.Left() < Txd::kRasterHeaderBytes) {
    return fail("the raster header of texture %u at %" PRIu64 " is %" PRIu64 " bytes, it needs %u", index, raster.at,
                raster.Left(), Txd::kRasterHeaderBytes);
  }
  // Fixed offsets into the 88 bytes: the names take 8 to 39 and 40 to 71, the level count is byte
  // 85 and the flags byte 87. Byte 86, the raster type, is not looked at.
  const uint8_t* h = raster.bytes + raster.at;
  const uint32_t platform = U32(h);
  texture.filterAndAddress = U32(h + 4);
  texture.name = NameAt(h + 8);
  texture.mask = NameAt(h + 40);
  const uint32_t rasterFormat = U32(h + 72), d3dFormat = U32(h + 76);
  texture.width = U16(h + 80);
  texture.height = U16(h + 82);
  const uint8_t depth = h[84], levels = h[85], flags = h[87];
  raster.at += Txd::kRasterHeaderBytes;
  const char* name = texture.name.c_str();
  if (platform != Txd::kPlatformD3D9) return fail("texture \"%s\" is for platform %u, not Direct3D 9", name, platform);
  const bool x8 = d3dFormat == Txd::kD3dFormatX8R8G8B8;
  if ((flags & Txd::kRasterFlagCompressed) != 0) {
    if (d3dFormat != Txd::kD3dFormatDxt1 || depth != 16 || (rasterFormat & Txd::kRasterFormatPalette) != 0) {
      return fail("texture \"%s\" is compressed as Direct3D format 0x%08X at %u bits, not DXT1 at 16 bits", name,
                  d3dFormat, depth);
    }
    if (texture.width % 4 != 0 || texture.height % 4 != 0) {
      return fail("texture \"%s\" is DXT1 at %ux%u, sides Direct3D 9 does not compress", name, texture.width,
                  texture.height);
    }
    texture.storage = Txd::Storage::Dxt1;
  } else if ((d3dFormat != Txd::kD3dFormatA8R8G8B8 && !x8) || depth != 32 ||
             (rasterFormat & Txd::kRasterFormatPalette) != 0) {
    return fail("texture \"%s\" is Direct3D format %u at %u bits, not 32-bit A8R8G8B8 or X8R8G8B8", name, d3dFormat,
                depth);
  }
  // A zero side passes the multiple-of-4 test above, so it is caught here. A 64x32 raster may have
  // at most 7 levels, the last being 1x1.
  if (texture.width == 0 || texture.height == 0 || levels == 0 || levels > Txd::FullChain(texture.width, texture.height)) {
    return fail("texture \"%s\" is %ux%u with %u levels", name, texture.width, texture.height, levels);
  }
  texture.alpha = (flags & Txd::kRasterFlagAlpha) != 0;
  const bool dxt1 = texture.storage == Txd::Storage::Dxt1;
  for (uint32_t level = 0; level < levels; ++level) {
    if (raster.Left() < 4) return fail("level %u of \"%s\" at %" PRIu64 " is cut off before its size", level, name, raster.at);
    const uint32_t size = U32(raster.bytes + raster.at);
    raster.at += 4;
    const uint64_t pixels = Txd::LevelPixels(texture.width, texture.height, level);
    const uint64_t bytes = Txd::LevelBytes(texture.storage, texture.width, texture.height, level);
    const uint32_t w = std::max(1, texture.width >> level), h = std::max(1, texture.height >> level);
    if (size != bytes && dxt1) {
      return fail("level %u of \"%s\" holds %u bytes, a DXT1 level of %ux%u pixels takes %" PRIu64, level, name, size, w,
                  h, bytes);
    } else if (size != bytes) {
      return fail("level %u of \"%s\" holds %u bytes, a level of %" PRIu64 " pixels takes %" PRIu64, level, name, size,
                  pixels, bytes);
    }
    if (size > raster.Left()) {
      return fail("level %u of \"%s\" at %" PRIu64 " claims %u bytes, only %" PRIu64 " remain", level, name, raster.at,
                  size, raster.Left());
    }
    // Reached only once size equals the computed length and fits the raster, so the buffer is at
    // most eight times the bytes present (DXT1 goes from 4 bits a pixel to 32).
    std::vector<uint32_t>& out = texture.levels.emplace_back(static_cast<size_t>(pixels));
    const uint8_t* p = raster.bytes + raster.at;
    if (dxt1) {
      Dxt1::Decode(p, w, h, out.data());
    } else {
      for (uint32_t& pixel : out) {
        // The fourth byte of X8R8G8B8 carries no alpha: a stored 0x00112233 becomes 0xFF112233.
        pixel = U32(p) | (x8 ? 0xFF000000u : 0);
        p += 4;
      }
    }
    raster.at += size;
  }
  return true;
}

}  // namespace

namespace TxdReader {

bool Read(const uint8_t* bytes, size_t size, Txd::Dictionary& out, std::string& error) {
  // Cleared before the first check and filled only from the finished local at the end, so a
  // failure part-way leaves no textures behind.
  out = {};
  Failure fail{error};
  Span file{bytes, 0, size};
  Span root, info;
  if (!Chunk(file, Txd::kChunkTextureDictionary, root, fail) || !Chunk(root, Txd::kChunkStruct, info, fail)) return false;
  if (info.Left() < 4) return fail("the dictionary's struct at %" PRIu64 " holds %" PRIu64 " bytes, not 4", info.at, info.Left());
  const uint32_t count = U16(bytes + info.at);
  Txd::Dictionary dictionary;
  dictionary.device = U16(bytes + info.at + 2);
  for (uint32_t index = 0; index < count; ++index) {
    Span native, raster, extension;
    Txd::Texture texture;
    // The steps rely on && running them left to right: native has to be found before its struct,
    // and the struct taken before the extension.
    if (!Chunk(root, Txd::kChunkTextureNative, native, fail) || !Chunk(native, Txd::kChunkStruct, raster, fail) ||
        !ReadRaster(raster, index, texture, fail) || !Chunk(native, Txd::kChunkExtension, extension, fail)) {
      return false;
    }
    dictionary.textures.push_back(std::move(texture));
  }
  Span extension;
  if (!Chunk(root, Txd::kChunkExtension, extension, fail)) return false;
  out = std::move(dictionary);
  return true;
}

}  // namespace TxdReader
