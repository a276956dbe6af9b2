/*
 * Moves pixels between memory, Direct3D textures and PNG files for the drawing tests. Colours are
 * 32-bit AARRGGBB words, the layout of A8R8G8B8, so rows are copied to and from a lock unchanged
 * and only the PNG writer needs its bytes reordered. Uploads write straight into a locked managed
 * texture, while a render target is first copied to a system-memory surface, which is then locked.
 * The implementation macro compiles the image writer's functions here, so no other source of the
 * same program may define it.
 */
#include "tests/win/Pictures.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "render/PixelLock.h"
#include "tools/txd/TxdReader.h"

namespace wintest {

render::Com<render::Texture> Upload(render::Device& device, const Txd::Texture& picture) {
  using render::Com, render::Format, render::Pool, render::Texture;
  namespace LockFlag = render::LockFlag;
  namespace Usage = render::Usage;
  Com<Texture> texture(render::CreateTexture(device, picture.width, picture.height,
                                             static_cast<uint32_t>(picture.levels.size()), Usage::None,
                                             Format::A8R8G8B8, Pool::Managed));
  // The texture is tested on every pass: a failed creation skips the loop, and the reset after a
  // failed level ends it, so no half-filled texture is returned.
  for (uint32_t level = 0; texture && level < picture.levels.size(); ++level) {
    PixelLock lock;
    // Only a pointer and a row size are handed over, so each level must hold its full width x
    // height words.
    if (!lock.Level(texture.Get(), level, Format::A8R8G8B8, LockFlag::None) ||
        !lock.CopyIn(picture.levels[level].data(), lock.Width() * 4)) {
      texture.Reset();
    }
  }
  return texture;
}

render::Com<render::Texture> Upload(render::Device& device, uint32_t width, uint32_t height,
                                    const std::vector<uint32_t>& pixels) {
  Txd::Texture picture;
  picture.width = static_cast<uint16_t>(width);
  // Sizes narrow to 16 bits here, so neither side may exceed 65535.
  picture.height = static_cast<uint16_t>(height);
  picture.levels = {pixels};
  return Upload(device, picture);
}

bool ReadDictionary(const char* path, Txd::Dictionary& dictionary) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  std::string error;
  if (TxdReader::Read(bytes.data(), bytes.size(), dictionary, error)) return true;
  // This failure does not stop the test; the caller must act on the false.
  ADD_FAILURE() << path << ": " << error;
  return false;
}

void ColourQuad(render::Device& device, float left, float top, float right, float bottom, uint32_t topColour,
                uint32_t bottomColour) {
  using render::Primitive, render::StageState;
  namespace Fvf = render::Fvf;
  namespace StageArg = render::StageArg;
  namespace StageOp = render::StageOp;
  struct Vertex {  // XyzRhw | Diffuse
    float x, y, z, rhw;
    uint32_t colour;
  };
  // Strip order: both triangles share the edge from top right to bottom left.
  const Vertex quad[4] = {{left, top, 0, 1, topColour},
                         {right, top, 0, 1, topColour},
                         {left, bottom, 0, 1, bottomColour},
                         {right, bottom, 0, 1, bottomColour}};
  render::SetFvf(device, Fvf::XyzRhw | Fvf::Diffuse);
  render::SetTexture(device, 0, nullptr);
  render::SetStageState(device, 0, StageState::ColorOp, StageOp::SelectArg1);
  render::SetStageState(device, 0, StageState::ColorArg1, StageArg::Diffuse);
  render::SetStageState(device, 0, StageState::AlphaOp, StageOp::SelectArg1);
  render::SetStageState(device, 0, StageState::AlphaArg1, StageArg::Diffuse);
  EXPECT_TRUE(render::DrawUp(device, Primitive::TriangleStrip, 2, quad, sizeof(Vertex)));
}

bool SavePicture(const std::string& name, uint32_t width, uint32_t height, const std::vector<uint32_t>& argb) {
  // The loop and the PNG writer rely on this count; widening first keeps the product from wrapping
  // at 32 bits.
  if (argb.size() != static_cast<size_t>(width) * height) return false;
  std::vector<uint8_t> rgba(argb.size() * 4);
  for (size_t i = 0; i < argb.size(); ++i) {
    // PNG wants red, green, blue, alpha: 0xFF30A050 becomes 30 A0 50 FF.
    rgba[4 * i + 0] = static_cast<uint8_t>(argb[i] >> 16);
    rgba[4 * i + 1] = static_cast<uint8_t>(argb[i] >> 8);
    rgba[4 * i + 2] = static_cast<uint8_t>(argb[i]);
    rgba[4 * i + 3] = static_cast<uint8_t>(argb[i] >> 24);
  }
  // The result is ignored because the call also fails when the folder exists.
  CreateDirectoryA("pictures", nullptr);
  const std::string path = "pictures\\" + name + ".png";
  return stbi_write_png(path.c_str(), static_cast<int>(width), static_cast<int>(height), 4, rgba.data(),
                        static_cast<int>(width * 4)) != 0;
}

std::vector<uint32_t> ReadTarget(render::Device& device, render::Texture* target, uint32_t width, uint32_t height) {
  using render::Com, render::Format, render::Pool, render::Surface;
  namespace LockFlag = render::LockFlag;
  std::vector<uint32_t> pixels;
  Com<Surface> surface(render::SurfaceLevel(target, 0));
  Com<Surface> copy(render::CreateOffscreenPlain(device, width, height, Format::A8R8G8B8, Pool::SystemMem));
  // Direct3D demands equal size and format on both surfaces, so width and height must be the
  // target's own.
  if (!surface || !copy || !render::GetRenderTargetData(device, surface.Get(), copy.Get())) return pixels;
  PixelLock lock;
  if (!lock.Whole(copy.Get(), Format::A8R8G8B8, LockFlag::ReadOnly)) return pixels;
  pixels.resize(static_cast<size_t>(width) * height);
  lock.CopyOut(pixels.data(), width * 4);
  return pixels;
}

::testing::AssertionResult NearColour(uint32_t actual, uint32_t expected, int tolerance) {
  for (int shift : {0, 8, 16}) {
    // With tolerance 4, 0x10 against 0x14 passes and against 0x15 fails.
    if (std::abs(Channel(actual, shift) - Channel(expected, shift)) > tolerance) {
      char text[64];
      std::snprintf(text, sizeof text, "0x%08X is not near 0x%08X", actual, expected);
      return ::testing::AssertionFailure() << text;
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace wintest
