/*
 * Paints four round badges in memory and stores them as one texture dictionary,
 * models/fronten1.txd under the game's folder. Write has Logo make each picture, TxdWriter turn
 * the dictionary into bytes, and a stream put them on disk.
 */
#include "sim/SimFrontendTextures.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "tools/txd/TxdWriter.h"

namespace sim::SimFrontendTextures {
namespace {

constexpr uint16_t kSize = 64;

// A round badge: a ring of one colour round a face of another, crossed by a light band.
Txd::Texture Logo(const char* name, uint32_t ring, uint32_t face) {
  Txd::Texture texture;
  texture.name = name;
  texture.width = texture.height = kSize;
  texture.alpha = true;
  std::vector<uint32_t> pixels(size_t{kSize} * kSize);
  for (uint16_t row = 0; row < kSize; ++row) {
    for (uint16_t column = 0; column < kSize; ++column) {
      // Pixel centres mapped to -1..1: column 0 gives -0.984 and column 63 gives 0.984, so the
      // badge sits centred.
      const float x = (column + 0.5f) / kSize * 2.0f - 1.0f, y = (row + 0.5f) / kSize * 2.0f - 1.0f;
      const float r = std::sqrt(x * x + y * y);
      // Zero alpha, so the corners outside the disc stay transparent.
      uint32_t colour = 0;
      if (r <= 0.96f) colour = r > 0.78f ? ring : face;
      // Tested after the face so that the band covers it; the radius limit keeps it off the ring.
      if (r <= 0.78f && std::fabs(y + 0.3f * x) < 0.16f) colour = 0xFFF4F4F4;
      pixels[size_t{row} * kSize + column] = colour;
    }
  }
  texture.levels = {std::move(pixels)};
  return texture;
}

}  // namespace

bool Write(const std::string& gameDir, std::string& error) {
  const std::filesystem::path folder = std::filesystem::path(gameDir) / "models";
  std::error_code failed;
  // With an error code given this doesn't throw; a folder that could not be made shows when the
  // file fails to open.
  std::filesystem::create_directories(folder, failed);
  Txd::Dictionary dictionary;
  dictionary.textures = {Logo("radio_KROSE", 0xFF7A1E3E, 0xFFD84A7A), Logo("radio_KDST", 0xFF5A4210, 0xFFC8A030),
                         Logo("radio_SFUR", 0xFF104A5A, 0xFF30A8C8), Logo("radio_RLS", 0xFF103A18, 0xFF2E9A42)};
  std::vector<uint8_t> bytes;
  if (!TxdWriter::Write(dictionary, bytes, error)) return false;
  const std::filesystem::path path = folder / "fronten1.txd";
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Catches a failed open too, since writing to an unopened stream leaves it failed.
  if (!out) {
    error = "cannot write " + path.string();
    return false;
  }
  return true;
}

}  // namespace sim::SimFrontendTextures
