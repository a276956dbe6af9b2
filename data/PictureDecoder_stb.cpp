// The native decoder: stb_image from Debian's libstb-dev (PNG and JPEG), over bytes or a
// file's bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "data/PictureDecoder.h"
#include "host/Platform.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#include <stb/stb_image.h>

namespace PictureDecoder {
namespace {

// Debian's stb_image builds a JPEG Huffman table into 257 sizes without checking that the
// table's sixteen counts add up to at most 256 (a damaged table writes past them), nor that
// a scan's tables were defined. Such a picture is refused before stb reads it. The walk
// follows the segments as stb does: a table's counts are the sixteen bytes after its class
// byte, whatever the segment's length says, and bytes past the end read as 0.
bool HuffmanTablesFit(const uint8_t* bytes, size_t size) {
  const auto at = [&](size_t i) -> uint32_t { return i < size ? bytes[i] : 0; };
  // stb takes any number of 0xFF fill bytes before the start marker, as before every marker.
  size_t i = 0;
  while (i < size && bytes[i] == 0xFF) ++i;
  if (i < 1 || i >= size || bytes[i] != 0xD8) return true;
  ++i;
  bool defined[2][4] = {};  // [DC, AC][table]
  bool progressive = false;
  while (i + 1 < size) {
    if (bytes[i] != 0xFF) {
      ++i;  // entropy-coded data
      continue;
    }
    const uint32_t marker = bytes[i + 1];
    if (marker == 0xFF) {
      ++i;
      continue;
    }
    if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
      i += 2;
      continue;
    }
    if (marker == 0xD9) return true;
    const size_t length = at(i + 2) << 8 | at(i + 3);
    if (marker == 0xC4) {
      int64_t left = static_cast<int64_t>(length) - 2;
      size_t q = i + 4;
      while (left > 0 && q < size) {
        const uint32_t table = at(q++);  // the table's class and number
        defined[(table >> 4) & 1][table & 3] = true;
        uint32_t symbols = 0;
        for (int k = 0; k < 16; ++k) symbols += at(q++);
        if (symbols > 256) return false;
        q += symbols;
        left -= 17 + static_cast<int64_t>(symbols);
      }
    }
    if (marker == 0xC2) progressive = true;
    // stb does not clear a table no segment defined: a scan that uses one decodes with
    // whatever the memory held, and reads symbols from far outside the table.
    if (marker == 0xDA) {
      const uint32_t count = at(i + 4);
      const uint32_t start = at(i + 5 + 2 * count), refining = at(i + 7 + 2 * count) >> 4;
      const bool needsDc = !progressive || (start == 0 && refining == 0);
      const bool needsAc = !progressive || start > 0;
      for (uint32_t c = 0; c < count; ++c) {
        const uint32_t tables = at(i + 6 + 2 * c);
        if (needsDc && !defined[0][(tables >> 4) & 3]) return false;
        if (needsAc && !defined[1][tables & 3]) return false;
      }
    }
    i += 2 + length;
  }
  return true;
}

// stb_image grows its buffer for a PNG's image chunk to the length the chunk claims before it
// finds the file too short for it: a few damaged bytes ask for gigabytes. A PNG whose chunk
// claims more than the file holds is refused first (stb would fail on it after the allocation).
bool PngChunksFit(const uint8_t* bytes, size_t size) {
  static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (size < sizeof kSignature) return true;
  for (size_t k = 0; k < sizeof kSignature; ++k) {
    if (bytes[k] != kSignature[k]) return true;
  }
  uint64_t i = sizeof kSignature;
  while (i + 8 <= size) {
    const uint64_t length = uint64_t{bytes[i]} << 24 | uint64_t{bytes[i + 1]} << 16 | uint64_t{bytes[i + 2]} << 8 |
                            bytes[i + 3];
    const bool end = bytes[i + 4] == 'I' && bytes[i + 5] == 'E' && bytes[i + 6] == 'N' && bytes[i + 7] == 'D';
    if (end) return true;
    // The chunk's type, its data and its check sum.
    if (length > size - i - 8) return false;
    i += 8 + length + 4;
  }
  return true;
}

}  // namespace

bool Begin() { return true; }

void End() {}

bool DecodeMemory(const void* bytes, uint32_t size, uint32_t maxSide, Picture& out) {
  return DecodeMemory(bytes, size, maxSide, maxSide, out);
}

bool DecodeMemory(const void* bytes, uint32_t size, uint32_t maxWidth, uint32_t maxHeight, Picture& out) {
  out = {};
  if (!bytes || size == 0 || size > INT32_MAX) return false;
  int width = 0, height = 0, channels = 0;
  const auto* data = static_cast<const stbi_uc*>(bytes);
  if (!HuffmanTablesFit(data, size) || !PngChunksFit(data, size)) return false;
  if (!stbi_info_from_memory(data, static_cast<int>(size), &width, &height, &channels)) return false;
  out.width = static_cast<uint32_t>(width);
  out.height = static_cast<uint32_t>(height);
  if (out.width < 1 || out.height < 1 || out.width > maxWidth || out.height > maxHeight) return true;
  stbi_uc* rgba = stbi_load_from_memory(data, static_cast<int>(size), &width, &height, &channels, 4);
  if (!rgba) return false;
  out.pixels.resize(size_t{out.width} * out.height * 4);
  for (size_t i = 0; i < out.pixels.size(); i += 4) {
    out.pixels[i + 0] = rgba[i + 2];
    out.pixels[i + 1] = rgba[i + 1];
    out.pixels[i + 2] = rgba[i + 0];
    out.pixels[i + 3] = rgba[i + 3];
  }
  stbi_image_free(rgba);
  return true;
}

bool DecodeFile(const std::string& path, uint32_t maxSide, Picture& out) {
  out = {};
  FILE* file = nullptr;
  if (Platform::OpenForReading(path, file) != Platform::OpenResult::Opened) return false;
  std::vector<uint8_t> bytes;
  uint8_t chunk[4096];
  size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
  std::fclose(file);
  return DecodeMemory(bytes.data(), static_cast<uint32_t>(bytes.size()), maxSide, out);
}

}  // namespace PictureDecoder
