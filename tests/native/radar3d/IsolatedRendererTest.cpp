// The radar's own device against the recording device and the simulated adapter: what is
// made and in what shape, what the adapter's caps and multisampling answers choose, a
// failure at each step and the back-off before the next try, lost devices (the game's and
// ours), the release, the texture stages and the ground; and the Present and Reset steps
// keeping it alive through the game's frames. The renderer is one global per process, so
// each test is a game process of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "host/DeviceHooks.h"
#include "radar3d/DeviceSteps.h"
#include "radar3d/IsolatedRenderer.h"
#include "radar3d/MapsSetup.h"
#include "radar3d/TileCache.h"
#include "render/GameDevice.h"
#include "sim/SimGame.h"
#include "tests/native/GameFixtures.h"

namespace {

namespace IR = radar3d::IsolatedRenderer;
using render::Format;
namespace StageArg = render::StageArg;
namespace StageOp = render::StageOp;
using render::StageState;

// The whole log line expected from an adapter with default answers. The tests compare it complete,
// so a change of wording in the renderer has to be made here and in the rows of kAdapterCases too.
const char* const kCreated =
    "radar3d: isolated D3D9 renderer created - 2x MSAA, 16x aniso, surface colour and baked light in use";

// A simulated game plus short ways to the renderer under test. Radar() looks the device up in
// IR::Current() at each call, so after a device has been made anew it gives the new one; the tests
// call it only once Ensure has succeeded.
struct RadarGame : testsupport::CheckedGame {
  render::Device& Game() { return GameDevice::Bind(game.Device().Address()); }
  bool Ensure() { return IR::Ensure(Game()); }
  sim::SimRender& Radar() { return sim::SimRender::Of(IR::Current().device); }
  // Counts how many devices have been made so far, from the log. LiveOwnDevices tells only how
  // many exist now: after a lost device is replaced it is still 1, while this gives 2. The rfind
  // with position 0 can match only at the start of a line, so it is a prefix test.
  int Created() {
    const std::vector<std::string> lines = Lines();
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [](const std::string& l) { return l.rfind("radar3d: isolated", 0) == 0; }));
  }
};

// Fresh game processes stay where the radar's renderer and capture, built once a run, and its maps
// and route-search threads last as long as the process.
TEST(IsolatedRenderer, MakesItsDeviceAndSurfacesOnce) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    sim::AdapterScope adapter;
    // Four quality levels are numbered 0 to 3, hence the quality of 3 expected below.
    adapter->qualityLevels = 4;
    RadarGame g;
    ASSERT_TRUE(g.Ensure());
    EXPECT_EQ(g.Lines(), std::vector<std::string>{kCreated});
    const IR::State& s = IR::Current();
    EXPECT_EQ(s.device.own->windowClass, "OstrelleRadarOffscreen");
    EXPECT_EQ(g.Radar().BackBuffer()->desc.width, 1024u);
    EXPECT_EQ(s.multisample.type, 2u);
    EXPECT_EQ(s.multisample.quality, 3u) << "the highest quality both formats offer";
    // An ASSERT in a lambda leaves only the lambda, so a missing surface ends its own check and
    // the other surfaces are still looked at.
    const auto check = [](render::Surface* surface, Format format, render::Pool pool, uint32_t multiSample) {
      ASSERT_NE(surface, nullptr);
      EXPECT_EQ(surface->desc.width, 1024u);
      EXPECT_EQ(surface->desc.height, 1024u);
      EXPECT_EQ(surface->desc.format, format);
      EXPECT_EQ(surface->desc.pool, pool);
      EXPECT_EQ(surface->desc.multiSample, multiSample);
    };
    // Direct3D 9 wants a depth surface with the same multisampling as the target it is bound with,
    // so those two share the 2 samples. The plain target and the read-back surface have none: a
    // multisampled surface cannot be copied to system memory directly, and a target that is not
    // lockable is read through a system memory surface of the same size and format.
    check(s.target.Get(), Format::A8R8G8B8, render::Pool::Default, 0);
    EXPECT_FALSE(s.target.Get()->lockable);
    check(s.multisampled.Get(), Format::A8R8G8B8, render::Pool::Default, 2);
    check(s.depth.Get(), Format::D24S8, render::Pool::Default, 2);
    check(s.readBack.Get(), Format::A8R8G8B8, render::Pool::SystemMem, 0);
    EXPECT_EQ(g.Radar().Target(0), s.multisampled.Get());
    EXPECT_EQ(g.Radar().DepthStencil(), s.depth.Get());
    EXPECT_EQ(g.Radar().State().viewport.width, 1024u);
    EXPECT_TRUE(s.caps.twoStages && s.caps.blendFactor && s.caps.depthBias);

    // With a healthy device in place Ensure answers true and makes nothing: one device alive and
    // still one creation line.
    ASSERT_TRUE(g.Ensure());
    EXPECT_EQ(sim::SimRender::LiveOwnDevices(), 1);
    EXPECT_EQ(g.Created(), 1);
  });
}

// [SECTION] What the adapter offers

struct AdapterCase {
  const char* name;
  // Run on a fresh adapter before the game is built and before Ensure, because the answers are
  // asked for while the device is made.
  std::function<void(sim::SimRender::Adapter&)> arrange;
  const char* line;
  uint32_t samples;  // of the multisampled target and the depth surface; 0 for none
};

// Each row changes one answer of an adapter that would otherwise give 2x and 16x. No multisampling
// is 0 samples in the surfaces but 1x in the log line, and a missing anisotropic filter likewise
// reads 1x. Refusing either format alone is enough to lose multisampling, since colour and depth
// must agree. An anisotropy of 32 is cut to 16, so that row expects the default line.
const AdapterCase kAdapterCases[] = {
    {"depth refuses multisampling", [](auto& a) { a.refusesMultiSample = {Format::D24S8}; },
     "radar3d: isolated D3D9 renderer created - 1x MSAA, 16x aniso, surface colour and baked light in use", 0},
    {"colour refuses multisampling", [](auto& a) { a.refusesMultiSample = {Format::A8R8G8B8}; },
     "radar3d: isolated D3D9 renderer created - 1x MSAA, 16x aniso, surface colour and baked light in use", 0},
    // The check passed, the target would not come: the depth surface follows without.
    {"the multisampled target fails", [](auto& a) { a.ownCreationFailsAfter = 1; },
     "radar3d: isolated D3D9 renderer created - 1x MSAA, 16x aniso, surface colour and baked light in use", 0},
    {"one blend stage", [](auto& a) { a.caps.maxTextureBlendStages = 1; },
     "radar3d: isolated D3D9 renderer created - 2x MSAA, 16x aniso, one blend stage only - texture colour alone", 2},
    {"anisotropy of 32", [](auto& a) { a.caps.maxAnisotropy = 32; }, kCreated, 2},
    {"anisotropy of 4", [](auto& a) { a.caps.maxAnisotropy = 4; },
     "radar3d: isolated D3D9 renderer created - 2x MSAA, 4x aniso, surface colour and baked light in use", 2},
    {"no anisotropic filter", [](auto& a) { a.caps.anisotropicMinFilter = false; },
     "radar3d: isolated D3D9 renderer created - 2x MSAA, 1x aniso, surface colour and baked light in use", 2},
    // As Mesa answers: no 2 or 3 samples, but 4 and 8.
    {"2 refused, 4 and 8 offered",
     [](auto& a) { a.refusedSampleCounts = {2, 3, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 16}; },
     "radar3d: isolated D3D9 renderer created - 4x MSAA, 16x aniso, surface colour and baked light in use", 4},
    {"only 16 offered", [](auto& a) { a.refusedSampleCounts = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}; },
     "radar3d: isolated D3D9 renderer created - 16x MSAA, 16x aniso, surface colour and baked light in use", 16},
    {"no count offered",
     [](auto& a) { a.refusedSampleCounts = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}; },
     "radar3d: isolated D3D9 renderer created - 1x MSAA, 16x aniso, surface colour and baked light in use", 0},
};

class IsolatedRendererAdapter : public ::testing::TestWithParam<AdapterCase> {};

TEST_P(IsolatedRendererAdapter, ChoosesFromItsAnswers) {
  const AdapterCase c = GetParam();
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([c] {
    sim::AdapterScope adapter;
    // arrange takes a reference, and the scope hands out its adapter through operator->, hence the
    // explicit call.
    c.arrange(*adapter.operator->());
    RadarGame g;
    ASSERT_TRUE(g.Ensure());
    EXPECT_EQ(g.Lines(), std::vector<std::string>{c.line});
    const IR::State& s = IR::Current();
    // Without multisampling the second target is absent and not merely unused; the device then
    // draws straight into the plain target. The depth surface exists in both cases and has to
    // carry the same sample count as whichever target is bound.
    EXPECT_EQ(static_cast<bool>(s.multisampled), c.samples != 0);
    if (s.multisampled) {
      EXPECT_EQ(s.multisampled.Get()->desc.multiSample, c.samples);
    }
    EXPECT_EQ(s.depth.Get()->desc.multiSample, c.samples);
    EXPECT_EQ(g.Radar().Target(0), c.samples ? s.multisampled.Get() : s.target.Get());
  });
}

INSTANTIATE_TEST_SUITE_P(Adapters, IsolatedRendererAdapter, ::testing::ValuesIn(kAdapterCases),
                         testsupport::RowName<AdapterCase>);

// These choices are plain functions of their arguments, so no game, device or fresh process is
// needed. The second argument of ChooseCaps is the anisotropy held so far: with the filter bit set
// it is replaced by the caps' value kept within 1 to 16, without the bit it stays, here at 8.
TEST(IsolatedRendererChoices, CapsAndMultisampling) {
  render::DeviceCaps caps;
  caps.anisotropicMinFilter = true;
  caps.maxAnisotropy = 0;
  EXPECT_EQ(IR::ChooseCaps(caps, 8).maxAnisotropy, 1u) << "at least 1";
  caps.maxAnisotropy = 64;
  EXPECT_EQ(IR::ChooseCaps(caps, 8).maxAnisotropy, 16u);
  caps.anisotropicMinFilter = false;
  EXPECT_EQ(IR::ChooseCaps(caps, 8).maxAnisotropy, 8u) << "the bit missing keeps what was there";
  caps.maxTextureBlendStages = 2;
  EXPECT_TRUE(IR::ChooseCaps(caps, 1).twoStages);
  caps.blendFactor = false;
  EXPECT_FALSE(IR::ChooseCaps(caps, 1).blendFactor);

  // The quality is the number of levels less one, so 5 levels give 4. With 0 levels it has to stay
  // 0, as an unsigned 0 - 1 would wrap to 4294967295.
  EXPECT_EQ(IR::ChooseMultisample(false, 5).type, 0u);
  EXPECT_EQ(IR::ChooseMultisample(true, 5).quality, 4u);
  EXPECT_EQ(IR::ChooseMultisample(true, 0).quality, 0u);
  EXPECT_EQ(IR::ChooseMultisample(true, 1).type, 2u);

  // The fewest samples the device offers from the wanted 2 on, asked fewest first.
  std::vector<uint32_t> asked;
  // This form asks the device itself. The answers for 2 and 3 are no and 4 is accepted, so the
  // search ends there and 8 is never asked. The 3 levels reported with the accepted count give
  // quality 2.
  const radar3d::MultisampleChoice choice = IR::ChooseMultisample([&asked](uint32_t samples, uint32_t& levels) {
    asked.push_back(samples);
    levels = 3;
    return samples == 4 || samples == 8;
  });
  EXPECT_EQ(choice.type, 4u);
  EXPECT_EQ(choice.quality, 2u);
  EXPECT_EQ(asked, (std::vector<uint32_t>{2, 3, 4}));
  EXPECT_EQ(IR::ChooseMultisample([](uint32_t, uint32_t&) { return false; }).type, 0u) << "none offered";

  // The wait is 500 ms doubled for each further failure: the sixth gives 500 * 32 = 16000, and the
  // seventh would give 32000 but is held at 16000. The row of 1000 failures guards the arithmetic,
  // since shifting by 999 bits is undefined in C++.
  const std::pair<uint32_t, uint32_t> delays[] = {{1, 500}, {2, 1000}, {3, 2000}, {6, 16000}, {7, 16000}, {1000, 16000}};
  for (const auto& [failures, delay] : delays) EXPECT_EQ(IR::RetryDelayMs(failures), delay) << failures;
}

// [SECTION] Failures and retries

struct IsolatedRendererStepCase {
  const char* name;
  // Arms one failure for the next Ensure. It goes to the adapter in force, so it has to run after
  // the AdapterScope is set up.
  std::function<void()> fail;
};

// The number is how many surface creations succeed before one fails, in the order plain target 0,
// multisampled target 1, depth 2, read-back 3. The 1 is left out because that failure is not
// fatal: the renderer goes on without multisampling, as a row of kAdapterCases shows.
const IsolatedRendererStepCase kStepCases[] = {
    {"the device itself", [] { sim::FailNextOwnDevice(); }},
    {"the plain target", [] { sim::SimRender::TheAdapter().ownCreationFailsAfter = 0; }},
    {"the depth surface", [] { sim::SimRender::TheAdapter().ownCreationFailsAfter = 2; }},
    {"the read-back surface", [] { sim::SimRender::TheAdapter().ownCreationFailsAfter = 3; }},
};

class IsolatedRendererSteps : public ::testing::TestWithParam<IsolatedRendererStepCase> {};

// A step that fails releases everything made so far; the next try waits for the back-off.
TEST_P(IsolatedRendererSteps, AFailureLeavesNothingAndIsRetriedAfterTheBackOff) {
  const IsolatedRendererStepCase c = GetParam();
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([c] {
    sim::AdapterScope adapter;
    RadarGame g;
    c.fail();
    EXPECT_FALSE(g.Ensure());
    EXPECT_EQ(sim::SimRender::LiveOwnDevices(), 0);
    // The faults of a destroyed device are kept outside it, so they can still be asked for once it
    // has gone. The first one is read only when the check fails, so an empty list is never
    // indexed.
    EXPECT_TRUE(sim::SimRender::DestroyedDeviceFaults().empty()) << sim::SimRender::DestroyedDeviceFaults()[0];
    EXPECT_EQ(IR::Current().device.native, nullptr);
    EXPECT_TRUE(g.Lines().empty()) << "no message";

    // The failure was used up: a try now would succeed, so no device proves no try.
    EXPECT_FALSE(g.Ensure());
    // The first wait is 500 ms: refused at 499, tried at 500. The refused calls in between are not
    // counted as failures; if they were, each would push the next try further away and the one at
    // 500 would be refused.
    g.game.Clock().AdvanceClock(499);
    EXPECT_FALSE(g.Ensure());
    EXPECT_EQ(sim::SimRender::LiveOwnDevices(), 0);
    g.game.Clock().AdvanceClock(1);
    EXPECT_TRUE(g.Ensure());
    EXPECT_EQ(g.Created(), 1);
  });
}

INSTANTIATE_TEST_SUITE_P(Steps, IsolatedRendererSteps, ::testing::ValuesIn(kStepCases),
                         testsupport::RowName<IsolatedRendererStepCase>);

TEST(IsolatedRenderer, TheBackOffDoublesAndTheGamesResetForgetsIt) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    RadarGame g;
    sim::FailNextOwnDevice();
    EXPECT_FALSE(g.Ensure());
    g.game.Clock().AdvanceClock(500);
    // Armed only now, when the wait is over and Ensure will really try. Armed earlier, the failure
    // would sit unused through the refused calls.
    sim::FailNextOwnDevice();
    EXPECT_FALSE(g.Ensure()) << "tried and failed again";
    g.game.Clock().AdvanceClock(999);
    EXPECT_FALSE(g.Ensure()) << "the second wait is twice as long";
    g.game.Clock().AdvanceClock(1);
    EXPECT_TRUE(g.Ensure());

    // The living device has to go first, or Ensure would be content with it and never reach the
    // armed failure.
    IR::Release();
    sim::FailNextOwnDevice();
    EXPECT_FALSE(g.Ensure());
    // The clock is not moved between here and the next Ensure, so its success shows that the wait
    // itself was dropped and had not simply run out.
    radar3d::LostStep(g.game.Device().Address());
    EXPECT_TRUE(g.Ensure()) << "after the game's device was reset, at once";
  });
}

TEST(IsolatedRenderer, NothingIsMadeWhileTheGamesDeviceIsLost) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    RadarGame g;
    g.game.Device().Lose();
    EXPECT_FALSE(g.Ensure());
    EXPECT_EQ(sim::SimRender::LiveOwnDevices(), 0);
    g.game.Device().AllowReset();
    EXPECT_FALSE(g.Ensure());
    // No time passes in this test, yet Ensure succeeds right after the Reset. Refusing because the
    // game's device is lost therefore starts no back-off, unlike a failed creation.
    g.game.Device().Reset();
    EXPECT_TRUE(g.Ensure()) << "once the game's device is healthy again";

    // A device already made is left alone while the game's is lost, and used again after.
    g.game.Device().Lose();
    EXPECT_FALSE(g.Ensure());
    EXPECT_EQ(sim::SimRender::LiveOwnDevices(), 1);
    // The state is set directly, without a Reset, so that the only thing tested is whether the
    // existing device is taken up again: the creation count stays at 1.
    g.game.Device().Render().SetCooperativeLevel(render::DeviceState::Usable);
    EXPECT_TRUE(g.Ensure());
    EXPECT_EQ(g.Created(), 1);
  });
}

TEST(IsolatedRenderer, ALostDeviceOfOurOwnIsMadeAnew) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    RadarGame g;
    std::filesystem::create_directory(g.dir / "Ostrelle-radar-tiles");
    ASSERT_TRUE(radar3d::FindTileFolder());
    ASSERT_TRUE(g.Ensure());
    // Uses the tile cache while the first device lives. Textures belong to the device that made
    // them, so the cache must be emptied before the replacement draws anything.
    radar3d::TileCache::Get(0, 0);
    // Only the radar's device is lost here and the game's stays usable. One call of Ensure then
    // both releases and rebuilds, with no frame skipped and no wait.
    g.Radar().SetCooperativeLevel(render::DeviceState::Lost);
    ASSERT_TRUE(g.Ensure());
    EXPECT_EQ(g.Created(), 2);
    EXPECT_EQ(sim::SimRender::LiveOwnDevices(), 1);
    EXPECT_EQ(g.Radar().CooperativeLevel(), render::DeviceState::Usable);
    EXPECT_EQ(radar3d::TileCache::Count(), 0u) << "the tiles went with the old device";
    EXPECT_TRUE(sim::SimRender::DestroyedDeviceFaults().empty());
  });
}

TEST(IsolatedRenderer, ASecondReleaseDoesNoHarm) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    RadarGame g;
    IR::Release();  // before anything was made
    ASSERT_TRUE(g.Ensure());
    IR::Release();
    IR::Release();
    const IR::State& s = IR::Current();
    EXPECT_EQ(s.device.native, nullptr);
    EXPECT_EQ(s.device.own, nullptr) << "the hidden window went with it";
    EXPECT_FALSE(s.target || s.multisampled || s.depth || s.readBack);
    EXPECT_EQ(sim::SimRender::LiveOwnDevices(), 0);
    EXPECT_TRUE(sim::SimRender::DestroyedDeviceFaults().empty());
    EXPECT_TRUE(g.game.Faults().empty());
  });
}

// [SECTION] Drawing the map

TEST(IsolatedRenderer, MapStagesFollowTheBlendStages) {
  for (const uint32_t stages : {8u, 1u}) {
    SCOPED_TRACE(stages);
    OSTRELLE_EXPECT_IN_FRESH_PROCESS([stages] {
      sim::AdapterScope adapter;
      adapter->caps.maxTextureBlendStages = stages;
      RadarGame g;
      ASSERT_TRUE(g.Ensure());
      IR::SetMapStages();
      // Gives 0xFFFFFFFF for a state that was never set on the device, which tells "not touched"
      // apart from a state set to Disable.
      const auto stage = [&g](uint32_t index, StageState state) {
        const auto& states = g.Radar().State().stageStates;
        const auto found = states.find({index, static_cast<uint32_t>(state)});
        return found == states.end() ? 0xFFFFFFFFu : found->second;
      };
      // Stage 0 multiplies the texture by the baked light in the vertex colour; stage 1 mixes that
      // with the factor colour, weighted by the factor's alpha. A texture value of 200 under half
      // light gives 100; with alpha 0.75 and a factor colour of 40 the result is 100 * 0.75 + 40 *
      // 0.25 = 85. Stage 1 passes the alpha on unchanged, and stage 2 must be disabled to end the
      // chain.
      if (stages > 1) {
        EXPECT_EQ(stage(0, StageState::ColorOp), StageOp::Modulate);
        EXPECT_EQ(stage(0, StageState::ColorArg1), StageArg::Texture);
        EXPECT_EQ(stage(0, StageState::ColorArg2), StageArg::Diffuse);
        EXPECT_EQ(stage(1, StageState::ColorOp), StageOp::BlendFactorAlpha);
        EXPECT_EQ(stage(1, StageState::ColorArg1), StageArg::Current);
        EXPECT_EQ(stage(1, StageState::ColorArg2), StageArg::TFactor);
        EXPECT_EQ(stage(1, StageState::AlphaOp), StageOp::SelectArg1);
        EXPECT_EQ(stage(1, StageState::AlphaArg1), StageArg::Current);
        EXPECT_EQ(stage(2, StageState::ColorOp), StageOp::Disable);
        EXPECT_EQ(stage(2, StageState::AlphaOp), StageOp::Disable);
        // Stage 1 reads only the result so far and the factor, so no texture may stay bound there.
        EXPECT_EQ(g.Radar().State().textures[1], nullptr);
      } else {
        // One stage cannot both multiply and mix. The mix with the factor is kept and the baked
        // light dropped, so the vertex colour is not an argument here.
        EXPECT_EQ(stage(0, StageState::ColorOp), StageOp::BlendFactorAlpha);
        EXPECT_EQ(stage(0, StageState::ColorArg1), StageArg::Texture);
        EXPECT_EQ(stage(0, StageState::ColorArg2), StageArg::TFactor);
        EXPECT_EQ(stage(1, StageState::ColorOp), StageOp::Disable);
        EXPECT_EQ(stage(1, StageState::AlphaOp), StageOp::Disable);
        EXPECT_EQ(stage(2, StageState::ColorOp), 0xFFFFFFFFu) << "not touched";
      }
      // In both forms the alpha comes from the factor, so the same value weighs the colour mix and
      // leaves the pipeline as the pixel's alpha.
      EXPECT_EQ(stage(0, StageState::AlphaOp), StageOp::SelectArg1);
      EXPECT_EQ(stage(0, StageState::AlphaArg1), StageArg::TFactor);
    });
  }
}

// The layout of the recorded vertex bytes: position, then colour, 16 bytes in all, in the order
// that Xyz with Diffuse prescribes. The stride check below ties the two together.
struct GroundVertex {
  float x, y, z;
  uint32_t colour;
};

// Half size 100: the square from centre - 100 to centre + 100 in cells of 8.33 units.
TEST(IsolatedRenderer, TheGroundCoversTheSquareInTwentyFourStrips) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    RadarGame g;
    ASSERT_TRUE(g.Ensure());
    // Drops what Ensure recorded, so that the draws counted below are those of DrawGround alone.
    g.Radar().ClearCalls();
    ASSERT_TRUE(IR::DrawGround(2495, -1687, 100));
    const std::vector<sim::RecordedDraw>& draws = g.Radar().Draws();
    ASSERT_EQ(draws.size(), 24u);
    const float step = 200.0f / 24;
    for (size_t row = 0; row < draws.size(); ++row) {
      const sim::RecordedDraw& draw = draws[row];
      ASSERT_EQ(draw.primitive, render::Primitive::TriangleStrip);
      // A strip of n vertices makes n - 2 triangles. The 24 cells of a row have 25 column edges
      // with two vertices each, so 50 vertices and 48 triangles. The size is asserted before the
      // bytes are read as vertices, up to index 49.
      ASSERT_EQ(draw.count, 48u);
      ASSERT_EQ(draw.stride, 16u);
      ASSERT_EQ(draw.vertices.size(), 50u * 16);
      const auto* v = reinterpret_cast<const GroundVertex*>(draw.vertices.data());
      // Even vertices lie on the row's lower y edge, odd ones on the next row's. Row 3 runs from
      // -1787 + 25 = -1762 to about -1753.67, and column 12 falls on the centre, 2395 + 100 =
      // 2495. Neighbouring strips share an edge, so no gap may open between them.
      for (int column = 0; column <= 24; ++column) {
        EXPECT_NEAR(v[2 * column].x, 2395 + column * step, 1e-3);
        EXPECT_NEAR(v[2 * column].y, -1787 + row * step, 1e-3);
        EXPECT_NEAR(v[2 * column + 1].y, -1787 + (row + 1) * step, 1e-3);
        EXPECT_EQ(v[2 * column].z, -1.0f);
        EXPECT_EQ(v[2 * column + 1].colour, IR::kGroundColour);
      }
      // The state is recorded with each draw. Without a texture, with stage 0 passing the vertex
      // colour and stage 1 off, the ground comes out in its plain colour; it is opaque and written
      // to the depth surface, so what is drawn later is tested against it.
      EXPECT_EQ(draw.state.fvf, render::Fvf::Xyz | render::Fvf::Diffuse);
      EXPECT_EQ(draw.state.textures[0], nullptr);
      EXPECT_EQ(draw.state.renderStates.at(static_cast<uint32_t>(render::RenderState::AlphaBlendEnable)), 0u);
      EXPECT_EQ(draw.state.renderStates.at(static_cast<uint32_t>(render::RenderState::ZWriteEnable)), 1u);
      EXPECT_EQ(draw.state.stageStates.at({0, static_cast<uint32_t>(StageState::ColorOp)}), StageOp::SelectArg1);
      EXPECT_EQ(draw.state.stageStates.at({0, static_cast<uint32_t>(StageState::ColorArg1)}), StageArg::Diffuse);
      EXPECT_EQ(draw.state.stageStates.at({1, static_cast<uint32_t>(StageState::ColorOp)}), StageOp::Disable);
    }
    // Vertex 49 of the last strip is the far corner, centre + 100 on both axes: 24 steps reach the
    // full width without drift.
    const auto* last = reinterpret_cast<const GroundVertex*>(draws.back().vertices.data());
    EXPECT_NEAR(last[49].x, 2595, 1e-3);
    EXPECT_NEAR(last[49].y, -1587, 1e-3);
    // Left for the tiles: their vertex format, stage 0 mixing the texture with the factor.
    EXPECT_EQ(g.Radar().State().fvf, radar3d::kTileFvf);
    // This is the one-stage mix, with alpha from the vertex colour, whatever the device can do.
    // SetMapStages sets other values for the same states, so a caller wanting its two-stage form
    // has to call it after DrawGround.
    EXPECT_EQ(g.Radar().State().stageStates.at({0, static_cast<uint32_t>(StageState::ColorOp)}),
              StageOp::BlendFactorAlpha);
    EXPECT_EQ(g.Radar().State().stageStates.at({0, static_cast<uint32_t>(StageState::AlphaArg1)}), StageArg::Diffuse);
  });
}

TEST(IsolatedRenderer, TheGroundIsNotDrawnOnALostDevice) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    RadarGame g;
    ASSERT_TRUE(g.Ensure());
    // Ensure is not called again after this, because it would replace the lost device and there
    // would be nothing to refuse.
    g.Radar().SetCooperativeLevel(render::DeviceState::Lost);
    EXPECT_FALSE(IR::DrawGround(0, 0, 100));
    EXPECT_TRUE(g.Radar().Draws().empty());
  });
}

// [SECTION] Through the game's frames

TEST(RadarDeviceSteps, PresentKeepsTheDeviceAliveAndResetLetsItGo) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    RadarGame g;
    std::filesystem::create_directory(g.dir / "Ostrelle-radar-tiles");
    ASSERT_TRUE(GameDevice::Attach());
    ASSERT_TRUE(radar3d::FindTileFolder());
    // Installing the hooks makes no device by itself. From here on the test never calls Ensure:
    // whatever appears or goes is the work of the Present and Reset steps.
    ASSERT_EQ(DeviceHooks::InstallForGame(), DeviceHooks::Status::Installed);
    EXPECT_EQ(sim::SimRender::LiveOwnDevices(), 0);
    g.game.RunFrame();
    EXPECT_EQ(sim::SimRender::LiveOwnDevices(), 1) << "made at the first Present";
    g.game.RunFrames(3);
    EXPECT_EQ(g.Created(), 1);

    // Alt-tab: the game's device is lost, then reset by the game.
    g.game.Device().Lose();
    g.game.RunFrame();
    EXPECT_EQ(sim::SimRender::LiveOwnDevices(), 1) << "kept while the game's device is lost";
    g.game.Device().AllowReset();
    g.game.Device().Reset();
    EXPECT_EQ(sim::SimRender::LiveOwnDevices(), 0) << "let go before the game's Reset";
    // The clock is not moved by the test: letting the device go for a Reset is no failure, so the
    // next Present may make a new one without a back-off.
    g.game.RunFrame();
    EXPECT_EQ(sim::SimRender::LiveOwnDevices(), 1) << "made again at the next Present";
    EXPECT_EQ(g.Created(), 2);
    // One frame, three more, the one while the device was lost and the one after the Reset make 6;
    // the frame on the lost device counts as well.
    EXPECT_EQ(g.game.Device().PresentCount(), 6);
    EXPECT_EQ(g.game.Device().ResetCount(), 1);
    EXPECT_TRUE(g.game.Faults().empty()) << g.game.Faults()[0];
    EXPECT_TRUE(sim::SimRender::DestroyedDeviceFaults().empty());
  });
}

}  // namespace
