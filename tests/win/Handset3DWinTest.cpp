// The 3D handset on a real Direct3D 9 device (wine's, on Xvfb and Mesa): the model the
// generator built, read by the renderer into managed buffers with its declaration, drawn
// through the renderer's passes (the screen target painted first, the model pass into a
// multisampled surface resolved into the model target, or straight into that target where
// multisampling is held back, then the outline's pass over the game's target) at three
// turns, read back and kept as pictures.
//
// The programs here are the test's, written in shader assembly: Wine 8's HLSL compiler
// cannot make the renderer's own (it has no frac, sin or tex2D, and its vertex program comes
// out of the compiler "successful" but without its dot products). The test's vertex program
// is the renderer's transform instruction for instruction (so the picture must agree with
// Project, its processor twin); its surface program shows each slot's texture under a plain
// light and the screen's unlit; its outline program lays the model over the game without an
// outline. What is tested is the renderer's part: the model's buffers and declaration, its
// constants, the slots' textures and draws, the depth, the targets and their resolve, the
// blending over the game, and a real reset.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "phone/shell/Phone3DRenderer.h"
#include "phone/shell/Phone3DShaders.h"
#include "render/DefaultPool.h"
#include "render/RenderDevice.h"
#include "render/ShaderCompiler.h"
#include "tests/win/Pictures.h"

namespace {

using namespace render;
using namespace Phone3DRenderer;
using wintest::Channel;
using wintest::NearColour;

constexpr uint32_t kWidth = 480, kHeight = 640;
constexpr uint32_t kBackdrop = 0xFF3B4252;  // the simulated game's world behind the HUD
// The painted screen: green, with its top-left quarter red (which way round it lies).
constexpr uint32_t kScreenColour = 0xFF20C060, kCornerColour = 0xFFE04040;
constexpr uint32_t kScreenWidth = 320, kScreenHeight = 480;
constexpr float kPi = 3.14159265f;

// The renderer's vertex program (kVertexShaderText) as instructions: c0-c2 the rotation's
// rows, c3 pivot and pixels per unit, c4 pivot less the display's middle and the focal
// length, c5 the centre and the target's inverse size, c6.x the reach.
const char* const kVertexProgram = R"(vs_3_0
def c20, 2.0, 1.0, 0.0, 0.0
dcl_position v0
dcl_normal v1
dcl_texcoord v2
dcl_position o0
dcl_texcoord0 o1.xyz
dcl_texcoord1 o2.xy
mov r8, c3
sub r0.xyz, v0, r8
dp3 r1.x, c0, r0
dp3 r1.y, c1, r0
dp3 r1.z, c2, r0
add r1.xyz, r1, c4
mov r9, c4
rcp r2.x, r9.w
mul r2.y, r1.y, r8.w
mad r2.z, -r2.y, r2.x, c20.y
mul r3.xy, c5, r2.z
mad r3.x, -r1.x, r8.w, r3.x
mad r3.y, -r1.z, r8.w, r3.y
mov r10, c6
add r4.x, r9.w, -r10.x
add r4.y, r9.w, r10.x
rcp r4.x, r4.x
rcp r4.y, r4.y
mul r4.xy, r4, r9.w
rcp r4.z, r2.z
add r4.w, r4.x, -r4.z
add r5.x, r4.x, -r4.y
rcp r5.x, r5.x
mul r4.w, r4.w, r5.x
max r4.w, r4.w, c20.z
min r4.w, r4.w, c20.y
mov r11, c5
mul r6.x, r3.x, r11.z
mad o0.x, r6.x, c20.x, -r2.z
mul r6.y, r3.y, r11.w
mad o0.y, -r6.y, c20.x, r2.z
mul o0.z, r4.w, r2.z
mov o0.w, r2.z
dp3 r7.x, c0, v1
dp3 r7.y, c1, v1
dp3 r7.z, c2, v1
mov o1.x, -r7.x
mov o1.y, r7.z
mov o1.z, r7.y
mov o2.xy, v2
)";

// The slot's texture lit by 0.4 + 0.6 n.l (c0 the light), the screen's (c6.x one) as it is.
const char* const kSurfaceProgram = R"(ps_3_0
def c20, 0.4, 0.6, 1.0, 0.0
dcl_texcoord0 v0.xyz
dcl_texcoord1 v1.xy
dcl_2d s0
texld r0, v1, s0
nrm r1.xyz, v0
dp3_sat r1.w, r1, c0
mad r1.w, r1.w, c20.y, c20.x
lrp r2.w, c6.x, c20.z, r1.w
mul r0.xyz, r0, r2.w
mov r0.w, c20.z
mov oC0, r0
)";

// The model target's picture (premultiplied by its coverage) laid over the game.
const char* const kOverlayProgram = R"(ps_3_0
def c20, 0.0001, 1.0, 0.0, 0.0
dcl_texcoord0 v0.xy
dcl_2d s0
texld r0, v0, s0
max r1.x, r0.w, c20.x
rcp r1.x, r1.x
mul r0.xyz, r0, r1.x
mov oC0, r0
)";

// The display 200 pixels wide in the middle of the target, turned by turn about the
// handset's long axis.
HandsetPose Turned(float turn) {
  HandsetPose pose;
  pose.canvasWidth = 200;
  pose.canvasHeight = 300;
  pose.screenX = (kWidth - pose.canvasWidth) / 2;
  pose.screenY = (kHeight - pose.canvasHeight) / 2;
  pose.turn = turn;
  return pose;
}

class Handset3DOnWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RenderDevice::CreateOwn(device_, kWidth, kHeight)) << "no Direct3D 9 device: is a display there?";
    game_.Adopt(device_, Render::CreateTexture(device_, kWidth, kHeight, 1, Usage::RenderTarget, Format::A8R8G8B8,
                                               Pool::Default));
    ASSERT_TRUE(BindGameTarget());
    ASSERT_TRUE(ShaderCompiler::Available()) << "wine's d3dcompiler_47.dll";
    std::string reason;
    ASSERT_TRUE(LoadModel(device_, OSTRELLE_MODEL_DFF, reason)) << reason;
    vertex_.Reset(ShaderCompiler::AssembleVertex(device_, kVertexProgram, "test-vertex"));
    surface_.Reset(ShaderCompiler::AssemblePixel(device_, kSurfaceProgram, "test-surface"));
    overlay_.Reset(ShaderCompiler::AssemblePixel(device_, kOverlayProgram, "test-overlay"));
    programs_ = {vertex_.Get(), surface_.Get(), overlay_.Get(), nullptr};
    programs_.taps = Plain(1, 1, {0});  // the overlay draws no outline: the taps go unread
    ASSERT_TRUE(programs_.vertex && programs_.surface && programs_.ink && programs_.taps);
    ASSERT_TRUE(LoadSlotTextures());
    environment_ = Plain(2, 2, std::vector<uint32_t>(4, 0xFF808890));
  }
  void TearDown() override {
    ReleaseAll();
    vertex_.Reset();
    surface_.Reset();
    overlay_.Reset();
    for (Com<Texture>& texture : textures_) texture.Reset();
    game_.Reset();
    LimitSamples(8);
    RenderDevice::DestroyOwn(device_);
  }

  bool BindGameTarget() {
    Com<Surface> surface(Render::SurfaceLevel(game_.Get(), 0));
    return surface && Render::SetRenderTarget(device_, 0, surface.Get());
  }

  // A texture of the test's, held until the test ends.
  Texture* Keep(Com<Texture> texture) {
    if (!texture) return nullptr;
    textures_.push_back(std::move(texture));
    return textures_.back().Get();
  }
  Texture* Plain(uint32_t width, uint32_t height, const std::vector<uint32_t>& pixels) {
    return Keep(wintest::Upload(device_, width, height, pixels));
  }

  // The slots' textures from the dictionary the generator made with the model.
  bool LoadSlotTextures() {
    Txd::Dictionary dictionary;
    if (!wintest::ReadDictionary(OSTRELLE_MODEL_TXD, dictionary)) return false;
    for (const Txd::Texture& picture : dictionary.textures) {
      for (uint32_t slot = 0; slot < kSlotCount; ++slot) {
        if (slot != kScreen && picture.name == kSlotTextures[slot]) slots_[slot] = Keep(wintest::Upload(device_, picture));
      }
    }
    for (uint32_t slot = 0; slot < kSlotCount; ++slot) {
      if (slot != kScreen && !slots_[slot]) {
        ADD_FAILURE() << "no texture " << kSlotTextures[slot];
        return false;
      }
    }
    return true;
  }

  // A rectangle of pixels of one colour on the bound target.
  void FillRect(float left, float top, float right, float bottom, uint32_t colour) {
    Render::SetVertexShader(device_, nullptr);
    Render::SetPixelShader(device_, nullptr);
    Render::SetRenderState(device_, RenderState::AlphaBlendEnable, 0);
    Render::SetRenderState(device_, RenderState::ZEnable, 0);
    Render::SetRenderState(device_, RenderState::CullMode, Cull::None);
    Render::SetRenderState(device_, RenderState::Lighting, 0);
    wintest::ColourQuad(device_, left - 0.5f, top - 0.5f, right - 0.5f, bottom - 0.5f, colour, colour);
  }

  // One frame of the HUD's 3D handset: the screen painted into its target, then the model
  // over the game's target cleared to the backdrop; the picture read back and kept.
  std::vector<uint32_t> DrawFrame(const HandsetPose& pose, const std::string& name) {
    Render::Clear(device_, ClearFlag::Target, kBackdrop, 1.0f, 0);
    Render::BeginScene(device_);
    EXPECT_TRUE(BeginScreenTarget(device_, kScreenWidth, kScreenHeight));
    FillRect(0, 0, kScreenWidth, kScreenHeight, kScreenColour);
    FillRect(0, 0, kScreenWidth / 2.0f, kScreenHeight / 2.0f, kCornerColour);
    EndTarget(device_);
    Phone3DLight light;
    const float toward[3] = {0.3f, 0.4f, 0.866f};
    for (int k = 0; k < 3; ++k) light.direction[k] = toward[k];
    EXPECT_TRUE(DrawWith(device_, programs_, pose, light, slots_, environment_, 1.0f, 0.0f));
    Render::EndScene(device_);
    std::vector<uint32_t> pixels = wintest::ReadTarget(device_, game_.Get(), kWidth, kHeight);
    EXPECT_EQ(pixels.size(), kWidth * kHeight);
    if (pixels.size() != kWidth * kHeight) return {};
    EXPECT_TRUE(wintest::SavePicture(name, kWidth, kHeight, pixels)) << name;
    std::printf("picture build/win64/pictures/%s.png\n", name.c_str());
    return pixels;
  }

  static uint32_t At(const std::vector<uint32_t>& pixels, float x, float y) {
    return pixels[static_cast<size_t>(std::lround(y)) * kWidth + static_cast<size_t>(std::lround(x))];
  }
  // How many pixels are near the colour.
  static size_t Count(const std::vector<uint32_t>& pixels, uint32_t colour) {
    size_t count = 0;
    for (uint32_t pixel : pixels) count += NearColour(pixel, colour, 6) ? 1 : 0;
    return count;
  }
  // The handset's columns: the first and last column where a row through the middle is not
  // the backdrop.
  static void Span(const std::vector<uint32_t>& pixels, float y, int& left, int& right) {
    left = -1;
    right = -1;
    for (int x = 0; x < static_cast<int>(kWidth); ++x) {
      if (NearColour(At(pixels, static_cast<float>(x), y), kBackdrop, 2)) continue;
      if (left < 0) left = x;
      right = x;
    }
  }

  Device device_;
  PoolHeld<Texture> game_;
  Com<VertexShader> vertex_;
  Com<PixelShader> surface_, overlay_;
  Programs programs_;
  SlotTextures slots_ = {};
  Texture* environment_ = nullptr;
  std::vector<Com<Texture>> textures_;
};

// Face on, the display shows the painted screen the right way round exactly where the
// processor's twin of the vertex program put its corners; the body frames it, and round the
// phone the game is untouched. Multisampled where the device offers it, and held back to
// none: the same phone either way.
TEST_F(Handset3DOnWindows, FaceOnTheDisplayShowsTheScreenWhereTheTransformPutsIt) {
  uint32_t quality = 0;
  const bool offered = Render::CheckMultiSample(device_, Format::A8R8G8B8, Format::D24X8, 4, quality) ||
                       Render::CheckMultiSample(device_, Format::A8R8G8B8, Format::D16, 4, quality);
  std::printf("the device %s multisampling\n", offered ? "offers" : "does not offer");
  for (const uint32_t most : {8u, 0u}) {
    LimitSamples(most);
    const std::string name = most ? "handset-3d-front" : "handset-3d-front-single-sample";
    const std::vector<uint32_t> pixels = DrawFrame(Turned(0), name);
    ASSERT_FALSE(pixels.empty());
    if (most) {
      EXPECT_EQ(ModelSamples() > 0, offered) << "multisampled where the device offers it";
    } else {
      EXPECT_EQ(ModelSamples(), 0u);
    }
    float corners[6];
    ASSERT_TRUE(ScreenCorners(corners));
    // Top-left, top-right, bottom-left: a display 200 wide and 300 tall round the middle.
    const float left = corners[0], top = corners[1], right = corners[2], bottom = corners[5];
    EXPECT_NEAR(right - left, 200, 2) << name;
    EXPECT_NEAR(bottom - top, 300, 2) << name;
    EXPECT_NEAR((left + right) / 2, kWidth / 2.0f, 2) << name;
    const float midX = (left + right) / 2, midY = (top + bottom) / 2;
    EXPECT_TRUE(NearColour(At(pixels, midX + 40, midY + 60), kScreenColour, 6)) << name << ": the display's middle";
    EXPECT_TRUE(NearColour(At(pixels, left + 40, top + 60), kCornerColour, 6)) << name << ": its top-left quarter";
    EXPECT_TRUE(NearColour(At(pixels, right - 40, top + 60), kScreenColour, 6)) << name << ": its top-right";
    // Just inside each edge the screen, a few pixels outside it the body.
    for (const auto& [x, y, outX, outY] : {std::array<float, 4>{left + 3, midY + 30, left - 5, midY + 30},
                                           {right - 3, midY + 30, right + 5, midY + 30},
                                           {midX + 30, top + 3, midX + 30, top - 5},
                                           {midX + 30, bottom - 3, midX + 30, bottom + 5}}) {
      EXPECT_TRUE(NearColour(At(pixels, x, y), kScreenColour, 8)) << name << " inside at " << x << ", " << y;
      const uint32_t outside = At(pixels, outX, outY);
      EXPECT_FALSE(NearColour(outside, kScreenColour, 24)) << name << " outside at " << outX << ", " << outY;
      EXPECT_FALSE(NearColour(outside, kBackdrop, 2)) << name << ": the body round the display";
    }
    EXPECT_TRUE(NearColour(At(pixels, 5, 5), kBackdrop, 0));
    EXPECT_TRUE(NearColour(At(pixels, kWidth - 5, kHeight - 5), kBackdrop, 0));
    EXPECT_TRUE(NearColour(At(pixels, 5, midY), kBackdrop, 0)) << "left of the phone";
  }
}

// A quarter turn shows the phone's side: a narrow strip, no display; turned round, its back
// hides the display entirely (the depth keeps the back's far side behind the near one and
// the screen under the back), and the phone is as wide as face on.
TEST_F(Handset3DOnWindows, AQuarterTurnShowsTheSideAndTheBackHidesTheDisplay) {
  const std::vector<uint32_t> front = DrawFrame(Turned(0), "handset-3d-front-reference");
  const std::vector<uint32_t> side = DrawFrame(Turned(kPi / 2), "handset-3d-quarter-turn");
  const std::vector<uint32_t> back = DrawFrame(Turned(kPi), "handset-3d-back");
  ASSERT_FALSE(front.empty() || side.empty() || back.empty());
  const float midY = kHeight / 2.0f;
  int frontLeft, frontRight, sideLeft, sideRight, backLeft, backRight;
  Span(front, midY, frontLeft, frontRight);
  Span(side, midY, sideLeft, sideRight);
  Span(back, midY, backLeft, backRight);
  std::printf("the phone's width through its middle: front %d, side %d, back %d\n", frontRight - frontLeft,
              sideRight - sideLeft, backRight - backLeft);
  ASSERT_GE(frontLeft, 0);
  ASSERT_GE(sideLeft, 0) << "the side is drawn";
  ASSERT_GE(backLeft, 0);
  EXPECT_GT(frontRight - frontLeft, 200) << "the display and its rim";
  EXPECT_LT(sideRight - sideLeft, (frontRight - frontLeft) / 3) << "the side is a fraction of the front";
  EXPECT_NEAR(backRight - backLeft, frontRight - frontLeft, 6);
  const size_t frontScreen = Count(front, kScreenColour);
  EXPECT_GT(frontScreen, 200u * 300u / 2) << "three quarters of the display are green";
  EXPECT_LT(Count(side, kScreenColour), 50u);
  EXPECT_LT(Count(side, kCornerColour), 50u);
  EXPECT_LT(Count(back, kScreenColour), 50u) << "no screen through the back";
  EXPECT_LT(Count(back, kCornerColour), 50u);
  EXPECT_FALSE(NearColour(At(back, kWidth / 2.0f, midY), kBackdrop, 2)) << "the back is there";
}

// The targets live in the default pool: a real reset of the device drops them (the reset
// goes through), and the next frame makes them again and draws the same phone.
TEST_F(Handset3DOnWindows, AResetDropsTheTargetsAndTheNextFrameDrawsTheSamePhone) {
  const std::vector<uint32_t> before = DrawFrame(Turned(0.4f), "handset-3d-turned-before-reset");
  ASSERT_FALSE(before.empty());
  EXPECT_NE(ScreenTarget(), nullptr);
  game_.Reset();
  ASSERT_TRUE(RenderDevice::ResetOwn(device_, kWidth, kHeight)) << "nothing of ours left in the default pool";
  EXPECT_EQ(ScreenTarget(), nullptr);
  EXPECT_EQ(DefaultPool::Count(device_), 0u);
  EXPECT_TRUE(ModelLoaded()) << "the model's buffers are managed: they live through the reset";
  game_.Adopt(device_, Render::CreateTexture(device_, kWidth, kHeight, 1, Usage::RenderTarget, Format::A8R8G8B8,
                                             Pool::Default));
  ASSERT_TRUE(BindGameTarget());
  const std::vector<uint32_t> after = DrawFrame(Turned(0.4f), "handset-3d-turned-after-reset");
  ASSERT_EQ(after.size(), before.size());
  size_t differing = 0;
  for (size_t i = 0; i < after.size(); ++i) differing += NearColour(after[i], before[i], 2) ? 0 : 1;
  EXPECT_EQ(differing, 0u);
}

}  // namespace
