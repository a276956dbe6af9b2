// The radar panel composited on a real Direct3D 9 device (wine's, on Xvfb and Mesa) standing
// for the game's: a 1280 x 896 screen painted with a known pattern of stripes, then the
// panel drawn over it inside a state block as the background export does, and the pixels
// read back. Outside the rounded ring nothing changes; inside, a flat capture shows at 80 %
// over a blurred copy of the stripes; the border is lighter; the discs lie where the
// markers say, in their colours; the emblem, or the three dots while a route is on its way;
// and the device's states are what they were. The pictures are kept under pictures/.
//
// Index
//   [SECTION] The screen, the pattern and the capture
//   [SECTION] The panel over the pattern
//   [SECTION] Status: the emblem and the dots
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "radar3d/Capture.h"
#include "radar3d/CaptureState.h"
#include "radar3d/Composite.h"
#include "radar3d/MapsSetup.h"
#include "radar3d/Navigation.h"
#include "radar3d/PanelProjection.h"
#include "render/DefaultPool.h"
#include "render/PixelLock.h"
#include "render/RenderDevice.h"
#include "render/StateBlockGuard.h"
#include "tests/shared/RoadFixtures.h"
#include "tests/win/Pictures.h"

namespace RadarPanelWinTests {
namespace {

using render::Com, render::Device, render::Format, render::Pool, render::PoolHeld, render::RenderState,
    render::SamplerState, render::StageState, render::Surface, render::Texture, render::Viewport;
namespace Address = render::Address;
namespace Blend = render::Blend;
namespace Filter = render::Filter;
namespace Fvf = render::Fvf;
namespace LockFlag = render::LockFlag;
namespace StageOp = render::StageOp;
namespace Usage = render::Usage;
using wintest::Channel;

// [SECTION] The screen, the pattern and the capture

constexpr uint32_t kWidth = 1280, kHeight = 896;
constexpr uint32_t kStripeA = 0xFF000000, kStripeB = 0xFFFFFFFF;  // 6-pixel stripes, slanted
constexpr uint32_t kCaptureColour = 0xFF30A050;
// The default panel on this screen: 2 pixels a HUD unit.
constexpr float kLeft = 16, kTop = 714, kRight = 228, kBottom = 878;
constexpr float kCx = 122, kCy = 796;

uint32_t Pattern(uint32_t x, uint32_t y) { return ((x + y / 2) / 6) % 2 ? kStripeB : kStripeA; }

int Luminance(uint32_t c) { return (Channel(c, 16) + Channel(c, 8) + Channel(c, 0)) / 3; }

// A device of our own standing for the game's, drawing into a screen-sized target.
struct PanelScreen {
  Device game;
  PoolHeld<Texture> screen;
  Com<Surface> pattern;
  bool ready = false;

  PanelScreen() {
    static const bool navigationLock = (radar3d::InitNavigationLock(), true);
    (void)navigationLock;
    if (!RenderDevice::CreateOwn(game, 64, 64)) {
      ADD_FAILURE() << "no Direct3D 9 device: is a display there?";
      return;
    }
    screen.Adopt(game, render::CreateTexture(game, kWidth, kHeight, 1, Usage::RenderTarget, Format::A8R8G8B8,
                                             Pool::Default));
    Com<Surface> target(screen ? render::SurfaceLevel(screen.Get(), 0) : nullptr);
    if (!target || !render::SetRenderTarget(game, 0, target.Get())) {
      ADD_FAILURE() << "no screen-sized target";
      return;
    }
    Viewport viewport{0, 0, kWidth, kHeight, 0, 1};
    render::SetViewport(game, viewport);
    ready = FlatCapture();
  }
  ~PanelScreen() {
    radar3d::Composite::ReleaseAll();
    radar3d::CaptureState::Get() = radar3d::CaptureState{};
    radar3d::PanelMarkers::Get() = radar3d::PanelMarkers{};
    {
      radar3d::NavigationGuard guard;
      radar3d::NavigationState::Get().ribbon = {};
    }
    screen.Reset();
    pattern.Reset();
    RenderDevice::DestroyOwn(game);
  }

  // An accepted capture of one colour, its whole mip chain too.
  bool FlatCapture() {
    radar3d::CaptureState& s = radar3d::CaptureState::Get();
    s.texture.Reset(render::CreateTexture(game, 584, 456, 0, Usage::None, Format::A8R8G8B8, Pool::Managed));
    std::vector<uint32_t> picture(584 * 456, kCaptureColour);
    s.valid = s.texture && radar3d::Capture::Upload(s.texture.Get(), {reinterpret_cast<uint8_t*>(picture.data()),
                                                                      584 * 4, 584, 456});
    return s.valid;
  }

  // The stripes over the whole screen, copied from a surface filled through a lock: every
  // pixel exactly Pattern(x, y).
  void PaintPattern() {
    if (!pattern) {
      pattern.Reset(render::CreateOffscreenPlain(game, kWidth, kHeight, Format::A8R8G8B8, Pool::Default));
      PixelLock lock;
      ASSERT_TRUE(pattern && lock.Whole(pattern.Get(), Format::A8R8G8B8, LockFlag::None));
      for (uint32_t y = 0; y < kHeight; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(lock.Row(y));
        for (uint32_t x = 0; x < kWidth; ++x) row[x] = Pattern(x, y);
      }
    }
    Com<Surface> target(render::GetRenderTarget(game, 0));
    ASSERT_TRUE(render::StretchRect(game, pattern.Get(), nullptr, target.Get(), nullptr, false));
  }

  // The pattern, then the panel inside a state block, as the background export draws it.
  std::vector<uint32_t> Composite(const std::string& picture, bool& drawn) {
    PaintPattern();
    EXPECT_TRUE(render::BeginScene(game));
    {
      StateBlockGuard guard(game);
      EXPECT_TRUE(guard.Captured());
      drawn = radar3d::Composite::DrawOn(game, kWidth, kHeight);
    }
    EXPECT_TRUE(render::EndScene(game));
    const std::vector<uint32_t> pixels = wintest::ReadTarget(game, screen.Get(), kWidth, kHeight);
    EXPECT_TRUE(wintest::SavePicture(picture, kWidth, kHeight, pixels)) << picture;
    return pixels;
  }
  static uint32_t At(const std::vector<uint32_t>& pixels, float x, float y) {
    return pixels[static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)];
  }
};

// The panel's bottom left part, enlarged four times, beside the whole screen's pictures.
void SaveCloseUp(const std::string& name, const std::vector<uint32_t>& pixels) {
  constexpr uint32_t x0 = 0, y0 = 700, w = 240, h = 196, zoom = 4;
  std::vector<uint32_t> close(static_cast<size_t>(w * zoom) * h * zoom);
  for (uint32_t y = 0; y < h * zoom; ++y) {
    for (uint32_t x = 0; x < w * zoom; ++x) close[y * w * zoom + x] = pixels[(y0 + y / zoom) * kWidth + x0 + x / zoom];
  }
  EXPECT_TRUE(wintest::SavePicture(name, w * zoom, h * zoom, close));
}

// [SECTION] The panel over the pattern

TEST(RadarOnWindows, ThePanelOverAKnownPattern) {
  PanelScreen s;
  ASSERT_TRUE(s.ready);
  // Two discs: the ribbon's GPS target up right, a mission's down left.
  radar3d::PanelMarkers::Get().markers[0] = {0.75f, 0.3f, 1, true, radar3d::RouteKindGps};
  radar3d::PanelMarkers::Get().markers[1] = {0.3f, 0.65f, 1, true, radar3d::RouteKindMission};

  // States the game might have left, which the panel changes and the block puts back.
  Com<Texture> small(render::CreateTexture(s.game, 4, 4, 1, Usage::None, Format::A8R8G8B8, Pool::Managed));
  const struct {
    RenderState state;
    uint32_t value;
  } renderStates[] = {{RenderState::CullMode, 3},        {RenderState::BlendOp, 2},
                      {RenderState::TextureFactor, 0x12345678}, {RenderState::ScissorTestEnable, 0},
                      {RenderState::SrcBlend, Blend::One},  {RenderState::DestBlend, Blend::Zero},
                      {RenderState::AntialiasedLineEnable, 0}, {RenderState::ZEnable, 0}};
  bool drawn = false;
  s.PaintPattern();
  EXPECT_TRUE(render::BeginScene(s.game));
  for (const auto& r : renderStates) render::SetRenderState(s.game, r.state, r.value);
  render::SetStageState(s.game, 0, StageState::ColorOp, StageOp::Modulate);
  render::SetStageState(s.game, 1, StageState::ColorOp, StageOp::SelectArg2);
  render::SetSamplerState(s.game, 0, SamplerState::AddressU, Address::Wrap);
  render::SetSamplerState(s.game, 0, SamplerState::MinFilter, Filter::Point);
  render::SetTexture(s.game, 0, small.Get());
  render::SetFvf(s.game, Fvf::Xyz | Fvf::Diffuse);
  {
    StateBlockGuard guard(s.game);
    ASSERT_TRUE(guard.Captured());
    drawn = radar3d::Composite::DrawOn(s.game, kWidth, kHeight);
  }
  for (const auto& r : renderStates) {
    EXPECT_EQ(render::GetRenderState(s.game, r.state), r.value) << static_cast<uint32_t>(r.state);
  }
  EXPECT_EQ(render::GetStageState(s.game, 0, StageState::ColorOp), StageOp::Modulate);
  EXPECT_EQ(render::GetStageState(s.game, 1, StageState::ColorOp), StageOp::SelectArg2);
  EXPECT_EQ(render::GetSamplerState(s.game, 0, SamplerState::AddressU), Address::Wrap);
  EXPECT_EQ(render::GetSamplerState(s.game, 0, SamplerState::MinFilter), Filter::Point);
  {
    Com<Texture> bound(render::GetPlainTexture(s.game, 0));
    EXPECT_EQ(bound.Get(), small.Get()) << "the game's texture bound again";
  }
  EXPECT_TRUE(render::EndScene(s.game));
  ASSERT_TRUE(drawn);
  const std::vector<uint32_t> pixels = wintest::ReadTarget(s.game, s.screen.Get(), kWidth, kHeight);
  ASSERT_EQ(pixels.size(), static_cast<size_t>(kWidth) * kHeight);
  EXPECT_TRUE(wintest::SavePicture("radar-panel-over-stripes", kWidth, kHeight, pixels));
  SaveCloseUp("radar-panel-over-stripes-close", pixels);

  // Outside the rounded ring: the pattern, every pixel. The box's corners lie outside the
  // ring's quarter circles (radius 29.52), so they are untouched too.
  int changed = 0;
  for (uint32_t y = 0; y < kHeight; ++y) {
    for (uint32_t x = 0; x < kWidth; ++x) {
      const bool nearPanel = x + 2 >= kLeft && x <= kRight + 2 && y + 2 >= kTop && y <= kBottom + 2;
      if (!nearPanel) changed += pixels[y * kWidth + x] != Pattern(x, y);
    }
  }
  EXPECT_EQ(changed, 0) << "pixels changed away from the panel";
  for (const auto& [x, y] : {std::pair{kLeft + 2, kTop + 2}, {kRight - 3, kTop + 2}, {kLeft + 2, kBottom - 3},
                             {kRight - 3, kBottom - 3}}) {
    EXPECT_EQ(PanelScreen::At(pixels, x, y), Pattern(static_cast<uint32_t>(x), static_cast<uint32_t>(y)))
        << "the corner at " << x << ", " << y;
  }

  // Inside, away from the border, the emblem and the discs: the capture at 80 % over the
  // backdrop, which lies between the stripes' colours and is blurred (neighbouring pixels
  // differ far less than the stripes do).
  int checked = 0, sharpest = 0;
  for (float y = kTop + 50; y < kBottom - 20; y += 1) {
    for (float x = kLeft + 20; x < kRight - 20; x += 1) {
      const float dx = x - (kLeft + 0.3f * 212), dy = y - (kTop + 0.65f * 164);
      const float ex = x - (kLeft + 0.75f * 212), ey = y - (kTop + 0.3f * 164);
      if (dx * dx + dy * dy < 100 || ex * ex + ey * ey < 100) continue;
      const uint32_t p = PanelScreen::At(pixels, x, y);
      // What lies behind the capture, channel by channel: (p - 0.8 capture) / 0.2. The
      // stripes are grey, so every channel must tell the same grey, between black and white.
      int behind[3];
      for (int c = 0; c < 3; ++c) {
        const int shift = 8 * c;
        behind[c] = (Channel(p, shift) * 10 - Channel(kCaptureColour, shift) * 8) * 5 / 10;
        EXPECT_GE(behind[c], -15) << x << ", " << y;
        EXPECT_LE(behind[c], 255 + 15) << x << ", " << y;
      }
      EXPECT_LE(std::abs(behind[0] - behind[1]), 15) << "one grey behind at " << x << ", " << y;
      EXPECT_LE(std::abs(behind[1] - behind[2]), 15) << "one grey behind at " << x << ", " << y;
      sharpest = std::max(sharpest, std::abs(Luminance(p) - Luminance(PanelScreen::At(pixels, x + 1, y))));
      ++checked;
    }
  }
  EXPECT_GT(checked, 10000);
  EXPECT_LT(sharpest, 26) << "the stripes behind are blurred (unblurred they would step by 51)";
  // Not the capture alone, which is one colour: the backdrop shows through it.
  int darkest = 255, lightest = 0;
  for (float x = kLeft + 20; x < kRight - 20; x += 1) {
    darkest = std::min(darkest, Luminance(PanelScreen::At(pixels, x, kCy)));
    lightest = std::max(lightest, Luminance(PanelScreen::At(pixels, x, kCy)));
  }
  EXPECT_GE(lightest - darkest, 4);

  // The border, half a pixel out: over the panel's top row, lighter than just inside it;
  // on the right and at the bottom just outside the fan, where it greys the black stripes.
  EXPECT_GT(Luminance(PanelScreen::At(pixels, kCx, kTop)), Luminance(PanelScreen::At(pixels, kCx, kTop + 4)) + 20);
  int greyed = 0, black = 0;
  for (uint32_t y = static_cast<uint32_t>(kTop) + 40; y < static_cast<uint32_t>(kBottom) - 40; ++y) {
    // Half a pixel out from the last column of the fan: the line lands on one of the two
    // columns beyond it.
    if (Pattern(static_cast<uint32_t>(kRight), y) != kStripeA || Pattern(static_cast<uint32_t>(kRight) + 1, y) != kStripeA) {
      continue;
    }
    ++black;
    const float fy = static_cast<float>(y);
    greyed += std::max(Luminance(PanelScreen::At(pixels, kRight, fy)), Luminance(PanelScreen::At(pixels, kRight + 1, fy))) > 30;
  }
  EXPECT_GT(black, 20);
  EXPECT_EQ(greyed, black) << "the right edge's line over every black stripe";

  // The discs: fill at the centre, the outline two units out (radius 7, fill 5 at scale 2).
  const float gx = kLeft + 0.75f * 212, gy = kTop + 0.3f * 164;
  EXPECT_TRUE(wintest::NearColour(PanelScreen::At(pixels, gx, gy), 0xFFFF3EA8, 6)) << "the GPS disc's pink";
  EXPECT_TRUE(wintest::NearColour(PanelScreen::At(pixels, gx + 6, gy), 0xFF000000, 40)) << "its black outline";
  const float mx = kLeft + 0.3f * 212, my = kTop + 0.65f * 164;
  EXPECT_TRUE(wintest::NearColour(PanelScreen::At(pixels, mx, my), 0xFFFFE000, 6)) << "the mission disc's yellow";
  EXPECT_TRUE(wintest::NearColour(PanelScreen::At(pixels, mx, my + 6), 0xFF241C00, 40)) << "its dark outline";
}

// [SECTION] Status: the emblem and the dots

TEST(RadarOnWindows, ThePanelShowsTheEmblemOrTheDots) {
  PanelScreen s;
  ASSERT_TRUE(s.ready);
  // The emblem's place: inset 9.54 pixels, 21.32 pixels square; its fruit fills the middle.
  const float k = 2 * 106 * 0.045f, size = 2 * 82 * 0.13f;
  const float fruitX = kLeft + k + size * 0.5f, fruitY = kTop + k + size * 0.7f;
  const float dotsY = kTop + k + size / 2;

  bool drawn = false;
  // With a route's ribbon drawn into the capture: neither emblem nor dots.
  {
    radar3d::NavigationGuard guard;
    radar3d::NavigationState::Get().route = std::make_shared<radar3d::RouteGeometry>();
    radar3d::NavigationState::Get().ribbonDrawn = true;
  }
  const std::vector<uint32_t> plain = s.Composite("radar-panel-ribbon", drawn);
  ASSERT_TRUE(drawn);
  {
    radar3d::NavigationGuard guard;
    radar3d::NavigationState::Get().route.reset();
    radar3d::NavigationState::Get().ribbonDrawn = false;
  }
  const std::vector<uint32_t> emblem = s.Composite("radar-panel-emblem", drawn);
  ASSERT_TRUE(drawn);
  SaveCloseUp("radar-panel-emblem-close", emblem);

  // A route on its way (a destination, roads, no route yet): three dots, no emblem.
  ASSERT_TRUE(testsupport::FillRoadThrough({{0, 0, 0}, {0, 100, 0}}));
  {
    radar3d::NavigationGuard guard;
    radar3d::NavigationState::Get().ribbon = {0, 100, true, radar3d::SourceRouteList, radar3d::RouteKindGps};
  }
  const std::vector<uint32_t> dots = s.Composite("radar-panel-dots", drawn);
  ASSERT_TRUE(drawn);
  SaveCloseUp("radar-panel-dots-close", dots);

  // The emblem lightens the fruit's middle; the dots do not touch it.
  EXPECT_GT(Luminance(PanelScreen::At(emblem, fruitX, fruitY)), Luminance(PanelScreen::At(plain, fruitX, fruitY)) + 15);
  EXPECT_EQ(PanelScreen::At(dots, fruitX, fruitY), PanelScreen::At(plain, fruitX, fruitY));
  // Three dots 8 pixels apart, one bright (72 % white) and two dim (22 %), each lighter
  // than the panel without them; nothing between them.
  int bright = 0;
  for (int j = 0; j < 3; ++j) {
    const float x = kLeft + k + 8 + static_cast<float>(j - 1) * 8;
    const int lift = Luminance(PanelScreen::At(dots, x, dotsY)) - Luminance(PanelScreen::At(plain, x, dotsY));
    EXPECT_GT(lift, 10) << "dot " << j;
    bright += lift > 60;
    EXPECT_EQ(PanelScreen::At(dots, x + 4, dotsY), PanelScreen::At(plain, x + 4, dotsY)) << "between dots";
  }
  EXPECT_EQ(bright, 1) << "one bright dot at a time";
}

}  // namespace
}  // namespace RadarPanelWinTests
