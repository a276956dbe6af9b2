// The viewfinder's depth surface on a real Direct3D 9 device (wine's, on Xvfb and Mesa): it
// matches the render target it is made for, is used again while the target keeps its size,
// is made anew at another, and a depth-tested draw after its clear reads back as a depth
// buffer would have it. The picture is kept under pictures/.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "phone/apps/Viewfinder.h"
#include "render/DefaultPool.h"
#include "render/RenderDevice.h"
#include "tests/win/Pictures.h"

namespace ViewfinderWinTests {
namespace {

using render::Com, render::Device, render::Format, render::Pool, render::PoolHeld, render::Primitive,
    render::RenderState, render::StageState, render::Surface, render::SurfaceDesc, render::Texture;
namespace ClearFlag = render::ClearFlag;
namespace Compare = render::Compare;
namespace Cull = render::Cull;
namespace Fvf = render::Fvf;
namespace StageArg = render::StageArg;
namespace StageOp = render::StageOp;
namespace Usage = render::Usage;

constexpr uint32_t kSize = 64;

class ViewfinderOnWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RenderDevice::CreateOwn(device_, kSize, kSize)) << "no Direct3D 9 device: is a display there?";
    ASSERT_TRUE(Target(kSize, kSize));
  }
  void TearDown() override {
    Viewfinder::ReleaseDepthSurface();
    target_.Reset();
    RenderDevice::DestroyOwn(device_);
  }
  bool Target(uint32_t width, uint32_t height) {
    target_.Adopt(device_, render::CreateTexture(device_, width, height, 1, Usage::RenderTarget, Format::A8R8G8B8,
                                                 Pool::Default));
    Com<Surface> surface(render::SurfaceLevel(target_.Get(), 0));
    return surface && render::SetRenderTarget(device_, 0, surface.Get());
  }
  SurfaceDesc Depth() {
    SurfaceDesc desc;
    Com<Surface> depth(render::GetDepthStencil(device_));
    if (depth) render::Desc(depth.Get(), desc);
    return desc;
  }
  Surface* DepthObject() {
    Com<Surface> depth(render::GetDepthStencil(device_));
    return depth.Get();  // compared only, never used
  }
  // A quad of one colour at depth z, depth-tested.
  void DepthQuad(float left, float top, float right, float bottom, float z, uint32_t colour) {
    struct Vertex {  // XyzRhw | Diffuse
      float x, y, z, rhw;
      uint32_t colour;
    };
    const Vertex quad[4] = {{left, top, z, 1, colour},
                            {right, top, z, 1, colour},
                            {left, bottom, z, 1, colour},
                            {right, bottom, z, 1, colour}};
    render::SetFvf(device_, Fvf::XyzRhw | Fvf::Diffuse);
    render::SetTexture(device_, 0, nullptr);
    render::SetStageState(device_, 0, StageState::ColorOp, StageOp::SelectArg1);
    render::SetStageState(device_, 0, StageState::ColorArg1, StageArg::Diffuse);
    EXPECT_TRUE(render::DrawUp(device_, Primitive::TriangleStrip, 2, quad, sizeof(Vertex)));
  }

  Device device_;
  PoolHeld<Texture> target_;
};

TEST_F(ViewfinderOnWindows, TheDepthSurfaceMatchesTheTargetAndIsMadeOnce) {
  ASSERT_TRUE(Viewfinder::MatchDepthSurface(device_));
  const SurfaceDesc first = Depth();
  EXPECT_EQ(first.width, kSize);
  EXPECT_EQ(first.height, kSize);
  EXPECT_TRUE(first.format == Format::D24S8 || first.format == Format::D24X8) << static_cast<int>(first.format);
  EXPECT_EQ(first.multiSample, 0u);
  Surface* made = DepthObject();
  ASSERT_TRUE(Viewfinder::MatchDepthSurface(device_));
  EXPECT_EQ(DepthObject(), made) << "used again";

  ASSERT_TRUE(Target(32, 48));
  ASSERT_TRUE(Viewfinder::MatchDepthSurface(device_));
  const SurfaceDesc second = Depth();
  EXPECT_EQ(second.width, 32u);
  EXPECT_EQ(second.height, 48u);
  EXPECT_EQ(DefaultPool::Count(device_), 2u) << "the target and one depth surface";
}

TEST_F(ViewfinderOnWindows, ADepthTestedDrawAfterItsClearReadsBackRight) {
  ASSERT_TRUE(render::Clear(device_, ClearFlag::Target, 0xFF000000, 1.0f, 0));
  ASSERT_TRUE(Viewfinder::MatchDepthSurface(device_));
  ASSERT_TRUE(render::BeginScene(device_));
  render::SetRenderState(device_, RenderState::CullMode, Cull::None);
  render::SetRenderState(device_, RenderState::Lighting, 0);
  render::SetRenderState(device_, RenderState::ZEnable, 1);
  render::SetRenderState(device_, RenderState::ZWriteEnable, 1);
  render::SetRenderState(device_, RenderState::ZFunc, Compare::LessEqual);
  DepthQuad(0, 0, 64, 64, 0.5f, 0xFFFF0000);    // red in the middle distance, everywhere
  DepthQuad(32, 0, 64, 64, 0.8f, 0xFF00FF00);   // green behind it on the right: hidden
  DepthQuad(0, 32, 64, 64, 0.2f, 0xFF0000FF);   // blue in front of it below: shown
  ASSERT_TRUE(render::EndScene(device_));
  const std::vector<uint32_t> pixels = wintest::ReadTarget(device_, target_.Get(), kSize, kSize);
  ASSERT_EQ(pixels.size(), kSize * kSize);
  EXPECT_TRUE(wintest::SavePicture("viewfinder-depth", kSize, kSize, pixels));
  EXPECT_TRUE(wintest::NearColour(pixels[8 * kSize + 8], 0xFFFF0000));
  EXPECT_TRUE(wintest::NearColour(pixels[8 * kSize + 48], 0xFFFF0000)) << "the green quad lies behind";
  EXPECT_TRUE(wintest::NearColour(pixels[48 * kSize + 8], 0xFF0000FF));
  EXPECT_TRUE(wintest::NearColour(pixels[48 * kSize + 48], 0xFF0000FF));
}

}  // namespace
}  // namespace ViewfinderWinTests
