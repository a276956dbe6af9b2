/*
 * Checks a whole dictionary, then appends its chunks to one byte vector from front to back. Open
 * writes a header with a zero size and hands back where the body starts; Close fills the size in,
 * so an inner chunk is closed before the one holding it. The tests in Write and Check come first
 * because later steps lean on them. Compress then makes the DXT1 blocks that WriteTexture puts in
 * place.
 */
#include "tools/txd/TxdWriter.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

namespace {

void Put32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void Put16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

// Check has limited the name to 31 characters, so the copy stays inside the field and at least one
// of the zeros from resize remains as its NUL.
void PutName(std::vector<uint8_t>& out, const std::string& name) {
  const size_t at = out.size();
  out.resize(at + Txd::kNameBytes, 0);
  std::memcpy(out.data() + at, name.data(), name.size());
}

// Opens a chunk; Close writes its size once its body is complete.
size_t Open(std::vector<uint8_t>& out, uint32_t type) {
  Put32(out, type);
  Put32(out, 0);
  Put32(out, Txd::kLibraryStamp);
  return out.size();
}

// The size field lies 8 bytes before the body (type at -12, size at -8, stamp at -4) and counts
// the body without its own header, nested chunks included.
void Close(std::vector<uint8_t>& out, size_t body) {
  const uint64_t size = out.size() - body;
  for (int i = 0; i < 4; ++i) out[body - 8 + i] = static_cast<uint8_t>(size >> (8 * i));
}

bool Check(const Txd::Texture& texture, std::string& error) {
  if (texture.name.size() >= Txd::kNameBytes || texture.mask.size() >= Txd::kNameBytes) {
    error = "the name \"" + texture.name + "\" or its mask does not fit in 31 characters";
    return false;
  }
  if (texture.width == 0 || texture.height == 0 || texture.levels.empty() || texture.levels.size() > 255) {
    error = "\"" + texture.name + "\" has no pixels, or more than 255 levels";
    return false;
  }
  for (size_t level = 0; level < texture.levels.size(); ++level) {
    if (texture.levels[level].size() != Txd::LevelPixels(texture.width, texture.height, static_cast<uint32_t>(level))) {
      error = "level " + std::to_string(level) + " of \"" + texture.name + "\" is not the size its place says";
      return false;
    }
  }
  if (texture.storage != Txd::Storage::Dxt1) return true;
  if (texture.width % 4 != 0 || texture.height % 4 != 0) {
    error = "\"" + texture.name + "\" is stored as DXT1 but its sides are not multiples of 4";
    return false;
  }
  // The encoder writes four-colour blocks only, which have no clear pixel.
  const bool clear = std::any_of(texture.levels.begin(), texture.levels.end(), [](const std::vector<uint32_t>& level) {
    return std::any_of(level.begin(), level.end(), [](uint32_t pixel) { return pixel >> 24 != 0xFF; });
  });
  // Both are tested because the flag can be set over opaque pixels, or left off over clear ones.
  if (texture.alpha || clear) {
    error = "\"" + texture.name + "\" is stored as DXT1 but has alpha";
    return false;
  }
  return true;
}

// Every DXT1 level of the dictionary compressed, per texture and level (empty for 32-bit
// textures). Compressing is nearly all of the writer's work, so the textures are shared out
// among a few threads; each texture's blocks are the same whichever thread makes them.
using Blocks = std::vector<std::vector<std::vector<uint8_t>>>;

// Threads draw texture numbers from next, so a number goes to one thread only and blocks[i] has a
// single writer. The outer vector gets its full size up front, because growing it would move
// entries other threads are filling.
Blocks Compress(const Txd::Dictionary& dictionary) {
  Blocks blocks(dictionary.textures.size());
  std::atomic<size_t> next{0};
  auto work = [&]() {
    for (size_t i; (i = next++) < dictionary.textures.size();) {
      const Txd::Texture& texture = dictionary.textures[i];
      if (texture.storage != Txd::Storage::Dxt1) continue;
      for (size_t level = 0; level < texture.levels.size(); ++level) {
        const uint32_t w = std::max(1, texture.width >> level), h = std::max(1, texture.height >> level);
        blocks[i].push_back(Dxt1::Encode(texture.levels[level].data(), w, h));
      }
    }
  };
  // hardware_concurrency may answer 0, which becomes 1. The calling thread works too: with 8 cores
  // the clamp gives 4, so 3 are started.
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  std::vector<std::thread> pool;
  for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  // work holds references to next and blocks, so the threads must end before this function
  // returns.
  for (std::thread& thread : pool) thread.join();
  return blocks;
}

// The fields go out in the order and widths that the reader picks up by offset, 88 bytes up to the
// first level; a field moved or widened here shifts what follows it.
void WriteTexture(std::vector<uint8_t>& out, const Txd::Texture& texture, const std::vector<std::vector<uint8_t>>& blocks) {
  const size_t native = Open(out, Txd::kChunkTextureNative);
  const size_t header = Open(out, Txd::kChunkStruct);
  Put32(out, Txd::kPlatformD3D9);
  Put32(out, texture.filterAndAddress);
  PutName(out, texture.name);
  PutName(out, texture.mask);
  const bool mipmaps = texture.levels.size() > 1;
  const bool dxt1 = texture.storage == Txd::Storage::Dxt1;
  const uint32_t format = dxt1 ? Txd::kRasterFormat565 : texture.alpha ? Txd::kRasterFormat8888 : Txd::kRasterFormat888;
  Put32(out, format | (mipmaps ? Txd::kRasterFormatMipmap : 0));
  Put32(out, dxt1 ? Txd::kD3dFormatDxt1 : texture.alpha ? Txd::kD3dFormatA8R8G8B8 : Txd::kD3dFormatX8R8G8B8);
  Put16(out, texture.width);
  Put16(out, texture.height);
  out.push_back(dxt1 ? 16 : 32);
  out.push_back(static_cast<uint8_t>(texture.levels.size()));
  out.push_back(Txd::kRasterTypeTexture);
  out.push_back(dxt1 ? Txd::kRasterFlagCompressed : texture.alpha ? Txd::kRasterFlagAlpha : 0);
  for (size_t level = 0; level < texture.levels.size(); ++level) {
    const std::vector<uint32_t>& pixels = texture.levels[level];
    // blocks is empty for a 32-bit texture, so this branch must leave before blocks[level] is
    // touched.
    if (!dxt1) {
      Put32(out, static_cast<uint32_t>(pixels.size() * 4));
      for (uint32_t pixel : pixels) Put32(out, pixel);
      continue;
    }
    Put32(out, static_cast<uint32_t>(blocks[level].size()));
    out.insert(out.end(), blocks[level].begin(), blocks[level].end());
  }
  Close(out, header);
  Close(out, Open(out, Txd::kChunkExtension));
  Close(out, native);
}

}  // namespace

namespace TxdWriter {

bool Write(const Txd::Dictionary& dictionary, std::vector<uint8_t>& out, std::string& error) {
  // Stays empty on failure, since the tests all come before the first Open.
  out.clear();
  if (dictionary.textures.size() > 0xFFFF) {
    error = "a dictionary holds at most 65,535 textures";
    return false;
  }
  uint64_t total = 0;
  for (const Txd::Texture& texture : dictionary.textures) {
    if (!Check(texture, error)) return false;
    for (size_t level = 0; level < texture.levels.size(); ++level) {
      total += Txd::LevelBytes(texture.storage, texture.width, texture.height, static_cast<uint32_t>(level)) + 4;
    }
  }
  // 256 bytes cover a texture's fixed 124 (three chunk headers and the raster header), and the
  // extra 256 the dictionary's own 40. One 32-bit 64x64 texture with a single level gives a total
  // of 16388 and a bound of 16900; its file takes 16552.
  if (total + 256 * (dictionary.textures.size() + 1) > 0xFFFFFFFFull) {
    error = "the dictionary would pass the format's 4 GiB";
    return false;
  }
  out.reserve(static_cast<size_t>(total) + 256 * (dictionary.textures.size() + 1));
  const size_t root = Open(out, Txd::kChunkTextureDictionary);
  const size_t info = Open(out, Txd::kChunkStruct);
  Put16(out, static_cast<uint16_t>(dictionary.textures.size()));
  Put16(out, dictionary.device);
  Close(out, info);
  const Blocks blocks = Compress(dictionary);
  for (size_t i = 0; i < dictionary.textures.size(); ++i) WriteTexture(out, dictionary.textures[i], blocks[i]);
  Close(out, Open(out, Txd::kChunkExtension));
  Close(out, root);
  return true;
}

}  // namespace TxdWriter
