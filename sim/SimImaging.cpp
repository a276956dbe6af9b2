// The simulated system's imaging component, in place of WIC: pictures decoded by the
// plug-in's own native decoder (stb_image), scaled to a square with stb_image_resize, crops
// written as JPEG with stb_image_write. The crop's file goes through the platform layer, so a
// disk that fills up or a file another program holds fails here as on Windows. Without a
// simulated game, or with its imaging component taken away, no factory can be made.
#include <cstdio>
#include <vector>

#include "data/PictureDecoder.h"
#include "host/Platform.h"
#include "sim/SimGame.h"

#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_STATIC
#include <stb/stb_image_resize.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

namespace PictureDecoder {
namespace {

constexpr uint32_t kLargestSide = 16384;
constexpr int kJpegQuality = 92;

bool FactoryAvailable() {
  sim::SimGame* game = sim::SimGame::Current();
  return game && game->Process().ImagingAvailable();
}

void Append(void* context, void* data, int size) {
  auto* bytes = static_cast<std::vector<uint8_t>*>(context);
  const auto* from = static_cast<const uint8_t*>(data);
  bytes->insert(bytes->end(), from, from + size);
}

}  // namespace

bool OpenImaging() { return FactoryAvailable(); }

bool DecodeSquare(const std::string& path, uint32_t side, Picture& out) {
  out = {};
  Picture whole;
  if (!FactoryAvailable() || side == 0 || !DecodeFile(path, kLargestSide, whole) || whole.pixels.empty()) return false;
  std::vector<uint8_t> square(size_t{side} * side * 4);
  if (!stbir_resize_uint8(whole.pixels.data(), static_cast<int>(whole.width), static_cast<int>(whole.height), 0,
                          square.data(), static_cast<int>(side), static_cast<int>(side), 0, 4)) {
    return false;
  }
  out.width = whole.width;
  out.height = whole.height;
  out.pixels = std::move(square);
  return true;
}

CropResult WriteCrop(const std::string& path, const std::string& tmpPath, float aspect) {
  Picture whole;
  if (!FactoryAvailable() || !DecodeFile(path, kLargestSide, whole) || whole.pixels.empty()) return CropResult::Failed;
  const int32_t kept = CropWidth(static_cast<int32_t>(whole.width), static_cast<int32_t>(whole.height), aspect);
  if (kept == 0) return CropResult::NothingToCut;
  const size_t left = (whole.width - static_cast<uint32_t>(kept)) / 2;
  std::vector<uint8_t> rgb;
  rgb.reserve(size_t(kept) * whole.height * 3);
  for (uint32_t y = 0; y < whole.height; ++y) {
    const uint8_t* row = whole.pixels.data() + (size_t{y} * whole.width + left) * 4;
    for (int32_t x = 0; x < kept; ++x, row += 4) rgb.insert(rgb.end(), {row[2], row[1], row[0]});
  }
  std::vector<uint8_t> jpeg;
  if (!stbi_write_jpg_to_func(Append, &jpeg, kept, static_cast<int>(whole.height), 3, rgb.data(), kJpegQuality)) {
    return CropResult::Failed;
  }
  FILE* file = Platform::OpenFile(tmpPath, "wb");
  if (!file) return CropResult::Failed;
  const bool written = std::fwrite(jpeg.data(), 1, jpeg.size(), file) == jpeg.size();
  const bool closed = std::fclose(file) == 0;
  return written && closed ? CropResult::Written : CropResult::Failed;
}

}  // namespace PictureDecoder
