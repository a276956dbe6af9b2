// The native decoder: stb_image from Debian's libstb-dev (PNG and JPEG), over bytes or a
// file's bytes.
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
