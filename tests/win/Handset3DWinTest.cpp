// The 3D handset on a real Direct3D 9 device (wine's, on Xvfb and Mesa): the model the
// generator built, read by the renderer into managed buffers with its declaration, drawn
// through the renderer's passes (the screen target painted first, the model pass into a
// multisampled surface resolved into the model target, or straight into that target where
// multisampling is held back, then the outline's pass over the game's target) at three
// turns, read back and kept as pictures.
//
// The first programs here are plain ones in shader assembly: the renderer's vertex program
// as its instructions (so the picture must agree with Project, its processor twin); a
// surface program of the test's that shows each slot's texture under a plain light and the
// screen's unlit; an outline program of the test's that lays the model over the game without
// an outline. What is tested is the renderer's part: the model's buffers and declaration, its
// constants, the slots' textures and draws, the depth, the targets and their resolve, the
// blending over the game, and a real reset.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "host/GameState.h"
#include "phone/shell/HandsetLight.h"
#include "phone/shell/Phone3DRenderer.h"
#include "phone/shell/Phone3DShaders.h"
#include "render/DefaultPool.h"
#include "render/PixelLock.h"
#include "render/RenderDevice.h"
#include "render/ShaderCompiler.h"
#include "tests/win/Pictures.h"

namespace Handset3DWinTests {
namespace {

using render::Com, render::Device, render::Format, render::PixelShader, render::Pool, render::PoolHeld,
    render::Primitive, render::RenderState, render::SamplerState, render::Surface, render::Texture, render::VertexDecl,
    render::VertexElement, render::VertexShader;
namespace ClearFlag = render::ClearFlag;
namespace Cull = render::Cull;
namespace Filter = render::Filter;
namespace LockFlag = render::LockFlag;
namespace Usage = render::Usage;
using Phone3DRenderer::BeginScreenTarget, Phone3DRenderer::CreateShaders, Phone3DRenderer::Draw,
    Phone3DRenderer::DrawWith, Phone3DRenderer::EndTarget, Phone3DRenderer::LimitSamples, Phone3DRenderer::LoadModel,
    Phone3DRenderer::ModelLoaded, Phone3DRenderer::ModelSamples, Phone3DRenderer::ModelTarget,
    Phone3DRenderer::Programs, Phone3DRenderer::ReleaseAll, Phone3DRenderer::ScreenCorners,
    Phone3DRenderer::ScreenTarget, Phone3DRenderer::SlotTextures, Phone3DRenderer::TapTable,
    Phone3DRenderer::kInkShaderAssembly, Phone3DRenderer::kInkShaderText, Phone3DRenderer::kPixelProfile,
    Phone3DRenderer::kScreen, Phone3DRenderer::kShaderFlags, Phone3DRenderer::kShaderSourceName,
    Phone3DRenderer::kSlotCount, Phone3DRenderer::kSlotTextures, Phone3DRenderer::kSurfaceShaderAssembly,
    Phone3DRenderer::kSurfaceShaderText, Phone3DRenderer::kTapCount, Phone3DRenderer::kVertexProfile,
    Phone3DRenderer::kVertexShaderAssembly, Phone3DRenderer::kVertexShaderText;
using wintest::Channel;
using wintest::NearColour;

constexpr uint32_t kWidth = 480, kHeight = 640;
constexpr uint32_t kBackdrop = 0xFF3B4252;  // the simulated game's world behind the HUD
// The painted screen: green, with its top-left quarter red (which way round it lies).
constexpr uint32_t kScreenColour = 0xFF20C060, kCornerColour = 0xFFE04040;
constexpr uint32_t kScreenWidth = 320, kScreenHeight = 480;
constexpr float kPi = 3.14159265f;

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
    game_.Adopt(device_, render::CreateTexture(device_, kWidth, kHeight, 1, Usage::RenderTarget, Format::A8R8G8B8,
                                               Pool::Default));
    ASSERT_TRUE(BindGameTarget());
    ASSERT_TRUE(ShaderCompiler::Available()) << "wine's d3dcompiler_47.dll";
    std::string reason;
    ASSERT_TRUE(LoadModel(device_, OSTRELLE_MODEL_DFF, reason)) << reason;
    vertex_.Reset(ShaderCompiler::AssembleVertex(device_, kVertexShaderAssembly, "test-vertex"));
    surface_.Reset(ShaderCompiler::AssemblePixel(device_, kSurfaceProgram, "test-surface"));
    overlay_.Reset(ShaderCompiler::AssemblePixel(device_, kOverlayProgram, "test-overlay"));
    programs_ = {vertex_.Get(), surface_.Get(), overlay_.Get(), nullptr};
    programs_.taps = Plain(1, 1, {0});  // the overlay draws no outline: the taps go unread
    ASSERT_TRUE(programs_.vertex && programs_.surface && programs_.ink && programs_.taps);
    ASSERT_TRUE(LoadSlotTextures());
    environment_ = Plain(2, 2, std::vector<uint32_t>(4, 0xFF808890));
    ASSERT_TRUE(LoadStudio());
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
    Com<Surface> surface(render::SurfaceLevel(game_.Get(), 0));
    return surface && render::SetRenderTarget(device_, 0, surface.Get());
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

  // The studio picture the flat handset mirrors, as the build renders it.
  bool LoadStudio() {
    Txd::Dictionary dictionary;
    if (!wintest::ReadDictionary(OSTRELLE_HANDSET_TXD, dictionary)) return false;
    for (const Txd::Texture& picture : dictionary.textures) {
      if (picture.name == "phone_env") studio_ = Keep(wintest::Upload(device_, picture));
    }
    return studio_ != nullptr;
  }

  // A rectangle of pixels of one colour on the bound target.
  void FillRect(float left, float top, float right, float bottom, uint32_t colour) {
    render::SetVertexShader(device_, nullptr);
    render::SetPixelShader(device_, nullptr);
    render::SetRenderState(device_, RenderState::AlphaBlendEnable, 0);
    render::SetRenderState(device_, RenderState::ZEnable, 0);
    render::SetRenderState(device_, RenderState::CullMode, Cull::None);
    render::SetRenderState(device_, RenderState::Lighting, 0);
    wintest::ColourQuad(device_, left - 0.5f, top - 0.5f, right - 0.5f, bottom - 0.5f, colour, colour);
  }

  // One frame of the HUD's 3D handset: the screen painted into its target, then the model
  // over the game's target cleared to the backdrop; the picture read back and kept.
  std::vector<uint32_t> DrawFrame(const HandsetPose& pose, const std::string& name) {
    render::Clear(device_, ClearFlag::Target, kBackdrop, 1.0f, 0);
    render::BeginScene(device_);
    EXPECT_TRUE(BeginScreenTarget(device_, kScreenWidth, kScreenHeight));
    FillRect(0, 0, kScreenWidth, kScreenHeight, kScreenColour);
    FillRect(0, 0, kScreenWidth / 2.0f, kScreenHeight / 2.0f, kCornerColour);
    EndTarget(device_);
    Phone3DLight light;
    const float toward[3] = {0.3f, 0.4f, 0.866f};
    for (int k = 0; k < 3; ++k) light.direction[k] = toward[k];
    EXPECT_TRUE(DrawWith(device_, programs_, pose, light, slots_, environment_, 1.0f, 0.0f));
    render::EndScene(device_);
    std::vector<uint32_t> pixels = wintest::ReadTarget(device_, game_.Get(), kWidth, kHeight);
    EXPECT_EQ(pixels.size(), kWidth * kHeight);
    if (pixels.size() != kWidth * kHeight) return {};
    EXPECT_TRUE(wintest::SavePicture(name, kWidth, kHeight, pixels)) << name;
    std::printf("picture build/win64/pictures/%s.png\n", name.c_str());
    return pixels;
  }

  // The screen painted into its target: green, its top-left quarter red, a white bar
  // across its middle.
  void PaintScreen() {
    EXPECT_TRUE(BeginScreenTarget(device_, kScreenWidth, kScreenHeight));
    FillRect(0, 0, kScreenWidth, kScreenHeight, kScreenColour);
    FillRect(0, 0, kScreenWidth / 2.0f, kScreenHeight / 2.0f, kCornerColour);
    FillRect(40, 300, kScreenWidth - 40.0f, 320, 0xFFFFFFFF);
    EndTarget(device_);
  }

  // One frame of the HUD's 3D handset through the renderer's own programs (Draw makes them
  // as the game does, compiled or assembled), or through the programs given.
  std::vector<uint32_t> DrawShaded(const HandsetPose& pose, const Phone3DLight& light, float inkScale,
                                   const std::string& name, const Programs* programs = nullptr) {
    render::Clear(device_, ClearFlag::Target, kBackdrop, 1.0f, 0);
    render::BeginScene(device_);
    PaintScreen();
    const bool drawn = programs ? DrawWith(device_, *programs, pose, light, slots_, studio_, inkScale, kSeconds)
                                : Draw(device_, pose, light, slots_, studio_, inkScale, kSeconds);
    EXPECT_TRUE(drawn) << name;
    render::EndScene(device_);
    std::vector<uint32_t> pixels = wintest::ReadTarget(device_, game_.Get(), kWidth, kHeight);
    EXPECT_EQ(pixels.size(), kWidth * kHeight);
    if (pixels.size() != kWidth * kHeight) return {};
    if (!name.empty()) {
      EXPECT_TRUE(wintest::SavePicture(name, kWidth, kHeight, pixels)) << name;
      std::printf("picture build/win64/pictures/%s.png\n", name.c_str());
    }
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
  Texture* studio_ = nullptr;
  std::vector<Com<Texture>> textures_;
  static constexpr float kSeconds = 2.0f;
};

// Face on, the display shows the painted screen the right way round exactly where the
// processor's twin of the vertex program put its corners; the body frames it, and round the
// phone the game is untouched. Multisampled where the device offers it, and held back to
// none: the same phone either way.
TEST_F(Handset3DOnWindows, FaceOnTheDisplayShowsTheScreenWhereTheTransformPutsIt) {
  uint32_t quality = 0;
  const bool offered = render::CheckMultiSample(device_, Format::A8R8G8B8, Format::D24X8, 4, quality) ||
                       render::CheckMultiSample(device_, Format::A8R8G8B8, Format::D16, 4, quality);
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
  game_.Adopt(device_, render::CreateTexture(device_, kWidth, kHeight, 1, Usage::RenderTarget, Format::A8R8G8B8,
                                             Pool::Default));
  ASSERT_TRUE(BindGameTarget());
  const std::vector<uint32_t> after = DrawFrame(Turned(0.4f), "handset-3d-turned-after-reset");
  ASSERT_EQ(after.size(), before.size());
  size_t differing = 0;
  for (size_t i = 0; i < after.size(); ++i) differing += NearColour(after[i], before[i], 2) ? 0 : 1;
  EXPECT_EQ(differing, 0u);
}

// [SECTION] The renderer's own programs

// The frame's light: the game's sun and ambient turned into the handset's light as the HUD
// does it, the camera level and looking north.
Phone3DLight FrameLight(float sunX, float sunY, float sunZ, float ambient) {
  GameLight game{};
  const float length = std::sqrt(sunX * sunX + sunY * sunY + sunZ * sunZ);
  const float sun[3] = {sunX / length, sunY / length, sunZ / length};
  const float right[3] = {1, 0, 0}, forward[3] = {0, 1, 0}, up[3] = {0, 0, 1};
  for (int k = 0; k < 3; ++k) {
    game.sun[k] = sun[k];
    game.right[k] = right[k];
    game.forward[k] = forward[k];
    game.up[k] = up[k];
    game.ambient[k] = ambient * (k == 2 ? 1.1f : 1.0f);
  }
  const PhoneHud::LightRecord record = HandsetLight::Record(game);
  Phone3DLight light;
  std::copy_n(record.direction, 3, light.direction);
  std::copy_n(record.sun, 4, light.sun);
  std::copy_n(record.ambient, 3, light.ambient);
  std::copy_n(record.environment, 3, light.environment);
  return light;
}
// Midday, the sun high behind the player's right shoulder; a dusk, the sun low on the left.
Phone3DLight Day() { return FrameLight(-0.35f, -0.55f, 0.75f, 0.38f); }
Phone3DLight Dusk() { return FrameLight(0.8f, -0.3f, 0.08f, 0.13f); }

// The pose the HUD hands over: turned as asked, the glass worn as the default settings wear
// it, the outline black.
HandsetPose Worn(float turn) {
  HandsetPose pose = Turned(turn);
  pose.scratchAmount = 1.0f;
  pose.scratchSeed = HandsetPose::kScratchSeed;
  pose.scratchLookStrong = true;
  pose.screenEffect = 0.5f;
  return pose;
}

int Brightness(uint32_t pixel) { return Channel(pixel, 16) + Channel(pixel, 8) + Channel(pixel, 0); }

// Where the model covers anything: its target's alpha, as the last draw left it.
std::vector<bool> Silhouette(const std::vector<uint32_t>& model) {
  std::vector<bool> phone(model.size());
  for (size_t i = 0; i < model.size(); ++i) phone[i] = (model[i] >> 24) != 0;
  return phone;
}

// Of the rows (or columns) that cross the phone, the share whose pixel `gap` pixels beyond
// the silhouette's edge on that side passes the test.
template <class Test>
double ShareBeyondEdge(const std::vector<bool>& phone, int side, int gap, Test test) {
  const int w = static_cast<int>(kWidth), h = static_cast<int>(kHeight);
  const bool rows = side < 2;
  const int lines = rows ? h : w, along = rows ? w : h;
  int crossed = 0, passed = 0;
  for (int line = 0; line < lines; ++line) {
    int first = -1, last = -1;
    for (int k = 0; k < along; ++k) {
      const int x = rows ? k : line, y = rows ? line : k;
      if (!phone[static_cast<size_t>(y) * kWidth + x]) continue;
      if (first < 0) first = k;
      last = k;
    }
    if (first < 0) continue;
    const int at = (side % 2 == 0) ? first - gap : last + gap;
    if (at < 0 || at >= along) continue;
    ++crossed;
    passed += test(rows ? at : line, rows ? line : at) ? 1 : 0;
  }
  return crossed ? static_cast<double>(passed) / crossed : 0.0;
}

// The handset drawn through its own programs, made as the game makes them: front on with the
// screen's picture through the glass and the ink all round; quarter-turned; from the back;
// without the outline, where nothing is drawn beyond the phone; and at dusk, darker but
// still lit. The programs' making is said in the log and printed.
TEST_F(Handset3DOnWindows, TheHandsetIsDrawnThroughItsOwnProgramsFromEveryAngle) {
  ASSERT_TRUE(CreateShaders(device_)) << "the renderer's programs, compiled or assembled";
  const std::vector<uint32_t> front = DrawShaded(Worn(0.15f), Day(), 1.0f, "handset-3d-shaded-front");
  const std::vector<uint32_t> plain = DrawShaded(Worn(0.15f), Day(), 0.0f, "handset-3d-shaded-front-no-ink");
  const std::vector<uint32_t> model = wintest::ReadTarget(device_, ModelTarget(), kWidth, kHeight);
  ASSERT_EQ(model.size(), kWidth * kHeight);
  const std::vector<uint32_t> quarter = DrawShaded(Worn(kPi / 2 - 0.35f), Day(), 1.0f, "handset-3d-shaded-quarter");
  const std::vector<uint32_t> back = DrawShaded(Worn(kPi + 0.15f), Day(), 1.0f, "handset-3d-shaded-back");
  const std::vector<uint32_t> dusk = DrawShaded(Worn(0.15f), Dusk(), 1.0f, "handset-3d-shaded-front-dusk");
  ASSERT_FALSE(front.empty() || plain.empty() || quarter.empty() || back.empty() || dusk.empty());

  // The ink: a few pixels beyond the phone's edge on every side it is dark; without the
  // outline the same pixels are the game's.
  const std::vector<bool> phone = Silhouette(model);
  const char* const sides[4] = {"left", "right", "top", "bottom"};
  const int backdrop = Brightness(kBackdrop);
  for (int side = 0; side < 4; ++side) {
    const double inked = ShareBeyondEdge(phone, side, 2, [&](int x, int y) {
      return Brightness(front[static_cast<size_t>(y) * kWidth + x]) < backdrop / 3;
    });
    const double bare = ShareBeyondEdge(phone, side, 1, [&](int x, int y) {
      return NearColour(plain[static_cast<size_t>(y) * kWidth + x], kBackdrop, 0);
    });
    std::printf("%s: inked %.3f, bare without the outline %.3f\n", sides[side], inked, bare);
    EXPECT_GT(inked, 0.97) << sides[side] << ": ink all along the edge";
    EXPECT_GT(bare, 0.99) << sides[side] << ": nothing beyond the phone without the outline";
  }
  // Far from the phone the game is untouched with the outline too.
  EXPECT_GT(ShareBeyondEdge(phone, 0, 20, [&](int x, int y) { return NearColour(front[y * kWidth + x], kBackdrop, 0); }),
            0.99);

  // The screen's picture through the glass: its green, its red quarter and the white bar,
  // where the display's corners put them.
  float corners[6];
  ASSERT_TRUE(ScreenCorners(corners));
  const auto onDisplay = [&](const std::vector<uint32_t>& pixels, float u, float v) {
    return At(pixels, corners[0] + (corners[2] - corners[0]) * u + (corners[4] - corners[0]) * v,
              corners[1] + (corners[3] - corners[1]) * u + (corners[5] - corners[1]) * v);
  };
  const uint32_t green = onDisplay(front, 0.75f, 0.8f), red = onDisplay(front, 0.25f, 0.25f);
  const uint32_t bar = onDisplay(front, 0.5f, 310.0f / kScreenHeight);
  std::printf("through the glass: green %08X, red %08X, the bar %08X\n", green, red, bar);
  EXPECT_GT(Channel(green, 8), Channel(green, 16) + 40) << "the green shows";
  EXPECT_GT(Channel(green, 8), Channel(green, 0) + 30);
  EXPECT_GT(Channel(red, 16), Channel(red, 8) + 40) << "the red quarter shows";
  EXPECT_GT(Brightness(bar), Brightness(green) + 120) << "the white bar shows";

  // A quarter turn shows the side and part of the front; the back hides the display; the dusk
  // is darker than the day over the phone, yet not black.
  const auto mean = [&](const std::vector<uint32_t>& pixels) {
    long long sum = 0, count = 0;
    for (size_t i = 0; i < pixels.size(); ++i) {
      if (!phone[i]) continue;
      sum += Brightness(pixels[i]);
      ++count;
    }
    return count ? static_cast<double>(sum) / count : 0.0;
  };
  int frontLeft, frontRight, quarterLeft, quarterRight;
  Span(plain, kHeight / 2.0f, frontLeft, frontRight);
  Span(quarter, kHeight / 2.0f, quarterLeft, quarterRight);
  EXPECT_LT(quarterRight - quarterLeft, frontRight - frontLeft) << "narrower turned";
  EXPECT_GT(quarterRight - quarterLeft, 40);
  EXPECT_LT(Count(back, kScreenColour) + Count(back, kCornerColour), 50u) << "no screen through the back";
  std::printf("mean brightness over the phone: day %.1f, dusk %.1f\n", mean(front), mean(dusk));
  EXPECT_LT(mean(dusk), mean(front) * 0.85);
  EXPECT_GT(mean(dusk), 30.0);
}

// [SECTION] The programs against each other and against their formulas

// The outline's taps as the renderer fills them.
Com<Texture> TapsTexture(Device& device) {
  Com<Texture> taps(render::CreateTexture(device, kTapCount, 1, 1, Usage::None, Format::A32B32G32R32F, Pool::Managed));
  float table[kTapCount][4];
  TapTable(table);
  PixelLock lock;
  if (!taps || !lock.Level(taps.Get(), 0, Format::A32B32G32R32F, LockFlag::None) || !lock.CopyIn(table, sizeof table)) {
    return Com<Texture>();
  }
  lock.Unlock();
  return taps;
}

// Each program assembled from its instructions is taken by the device; where the compiler at
// hand takes the text too, the handset drawn with what it compiled is the handset drawn with
// what was assembled, within a small tolerance.
TEST_F(Handset3DOnWindows, EachProgramAssemblesAndMatchesWhatTheCompilerMakesOfItsText) {
  struct Program {
    const char* what;
    const char* text;
    const char* assembly;
    const char* profile;
    bool pixel;
  };
  const Program programs[3] = {{"vertex", kVertexShaderText, kVertexShaderAssembly, kVertexProfile, false},
                               {"surface", kSurfaceShaderText, kSurfaceShaderAssembly, kPixelProfile, true},
                               {"outline", kInkShaderText, kInkShaderAssembly, kPixelProfile, true}};
  Com<VertexShader> vertex[2];
  Com<PixelShader> pixel[2][2];
  bool compiled[3] = {};
  for (int i = 0; i < 3; ++i) {
    const Program& p = programs[i];
    std::vector<uint8_t> code;
    std::string reason;
    ASSERT_TRUE(ShaderCompiler::AssembleQuietly(p.assembly, kShaderSourceName, code, reason)) << p.what << ": " << reason;
    if (p.pixel) pixel[i - 1][0].Reset(render::CreatePixelShader(device_, code.data()));
    else vertex[0].Reset(render::CreateVertexShader(device_, code.data()));
    EXPECT_TRUE(p.pixel ? static_cast<bool>(pixel[i - 1][0]) : static_cast<bool>(vertex[0])) << p.what << " assembled";
    compiled[i] = ShaderCompiler::CompileQuietly(p.text, kShaderSourceName, p.profile, kShaderFlags, code, reason);
    std::printf("the %s program %s%s\n", p.what, compiled[i] ? "compiles" : "does not compile: ",
                compiled[i] ? "" : reason.c_str());
    if (!compiled[i]) continue;
    if (p.pixel) pixel[i - 1][1].Reset(render::CreatePixelShader(device_, code.data()));
    else vertex[1].Reset(render::CreateVertexShader(device_, code.data()));
  }
  const Com<Texture> taps = TapsTexture(device_);
  ASSERT_TRUE(taps);
  const Programs assembled{vertex[0].Get(), pixel[0][0].Get(), pixel[1][0].Get(), taps.Get()};
  const std::vector<uint32_t> reference = DrawShaded(Worn(0.15f), Day(), 1.0f, "", &assembled);
  ASSERT_FALSE(reference.empty());
  for (int i = 0; i < 3; ++i) {
    if (!compiled[i]) continue;
    Programs mixed = assembled;
    if (i == 0) mixed.vertex = vertex[1].Get();
    if (i == 1) mixed.surface = pixel[0][1].Get();
    if (i == 2) mixed.ink = pixel[1][1].Get();
    ASSERT_TRUE(mixed.vertex && mixed.surface && mixed.ink) << programs[i].what << ": the device takes it compiled";
    const std::vector<uint32_t> other = DrawShaded(Worn(0.15f), Day(), 1.0f, "", &mixed);
    ASSERT_EQ(other.size(), reference.size());
    size_t differing = 0;
    int most = 0;
    for (size_t k = 0; k < other.size(); ++k) {
      for (const int shift : {0, 8, 16}) most = std::max(most, std::abs(Channel(other[k], shift) - Channel(reference[k], shift)));
      differing += NearColour(other[k], reference[k], 6) ? 0 : 1;
    }
    std::printf("the %s program compiled against assembled: %zu pixels differ by more than 6, at most %d\n",
                programs[i].what, differing, most);
    EXPECT_LT(differing, other.size() / 500) << programs[i].what;
  }
}

// The outline's formula on the processor: over the model target the draw left, the nearest
// tap on the phone, the breathing edge and the ink it gives (the outline's scale 1, so each
// tap lands on a whole pixel).
struct InkFormula {
  const std::vector<uint32_t>& model;
  float seconds;

  static float Fraction(float v) { return v - std::floor(v); }
  // The hash's sine as the program takes it: its argument first brought into -pi..pi, the
  // lattice point's four corners as offsets from the first's dot product. The sine of
  // thousands, times 43758, keeps no digit two ways of rounding agree on: worked out the
  // program's way, most pixels agree.
  static float Sine(float x) { return std::sin(Fraction(x * 0.15915494f + 0.5f) * 6.2831853f - 3.1415927f); }
  static float Noise(float x, float y) {
    const float ix = std::floor(x), iy = std::floor(y), fx = x - ix, fy = y - iy;
    const float wx = fx * fx * (3 - 2 * fx), wy = fy * fy * (3 - 2 * fy);
    const float base = ix * 127.1f + iy * 311.7f;
    float h[4];
    const float corners[4] = {0.0f, 127.1f, 311.7f, 438.8f};
    for (int k = 0; k < 4; ++k) h[k] = Fraction(Sine(base + corners[k]) * 43758.5453123f);
    const float top = h[0] + (h[1] - h[0]) * wx, bottom = h[2] + (h[3] - h[2]) * wx;
    return top + (bottom - top) * wy;
  }
  float Alpha(int x, int y) const { return static_cast<float>(model[static_cast<size_t>(y) * kWidth + x] >> 24) / 255; }
  float Distance(int x, int y) const {
    float taps[kTapCount][4];
    TapTable(taps);
    float distance = 1e5f;
    for (const auto& tap : taps) {
      const int px = x + static_cast<int>(tap[0]), py = y + static_cast<int>(tap[1]);
      if (px < 0 || py < 0 || px >= static_cast<int>(kWidth) || py >= static_cast<int>(kHeight)) continue;
      if (Alpha(px, py) > 0.5f) distance = std::min(distance, tap[2]);
    }
    return Alpha(x, y) > 0 ? 0.0f : distance;
  }
  float Breath(int x, int y) const {
    return Noise((x + 0.5f) / 55 + 0.62f * seconds, (kHeight - (y + 0.5f)) / 55 - 0.37f * seconds);
  }
  static float Ink(float distance, float breath) {
    if (distance > 99999.0f) return 0.0f;
    const float edge = 5.4f * (0.68f + 1.35f * breath);
    const float u = std::clamp((distance - (edge - 0.9f)) / 1.8f, 0.0f, 1.0f);
    const float ink = 1 - u * u * (3 - 2 * u);
    return ink < 0.02f ? 0.0f : ink;
  }
};

// The outline the renderer drew, off the phone, against its formula: the ink's share of each
// pixel (black over the game) lies between what the narrowest and the widest breath give at
// its distance, and mostly matches the breath worked out here (the noise hashes sines of
// large numbers, which no two machines round alike).
TEST_F(Handset3DOnWindows, TheOutlineIsItsFormula) {
  ASSERT_TRUE(CreateShaders(device_));
  const std::vector<uint32_t> drawn = DrawShaded(Worn(0.15f), Day(), 1.0f, "");
  const std::vector<uint32_t> model = wintest::ReadTarget(device_, ModelTarget(), kWidth, kHeight);
  ASSERT_EQ(drawn.size(), kWidth * kHeight);
  ASSERT_EQ(model.size(), kWidth * kHeight);
  const InkFormula formula{model, kSeconds};
  const float backdrop = static_cast<float>(Brightness(kBackdrop));
  int compared = 0, bounded = 0, exact = 0, inked = 0;
  double error = 0;
  for (int y = 0; y < static_cast<int>(kHeight); ++y) {
    for (int x = 0; x < static_cast<int>(kWidth); ++x) {
      if (formula.Alpha(x, y) > 0) continue;
      const float distance = formula.Distance(x, y);
      if (distance > 99999.0f) continue;
      const float actual = 1 - static_cast<float>(Brightness(drawn[static_cast<size_t>(y) * kWidth + x])) / backdrop;
      const float expected = InkFormula::Ink(distance, formula.Breath(x, y));
      ++compared;
      inked += actual > 0.5f;
      bounded += actual >= InkFormula::Ink(distance, 0.0f) - 0.03f && actual <= InkFormula::Ink(distance, 1.0f) + 0.03f;
      exact += std::fabs(actual - expected) < 0.03f;
      error += std::fabs(actual - expected);
    }
  }
  std::printf("the outline against its formula: %d pixels, %d inked, %d bounded, %d exact, mean error %.4f\n",
              compared, inked, bounded, exact, compared ? error / compared : 0.0);
  EXPECT_GT(inked, 1000);
  EXPECT_GT(bounded, compared * 995 / 1000) << bounded << " of " << compared;
  EXPECT_GT(exact, compared * 9 / 10) << exact << " of " << compared;
}

// The surface program's formula on the processor, for a flat quad whose textures are each
// one texel (so every read is that texel): the normal, the pixel on the target and the
// texture coordinate are all it varies by.
struct Vec3 {
  float x, y, z;
};
Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(Vec3 a, float k) { return {a.x * k, a.y * k, a.z * k}; }
Vec3 operator*(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Normalise(Vec3 a) { return a * (1.0f / std::sqrt(Dot(a, a))); }
float Sat(float v) { return std::clamp(v, 0.0f, 1.0f); }
Vec3 Sat(Vec3 a) { return {Sat(a.x), Sat(a.y), Sat(a.z)}; }
Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
Vec3 Rgb(uint32_t c) { return {Channel(c, 16) / 255.0f, Channel(c, 8) / 255.0f, Channel(c, 0) / 255.0f}; }
float A(uint32_t c) { return static_cast<float>(c >> 24) / 255.0f; }
Vec3 V(const float c[4]) { return {c[0], c[1], c[2]}; }

struct SurfaceCase {
  const char* name;
  float constants[16][4];
  Vec3 normal;
  uint32_t albedo, environment, glass, wear, bend;
};

Vec3 Fresnel(Vec3 f0, Vec3 f90, float c) {
  const float k = 1 - c, k2 = k * k;
  return f0 + (f90 - f0) * (k2 * k2 * k);
}
float StripeCover(float a, float b, float k) {
  const auto part = [k](float v) { return std::floor(v) + Sat(3 * (v - std::floor(v)) - k); };
  return (part(b) - part(a)) / 3;
}
float LineCover(float a, float b) {
  const auto part = [](float v) { return std::floor(v) * 0.34f + std::max(v - std::floor(v) - 0.66f, 0.0f); };
  return part(b) - part(a);
}

// The colour at pixel (px, py) with texture coordinate (u, v), whose texel-per-pixel rate
// along x and y is per.
Vec3 SurfaceFormula(const SurfaceCase& c, float px, float py, float u, float v, float per) {
  const float (*k)[4] = c.constants;
  const float isScreen = k[6][0], isFront = k[6][3];
  const Vec3 axisRight = V(k[9]), axisUp = V(k[10]), axisOut = V(k[11]);
  Vec3 n = Normalise(c.normal);
  const float flat = isFront * (Dot(n, axisOut) >= 0.3f ? 1.0f : 0.0f);
  n = Normalise(Lerp(n, axisOut, flat));
  const float leanX = (Channel(c.bend, 16) / 255.0f - 0.5f * A(c.bend)) * 2 * k[15][0] * isFront;
  const float leanY = (Channel(c.bend, 8) / 255.0f - 0.5f * A(c.bend)) * 2 * k[15][0] * isFront;
  n = Normalise(n + (axisRight * leanX - axisUp * leanY) * k[15][2]);
  const Vec3 albedo = Rgb(c.albedo);
  const Vec3 view = Normalise({k[4][0] - px, py - k[4][1], k[4][2]});
  const Vec3 l = Normalise(V(k[0]));
  const Vec3 h = Normalise(l + view);
  const float ndl = Sat(Dot(n, l)), ndv = Sat(Dot(n, view));
  const float power = std::exp2(1 + 12 * k[5][1]);
  const Vec3 f0 = Lerp({0.06f, 0.06f, 0.06f}, albedo, k[5][2]);
  const Vec3 sun = V(k[1]) * k[1][3];
  const Vec3 glint = Fresnel(f0, {1, 1, 1}, Sat(Dot(h, view))) *
                     (std::pow(Sat(Dot(n, h)), power) * std::min((power + 8) / 8, 40.0f) * ndl * k[5][0]);
  const Vec3 ambient = V(k[2]);
  const Vec3 seen = Rgb(c.environment);
  const Vec3 studio = seen * (ambient + sun * 0.6f);
  Vec3 surroundings = Lerp(studio, seen, k[3][3]);
  surroundings = Lerp(ambient, surroundings, k[5][1]);
  const Vec3 fe = Fresnel(f0, {std::max(k[5][1], f0.x), std::max(k[5][1], f0.y), std::max(k[5][1], f0.z)}, ndv);
  Vec3 shine = glint * sun + fe * surroundings * (k[5][3] * k[3][2] * (1 + 1.5f * (1 - k[5][2])));
  shine = {1 - std::exp(-shine.x), 1 - std::exp(-shine.y), 1 - std::exp(-shine.z)};
  const float scratch = Channel(c.wear, 16) / 255.0f * k[13][0] * isFront;
  const float catchLight = std::pow(Sat(Dot(n, h)), k[13][1]) * ndl;
  shine = shine + (sun * (catchLight * k[13][2]) + (surroundings + ambient * 0.3f) * k[13][3]) * scratch;

  const Vec3 vl = {Dot(view, axisRight), Dot(view, axisUp), Dot(view, axisOut)};
  const float ptX = u * 320, ptY = v * 480;
  const float shiftX = -vl.x / std::max(vl.z, 0.5f) * 1.2f, shiftY = vl.y / std::max(vl.z, 0.5f) * 1.2f;
  const float edge = std::min({ptX - std::max(shiftX, 0.0f), ptY - std::max(shiftY, 0.0f),
                               320 - ptX - std::max(-shiftX, 0.0f), 480 - ptY - std::max(-shiftY, 0.0f)});
  const float cover = (0.55f + 0.45f * Sat(edge / 1.5f)) * Sat(edge + 1);
  const float tcX = u * k[8][0], tcY = v * k[8][1];
  const float big = Sat((0.75f - per) / 0.25f), span = std::max(per * 0.5f, 0.001f);
  const float s0 = StripeCover(tcX - span, tcX + span, 0), s1 = StripeCover(tcX - span, tcX + span, 1);
  const float s2 = StripeCover(tcX - span, tcX + span, 2);
  Vec3 fine = (Vec3{1, 0.8f, 0.8f} * s0 + Vec3{0.8f, 1, 0.8f} * s1 + Vec3{0.8f, 0.8f, 1} * s2) * (1 / (2 * span));
  fine = fine * (1 - 0.14f * LineCover(tcY - span, tcY + span) / (2 * span));
  const int column = static_cast<int>(px) % 3, row = static_cast<int>(py) % 3;
  Vec3 coarse = column == 0 ? Vec3{1, 0.8f, 0.8f} : column == 1 ? Vec3{0.8f, 1, 0.8f} : Vec3{0.8f, 0.8f, 1};
  coarse = coarse * (1.1f * (row >= 2 ? 0.86f : 1.0f));
  const Vec3 stripe = Lerp(coarse, fine, big);
  const Vec3 lit = ambient + sun * ndl;
  const Vec3 picture = albedo * (k[6][1] * cover) * Lerp({1, 1, 1}, stripe, k[8][2]) +
                       (Vec3{1, 1, 1} - fe) * Vec3{0.039f, 0.039f, 0.047f} * lit;
  const Vec3 screen = Sat(picture + shine);
  const Vec3 diffuse = (Vec3{1, 1, 1} - fe) * (1 - k[5][2]) * albedo * lit;
  Vec3 colour = Lerp(Sat(diffuse + shine), screen, isScreen);
  const Vec3 glass = Rgb(c.glass);
  colour = Lerp(colour, colour * (1 - A(c.glass)) + glass, k[6][2]);
  return colour;
}

// A quad of 96 x 64 pixels at (X0, Y0), its texture coordinates 0.3 to 0.7 across and down.
constexpr int kQuadX = 200, kQuadY = 300, kQuadW = 96, kQuadH = 64;
constexpr float kU0 = 0.3f, kU1 = 0.7f;

// A pass-through vertex program: the position as given, the normal and the texture
// coordinate on to the surface program.
const char* const kQuadProgram = R"(vs_3_0
def c20, 0.0, 1.0, 0.0, 0.0
dcl_position v0
dcl_normal v1
dcl_texcoord v2
dcl_position o0
dcl_texcoord0 o1.xyz
dcl_texcoord1 o2.xy
mov o0.xy, v0
mov o0.z, c20.x
mov o0.w, c20.y
mov o1.xyz, v1
mov o2.xy, v2
)";

SurfaceCase MakeCase(const char* name, const float material[4], const float part[4], float texelsAcross,
                     float texelsDown, Vec3 normal, uint32_t albedo, uint32_t glass, uint32_t wear, uint32_t bend,
                     bool live) {
  SurfaceCase c{name, {}, normal, albedo, 0xFFB8C0CC, glass, wear, bend};
  const float rows[16][4] = {
      {0.45f, 0.55f, 0.7f, 0},
      {1.0f, 0.95f, 0.86f, 0.9f},
      {0.3f, 0.3f, 0.34f, 1},
      {0.1f, -0.05f, 1.0f, live ? 1.0f : 0.0f},
      {kWidth / 2.0f, kHeight / 2.0f, 1.2f * kHeight, 0},
      {material[0], material[1], material[2], material[3]},
      {part[0], part[1], part[2], part[3]},
      {0, 0, 1, 1},
      {texelsAcross, texelsDown, 0.5f, 0},
      {0.96f, 0.0f, -0.28f, 0},
      {0.0f, 1.0f, 0.0f, 0},
      {0.28f, 0.0f, 0.96f, 0},
      {0, 0, 1, 1},
      {wear ? 1.0f : 0.0f, 6, 1.3f, 0.35f},
      {0.7f, 0.4f, 0, 0},
      {bend ? 1.0f : 0.0f, 0.03f, 0.9f, 0},
  };
  std::copy(&rows[0][0], &rows[0][0] + 64, &c.constants[0][0]);
  return c;
}

// The assembled surface program against its formula over a quad, for chrome in the sun,
// the front glass under drops with scratches, a bend and the live mirror view, and the
// display with its coarse and its fine stripes: every pixel within a few steps of 255.
TEST_F(Handset3DOnWindows, TheSurfaceProgramIsItsFormula) {
  std::vector<uint8_t> code;
  std::string reason;
  ASSERT_TRUE(ShaderCompiler::AssembleQuietly(kSurfaceShaderAssembly, kShaderSourceName, code, reason)) << reason;
  const Com<PixelShader> surface(render::CreatePixelShader(device_, code.data()));
  ASSERT_TRUE(ShaderCompiler::AssembleQuietly(kQuadProgram, "quad", code, reason)) << reason;
  const Com<VertexShader> quad(render::CreateVertexShader(device_, code.data()));
  const VertexElement elements[] = {{0, 3, 0}, {12, 3, 3}, {24, 2, 5}};
  const Com<VertexDecl> declaration(render::CreateVertexDecl(device_, elements, 3));
  ASSERT_TRUE(surface && quad && declaration);

  const float chrome[4] = {1.0f, 0.9f, 1, 1.0f}, glassy[4] = {1.0f, 0.95f, 0, 0.6f};
  const float metalPart[4] = {0, 1, 0, 0}, frontPart[4] = {0, 1, 1, 1}, screenPart[4] = {1, 0.9f, 0, 1};
  // Texels per pixel: 2 across and down for the coarse stripes, 0.5 for the fine ones.
  const float rate = kQuadW / (kU1 - kU0), rateDown = kQuadH / (kU1 - kU0);
  const SurfaceCase cases[] = {
      MakeCase("chrome in the sun", chrome, metalPart, 2 * rate, 2 * rateDown, {0.3f, 0.2f, 0.93f}, 0xFFB0B4BA, 0, 0,
               0, false),
      MakeCase("glass under drops, scratched, bent, mirroring the live view", glassy, frontPart, 2 * rate,
               2 * rateDown, {0.05f, -0.1f, 0.99f}, 0xFF101216, 0x80204060, 0xFF707070, 0xC0A05080, true),
      MakeCase("the display's coarse stripes", glassy, screenPart, 2 * rate, 2 * rateDown, {0.1f, 0.05f, 0.99f},
               0xFF30C060, 0, 0, 0, false),
      MakeCase("the display's fine stripes", glassy, screenPart, 0.5f * rate, 0.5f * rateDown, {0.1f, 0.05f, 0.99f},
               0xFF30C060, 0, 0, 0, false),
  };
  for (const SurfaceCase& c : cases) {
    Texture* textures[5] = {Plain(1, 1, {c.albedo}), Plain(1, 1, {c.environment}), Plain(1, 1, {c.glass}),
                            Plain(1, 1, {c.wear}), Plain(1, 1, {c.bend})};
    render::Clear(device_, ClearFlag::Target, kBackdrop, 1.0f, 0);
    render::BeginScene(device_);
    render::SetVertexShader(device_, quad.Get());
    render::SetPixelShader(device_, surface.Get());
    render::SetVertexDecl(device_, declaration.Get());
    render::SetRenderState(device_, RenderState::ZEnable, 0);
    render::SetRenderState(device_, RenderState::AlphaBlendEnable, 0);
    render::SetRenderState(device_, RenderState::CullMode, Cull::None);
    for (uint32_t stage = 0; stage < 5; ++stage) {
      render::SetTexture(device_, stage, textures[stage]);
      render::SetSamplerState(device_, stage, SamplerState::MinFilter, Filter::Point);
      render::SetSamplerState(device_, stage, SamplerState::MagFilter, Filter::Point);
      render::SetSamplerState(device_, stage, SamplerState::MipFilter, Filter::None);
    }
    render::SetPixelConstants(device_, 0, &c.constants[0][0], 16);
    // Corners half a pixel outside the pixels' middles, as the rasteriser places them.
    const auto clipX = [](float x) { return 2 * x / kWidth - 1; };
    const auto clipY = [](float y) { return 1 - 2 * y / kHeight; };
    const float x0 = clipX(kQuadX - 0.5f), x1 = clipX(kQuadX + kQuadW - 0.5f);
    const float y0 = clipY(kQuadY - 0.5f), y1 = clipY(kQuadY + kQuadH - 0.5f);
    const Vec3 n = c.normal;
    const float vertices[4][8] = {{x0, y0, 0, n.x, n.y, n.z, kU0, kU0},
                                  {x1, y0, 0, n.x, n.y, n.z, kU1, kU0},
                                  {x0, y1, 0, n.x, n.y, n.z, kU0, kU1},
                                  {x1, y1, 0, n.x, n.y, n.z, kU1, kU1}};
    EXPECT_TRUE(render::DrawUp(device_, Primitive::TriangleStrip, 2, vertices, sizeof vertices[0])) << c.name;
    render::EndScene(device_);
    render::SetVertexShader(device_, nullptr);
    render::SetPixelShader(device_, nullptr);
    const std::vector<uint32_t> pixels = wintest::ReadTarget(device_, game_.Get(), kWidth, kHeight);
    ASSERT_EQ(pixels.size(), kWidth * kHeight);
    const float per = c.constants[8][0] * (kU1 - kU0) / kQuadW;
    int matched = 0, most = 0;
    for (int y = kQuadY; y < kQuadY + kQuadH; ++y) {
      for (int x = kQuadX; x < kQuadX + kQuadW; ++x) {
        const float u = kU0 + (x - kQuadX + 0.5f) / kQuadW * (kU1 - kU0);
        const float v = kU0 + (y - kQuadY + 0.5f) / kQuadH * (kU1 - kU0);
        const Vec3 expected = SurfaceFormula(c, static_cast<float>(x), static_cast<float>(y), u, v, per);
        const uint32_t actual = At(pixels, static_cast<float>(x), static_cast<float>(y));
        const int errors[3] = {std::abs(Channel(actual, 16) - static_cast<int>(std::lround(expected.x * 255))),
                               std::abs(Channel(actual, 8) - static_cast<int>(std::lround(expected.y * 255))),
                               std::abs(Channel(actual, 0) - static_cast<int>(std::lround(expected.z * 255)))};
        const int worst = std::max({errors[0], errors[1], errors[2]});
        most = std::max(most, worst);
        matched += worst <= 3 ? 1 : 0;
      }
    }
    const uint32_t middle = At(pixels, kQuadX + kQuadW / 2.0f, kQuadY + kQuadH / 2.0f);
    std::printf("%s: %d of %d pixels within 3 of the formula, at most %d off; the middle %08X\n", c.name, matched,
                kQuadW * kQuadH, most, middle);
    EXPECT_GT(matched, kQuadW * kQuadH * 98 / 100) << c.name;
  }
}

}  // namespace
}  // namespace Handset3DWinTests
