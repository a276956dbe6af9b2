// The simulated system's imaging component, in place of WIC: pictures decoded by the
// plug-in's own native decoder (stb_image), scaled to a square with stb_image_resize, crops
// written as JPEG with stb_image_write. The crop's file goes through the platform layer, so a
// disk that fills up or a file another program holds fails here as on Windows. Without a
// simulated game, or with its imaging component taken away, no factory can be made.
#include "sim/SimImaging.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <new>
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
// Shared by WriteCrop and sim::WriteJpeg, so test photos and crops are compressed alike.
constexpr int kJpegQuality = 92;

// Asked again at each use, so taking the component away works on the very next call, even when an
// earlier one succeeded.
bool FactoryAvailable() {
  sim::SimGame* game = sim::SimGame::Current();
  return game && game->Process().ImagingAvailable();
}

// The JPEG writer hands over its output in pieces; context is the vector that gathers them in
// order.
void Append(void* context, void* data, int size) {
  auto* bytes = static_cast<std::vector<uint8_t>*>(context);
  const auto* from = static_cast<const uint8_t*>(data);
  bytes->insert(bytes->end(), from, from + size);
}

}  // namespace

bool OpenImaging() { return FactoryAvailable(); }

// On success out.width and out.height are those of the picture in the file, while out.pixels holds
// side x side pixels. The shape is not kept: a 1920 x 1080 picture is squeezed into the square. On
// failure out is left empty.
bool DecodeSquare(const std::string& path, uint32_t side, Picture& out) {
  out = {};
  Picture whole;
  if (!FactoryAvailable() || side == 0 || !DecodeFile(path, kLargestSide, whole) || whole.pixels.empty()) return false;
  // Widened to size_t before multiplying, so a large side does not overflow 32 bits. A side of 256
  // needs 262144 bytes.
  std::vector<uint8_t> square(size_t{side} * side * 4);
  // The two zero strides tell the library that rows follow each other without padding; the 4 is
  // the channel count.
  if (!stbir_resize_uint8(whole.pixels.data(), static_cast<int>(whole.width), static_cast<int>(whole.height), 0,
                          square.data(), static_cast<int>(side), static_cast<int>(side), 0, 4)) {
    return false;
  }
  out.width = whole.width;
  out.height = whole.height;
  out.pixels = std::move(square);
  return true;
}

// Cuts the sides away evenly and keeps the full height. The source at path is only read; the
// result goes to tmpPath.
CropResult WriteCrop(const std::string& path, const std::string& tmpPath, float aspect) {
  Picture whole;
  if (!FactoryAvailable() || !DecodeFile(path, kLargestSide, whole) || whole.pixels.empty()) return CropResult::Failed;
  const int32_t kept = CropWidth(static_cast<int32_t>(whole.width), static_cast<int32_t>(whole.height), aspect);
  // Leaves before anything is encoded or opened, so tmpPath is not touched when there is nothing
  // to cut.
  if (kept == 0) return CropResult::NothingToCut;
  // A width of 1920 with 1440 kept skips 240 columns on the left. When the difference is odd, the
  // right side loses the extra column.
  const size_t left = (whole.width - static_cast<uint32_t>(kept)) / 2;
  std::vector<uint8_t> rgb;
  rgb.reserve(size_t(kept) * whole.height * 3);
  for (uint32_t y = 0; y < whole.height; ++y) {
    const uint8_t* row = whole.pixels.data() + (size_t{y} * whole.width + left) * 4;
    // Pixels lie in memory as blue, green, red, alpha, and the JPEG writer wants red first, so the
    // order is turned round and alpha dropped.
    for (int32_t x = 0; x < kept; ++x, row += 4) rgb.insert(rgb.end(), {row[2], row[1], row[0]});
  }
  std::vector<uint8_t> jpeg;
  if (!stbi_write_jpg_to_func(Append, &jpeg, kept, static_cast<int>(whole.height), 3, rgb.data(), kJpegQuality)) {
    return CropResult::Failed;
  }
  FILE* file = Platform::OpenFile(tmpPath, "wb");
  if (!file) return CropResult::Failed;
  const bool written = std::fwrite(jpeg.data(), 1, jpeg.size(), file) == jpeg.size();
  // Buffered bytes may reach the disk only at the close, so a full disk can show up here first.
  // The file is closed even after a short write.
  const bool closed = std::fclose(file) == 0;
  return written && closed ? CropResult::Written : CropResult::Failed;
}

// The simulated component keeps no per-thread state: the handle only says a factory was had.
struct ThreadImaging {};

ThreadImaging* OpenThreadImaging() {
  // One static object serves each caller; it is never freed, which is why CloseThreadImaging has
  // nothing to do.
  static ThreadImaging factory;
  return FactoryAvailable() ? &factory : nullptr;
}

void CloseThreadImaging(ThreadImaging*) {}

bool DecodeBytes(ThreadImaging* imaging, const void* bytes, uint32_t size, uint32_t maxWidth, uint32_t maxHeight,
                 Picture& out) {
  out = {};
  // A picture too big for the memory left ends as an ordinary failure instead of an exception, and
  // out is cleared so no half-decoded picture gets out.
  try {
    if (!imaging || !DecodeMemory(bytes, size, maxWidth, maxHeight, out) || out.pixels.empty()) {
      out = {};
      return false;
    }
  } catch (const std::bad_alloc&) {
    out = {};
    return false;
  }
  return true;
}

}  // namespace PictureDecoder

namespace sim {
namespace {

// Blends red, green and blue separately and makes the result opaque. t must lie between 0 and 1,
// or a channel could spill into its neighbour. From 60 to 21 at 0.5 gives 40.5, rounded to 41.
uint32_t Mix(uint32_t a, uint32_t b, float t) {
  uint32_t out = 0xFF000000;
  for (int shift = 0; shift < 24; shift += 8) {
    const float from = static_cast<float>((a >> shift) & 0xFF), to = static_cast<float>((b >> shift) & 0xFF);
    out |= static_cast<uint32_t>(std::lround(from + (to - from) * t)) << shift;
  }
  return out;
}

}  // namespace

// The same size and seed give the same scene. Each pixel is painted back to front, sky, sun,
// building, street, road marking, and the last layer that covers it wins.
std::vector<uint32_t> MakePhoto(int width, int height, uint32_t seed) {
  static constexpr uint32_t kSkies[][2] = {{0xFF2A6FD6, 0xFFF2C38B}, {0xFF0D1B3D, 0xFF7A4E9C}, {0xFF5AA7E8, 0xFFDDEEFF},
                                           {0xFFE0703A, 0xFFFFD27F}, {0xFF3B4A5C, 0xFF9AA7B4}};
  const uint32_t* sky = kSkies[seed % 5];
  std::vector<uint32_t> argb(static_cast<size_t>(width) * height);
  // The seed puts the horizon at 55, 60 or 65 percent of the height.
  const float horizon = static_cast<float>(height) * (0.55f + 0.05f * static_cast<float>(seed % 3));
  const float sunX = static_cast<float>(width) * (0.2f + 0.15f * static_cast<float>(seed % 5));
  const float sunY = horizon * 0.45f, sunR = static_cast<float>(height) * 0.09f;
  uint32_t state = seed * 2654435761u + 1;
  std::vector<float> roofs(static_cast<size_t>(width));
  for (int x = 0; x < width;) {
    state = state * 1664525u + 1013904223u;
    // The top five bits add 0 to 31, so buildings in a 640-wide photo are 26 to 57 pixels wide. In
    // a photo narrower than 24 the span can be 0; then the loop simply draws the next number.
    const int span = width / 24 + static_cast<int>(state >> 27);
    const float roof = horizon - static_cast<float>(height) * (0.08f + static_cast<float>((state >> 8) & 0xFF) / 900.0f);
    for (int k = 0; k < span && x < width; ++k, ++x) roofs[static_cast<size_t>(x)] = roof;
  }
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const float fx = static_cast<float>(x), fy = static_cast<float>(y);
      uint32_t colour = Mix(sky[0], sky[1], std::min(1.0f, fy / horizon));
      if (std::hypot(fx - sunX, fy - sunY) < sunR) colour = 0xFFFFF1B0;
      if (fy >= roofs[static_cast<size_t>(x)]) {
        // Windows are 6 pixels wide in every 18 and 8 tall in every 16, and stop short of the
        // street.
        const bool window = ((x / 6) % 3 == 0) && ((y / 8) % 2 == 0) && fy < horizon - 4;
        colour = window ? 0xFFFFE28A : Mix(0xFF1E2228, sky[0], 0.15f);
      }
      // Must follow the buildings: the roof test also holds below the horizon, and the street has
      // to cover it.
      if (fy >= horizon) colour = Mix(0xFF3C3C42, 0xFF15151A, (fy - horizon) / (static_cast<float>(height) - horizon));
      if (fy >= horizon && std::fabs(fy - (horizon + static_cast<float>(height)) / 2) < 2 && (x / 20) % 2 == 0) {
        colour = 0xFFE8D36A;
      }
      argb[static_cast<size_t>(y) * width + x] = colour;
    }
  }
  return argb;
}

bool WriteJpeg(const std::string& path, int width, int height, const std::vector<uint32_t>& argb) {
  // The count has to match exactly, because the writer reads width x height pixels without knowing
  // where the vector ends.
  if (width < 1 || height < 1 || argb.size() != static_cast<size_t>(width) * height) return false;
  std::vector<uint8_t> rgb;
  rgb.reserve(argb.size() * 3);
  for (const uint32_t c : argb) {
    rgb.insert(rgb.end(), {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)});
  }
  std::vector<uint8_t> jpeg;
  if (!stbi_write_jpg_to_func(PictureDecoder::Append, &jpeg, width, height, 3, rgb.data(), PictureDecoder::kJpegQuality)) {
    return false;
  }
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
  // A failed open leaves the stream failed, the write then does nothing, and false comes back
  // here.
  return static_cast<bool>(out);
}

}  // namespace sim
