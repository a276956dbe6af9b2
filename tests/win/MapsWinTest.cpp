// The Maps app's map on a real Direct3D 9 device: a provider's texture (a managed 32-bit
// texture holding a map picture, as the radar hands it out) drawn by the phone's texture
// quad over the map's rectangle of a 320 x 480 screen, read back and kept as a picture.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "phone/shell/PhoneHud.h"
#include "render/RenderDevice.h"
#include "sim/SimMapPicture.h"
#include "tests/win/Pictures.h"

using wintest::NearColour;

namespace MapsWinTests {
namespace {

using render::Com, render::Device, render::Format, render::Pool, render::Surface, render::Texture;
namespace ClearFlag = render::ClearFlag;
namespace Usage = render::Usage;

constexpr uint32_t kWidth = 320, kHeight = 480;
constexpr uint32_t kMapTop = 64, kMapHeight = 368;
constexpr uint32_t kBackdrop = 0xFFAECBD1;  // the Maps screen's own fill

TEST(MapsOnWindows, TheProvidersTextureFillsTheMapRectanglePixelForPixel) {
  Device device;
  ASSERT_TRUE(RenderDevice::CreateOwn(device, kWidth, kHeight)) << "no Direct3D 9 device: is a display there?";
  {
    Com<Texture> target(render::CreateTexture(device, kWidth, kHeight, 1, Usage::RenderTarget, Format::A8R8G8B8,
                                              Pool::Default));
    Com<Surface> surface(render::SurfaceLevel(target.Get(), 0));
    ASSERT_TRUE(surface && render::SetRenderTarget(device, 0, surface.Get()));
    const std::vector<uint32_t> map = sim::MapPicture(1000, -500, 360, kWidth, kMapHeight);
    Com<Texture> texture = wintest::Upload(device, kWidth, kMapHeight, map);
    ASSERT_TRUE(texture);

    render::Clear(device, ClearFlag::Target, kBackdrop, 1.0f, 0);
    render::BeginScene(device);
    PhoneHud::DrawTextureQuad(device, texture.Get(), 0, kMapTop, kWidth, kMapTop + kMapHeight);
    render::EndScene(device);
    const std::vector<uint32_t> pixels = wintest::ReadTarget(device, target.Get(), kWidth, kHeight);
    ASSERT_EQ(pixels.size(), kWidth * kHeight);
    EXPECT_TRUE(wintest::SavePicture("maps-device-quad", kWidth, kHeight, pixels));
    std::printf("picture build/win64/pictures/maps-device-quad.png\n");

    for (const auto& [x, y] : {std::pair<uint32_t, uint32_t>{0, 0}, {160, 184}, {319, 367}, {37, 251}}) {
      EXPECT_TRUE(NearColour(pixels[(kMapTop + y) * kWidth + x], map[y * kWidth + x], 1)) << x << ", " << y;
    }
    EXPECT_TRUE(NearColour(pixels[10 * kWidth + 10], kBackdrop, 0));
    EXPECT_TRUE(NearColour(pixels[(kMapTop + kMapHeight + 10) * kWidth + 10], kBackdrop, 0));
  }
  RenderDevice::DestroyOwn(device);
}

}  // namespace
}  // namespace MapsWinTests
