// Drawing through render/ on a real Direct3D 9 device (wine's, on Xvfb and Mesa): each test
// draws into a render target of a device of our own, reads the pixels back with
// GetRenderTargetData, checks them and keeps the picture under pictures/. These tests need
// a display: ctest runs them as their own test under an Xvfb the test scripts start.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "render/DefaultPool.h"
#include "render/PixelLock.h"
#include "render/RenderDevice.h"
#include "render/ShaderCompiler.h"
#include "render/StateBlockGuard.h"
#include "tests/win/Pictures.h"

namespace RenderWinTests {
namespace {

using render::Com, render::Device, render::Format, render::PixelShader, render::Pool, render::PoolHeld,
    render::Primitive, render::Rect, render::RenderState, render::SamplerState, render::StageState, render::Surface,
    render::Texture, render::Viewport;
namespace Address = render::Address;
namespace Blend = render::Blend;
namespace ClearFlag = render::ClearFlag;
namespace Cull = render::Cull;
namespace Filter = render::Filter;
namespace Fvf = render::Fvf;
namespace LockFlag = render::LockFlag;
namespace StageArg = render::StageArg;
namespace StageOp = render::StageOp;
namespace Usage = render::Usage;

// Side of the square target, and of the device that SetUp creates. The tests write pixel positions
// as plain numbers below 64, so a smaller size would put them out of range.
constexpr uint32_t kSize = 64;

// The fields must stay in the order and sizes the vertex format implies: four floats of position,
// then one pair of texture coordinates. DrawUp is given the struct's size as its stride, so an
// extra field would need a matching format flag.
struct TexturedVertex {  // XyzRhw | Tex1
  float x, y, z, rhw;
  float u, v;
};

// The result is signed so that Near can subtract two channels and take the absolute value;
// unsigned values would wrap when the actual channel is the smaller.
int Channel(uint32_t colour, int shift) { return static_cast<int>((colour >> shift) & 0xFF); }

// Colours compare channel by channel within a tolerance: blending rounds differently on
// different rasterisers.
::testing::AssertionResult Near(uint32_t actual, uint32_t expected, int tolerance = 2) {
  // Only blue, green and red are compared. Alpha is left out because blending changes it in the
  // target too: 0x80 over 0xFF leaves about 0xBF, while the expected colours are written with
  // 0xFF.
  for (int shift : {0, 8, 16}) {
    if (std::abs(Channel(actual, shift) - Channel(expected, shift)) > tolerance) {
      return ::testing::AssertionFailure() << std::hex << "0x" << actual << " is not near 0x" << expected;
    }
  }
  return ::testing::AssertionSuccess();
}

// A device of our own with a default-pool render target bound, ready for one scene.
class RenderOnWindows : public ::testing::Test {
 protected:
  // A fatal failure here skips the test's body, but TearDown still runs.
  void SetUp() override {
    ASSERT_TRUE(RenderDevice::CreateOwn(device_, kSize, kSize)) << "no Direct3D 9 device: is a display there?";
    ASSERT_TRUE(MakeTarget());
  }
  void TearDown() override {
    // The target belongs to the device, so it is let go while the device still exists.
    target_.Reset();
    RenderDevice::DestroyOwn(device_);
  }

  // Also called by the reset test, because a reset drops the texture and unbinds it. False means
  // that the surface could not be had or bound.
  bool MakeTarget() {
    target_.Adopt(device_, render::CreateTexture(device_, kSize, kSize, 1, Usage::RenderTarget, Format::A8R8G8B8,
                                                 Pool::Default));
    // This reference to level 0 is needed only for binding; the device keeps its own on a bound
    // target, so it may end with the function.
    Com<Surface> surface(render::SurfaceLevel(target_.Get(), 0));
    return surface && render::SetRenderTarget(device_, 0, surface.Get());
  }

  // The target's pixels as GetRenderTargetData hands them to system memory, kept as a
  // picture under name.
  std::vector<uint32_t> ReadBack(const std::string& name) {
    const std::vector<uint32_t> pixels = wintest::ReadTarget(device_, target_.Get(), kSize, kSize);
    // An empty result means the read failed. At does not check its range, so callers assert the
    // pixel count before they look at a pixel.
    if (pixels.empty()) return pixels;
    EXPECT_TRUE(wintest::SavePicture(name, kSize, kSize, pixels)) << name;
    return pixels;
  }

  // Rows run from the top, kSize pixels each: (50, 30) is element 30 * 64 + 50 = 1970.
  static uint32_t At(const std::vector<uint32_t>& pixels, uint32_t x, uint32_t y) { return pixels[y * kSize + x]; }

  // Gives ColourQuad the same colour twice for a flat fill. It sets no render states here, so
  // culling, depth and lighting are the caller's to turn off, between BeginScene and EndScene.
  void FillQuad(float left, float top, float right, float bottom, uint32_t colour) {
    wintest::ColourQuad(device_, left, top, right, bottom, colour, colour);
  }

  Device device_;
  PoolHeld<Texture> target_;
};

TEST_F(RenderOnWindows, AClearFillsTheWholeTarget) {
  ASSERT_TRUE(render::Clear(device_, ClearFlag::Target, 0xFF336699, 1.0f, 0));
  const std::vector<uint32_t> pixels = ReadBack("render-clear");
  ASSERT_EQ(pixels.size(), kSize * kSize);
  // Nothing is blended, so the match is exact, alpha included. The three colour channels differ,
  // so swapped channels would show.
  for (uint32_t pixel : pixels) ASSERT_EQ(pixel, 0xFF336699u);
}

// A 2 x 2 texture, half transparent, blended over blue: each quarter of the quad shows its
// texel mixed half and half with what was there.
TEST_F(RenderOnWindows, AnAlphaBlendedTexturedQuad) {
  // A managed texture can be locked and filled directly, which an ordinary default-pool texture
  // does not allow.
  Com<Texture> texture(render::CreateTexture(device_, 2, 2, 1, Usage::None, Format::A8R8G8B8, Pool::Managed));
  ASSERT_TRUE(texture);
  {
    // The inner block ends the lock's life before the texture is drawn with.
    PixelLock lock;
    ASSERT_TRUE(lock.Level(texture.Get(), 0, Format::A8R8G8B8, LockFlag::None));
    const uint32_t texels[4] = {0x80FF0000, 0x8000FF00, 0x80FFFFFF, 0x80000000};
    // The 8 is the length of a source row in bytes: two texels of four bytes.
    ASSERT_TRUE(lock.CopyIn(texels, 8));
  }
  ASSERT_TRUE(render::Clear(device_, ClearFlag::Target, 0xFF0000FF, 1.0f, 0));
  ASSERT_TRUE(render::BeginScene(device_));
  render::SetFvf(device_, Fvf::XyzRhw | Fvf::Tex1);
  render::SetTexture(device_, 0, texture.Get());
  render::SetStageState(device_, 0, StageState::ColorOp, StageOp::SelectArg1);
  render::SetStageState(device_, 0, StageState::ColorArg1, StageArg::Texture);
  // The blend factors below use the source alpha, so it has to come from the texture, where each
  // texel holds 0x80.
  render::SetStageState(device_, 0, StageState::AlphaOp, StageOp::SelectArg1);
  render::SetStageState(device_, 0, StageState::AlphaArg1, StageArg::Texture);
  // Point sampling keeps each quarter one flat texel; linear filtering would mix neighbours across
  // the quad.
  render::SetSamplerState(device_, 0, SamplerState::MinFilter, Filter::Point);
  render::SetSamplerState(device_, 0, SamplerState::MagFilter, Filter::Point);
  render::SetRenderState(device_, RenderState::CullMode, Cull::None);
  render::SetRenderState(device_, RenderState::ZEnable, 0);
  render::SetRenderState(device_, RenderState::Lighting, 0);
  render::SetRenderState(device_, RenderState::AlphaBlendEnable, 1);
  render::SetRenderState(device_, RenderState::SrcBlend, Blend::SrcAlpha);
  render::SetRenderState(device_, RenderState::DestBlend, Blend::InvSrcAlpha);
  // Direct3D 9 puts pixel centres at whole coordinates, so the half-pixel shift makes the quad
  // cover pixels 16 to 47 exactly. The texels meet at 31.5, which puts pixel 20 in the first and
  // pixel 40 in the second on either axis.
  const TexturedVertex quad[4] = {{15.5f, 15.5f, 0, 1, 0, 0},
                                  {47.5f, 15.5f, 0, 1, 1, 0},
                                  {15.5f, 47.5f, 0, 1, 0, 1},
                                  {47.5f, 47.5f, 0, 1, 1, 1}};
  EXPECT_TRUE(render::DrawUp(device_, Primitive::TriangleStrip, 2, quad, sizeof(TexturedVertex)));
  ASSERT_TRUE(render::EndScene(device_));

  const std::vector<uint32_t> pixels = ReadBack("render-blended-quad");
  ASSERT_EQ(pixels.size(), kSize * kSize);
  EXPECT_TRUE(Near(At(pixels, 4, 4), 0xFF0000FF)) << "outside the quad";
  // Alpha 0x80 is 128 of 255: red gives 255 * 128 / 255 = 128 (0x80), and the blue beneath keeps
  // 255 * 127 / 255 = 127 (0x7F). Under white the two blue shares add up to 255 again.
  EXPECT_TRUE(Near(At(pixels, 20, 20), 0xFF80007F)) << "red over blue";
  EXPECT_TRUE(Near(At(pixels, 40, 20), 0xFF00807F)) << "green over blue";
  EXPECT_TRUE(Near(At(pixels, 20, 40), 0xFF8080FF)) << "white over blue";
  EXPECT_TRUE(Near(At(pixels, 40, 40), 0xFF00007F)) << "black over blue";
}

TEST_F(RenderOnWindows, AScissoredFillStaysInsideItsRectangle) {
  // The clear comes before the scissor test is turned on, because an enabled scissor clips clears
  // too and would leave the outside unfilled.
  ASSERT_TRUE(render::Clear(device_, ClearFlag::Target, 0xFF000000, 1.0f, 0));
  ASSERT_TRUE(render::BeginScene(device_));
  render::SetRenderState(device_, RenderState::ZEnable, 0);
  render::SetRenderState(device_, RenderState::Lighting, 0);
  render::SetRenderState(device_, RenderState::CullMode, Cull::None);
  // Left, top, right, bottom, with the last two exclusive: columns 16 to 39 and rows 8 to 47 are
  // filled. The rectangle has no effect until the scissor test is enabled.
  ASSERT_TRUE(render::SetScissor(device_, {16, 8, 40, 48}));
  render::SetRenderState(device_, RenderState::ScissorTestEnable, 1);
  FillQuad(0, 0, kSize, kSize, 0xFFFFCC00);
  ASSERT_TRUE(render::EndScene(device_));

  const std::vector<uint32_t> pixels = ReadBack("render-scissored-fill");
  ASSERT_EQ(pixels.size(), kSize * kSize);
  for (uint32_t y = 0; y < kSize; ++y) {
    for (uint32_t x = 0; x < kSize; ++x) {
      const bool inside = x >= 16 && x < 40 && y >= 8 && y < 48;
      ASSERT_EQ(At(pixels, x, y), inside ? 0xFFFFCC00u : 0xFF000000u) << x << "," << y;
    }
  }
}

// Whatever a guarded stretch of drawing sets, every state the block captured reads back as
// it was; the kept target and viewport come back too.
TEST_F(RenderOnWindows, AStateBlockRestoresEveryStateItCaptured) {
  // Each row needs two different values; with equal ones the check would pass even if nothing were
  // restored.
  struct State {
    RenderState state;
    uint32_t before, during;
  };
  const State states[] = {{RenderState::ZEnable, 1, 0},
                          {RenderState::AlphaBlendEnable, 0, 1},
                          {RenderState::SrcBlend, Blend::One, Blend::SrcAlpha},
                          {RenderState::DestBlend, Blend::Zero, Blend::InvSrcAlpha},
                          {RenderState::CullMode, 3, Cull::None},
                          {RenderState::ScissorTestEnable, 0, 1},
                          {RenderState::TextureFactor, 0xFF102030, 0xCCFFFFFF},
                          {RenderState::SeparateAlphaBlendEnable, 0, 1},
                          {RenderState::ColorWriteEnable, 0xF, 0x7}};
  // The starting values are set explicitly, so the test does not lean on the device's defaults.
  for (const State& s : states) render::SetRenderState(device_, s.state, s.before);
  render::SetSamplerState(device_, 0, SamplerState::AddressU, Address::Wrap);
  render::SetStageState(device_, 1, StageState::ColorOp, StageOp::Modulate);
  render::SetScissor(device_, {1, 2, 30, 40});
  const float constant[4] = {0.25f, 0.5f, 0.75f, 1.0f};
  render::SetPixelConstants(device_, 3, constant, 1);
  Com<Surface> original(render::GetRenderTarget(device_, 0));

  // Smaller than the kept target on purpose: binding a target resets the viewport to its size,
  // here 16 x 16, so a viewport that was not put back shows up at the end. It is declared outside
  // the block so that it outlives the guard.
  Com<Surface> other(render::CreateRenderTarget(device_, 16, 16, Format::A8R8G8B8, 0, 0, false));
  ASSERT_TRUE(other);
  {
    // A Direct3D 9 state block does not record render targets, hence the Keep value that asks for
    // them as well. The restoring happens when the guard goes out of scope, so the checks must
    // stay after the block.
    StateBlockGuard guard(device_, StateBlockGuard::Keep::StatesAndTargets);
    ASSERT_TRUE(guard.Captured());
    for (const State& s : states) render::SetRenderState(device_, s.state, s.during);
    render::SetSamplerState(device_, 0, SamplerState::AddressU, Address::Clamp);
    render::SetStageState(device_, 1, StageState::ColorOp, StageOp::Disable);
    render::SetScissor(device_, {0, 0, 8, 8});
    const float zero[4] = {};
    render::SetPixelConstants(device_, 3, zero, 1);
    ASSERT_TRUE(render::SetRenderTarget(device_, 0, other.Get()));
  }
  for (const State& s : states) {
    EXPECT_EQ(render::GetRenderState(device_, s.state), s.before) << static_cast<uint32_t>(s.state);
  }
  EXPECT_EQ(render::GetSamplerState(device_, 0, SamplerState::AddressU), Address::Wrap);
  EXPECT_EQ(render::GetStageState(device_, 1, StageState::ColorOp), StageOp::Modulate);
  Rect scissor{};
  ASSERT_TRUE(render::GetScissor(device_, scissor));
  EXPECT_EQ(scissor.left, 1);
  EXPECT_EQ(scissor.bottom, 40);
  Com<Surface> target(render::GetRenderTarget(device_, 0));
  // Comparing pointers is enough: the device hands back the bound surface itself, and original
  // holds a reference that keeps it alive.
  EXPECT_EQ(target.Get(), original.Get());
  Viewport viewport{};
  ASSERT_TRUE(render::GetViewport(device_, viewport));
  EXPECT_EQ(viewport.width, kSize) << "the viewport of the kept target, not of the one bound inside";
}

// The tint constant times the vertex's alpha. (Wine's compiler turns some ps_3_0 mixes of
// constant and input components, such as float4(tint.rgb, colour.a), into black.)
const char* const kGreenShader =
    "float4 tint : register(c0);\n"
    "float4 main(float4 colour : COLOR0) : COLOR0 { return colour.a * tint; }\n";

TEST_F(RenderOnWindows, APixelShaderCompiledAtRunTimeChangesTheColour) {
  ASSERT_TRUE(ShaderCompiler::Available()) << "wine's d3dcompiler_47.dll";
  Com<PixelShader> shader(ShaderCompiler::CreatePixel(device_, kGreenShader, "green", "ps_3_0", 0));
  ASSERT_TRUE(shader);
  ASSERT_TRUE(render::Clear(device_, ClearFlag::Target, 0xFF101010, 1.0f, 0));
  ASSERT_TRUE(render::BeginScene(device_));
  render::SetRenderState(device_, RenderState::ZEnable, 0);
  render::SetRenderState(device_, RenderState::Lighting, 0);
  render::SetRenderState(device_, RenderState::CullMode, Cull::None);
  FillQuad(0, 0, kSize / 2, kSize, 0xFFFF0000);  // the left half without the shader: red
  // The shader returns alpha times this constant, 1 * (0, 1, 0, 1), which is 0xFF00FF00. Both
  // quads are given red vertices, so green can come only from the shader.
  const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
  ASSERT_TRUE(render::SetPixelConstants(device_, 0, green, 1));
  ASSERT_TRUE(render::SetPixelShader(device_, shader.Get()));
  FillQuad(kSize / 2, 0, kSize, kSize, 0xFFFF0000);  // the right half with it: green
  // Unbound before the shader's own reference ends, so no later draw uses it.
  render::SetPixelShader(device_, nullptr);
  ASSERT_TRUE(render::EndScene(device_));

  const std::vector<uint32_t> pixels = ReadBack("render-pixel-shader");
  ASSERT_EQ(pixels.size(), kSize * kSize);
  EXPECT_EQ(At(pixels, 10, 30), 0xFFFF0000u);
  EXPECT_EQ(At(pixels, 50, 30), 0xFF00FF00u);
}

TEST_F(RenderOnWindows, AShaderThatDoesNotCompileIsNoShader) {
  EXPECT_EQ(ShaderCompiler::CreatePixel(device_, "float4 main() : COLOR0 { return undefined; }", "broken", "ps_3_0", 0),
            nullptr);
  std::vector<uint8_t> code;
  // The source is the one that compiles above, so only the profile can be the cause of the
  // refusal.
  EXPECT_FALSE(ShaderCompiler::Compile(kGreenShader, "green", "ps_9_9", 0, code)) << "no such profile";
  EXPECT_TRUE(code.empty());
}

// Direct3D refuses to reset a device while a default-pool object of ours lives; the device
// wrapper drops them first, the reset succeeds, and they are made again when next needed.
TEST_F(RenderOnWindows, ARealResetSucceedsAfterOurDefaultPoolObjectsExisted) {
  PoolHeld<Surface> depth;
  depth.Adopt(device_, render::CreateDepthStencil(device_, kSize, kSize, Format::D24S8, 0, 0, true));
  ASSERT_TRUE(depth);
  ASSERT_TRUE(render::Clear(device_, ClearFlag::Target, 0xFF202020, 1.0f, 0));
  // The fixture's target and this depth surface.
  EXPECT_EQ(DefaultPool::Count(device_), 2u);

  // This call goes past the wrapper, so nothing is dropped first. A failed reset leaves the device
  // unusable until one succeeds, which the next line must bring about.
  EXPECT_FALSE(render::ResetOwnDevice(device_, 32, 32)) << "Direct3D itself: not while they live";
  ASSERT_TRUE(RenderDevice::ResetOwn(device_, 32, 32));
  EXPECT_FALSE(target_) << "dropped before the reset";
  EXPECT_FALSE(depth);
  EXPECT_EQ(DefaultPool::Count(device_), 0u);
  EXPECT_TRUE(RenderDevice::Judge(device_));

  // After a reset the back buffer is the render target again, so ours must be made and bound anew.
  ASSERT_TRUE(MakeTarget()) << "made again after the reset";
  ASSERT_TRUE(render::Clear(device_, ClearFlag::Target, 0xFF00A0E0, 1.0f, 0));
  const std::vector<uint32_t> pixels = ReadBack("render-after-reset");
  ASSERT_EQ(pixels.size(), kSize * kSize);
  // The far corner lies outside the new 32 x 32 back buffer, so the colour there shows that the
  // clear reached the new 64 x 64 target.
  EXPECT_EQ(At(pixels, 63, 63), 0xFF00A0E0u);
}

}  // namespace
}  // namespace RenderWinTests
