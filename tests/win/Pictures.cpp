#include "tests/win/Pictures.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "render/PixelLock.h"

namespace wintest {

bool SavePicture(const std::string& name, uint32_t width, uint32_t height, const std::vector<uint32_t>& argb) {
  if (argb.size() != static_cast<size_t>(width) * height) return false;
  std::vector<uint8_t> rgba(argb.size() * 4);
  for (size_t i = 0; i < argb.size(); ++i) {
    rgba[4 * i + 0] = static_cast<uint8_t>(argb[i] >> 16);
    rgba[4 * i + 1] = static_cast<uint8_t>(argb[i] >> 8);
    rgba[4 * i + 2] = static_cast<uint8_t>(argb[i]);
    rgba[4 * i + 3] = static_cast<uint8_t>(argb[i] >> 24);
  }
  CreateDirectoryA("pictures", nullptr);
  const std::string path = "pictures\\" + name + ".png";
  return stbi_write_png(path.c_str(), static_cast<int>(width), static_cast<int>(height), 4, rgba.data(),
                        static_cast<int>(width * 4)) != 0;
}

std::vector<uint32_t> ReadTarget(render::Device& device, render::Texture* target, uint32_t width, uint32_t height) {
  using namespace render;
  std::vector<uint32_t> pixels;
  Com<Surface> surface(Render::SurfaceLevel(target, 0));
  Com<Surface> copy(Render::CreateOffscreenPlain(device, width, height, Format::A8R8G8B8, Pool::SystemMem));
  if (!surface || !copy || !Render::GetRenderTargetData(device, surface.Get(), copy.Get())) return pixels;
  PixelLock lock;
  if (!lock.Whole(copy.Get(), Format::A8R8G8B8, LockFlag::ReadOnly)) return pixels;
  pixels.resize(static_cast<size_t>(width) * height);
  lock.CopyOut(pixels.data(), width * 4);
  return pixels;
}

::testing::AssertionResult NearColour(uint32_t actual, uint32_t expected, int tolerance) {
  for (int shift : {0, 8, 16}) {
    if (std::abs(Channel(actual, shift) - Channel(expected, shift)) > tolerance) {
      char text[64];
      std::snprintf(text, sizeof text, "0x%08X is not near 0x%08X", actual, expected);
      return ::testing::AssertionFailure() << text;
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace wintest
