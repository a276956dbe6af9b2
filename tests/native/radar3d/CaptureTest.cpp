// The radar capture's step in the simulated game: the capture size following the panel's
// shape and the settings, when a picture is due, the acceptance of pictures the recording
// device hands back as read-backs, the upload with its mip chain built on the processor,
// the refusals' messages and the statistics, and what lets the picture go.
#include "radar3d/Capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "radar3d/DeviceSteps.h"
#include "tests/native/radar3d/CaptureFixtures.h"

namespace {

namespace RadarCapture = radar3d::Capture;
using radar3d::CaptureSize;
using testsupport::CaptureGame;
using testsupport::GroveStreet;

constexpr uint32_t kWidth = 584, kHeight = 456;  // the defaults' capture on a 640 x 448 screen
constexpr uint32_t kCaptureSamples = 292 * 228;         // every second pixel of every second row
constexpr uint32_t kNoon = 0xFFD9D9DE;           // the sky colour by day

// Black and white: every sampled pixel (even column, even row) differs from its sampled
// neighbours, so there is contrast everywhere, and every 2 x 2 block holds two of each, so
// every mip level below the first is mid-grey.
std::vector<uint32_t> Blocks(uint32_t width = kWidth, uint32_t height = kHeight) {
  std::vector<uint32_t> picture(static_cast<size_t>(width) * height);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      const bool white = ((x / 2 + y / 2) ^ (x ^ y)) & 1;
      picture[static_cast<size_t>(y) * width + x] = white ? 0xFFFFFFFF : 0xFF000000;
    }
  }
  return picture;
}

std::vector<uint32_t> FlatPicture(uint32_t colour) { return std::vector<uint32_t>(static_cast<size_t>(kWidth) * kHeight, colour); }

// A tile under the view, so that a render draws tile groups (not the ground alone).
void TileUnderGroveStreet(CaptureGame& g) { g.WriteTile(4, -4, testsupport::TileOf(4, -4, 12, {})); }

// The first look over that tile, its picture accepted: the devices, the texture and a valid
// capture from Grove Street.
bool FirstLookAccepted(CaptureGame& g, float heading = 0) {
  TileUnderGroveStreet(g);
  g.HandBack(Blocks());
  g.Step(GroveStreet(heading));
  return g.State().valid;
}

render::Texture* CaptureTexture() { return CaptureGame::State().texture.Get(); }

// [SECTION] Size

struct SizeCase {
  const char* name;
  float aspect;
  uint32_t resolution;
  CaptureSize size;
};

const SizeCase kSizeCases[] = {
    {"a 200 x 150 panel on 640 x 448", RadarCapture::PanelAspect(640, 448, 200, 150), 512, {592, 448}},
    {"the default panel on 640 x 448", RadarCapture::PanelAspect(640, 448, 106, 82), 512, {584, 456}},
    {"the default panel on an unknown screen", RadarCapture::PanelAspect(0, 448, 106, 82), 512, {584, 456}},
    {"a shape of 20 counts as square", 20.0f, 512, {512, 512}},
    {"a shape above 20 counts as square", 35.0f, 512, {512, 512}},
    {"a shape of 0.05 counts as square", 0.05f, 512, {512, 512}},
    {"the short side held to 128", 19.9f, 128, {576, 128}},
    {"the long side held to 2048", 10.0f, 2048, {2048, 648}},
};

class CaptureSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(CaptureSizes, FollowThePanelsShape) {
  const SizeCase& c = GetParam();
  const CaptureSize size = RadarCapture::SizeFor(c.aspect, c.resolution);
  EXPECT_EQ(size.width, c.size.width);
  EXPECT_EQ(size.height, c.size.height);
}

INSTANTIATE_TEST_SUITE_P(Sizes, CaptureSizes, ::testing::ValuesIn(kSizeCases), testsupport::RowName<SizeCase>);

struct ShapeCase {
  const char* name;
  int32_t screenWidth;
  uint32_t width, height;  // the capture afterwards
  bool released;           // the radar's device and the capture texture were let go
  const char* line;        // logged, or null
};

// From the defaults on 640 x 448 (aspect 1.293, 584 x 456), the screen grows or shrinks.
const ShapeCase kShapeCases[] = {
    {"a change of 0.5 percent", 643, 584, 456, false, nullptr},
    {"a change of 1.6 percent that rounds to the same size", 630, 584, 456, false, nullptr},
    {"a change of 2 percent", 653, 592, 448, true, "radar3d: panel aspect now 1.319 - capture 592x448"},
};

class CaptureShapes : public ::testing::TestWithParam<ShapeCase> {};

// Fresh game processes stay where the radar's renderer and capture, built once a run, and its maps
// and route-search threads last as long as the process.
TEST_P(CaptureShapes, KeepOrReleaseTheCapture) {
  const ShapeCase c = GetParam();
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([c] {
    CaptureGame g;
    ASSERT_TRUE(FirstLookAccepted(g));
    const render::Texture* before = CaptureTexture();
    const float aspectBefore = g.State().panelAspect;

    g.game.Clock().AdvanceClock(100);
    g.Step(GroveStreet(), {c.screenWidth, 448, 12, 0});
    const radar3d::IsolatedRenderer::State& r = radar3d::IsolatedRenderer::Current();
    EXPECT_EQ(r.captureWidth, c.width);
    EXPECT_EQ(r.captureHeight, c.height);
    EXPECT_EQ(r.readBack.Get()->desc.width, c.width);
    ASSERT_NE(CaptureTexture(), nullptr);
    EXPECT_EQ(CaptureTexture()->levels[0]->desc.width, c.width);
    EXPECT_EQ(CaptureTexture() != before, c.released);
    EXPECT_EQ(g.LinesStarting("radar3d: isolated").size(), c.released ? 2u : 1u);
    EXPECT_EQ(g.LinesStarting("radar3d: panel aspect"),
              c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{});
    // Below 1 % nothing is looked at; above it the new shape is kept.
    const float expected = c.screenWidth == 643 ? aspectBefore : RadarCapture::PanelAspect(c.screenWidth, 448, 106, 82);
    EXPECT_FLOAT_EQ(g.State().panelAspect, expected);
    EXPECT_TRUE(g.game.Faults().empty());
  });
}

INSTANTIATE_TEST_SUITE_P(Shapes, CaptureShapes, ::testing::ValuesIn(kShapeCases), testsupport::RowName<ShapeCase>);

// An edit of CaptureResolution alone, the panel's shape unchanged, is taken at once.
TEST(Capture, AResolutionEditMakesANewCapture) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    CaptureGame g;
    g.Step(GroveStreet());
    ASSERT_EQ(radar3d::IsolatedRenderer::Current().captureWidth, kWidth);

    const std::string ini = g.dir / "ostrelle-radar.ini";
    testsupport::WriteFile(ini, "[Panel]\nCaptureResolution=256\n");
    g.game.Clock().AdvanceClock(1000);  // the settings are looked at once a second
    g.Step(GroveStreet());
    EXPECT_EQ(radar3d::IsolatedRenderer::Current().captureWidth, 296u);
    EXPECT_EQ(radar3d::IsolatedRenderer::Current().captureHeight, 232u);
    EXPECT_EQ(CaptureTexture()->levels[0]->desc.height, 232u);
    EXPECT_EQ(g.LinesStarting("radar3d: panel aspect"),
              std::vector<std::string>{"radar3d: panel aspect now 1.293 - capture 296x232"});
  });
}

// The panel's shape is taken from the settings at the first step, not at start-up.
TEST(Capture, ThePanelsShapeIsSeededAtTheFirstStep) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    CaptureGame g("[Panel]\nWidth=200\nHeight=100\n");
    EXPECT_EQ(g.State().panelAspect, 0.0f);
    g.Step(GroveStreet(), {0, 0, 12, 0});
    EXPECT_FLOAT_EQ(g.State().panelAspect, 2.0f);
    EXPECT_EQ(radar3d::IsolatedRenderer::Current().captureWidth, 728u);
    EXPECT_EQ(radar3d::IsolatedRenderer::Current().captureHeight, 368u);
  });
}

// [SECTION] When a picture is due

TEST(CaptureDue, TheTurnBetweenHeadingsIsShortest) {
  const struct {
    float heading, last, turn;
  } cases[] = {{3.14f, -3.14f, 0.0031853f}, {0.5f, 0.5f + 2 * std::numbers::pi_v<float>, 0},
               {-3, 3, 2 * std::numbers::pi_v<float> - 6}, {0, std::numbers::pi_v<float>, std::numbers::pi_v<float>},
               {0.1f, -0.1f, 0.2f}};
  for (const auto& c : cases) EXPECT_NEAR(RadarCapture::HeadingChange(c.heading, c.last), c.turn, 1e-5) << c.heading;
}

struct SettledCase {
  const char* name;
  radar3d::ViewSample view;
  float reach;
  bool settled;
};

// Against a picture taken at Grove Street, heading 1, reach 200; range 180 makes 0.36 units.
const SettledCase kSettledCases[] = {
    {"the same view", {2495, -1687, 13.5f, 180, 1}, 200, true},
    {"moved 0.35", {2495.35f, -1687, 13.5f, 180, 1}, 200, true},
    {"moved 0.4", {2495, -1686.6f, 13.5f, 180, 1}, 200, false},
    {"0.5 higher", {2495, -1687, 14, 180, 1}, 200, false},
    {"turned 0.003", {2495, -1687, 13.5f, 180, 1.003f}, 200, false},
    {"a reach 2 percent longer", {2495, -1687, 13.5f, 180, 1}, 204, false},
};

class CaptureSettled : public ::testing::TestWithParam<SettledCase> {};

TEST_P(CaptureSettled, WithinAFractionOfTheRangeAndTheReach) {
  const SettledCase& c = GetParam();
  radar3d::CaptureState last;
  last.lastX = 2495;
  last.lastY = -1687;
  last.lastZ = 13.5f;
  last.lastHeading = 1;
  last.lastReach = 200;
  EXPECT_EQ(RadarCapture::Settled(c.view, c.reach, last), c.settled);
}

INSTANTIATE_TEST_SUITE_P(Views, CaptureSettled, ::testing::ValuesIn(kSettledCases),
                         testsupport::RowName<SettledCase>);

struct DueCase {
  const char* name;
  const char* settings;
  float secondHeading;  // the first look faces 3.14
  uint32_t wait;        // ms between the two looks
  bool rendered;        // the second look rendered
};

const DueCase kDueCases[] = {
    {"settled, before the settled interval", "", 3.14f, 249, false},
    {"settled, at the settled interval", "", 3.14f, 250, true},
    {"settled with a settled interval of 0", "[Radar]\nCaptureSettledMs=0\nCaptureMovingMs=500\n", 3.14f, 0, true},
    {"a turn across south is moving", "[Radar]\nCaptureSettledMs=2000\n", -3.14f, 0, true},
    {"no turn is settled", "[Radar]\nCaptureSettledMs=2000\n", 3.14f, 0, false},
};

class CaptureDueSteps : public ::testing::TestWithParam<DueCase> {};

TEST_P(CaptureDueSteps, RenderWhenTheIntervalHasPassed) {
  const DueCase c = GetParam();
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([c] {
    CaptureGame g(c.settings);
    ASSERT_TRUE(FirstLookAccepted(g, 3.14f));
    const int before = CaptureGame::Count(g.Radar(), "BeginScene");
    g.game.Clock().AdvanceClock(c.wait);
    g.HandBack(Blocks());
    g.Step(GroveStreet(c.secondHeading));
    EXPECT_EQ(CaptureGame::Count(g.Radar(), "BeginScene") - before, c.rendered ? 1 : 0);
  });
}

INSTANTIATE_TEST_SUITE_P(Steps, CaptureDueSteps, ::testing::ValuesIn(kDueCases), testsupport::RowName<DueCase>);

// [SECTION] Acceptance and upload

TEST(CaptureJudge, LooksAtEverySecondPixelOfEverySecondRow) {
  // 5 x 3: samples at columns 0, 2, 4 of rows 0 and 2; the odd ones are never looked at.
  std::vector<uint32_t> pixels(15, kNoon);
  pixels[1] = pixels[5] = 0xFF000000;  // (1, 0) and (0, 1)
  pixels[2] = 0x00102030;              // (2, 0): alpha is not counted
  pixels[14] = 0x80D9D9DE;             // (4, 2): the sky's colour with another alpha
  radar3d::PixelRows rows{reinterpret_cast<uint8_t*>(pixels.data()), 20, 5, 3};
  const radar3d::PictureVerdict v = RadarCapture::Judge(rows, kNoon);
  EXPECT_EQ(v.samples, 6u);
  EXPECT_EQ(v.coverage, 1u);
  EXPECT_EQ(v.minLuminance, 32u);   // (0x10 + 0x20 + 0x30) / 3
  EXPECT_EQ(v.maxLuminance, 218u);  // (217 + 217 + 222) / 3, in integers
}

struct VerdictCase {
  const char* name;
  radar3d::PictureVerdict verdict;
  bool groundOnly, accepted;
};

const VerdictCase kVerdictCases[] = {
    {"one colour with tiles drawn", {100, 100, 128, 128}, false, false},
    {"contrast of 6", {100, 100, 100, 106}, false, false},
    {"contrast of 7", {100, 100, 100, 107}, false, true},
    {"one colour, the ground alone", {100, 100, 128, 128}, true, true},
    {"coverage of exactly a hundredth", {1000, 10, 0, 255}, false, false},
    {"coverage above a hundredth", {1000, 11, 0, 255}, false, true},
    {"nothing sampled", {0, 0, 255, 0}, true, false},
};

class CaptureVerdicts : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(CaptureVerdicts, WantCoverageAndContrast) {
  const VerdictCase& c = GetParam();
  EXPECT_EQ(RadarCapture::Accepts(c.verdict, c.groundOnly), c.accepted);
}

INSTANTIATE_TEST_SUITE_P(Verdicts, CaptureVerdicts, ::testing::ValuesIn(kVerdictCases),
                         testsupport::RowName<VerdictCase>);

std::vector<uint32_t> Halved(std::vector<uint32_t> from, uint32_t width, uint32_t height) {
  const uint32_t w = std::max(1u, width / 2), h = std::max(1u, height / 2);
  std::vector<uint32_t> to(static_cast<size_t>(w) * h, 0xDEADBEEF);
  RadarCapture::HalveLevel({reinterpret_cast<uint8_t*>(from.data()), width * 4, width, height},
                      {reinterpret_cast<uint8_t*>(to.data()), w * 4, w, h});
  return to;
}

TEST(CaptureMipChain, EachPixelTheRoundedMeanOfItsBlock) {
  // Channel by channel, blue to alpha: 0,0,0,1 rounds down; 0,0,0,2 and 0,0,1,1 round up
  // to 1; 1,2,2,2 is 1.75, so 2; 255 four times stays 255.
  const std::vector<uint32_t> block = {0xFF000000, 0xFF000000, 0xFF020100, 0xFF010201};
  EXPECT_EQ(Halved(block, 2, 2), std::vector<uint32_t>{0xFF010100});
  EXPECT_EQ(Halved({0x01010101, 0x02020202, 0x02020202, 0x02020202}, 2, 2), std::vector<uint32_t>{0x02020202});

  // 3 x 3 to 1 x 1: the block at the top left; the last column and row are not looked at.
  const std::vector<uint32_t> three = {0xFF000004, 0xFF000008, 0xFFFFFFFF, 0xFF00000C, 0xFF000010,
                                       0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
  EXPECT_EQ(Halved(three, 3, 3), std::vector<uint32_t>{0xFF00000A});
  // 5 x 3 to 2 x 1, and on: a level one pixel wide or high takes its last column or row
  // again for the block's second.
  const std::vector<uint32_t> wide = Halved({0xFF000010, 0xFF000020, 0xFF000030, 0xFF000040, 0xFFFFFFFF,
                                             0xFF000010, 0xFF000020, 0xFF000030, 0xFF000040, 0xFFFFFFFF,
                                             0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},
                                            5, 3);
  EXPECT_EQ(wide, (std::vector<uint32_t>{0xFF000018, 0xFF000038}));
  EXPECT_EQ(Halved(wide, 2, 1), std::vector<uint32_t>{0xFF000028}) << "rows 0 and 0";
  EXPECT_EQ(Halved({0xFF000004, 0xFF000008, 0xFF0000FF}, 1, 3), std::vector<uint32_t>{0xFF000006}) << "columns 0 and 0";
}

TEST(Capture, AnAcceptedPictureFillsTheTextureAndItsWholeMipChain) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    CaptureGame g;
    ASSERT_TRUE(FirstLookAccepted(g));
    EXPECT_TRUE(g.LinesStarting("radar3d: capture at").empty());
    render::Texture* texture = CaptureTexture();
    ASSERT_EQ(texture->levels.size(), 10u) << "584 x 456 down to 1 x 1";
    EXPECT_EQ(texture->levels[0]->desc.pool, render::Pool::Managed);
    EXPECT_EQ(texture->levels[0]->desc.format, render::Format::A8R8G8B8);
    EXPECT_EQ(sim::SimRender::Pixels(texture->levels[0].get()), Blocks());
    for (size_t level = 1; level < texture->levels.size(); ++level) {
      const std::vector<uint32_t> pixels = sim::SimRender::Pixels(texture->levels[level].get());
      EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0xFF808080u), static_cast<long>(pixels.size())) << level;
    }
    EXPECT_EQ(texture->levels.back()->desc.width, 1u);
    EXPECT_EQ(g.State().lastX, 2495.0f);
    EXPECT_EQ(g.State().lastHeading, 0.0f);
    for (const auto& level : texture->levels) EXPECT_FALSE(level->locked);
    EXPECT_FALSE(radar3d::IsolatedRenderer::Current().readBack.Get()->locked);
  });
}

TEST(Capture, ALockFailingInTheChainLeavesThePictureAccepted) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    CaptureGame g;
    TileUnderGroveStreet(g);
    g.Step(GroveStreet());  // makes the texture
    g.game.Clock().AdvanceClock(1000);
    // Level 0 for the copy, level 0 and level 1 for the first halving: then level 1 fails.
    g.GameRender().FailLockAfter(3);
    g.HandBack(Blocks());
    g.Step(GroveStreet(1));
    EXPECT_TRUE(g.State().valid);
    render::Texture* texture = CaptureTexture();
    EXPECT_EQ(sim::SimRender::Pixels(texture->levels[1].get())[0], 0xFF808080u);
    EXPECT_EQ(sim::SimRender::Pixels(texture->levels[2].get())[0], 0u) << "not filled";
    for (const auto& level : texture->levels) EXPECT_FALSE(level->locked);
  });
}

struct CaptureRefusalCase {
  const char* name;
  bool tiles;                       // a tile lies under the view
  std::function<std::vector<uint32_t>()> picture;
  std::function<void(CaptureGame&)> fail;
  bool accepted;
  const char* line;  // the refusal's message, or null
};

// A picture of the sky colour but for n samples of mid-grey at even places.
std::vector<uint32_t> SkyWith(uint32_t n) {
  std::vector<uint32_t> picture = FlatPicture(kNoon);
  for (uint32_t i = 0; i < n; ++i) picture[static_cast<size_t>(2 * (i / 292)) * kWidth + 2 * (i % 292)] = 0xFF808080;
  return picture;
}

const CaptureRefusalCase kRefusalCases[] = {
    {"one colour with tiles drawn", true, [] { return FlatPicture(0xFF808080); }, nullptr, false,
     "radar3d: capture at 2495.0,-1687.0 rejected - srcLocked=1 coverage 66576/66576 luminance 128..128 useful=0; "
     "still using capture from 0.0,0.0"},
    {"the ground alone, off the sky", false, [] { return FlatPicture(0xFFAECBD1); }, nullptr, true, nullptr},
    {"the sky alone, the ground drawn", false, [] { return FlatPicture(kNoon); }, nullptr, false,
     "radar3d: capture at 2495.0,-1687.0 rejected - srcLocked=1 coverage 0/66576 luminance 218..218 useful=0; "
     "still using capture from 0.0,0.0"},
    {"coverage of exactly a hundredth", true, [] { return SkyWith(kCaptureSamples / 100); }, nullptr, false,
     "radar3d: capture at 2495.0,-1687.0 rejected - srcLocked=1 coverage 665/66576 luminance 128..218 useful=0; "
     "still using capture from 0.0,0.0"},
    {"coverage of one more", true, [] { return SkyWith(kCaptureSamples / 100 + 1); }, nullptr, true, nullptr},
    {"the read-back cannot be locked", true, [] { return Blocks(); },
     [](CaptureGame& g) { g.Radar().FailLocks(1); }, false,
     "radar3d: capture at 2495.0,-1687.0 rejected - srcLocked=0 coverage 0/0 luminance 255..0 useful=0; "
     "still using capture from 0.0,0.0"},
    {"the capture texture cannot be locked", true, [] { return Blocks(); },
     [](CaptureGame& g) { g.GameRender().FailLocks(1); }, false,
     "radar3d: capture at 2495.0,-1687.0 rejected - srcLocked=1 coverage 66576/66576 luminance 0..255 useful=1; "
     "still using capture from 0.0,0.0"},
};

class CaptureRefusals : public ::testing::TestWithParam<CaptureRefusalCase> {};

TEST_P(CaptureRefusals, KeepTheTexturesPicture) {
  const CaptureRefusalCase c = GetParam();
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([c] {
    CaptureGame g;
    if (c.tiles) TileUnderGroveStreet(g);
    // The first look makes the devices and the texture; its picture, the sky alone, is
    // refused.
    g.HandBack(FlatPicture(kNoon));
    g.Step(GroveStreet());
    ASSERT_FALSE(g.State().valid);
    const std::vector<uint32_t> kept = sim::SimRender::Pixels(CaptureTexture()->levels[0].get());
    const size_t refusals = g.LinesStarting("radar3d: capture at").size();

    if (c.fail) c.fail(g);
    g.HandBack(c.picture());
    g.Step(GroveStreet());
    EXPECT_EQ(g.State().valid, c.accepted);
    const std::vector<std::string> lines = g.LinesStarting("radar3d: capture at");
    ASSERT_EQ(lines.size(), refusals + (c.line ? 1 : 0));
    if (c.line) {
      EXPECT_EQ(lines.back(), c.line);
    }
    if (!c.accepted) {
      EXPECT_EQ(sim::SimRender::Pixels(CaptureTexture()->levels[0].get()), kept);
    }
    EXPECT_TRUE(g.Radar().Faults().empty() && g.GameRender().Faults().empty());
  });
}

INSTANTIATE_TEST_SUITE_P(Pictures, CaptureRefusals, ::testing::ValuesIn(kRefusalCases),
                         testsupport::RowName<CaptureRefusalCase>);

TEST(Capture, TheNinthRefusalIsSilentAndAcceptanceNamesWhereFrom) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    CaptureGame g;
    ASSERT_TRUE(FirstLookAccepted(g));
    for (int i = 0; i < 9; ++i) {
      g.game.Clock().AdvanceClock(300);
      g.HandBack(FlatPicture(0xFF808080));
      g.Step({2600.0f + static_cast<float>(i), -1687, 13.5f, 180, 0});
      EXPECT_FALSE(g.State().valid);
    }
    const std::vector<std::string> lines = g.LinesStarting("radar3d: capture at");
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines.back(),
              "radar3d: capture at 2607.0,-1687.0 rejected - srcLocked=1 coverage 66576/66576 luminance 128..128 "
              "useful=0; still using capture from 2495.0,-1687.0");
  });
}

// [SECTION] What else stops a picture

TEST(Capture, AFailedRenderClearsTheFlagAndCountsNothing) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    CaptureGame g;
    ASSERT_TRUE(FirstLookAccepted(g));
    const size_t reports = g.LinesStarting("radar3d: capture 584").size();
    g.game.Clock().AdvanceClock(6000);
    g.game.Device().Lose();  // the radar never makes or uses its device while the game's is lost
    g.Step(GroveStreet(1));
    EXPECT_FALSE(g.State().valid);
    EXPECT_EQ(g.LinesStarting("radar3d: capture 584").size(), reports) << "no statistics";
    EXPECT_TRUE(g.LinesStarting("radar3d: capture at").empty()) << "no refusal either";
  });
}

TEST(Capture, NoTextureNoLookAndTheTextureIsTriedAgain) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    CaptureGame g;
    g.GameRender().FailCreations(1);
    g.Step(GroveStreet());
    EXPECT_EQ(CaptureTexture(), nullptr);
    EXPECT_EQ(radar3d::IsolatedRenderer::Current().device.native, nullptr) << "nothing rendered";
    g.Step(GroveStreet());
    EXPECT_NE(CaptureTexture(), nullptr);
    EXPECT_EQ(CaptureGame::Count(g.Radar(), "BeginScene"), 1);
  });
}

// While the radar's device cannot be made, every look finds it missing: the texture of the
// right size stays, rather than being made and dropped on the game's device each time.
TEST(Capture, TheTextureStaysWhileTheRadarsDeviceCannotBeMade) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    CaptureGame g;
    sim::FailNextOwnDevice();
    g.Step(GroveStreet());
    const render::Texture* texture = CaptureTexture();
    ASSERT_NE(texture, nullptr);
    for (int i = 0; i < 3; ++i) {
      g.game.Clock().AdvanceClock(100);  // within the renderer's back-off
      g.Step(GroveStreet());
      EXPECT_EQ(radar3d::IsolatedRenderer::Current().device.native, nullptr);
    }
    EXPECT_EQ(CaptureTexture(), texture);
    EXPECT_EQ(CaptureGame::Count(g.GameRender(), "CreateTexture"), 1);
    EXPECT_FALSE(g.State().valid);
  });
}

TEST(Capture, TheRadarsLostDeviceAndTheGamesResetLetThePictureGo) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    CaptureGame g;
    ASSERT_TRUE(FirstLookAccepted(g));
    g.Radar().SetCooperativeLevel(render::DeviceState::Lost);
    ASSERT_TRUE(radar3d::IsolatedRenderer::Ensure(g.Game())) << "made anew";
    EXPECT_FALSE(g.State().valid);

    g.game.Clock().AdvanceClock(300);
    g.HandBack(Blocks());
    g.Step(GroveStreet());
    ASSERT_TRUE(g.State().valid);
    radar3d::LostStep(g.game.Device().Address());
    EXPECT_FALSE(g.State().valid);
    EXPECT_NE(CaptureTexture(), nullptr) << "in the managed pool: it survives the reset";
  });
}

// The background export's look: what the game says of its screen and clock reaches the step.
TEST(CaptureLook, TakesTheGamesScreenAndClock) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    CaptureGame g;
    sim::SimWorld& world = g.game.World();
    g.game.Draw().SetScreenSize(1280, 720);
    world.SetGameClock(3, 19, 30);
    world.SeatPlayer(world.SpawnVehicle(411, 2495, -1687, 13.5f));
    ASSERT_TRUE(RadarCapture::Look(g.Game()));
    const CaptureSize size = RadarCapture::SizeFor(RadarCapture::PanelAspect(1280, 720, 106, 82), 512);
    EXPECT_EQ(radar3d::IsolatedRenderer::Current().captureWidth, size.width);
    EXPECT_EQ(radar3d::IsolatedRenderer::Current().captureHeight, size.height);
    EXPECT_NE(size.width, kWidth);
    EXPECT_EQ(g.State().last.skyColour, 0xFF71757Eu) << "19:30";
    EXPECT_EQ(CaptureGame::Count(g.Radar(), "BeginScene"), 1);
  });
}

TEST(CaptureLook, NoViewNoStep) {
  const struct {
    const char* name;
    std::function<void(sim::SimWorld&)> arrange;
  } cases[] = {{"no player", [](sim::SimWorld& w) { w.SetPlayerPresent(false); }},
               {"on foot", [](sim::SimWorld&) {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OSTRELLE_EXPECT_IN_FRESH_PROCESS([&c] {
      CaptureGame g;
      c.arrange(g.game.World());
      EXPECT_FALSE(RadarCapture::Look(g.Game()));
      EXPECT_EQ(CaptureTexture(), nullptr);
      EXPECT_EQ(CaptureGame::Count(g.GameRender(), "CreateTexture"), 0);
      EXPECT_EQ(radar3d::IsolatedRenderer::Current().device.native, nullptr);
    });
  }
}

TEST(Capture, StatisticsEveryFiveSeconds) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    CaptureGame g;
    ASSERT_TRUE(FirstLookAccepted(g));  // the clock stands at 1,000,000 ms: it reports at once
    for (int i = 1; i <= 4; ++i) {
      g.game.Clock().AdvanceClock(1000);
      g.HandBack(Blocks());
      g.Step(GroveStreet(0.1f * static_cast<float>(i)));
    }
    EXPECT_EQ(g.LinesStarting("radar3d: capture 584").size(), 1u);
    g.game.Clock().AdvanceClock(1000);
    g.Step(GroveStreet(0.5f));  // black: refused
    const std::vector<std::string> reports = g.LinesStarting("radar3d: capture 584");
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0], "radar3d: capture 584x456, 1 samples in 1000000ms, avg 0.00ms peak 0ms; tiles=1 draws=1 "
                          "valid=1 moving=1");
    EXPECT_EQ(reports[1], "radar3d: capture 584x456, 5 samples in 5000ms, avg 0.00ms peak 0ms; tiles=1 draws=1 "
                          "valid=0 moving=1");
    EXPECT_EQ(g.LinesStarting("radar3d: view"),
              (std::vector<std::string>{"radar3d: view 2495.00,-1687.00,13.50 heading 0.0000; match route=0 arc=0.0 "
                                        "cross=0.00",
                                        "radar3d: view 2495.00,-1687.00,13.50 heading 0.5000; match route=0 arc=0.0 "
                                        "cross=0.00"}));
  });
}

}  // namespace
