#include "sim/SimArcadeTextures.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "tools/txd/TxdWriter.h"

namespace sim::SimArcadeTextures {
namespace {

// A texture of one level, 32-bit with alpha, from a function of the pixel's centre in
// -1..1 on both axes (y down) that gives its colour, 0 for clear.
template <class Paint>
Txd::Texture Drawn(const char* name, uint16_t size, Paint paint) {
  Txd::Texture texture;
  texture.name = name;
  texture.width = texture.height = size;
  texture.alpha = true;
  std::vector<uint32_t> pixels(size_t{size} * size);
  for (uint16_t row = 0; row < size; ++row) {
    for (uint16_t column = 0; column < size; ++column) {
      const float x = (static_cast<float>(column) + 0.5f) / size * 2.0f - 1.0f;
      const float y = (static_cast<float>(row) + 0.5f) / size * 2.0f - 1.0f;
      pixels[size_t{row} * size + column] = paint(x, y);
    }
  }
  texture.levels = {std::move(pixels)};
  return texture;
}

// A pale arrow-head pointing up, with a red engine at its base.
uint32_t Ship(float x, float y) {
  const float half = (y + 0.9f) * 0.45f;  // the hull widens from the nose down
  if (y < -0.9f || y > 0.8f || std::fabs(x) > half) return 0;
  if (y > 0.55f && std::fabs(x) < 0.25f) return 0xFFE04020;
  return std::fabs(x) < 0.12f && y < 0.1f ? 0xFF60A0F0 : 0xFFE8ECF0;
}

// A white disc (the game tints it) with a notch at its top.
uint32_t Coin(float x, float y) {
  const float r = std::sqrt(x * x + y * y);
  if (r > 0.95f) return 0;
  if (y < -0.35f && std::fabs(x) < 0.15f) return 0;
  return r > 0.7f ? 0xFFC8C8C8 : 0xFFFFFFFF;
}

bool WriteDictionary(const std::filesystem::path& path, const Txd::Dictionary& dictionary, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!TxdWriter::Write(dictionary, bytes, error)) return false;
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (out.good()) return true;
  error = "cannot write " + path.string();
  return false;
}

}  // namespace

bool Write(const std::string& gameDir, std::string& error) {
  const std::filesystem::path folder = std::filesystem::path(gameDir) / "models" / "txd";
  std::error_code failed;
  std::filesystem::create_directories(folder, failed);
  Txd::Dictionary test;
  test.textures = {Drawn("ship", 32, Ship), Drawn("coin", 16, Coin)};
  return WriteDictionary(folder / "arcade_test.txd", test, error);
}

}  // namespace sim::SimArcadeTextures
