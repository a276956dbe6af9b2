// The flat handset on a real Direct3D 9 device (wine's, on Xvfb and Mesa): its lighting
// shader made through the seam (compiled, or where the compiler cannot make it, as under
// Wine 8, assembled from its instructions) and run, the passes drawn into a render target of
// a device of our own and read back. The pass's quad, blending and states are checked with a
// shader that paints its texture coordinate; a handset of a roof-shaped normal map shows the
// light's side and the formula's diffuse light, and the real handset (its four pictures
// rendered by the texture-set generator) is kept as pictures for people, lit from either
// side, with a painted screen under the display pass. The body plainly tinted as the game
// draws it without the shader; the frozen camera picture's copy and its texture drawn back
// over the screen, under a real reset too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "phone/shell/CameraSnapshot.h"
#include "phone/shell/HandsetLight.h"
#include "phone/shell/PhoneHud.h"
#include "phone/shell/PhoneLightShader.h"
#include "render/DefaultPool.h"
#include "render/RenderDevice.h"
#include "render/ShaderCompiler.h"
#include "tests/win/Pictures.h"

namespace HandsetWinTests {
namespace {

using render::Com, render::Device, render::Format, render::PixelShader, render::Pool, render::PoolHeld,
    render::Primitive, render::RenderState, render::SamplerState, render::StageState, render::Surface, render::Texture;
namespace Address = render::Address;
namespace Blend = render::Blend;
namespace ClearFlag = render::ClearFlag;
namespace Cull = render::Cull;
namespace Filter = render::Filter;
namespace Fvf = render::Fvf;
namespace StageArg = render::StageArg;
namespace StageOp = render::StageOp;
namespace Usage = render::Usage;
using wintest::Channel;
using wintest::NearColour;

constexpr uint32_t kWidth = 288, kHeight = 560;
// The handset's picture on the target: 256 wide and twice as tall.
constexpr PhoneLightShader::Rect kHandset{16, 24, 256, 512};
constexpr uint32_t kBackdrop = 0xFF3B4252;  // the simulated game's world behind the HUD

struct TexturedVertex {  // XyzRhw | Diffuse | Tex1
  float x, y, z, rhw;
  uint32_t colour;
  float u, v;
};

int Luminance(uint32_t pixel) { return Channel(pixel, 16) * 3 + Channel(pixel, 8) * 6 + Channel(pixel, 0); }

// Light from one side, a little above and before the handset.
PhoneHud::LightRecord LightFrom(float side) {
  PhoneHud::LightRecord light;
  const float direction[4] = {side * 0.8f, 0.3f, 0.5f, 0.0f};
  for (int i = 0; i < 4; ++i) light.direction[i] = direction[i];
  const float sun[4] = {1.0f, 0.95f, 0.86f, 1.0f};
  const float ambient[4] = {0.25f, 0.25f, 0.28f, 0.0f};
  const float environment[4] = {0.1f, 0.0f, 1.0f, 0.0f};
  for (int i = 0; i < 4; ++i) {
    light.sun[i] = sun[i];
    light.ambient[i] = ambient[i];
    light.environment[i] = environment[i];
  }
  light.valid = true;
  return light;
}

// The colour the formula gives a material without gloss, metal or mirror: no shine, and
// (1 - 0.06) of the albedo lit by the ambient and the sun as the normal faces it.
uint32_t Diffuse(uint32_t albedo, uint32_t normal, const PhoneHud::LightRecord& light) {
  const float nx = Channel(normal, 16) / 255.0f * 2 - 1, ny = Channel(normal, 8) / 255.0f * 2 - 1;
  const float nz = std::sqrt(std::max(0.0f, 1 - nx * nx - ny * ny));
  const float* d = light.direction;
  const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  const float ndl = std::clamp((nx * d[0] + ny * d[1] + nz * d[2]) / length, 0.0f, 1.0f);
  uint32_t out = 0xFF000000;
  for (int k = 0; k < 3; ++k) {
    const int shift = 16 - 8 * k;
    const float value = 0.94f * Channel(albedo, shift) / 255 * (light.ambient[k] + light.sun[k] * light.sun[3] * ndl);
    out |= static_cast<uint32_t>(std::clamp(std::lround(value * 255), 0L, 255L)) << shift;
  }
  return out;
}

class HandsetOnWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RenderDevice::CreateOwn(device_, kWidth, kHeight)) << "no Direct3D 9 device: is a display there?";
    target_.Adopt(device_, render::CreateTexture(device_, kWidth, kHeight, 1, Usage::RenderTarget, Format::A8R8G8B8,
                                                 Pool::Default));
    Com<Surface> surface(render::SurfaceLevel(target_.Get(), 0));
    ASSERT_TRUE(surface && render::SetRenderTarget(device_, 0, surface.Get()));
    ASSERT_TRUE(ShaderCompiler::Available()) << "wine's d3dcompiler_47.dll";
  }
  // The shader of the run, as the handset makes it.
  bool MakeShader() {
    shader_.Reset(PhoneLightShader::Create(device_));
    return static_cast<bool>(shader_);
  }
  void TearDown() override {
    for (Com<Texture>& texture : textures_) texture.Reset();
    shader_.Reset();
    target_.Reset();
    CameraSnapshot::Release();
    RenderDevice::DestroyOwn(device_);
  }

  // A texture of the test's, held until the test ends.
  Texture* Keep(Com<Texture> texture) {
    if (!texture) return nullptr;
    textures_.push_back(std::move(texture));
    return textures_.back().Get();
  }
  Texture* Upload(const Txd::Texture& picture) { return Keep(wintest::Upload(device_, picture)); }
  Texture* Plain(uint32_t width, uint32_t height, const std::vector<uint32_t>& pixels) {
    return Keep(wintest::Upload(device_, width, height, pixels));
  }

  // The real handset's four pictures, from the dictionary the build rendered for this test.
  bool LoadHandset(PhoneLightShader::Textures& out) {
    Txd::Dictionary dictionary;
    if (!wintest::ReadDictionary(OSTRELLE_HANDSET_TXD, dictionary)) return false;
    for (const Txd::Texture& picture : dictionary.textures) {
      Texture* texture = Upload(picture);
      if (picture.name == "body") out.albedo = texture;
      if (picture.name == "phone_normal") out.normals = texture;
      if (picture.name == "phone_material") out.material = texture;
      if (picture.name == "phone_env") out.environment = texture;
    }
    return out.albedo && out.normals && out.material && out.environment;
  }

  bool Pass(const PhoneLightShader::Textures& textures, bool display, const PhoneHud::LightRecord& light) {
    render::BeginScene(device_);
    const bool drawn = PhoneLightShader::Draw(device_, shader_.Get(), textures, display, kHandset, light, kWidth, kHeight);
    render::EndScene(device_);
    return drawn;
  }

  void Fill(float left, float top, float right, float bottom, uint32_t topColour, uint32_t bottomColour) {
    render::BeginScene(device_);
    render::SetRenderState(device_, RenderState::AlphaBlendEnable, 0);
    render::SetRenderState(device_, RenderState::CullMode, Cull::None);
    render::SetRenderState(device_, RenderState::Lighting, 0);
    wintest::ColourQuad(device_, left, top, right, bottom, topColour, bottomColour);
    render::EndScene(device_);
  }

  // The body as the game's sprite draws it without the shader: its picture tinted (the
  // texture's colour times the vertex colour), blended over the screen by its alpha.
  void TintedSprite(Texture* body, uint32_t tint) {
    const float x0 = kHandset.left - 0.5f, y0 = kHandset.top - 0.5f;
    const float x1 = x0 + kHandset.width, y1 = y0 + kHandset.height;
    const TexturedVertex quad[4] = {
        {x0, y0, 0, 1, tint, 0, 0}, {x1, y0, 0, 1, tint, 1, 0}, {x0, y1, 0, 1, tint, 0, 1}, {x1, y1, 0, 1, tint, 1, 1}};
    render::BeginScene(device_);
    render::SetFvf(device_, Fvf::XyzRhw | Fvf::Diffuse | Fvf::Tex1);
    render::SetTexture(device_, 0, body);
    render::SetStageState(device_, 0, StageState::ColorOp, StageOp::Modulate);
    render::SetStageState(device_, 0, StageState::ColorArg1, StageArg::Texture);
    render::SetStageState(device_, 0, StageState::ColorArg2, StageArg::Diffuse);
    render::SetStageState(device_, 0, StageState::AlphaOp, StageOp::Modulate);
    render::SetStageState(device_, 0, StageState::AlphaArg1, StageArg::Texture);
    render::SetStageState(device_, 0, StageState::AlphaArg2, StageArg::Diffuse);
    render::SetSamplerState(device_, 0, SamplerState::MinFilter, Filter::Linear);
    render::SetSamplerState(device_, 0, SamplerState::MagFilter, Filter::Linear);
    render::SetSamplerState(device_, 0, SamplerState::MipFilter, Filter::Linear);
    render::SetRenderState(device_, RenderState::AlphaBlendEnable, 1);
    render::SetRenderState(device_, RenderState::SrcBlend, Blend::SrcAlpha);
    render::SetRenderState(device_, RenderState::DestBlend, Blend::InvSrcAlpha);
    EXPECT_TRUE(render::DrawUp(device_, Primitive::TriangleStrip, 2, quad, sizeof(TexturedVertex)));
    render::EndScene(device_);
  }

  // The target as GetRenderTargetData hands it over, kept as a picture under name.
  std::vector<uint32_t> ReadBack(const std::string& name) {
    const std::vector<uint32_t> pixels = wintest::ReadTarget(device_, target_.Get(), kWidth, kHeight);
    if (pixels.empty()) return pixels;
    EXPECT_TRUE(wintest::SavePicture(name, kWidth, kHeight, pixels)) << name;
    std::printf("picture build/win64/pictures/%s.png\n", name.c_str());
    return pixels;
  }
  static uint32_t At(const std::vector<uint32_t>& pixels, uint32_t x, uint32_t y) { return pixels[y * kWidth + x]; }
  // A point of the handset's picture (fractions of it) on the target.
  static uint32_t AtHandset(const std::vector<uint32_t>& pixels, float u, float v) {
    return At(pixels, static_cast<uint32_t>(kHandset.left + u * kHandset.width),
              static_cast<uint32_t>(kHandset.top + v * kHandset.height));
  }

  // The brightness of the handset's left and right rims over the rows of its middle: per
  // row, the first few pixels that are no longer the backdrop from either side.
  static void Rims(const std::vector<uint32_t>& pixels, long& left, long& right) {
    left = right = 0;
    constexpr int kRim = 3;
    const auto top = static_cast<uint32_t>(kHandset.top);
    for (uint32_t y = top + 150; y < top + 350; ++y) {
      uint32_t x0 = 0, x1 = kWidth - 1;
      while (x0 < kWidth / 2 && NearColour(At(pixels, x0, y), kBackdrop, 6)) ++x0;
      while (x1 > kWidth / 2 && NearColour(At(pixels, x1, y), kBackdrop, 6)) --x1;
      for (int i = 1; i <= kRim; ++i) {
        left += Luminance(At(pixels, x0 + i, y));
        right += Luminance(At(pixels, x1 - i, y));
      }
    }
  }

  Device device_;
  PoolHeld<Texture> target_;
  Com<PixelShader> shader_;
  std::vector<Com<Texture>> textures_;
};

// The handset makes its shader through the seam's compiler with the first profile that
// compiles; where none does, the compiler's reason names the shader's source and the shader
// is assembled from its instructions instead (Wine 8's compiler has no tex2D, so there the
// lit passes below run the assembled shader).
TEST_F(HandsetOnWindows, TheShaderIsMadeOrTheCompilerSaysWhyNot) {
  std::vector<uint8_t> code;
  std::string reason;
  const char* taken = nullptr;
  for (const char* profile : PhoneLightShader::kProfiles) {
    if (ShaderCompiler::CompileQuietly(PhoneLightShader::kText, PhoneLightShader::kSourceName, profile, 0, code,
                                       reason)) {
      taken = profile;
      break;
    }
    std::printf("the lighting shader for %s: %s\n", profile, reason.c_str());
    EXPECT_NE(reason.find(PhoneLightShader::kSourceName), std::string::npos) << reason;
  }
  if (!taken) {
    ASSERT_TRUE(ShaderCompiler::AssembleQuietly(PhoneLightShader::kAssembly, PhoneLightShader::kSourceName, code,
                                                reason))
        << reason;
    EXPECT_TRUE(MakeShader()) << "no profile compiles: the assembled shader";
    std::printf("no profile compiles the lighting shader: it is assembled\n");
    return;
  }
  std::printf("the lighting shader compiles for %s\n", taken);
  EXPECT_TRUE(MakeShader()) << "the device takes it";
}

// The pass's quad and blending on the device, with a shader that paints the texture
// coordinate (one every compiler here writes truly): the quad covers the handset's rectangle
// texel on pixel, the body pass lays its colour over the screen, the display pass adds its
// colour to what is there, and the device's states are as they were after either pass.
TEST_F(HandsetOnWindows, ThePassCoversTheHandsetsRectangleAndPutsTheStatesBack) {
  const char* const kCoordinates =
      "float4 main(float2 uv : TEXCOORD0) : COLOR0 { float4 o; o.r = uv.x; o.g = uv.y; o.b = 0; o.a = 1; return o; }";
  shader_.Reset(ShaderCompiler::CreatePixel(device_, kCoordinates, "coordinates", "ps_2_0", 0));
  ASSERT_TRUE(shader_);
  PhoneLightShader::Textures textures;
  ASSERT_TRUE(LoadHandset(textures));
  render::SetRenderState(device_, RenderState::AlphaBlendEnable, 0);
  render::SetRenderState(device_, RenderState::ZEnable, 1);
  render::SetRenderState(device_, RenderState::SrcBlend, Blend::Zero);
  render::SetSamplerState(device_, 3, SamplerState::AddressU, Address::Mirror);
  for (const bool display : {false, true}) {
    render::Clear(device_, ClearFlag::Target, kBackdrop, 1.0f, 0);
    ASSERT_TRUE(Pass(textures, display, LightFrom(-1)));
    EXPECT_EQ(render::GetRenderState(device_, RenderState::AlphaBlendEnable), 0u);
    EXPECT_EQ(render::GetRenderState(device_, RenderState::ZEnable), 1u);
    EXPECT_EQ(render::GetRenderState(device_, RenderState::SrcBlend), Blend::Zero);
    EXPECT_EQ(render::GetSamplerState(device_, 3, SamplerState::AddressU), Address::Mirror);
    const std::vector<uint32_t> pixels = ReadBack(display ? "handset-pass-display" : "handset-pass-body");
    ASSERT_EQ(pixels.size(), kWidth * kHeight);
    // Pixel (i, j) of the rectangle samples (i + 0.5, j + 0.5) / size.
    const auto expected = [&](uint32_t i, uint32_t j) {
      const int red = static_cast<int>((i + 0.5f) / kHandset.width * 255 + 0.5f);
      const int green = static_cast<int>((j + 0.5f) / kHandset.height * 255 + 0.5f);
      const int under[3] = {Channel(kBackdrop, 16), Channel(kBackdrop, 8), Channel(kBackdrop, 0)};
      return display ? std::min(255, red + under[0]) << 16 | std::min(255, green + under[1]) << 8 | under[2]
                     : red << 16 | green << 8;
    };
    const auto left = static_cast<uint32_t>(kHandset.left), top = static_cast<uint32_t>(kHandset.top);
    for (const auto& [i, j] : {std::pair<uint32_t, uint32_t>{0, 0}, {255, 511}, {64, 384}, {200, 100}}) {
      EXPECT_TRUE(NearColour(At(pixels, left + i, top + j), 0xFF000000u | expected(i, j), 2))
          << (display ? "display" : "body") << " pass at " << i << ", " << j;
    }
    EXPECT_TRUE(NearColour(At(pixels, left - 1, top + 100), kBackdrop, 0));
    EXPECT_TRUE(NearColour(At(pixels, left + 256, top + 100), kBackdrop, 0));
    EXPECT_TRUE(NearColour(At(pixels, left + 100, top - 1), kBackdrop, 0));
    EXPECT_TRUE(NearColour(At(pixels, left + 100, top + 512), kBackdrop, 0));
  }
}

// A grey handset whose left half leans left and right half right: the half facing the light
// is the brighter one, on either side, and the shine-free material leaves just the diffuse
// light, within a few levels of what the formula gives.
TEST_F(HandsetOnWindows, TheHalfFacingTheSunIsTheBrighterOne) {
  ASSERT_TRUE(MakeShader()) << "compiled or assembled";
  std::vector<uint32_t> normals(16 * 8);
  for (uint32_t i = 0; i < normals.size(); ++i) normals[i] = i % 16 < 8 ? 0xFF2E8000 : 0xFFD28000;  // x -0.64 / +0.65
  PhoneLightShader::Textures textures;
  textures.albedo = Plain(16, 8, std::vector<uint32_t>(16 * 8, 0xFF808080));
  textures.normals = Plain(16, 8, normals);
  textures.material = Plain(16, 8, std::vector<uint32_t>(16 * 8, 0x00000000));  // no gloss, metal or mirror
  textures.environment = Plain(8, 4, std::vector<uint32_t>(8 * 4, 0xFFFFFFFF));
  ASSERT_TRUE(textures.albedo && textures.normals && textures.material && textures.environment);
  long brighter[2] = {};
  for (const float side : {-1.0f, 1.0f}) {
    render::Clear(device_, ClearFlag::Target, kBackdrop, 1.0f, 0);
    ASSERT_TRUE(Pass(textures, false, LightFrom(side)));
    const std::vector<uint32_t> pixels = ReadBack(side < 0 ? "handset-roof-lit-left" : "handset-roof-lit-right");
    ASSERT_EQ(pixels.size(), kWidth * kHeight);
    const int left = Luminance(AtHandset(pixels, 0.25f, 0.5f)), right = Luminance(AtHandset(pixels, 0.75f, 0.5f));
    brighter[side > 0] = right - left;
    EXPECT_TRUE(NearColour(AtHandset(pixels, 0.25f, 0.5f), Diffuse(0xFF808080, 0xFF2E8000, LightFrom(side)), 3));
    EXPECT_TRUE(NearColour(AtHandset(pixels, 0.75f, 0.5f), Diffuse(0xFF808080, 0xFFD28000, LightFrom(side)), 3));
    // Outside the handset's picture nothing changed.
    EXPECT_TRUE(NearColour(At(pixels, 4, 4), kBackdrop, 0));
  }
  EXPECT_LT(brighter[0], -200) << "lit from the left, the left half is brighter";
  EXPECT_GT(brighter[1], 200) << "lit from the right, the right half is brighter";
}

// The real handset lit from the left and from the right: its left rim shines in the first
// picture and its right rim in the second, and the corners of its picture stay clear.
TEST_F(HandsetOnWindows, TheRealHandsetCatchesTheLightOnTheRimFacingIt) {
  ASSERT_TRUE(MakeShader()) << "compiled or assembled";
  PhoneLightShader::Textures textures;
  ASSERT_TRUE(LoadHandset(textures));
  long rims[2][2] = {};
  for (const float side : {-1.0f, 1.0f}) {
    render::Clear(device_, ClearFlag::Target, kBackdrop, 1.0f, 0);
    ASSERT_TRUE(Pass(textures, false, LightFrom(side)));
    const std::vector<uint32_t> pixels = ReadBack(side < 0 ? "handset-lit-left" : "handset-lit-right");
    ASSERT_EQ(pixels.size(), kWidth * kHeight);
    Rims(pixels, rims[side > 0][0], rims[side > 0][1]);
    EXPECT_TRUE(NearColour(AtHandset(pixels, 0.01f, 0.99f), kBackdrop, 2)) << "the shadow's room is clear";
    EXPECT_FALSE(NearColour(AtHandset(pixels, 0.5f, 0.4f), kBackdrop, 6)) << "the handset is there";
  }
  EXPECT_GT(rims[0][0] - rims[0][1], rims[1][0] - rims[1][1] + 300)
      << "the left rim against the right one is brighter lit from the left than from the right";
}

// The frame is chrome: it takes no diffuse light and shows what it mirrors. Lit from either
// side, or by a sun low at dusk, each rim stays bright, well within reach of the plain
// sprite's rim as the game would draw it in the same light (the picture's own colour,
// tinted by the handset's light), instead of going dark where the rim turns away.
TEST_F(HandsetOnWindows, TheLitRimsKeepTheirChrome) {
  ASSERT_TRUE(MakeShader()) << "compiled or assembled";
  PhoneLightShader::Textures textures;
  ASSERT_TRUE(LoadHandset(textures));
  PhoneHud::LightRecord dusk = LightFrom(-1);
  dusk.sun[3] = 0.25f;
  for (int i = 0; i < 3; ++i) dusk.ambient[i] = 0.12f;
  const std::pair<const char*, PhoneHud::LightRecord> lights[] = {
      {"handset-chrome-left", LightFrom(-1)}, {"handset-chrome-right", LightFrom(1)}, {"handset-chrome-dusk", dusk}};
  for (const auto& [name, light] : lights) {
    float tint[3] = {0, 0, 0};
    HandsetLight::Smooth(tint, light, 1.0f);
    render::Clear(device_, ClearFlag::Target, kBackdrop, 1.0f, 0);
    TintedSprite(textures.albedo, HandsetLight::TintColour(tint));
    const std::vector<uint32_t> plain = ReadBack(std::string(name) + "-plain");
    render::Clear(device_, ClearFlag::Target, kBackdrop, 1.0f, 0);
    ASSERT_TRUE(Pass(textures, false, light));
    const std::vector<uint32_t> lit = ReadBack(name);
    ASSERT_EQ(plain.size(), kWidth * kHeight);
    ASSERT_EQ(lit.size(), kWidth * kHeight);
    long plainRims[2], rims[2];
    Rims(plain, plainRims[0], plainRims[1]);
    Rims(lit, rims[0], rims[1]);
    const double left = static_cast<double>(rims[0]) / plainRims[0], right = static_cast<double>(rims[1]) / plainRims[1];
    std::printf("%s: the lit rims against the plain ones: left %.2f, right %.2f\n", name, left, right);
    EXPECT_GT(left, 0.4) << name;
    EXPECT_GT(right, 0.4) << name;
    EXPECT_LT(left, 1.6) << name;
    EXPECT_LT(right, 1.6) << name;
  }
}

// The whole flat handset: body, a screen painted on its display, then the display pass.
// Inside the display the painted screen shows, darkened only at the print's edge; outside
// it the body is untouched by the pass.
TEST_F(HandsetOnWindows, TheDisplayPassDarkensThePrintsEdgeAndLeavesTheBodyAlone) {
  ASSERT_TRUE(MakeShader()) << "compiled or assembled";
  PhoneLightShader::Textures textures;
  ASSERT_TRUE(LoadHandset(textures));
  const PhoneHud::LightRecord light = LightFrom(-0.5f);
  render::Clear(device_, ClearFlag::Target, kBackdrop, 1.0f, 0);
  ASSERT_TRUE(Pass(textures, false, light));
  const float* window = PhoneLightShader::kDisplayWindow;
  const float left = kHandset.left + window[0] * kHandset.width, top = kHandset.top + window[1] * kHandset.height;
  const float right = kHandset.left + window[2] * kHandset.width, bottom = kHandset.top + window[3] * kHandset.height;
  Fill(left, top, right, bottom, 0xFF7AA9DE, 0xFF4F86C6);  // the screen: the band's blues
  const std::vector<uint32_t> before = ReadBack("handset-screen-before-glass");
  ASSERT_TRUE(Pass(textures, true, light));
  const std::vector<uint32_t> after = ReadBack("handset-with-screen");
  ASSERT_EQ(after.size(), kWidth * kHeight);
  const uint32_t midX = static_cast<uint32_t>((left + right) / 2), midY = static_cast<uint32_t>((top + bottom) / 2);
  // Mid-screen: the painted screen, perhaps a faint glint on it, never darker. The display's
  // first pixel column lies under the print's shadow: darker against the middle by a good part.
  const auto change = [&](uint32_t x, uint32_t y) {
    return static_cast<double>(Luminance(At(after, x, y))) / std::max(1, Luminance(At(before, x, y)));
  };
  const uint32_t edgeX = static_cast<uint32_t>(left + 0.5f);
  EXPECT_GE(change(midX, midY), 0.97);
  EXPECT_LT(change(edgeX, midY), change(midX, midY) - 0.1);
  // The body beside the display and below it is as the body pass left it.
  EXPECT_TRUE(NearColour(At(after, midX, static_cast<uint32_t>(bottom + 30)),
                         At(before, midX, static_cast<uint32_t>(bottom + 30)), 2));
  EXPECT_TRUE(NearColour(At(after, 4, 4), kBackdrop, 0));
}

// Without a shader the pass draws nothing and says so; the game's sprite then draws the body
// tinted with the handset's light, here the dim light of a dusk.
TEST_F(HandsetOnWindows, WithoutTheShaderTheBodyIsDrawnPlainlyTinted) {
  PhoneLightShader::Textures textures;
  ASSERT_TRUE(LoadHandset(textures));
  render::Clear(device_, ClearFlag::Target, kBackdrop, 1.0f, 0);
  render::BeginScene(device_);
  EXPECT_FALSE(PhoneLightShader::Draw(device_, nullptr, textures, false, kHandset, LightFrom(-1), kWidth, kHeight));
  render::EndScene(device_);
  const std::vector<uint32_t> untouched = ReadBack("handset-no-shader");
  ASSERT_EQ(untouched.size(), kWidth * kHeight);
  for (uint32_t pixel : untouched) ASSERT_EQ(pixel, kBackdrop);

  const float full[3] = {1, 1, 1}, dusk[3] = {0.6f, 0.5f, 0.45f};
  TintedSprite(textures.albedo, HandsetLight::TintColour(full));
  const std::vector<uint32_t> plain = ReadBack("handset-plain");
  render::Clear(device_, ClearFlag::Target, kBackdrop, 1.0f, 0);
  TintedSprite(textures.albedo, HandsetLight::TintColour(dusk));
  const std::vector<uint32_t> tinted = ReadBack("handset-plain-dusk");
  ASSERT_EQ(tinted.size(), kWidth * kHeight);
  // Each channel is the plain one times its factor: at the body's brightest pixel.
  size_t brightest = 0;
  for (size_t i = 0; i < plain.size(); ++i) {
    if (Luminance(plain[i]) > Luminance(plain[brightest])) brightest = i;
  }
  const uint32_t p = plain[brightest], t = tinted[brightest];
  ASSERT_GT(Channel(p, 16), 100) << "a bright part of the body";
  EXPECT_NEAR(Channel(t, 16), Channel(p, 16) * 0.6, 3);
  EXPECT_NEAR(Channel(t, 8), Channel(p, 8) * 0.5, 3);
  EXPECT_NEAR(Channel(t, 0), Channel(p, 0) * 0.45, 3);
}

// A texture over a rectangle with its own states, leaving the device's as they were.
TEST_F(HandsetOnWindows, ATextureQuadCoversItsRectangleAndPutsTheStatesBack) {
  Texture* texture = Plain(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF});
  ASSERT_NE(texture, nullptr);
  render::Clear(device_, ClearFlag::Target, kBackdrop, 1.0f, 0);
  render::SetRenderState(device_, RenderState::AlphaBlendEnable, 1);
  render::SetRenderState(device_, RenderState::ZEnable, 1);
  render::SetSamplerState(device_, 0, SamplerState::MagFilter, Filter::Point);
  render::SetSamplerState(device_, 0, SamplerState::MinFilter, Filter::Point);
  render::BeginScene(device_);
  PhoneHud::DrawTextureQuad(device_, texture, 40, 40, 240, 240);
  render::EndScene(device_);
  EXPECT_EQ(render::GetRenderState(device_, RenderState::AlphaBlendEnable), 1u);
  EXPECT_EQ(render::GetRenderState(device_, RenderState::ZEnable), 1u);
  EXPECT_EQ(render::GetSamplerState(device_, 0, SamplerState::MagFilter), Filter::Point);
  const std::vector<uint32_t> pixels = ReadBack("handset-texture-quad");
  ASSERT_EQ(pixels.size(), kWidth * kHeight);
  EXPECT_TRUE(NearColour(At(pixels, 45, 45), 0xFFFF0000, 8));
  EXPECT_TRUE(NearColour(At(pixels, 235, 45), 0xFF00FF00, 8));
  EXPECT_TRUE(NearColour(At(pixels, 45, 235), 0xFF0000FF, 8));
  EXPECT_TRUE(NearColour(At(pixels, 235, 235), 0xFFFFFFFF, 8));
  EXPECT_TRUE(NearColour(At(pixels, 20, 20), kBackdrop, 0));
  EXPECT_TRUE(NearColour(At(pixels, 260, 260), kBackdrop, 0));
}

// The shutter's copy of the screen, the phone drawn over it: a default-pool texture that
// holds the screen as it was, drawn back over the whole screen while the picture is kept,
// and dropped by a reset of the device, which then succeeds.
TEST_F(HandsetOnWindows, TheFrozenPictureIsTheScreenAsItWasAndAResetDropsIt) {
  render::Clear(device_, ClearFlag::Target, kBackdrop, 1.0f, 0);
  Fill(100, 100, 200, 300, 0xFFE0C040, 0xFFE0C040);
  ASSERT_TRUE(CameraSnapshot::Capture(device_));
  ASSERT_NE(CameraSnapshot::Texture(), nullptr);
  render::Clear(device_, ClearFlag::Target, 0xFF000000, 1.0f, 0);
  render::BeginScene(device_);
  PhoneHud::DrawTextureQuad(device_, CameraSnapshot::Texture(), 0, 0, kWidth, kHeight);
  render::EndScene(device_);
  const std::vector<uint32_t> pixels = ReadBack("handset-frozen-picture");
  ASSERT_EQ(pixels.size(), kWidth * kHeight);
  EXPECT_TRUE(NearColour(At(pixels, 150, 200), 0xFFE0C040, 2));
  EXPECT_TRUE(NearColour(At(pixels, 20, 20), kBackdrop, 2));

  ASSERT_TRUE(RenderDevice::ResetOwn(device_, kWidth, kHeight)) << "nothing of ours in the default pool";
  EXPECT_EQ(CameraSnapshot::Texture(), nullptr);
  EXPECT_EQ(DefaultPool::Count(device_), 0u);
}

}  // namespace
}  // namespace HandsetWinTests
