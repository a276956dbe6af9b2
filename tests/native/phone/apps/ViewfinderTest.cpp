// The live viewfinder over the simulated game's mirror pass: what switching on and off does
// to the game's code, what a failure leaves behind, the view it installs into the game's
// camera, which frames hand out a picture, the clip planes, the sky, the depth surface on
// the recording device and the device-restored byte. The game renders its mirror pass in
// every frame (sim/SimCamera.h) through whatever its code holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "host/HostMemory.h"
#include "phone/apps/Viewfinder.h"
#include "render/GameDevice.h"
#include "render/RenderDevice.h"
#include "sim/SimRender.h"
#include "tests/native/GameFixtures.h"
#include "tests/native/ProcessState.h"
#include "tests/native/phone/shell/PhoneSession.h"

using testsupport::LinesBeginning;

namespace {

// CodeBytes reads these in this order, and the tests rely on it by position: the set-up routine
// fills bytes 0-4, the drawing into the world 5-9 and the shut-down 10-14. Reordering the array
// breaks the indices and cuts made in the tests below.
constexpr HostAddr kSites[3] = {HostAddress::MirrorCameraSetup, HostAddress::MirrorDrawIntoWorld,
                                HostAddress::MirrorShutdown};

// A simulated game together with a snapshot of its unpatched code. The base class is built first,
// so `game` exists when `original` is read, and `original` is read before the constructor body
// runs and before a test can switch the viewfinder on.
struct MirrorGame : testsupport::CheckedGame {
  std::vector<uint8_t> original = CodeBytes();

  // The game's device judged usable, as the device step does at each end of scene.
  MirrorGame() { RenderDevice::Judge(GameDevice::Bind(game.Device().Address())); }

  // The patched places of the game's code: five bytes at each routine and the scene call.
  std::vector<uint8_t> CodeBytes() {
    // The result is 20 bytes long: three times five from kSites, then the five of the scene call
    // at 15-19.
    std::vector<uint8_t> bytes;
    for (HostAddr site : kSites) {
      uint8_t five[5];
      game.PeekBytes(site, five, 5);
      bytes.insert(bytes.end(), five, five + 5);
    }
    uint8_t call[5];
    game.PeekBytes(sim::SimCamera::kSceneCallSite, call, 5);
    bytes.insert(bytes.end(), call, call + 5);
    return bytes;
  }
  // The viewfinder fed as the camera feeds it, then a frame of the game.
  void Frame(bool on = true) {
    // The switch comes before the frame, so the frame already runs through the new code:
    // Frame(false) takes the patches out first and then lets the game's own mirror routines run.
    Viewfinder::SetEnabled(on);
    game.RunFrame();
  }
  // Counts trace entries equal to the whole text, not those beginning with it. The trace adds up
  // over frames until ClearMirrorTrace, so a count covers the frames since the last clearing.
  int Count(const std::string& what) {
    const std::vector<std::string> trace = game.Camera().MirrorTrace();
    return static_cast<int>(std::count(trace.begin(), trace.end(), what));
  }
  // Reads a matrix inside the game's camera as twelve floats. Rows lie 16 bytes apart and the
  // fourth float of each is skipped, so the position row starts at offset 48 and lands in elements
  // 9 to 11.
  std::vector<float> MirrorRows(uint32_t offset) {
    std::vector<float> rows;
    for (uint32_t row = 0; row < 4; ++row) {
      for (uint32_t i = 0; i < 3; ++i) rows.push_back(game.PeekFloat(HostAddress::TheCamera + offset + row * 16 + i * 4));
    }
    return rows;
  }
};

// Sets the view and the full rate together, as most tests want. The reflection test calls SetView
// by itself because it sets a rate of its own.
void ViewfinderLook(const float eye[3], const float target[3]) {
  Viewfinder::SetView(eye, target);
  Viewfinder::SetFullRate();
}

const float kEye[3] = {10, 20, 2};
const float kAhead[3] = {10, 30, 2};

// [SECTION] On and off

// In the test process: the viewfinder's reset takes its patches and state back, and the game
// device's forgets what was made on the device of a game that ended.
TEST(Viewfinder, OnPatchesTheMirrorCodeAndOffPutsEveryByteBack) {
  OSTRELLE_IN_RESET_PROCESS([] {
    MirrorGame g;
    ViewfinderLook(kEye, kAhead);
    g.Frame();
    g.Frame();  // on twice: nothing more
    const std::vector<uint8_t> patched = g.CodeBytes();
    EXPECT_EQ(patched[0], HostAddress::OpcodeJmpRel32);
    uint32_t displacement = 0;
    std::memcpy(&displacement, &patched[1], 4);
    // A rel32 jump counts from the end of its five-byte instruction, so the target is site + 5 +
    // displacement. The sum is unsigned and wraps, which makes a backward jump come out right too.
    EXPECT_EQ(HostAddress::MirrorCameraSetup + 5 + displacement, HostMem::CodeAddressThiscall(Viewfinder::SetupMirrorCamera));
    // Index 5 is the first byte of the drawing into the world and index 10 that of the shut-down.
    // Both routines return at once while the viewfinder is on.
    EXPECT_EQ(patched[5], HostAddress::OpcodeRet);
    EXPECT_EQ(patched[10], HostAddress::OpcodeRet);
    EXPECT_EQ(g.game.CallTarget(sim::SimCamera::kSceneCallSite), HostMem::CodeAddress(Viewfinder::RenderScene));
    EXPECT_EQ(g.Count("into the world"), 0) << "the buffer is not drawn into the world";
    EXPECT_EQ(g.Count("game's set-up"), 0);

    // Two frames off: the second must change nothing and log nothing more, and each of them runs
    // the game's own set-up, which gives the count of 2 below.
    g.Frame(false);
    g.Frame(false);
    EXPECT_EQ(g.CodeBytes(), g.original);
    EXPECT_EQ(g.game.Peek8(HostAddress::MirrorRendering), 0);
    EXPECT_EQ(g.game.Peek8(HostAddress::MirrorActive), 0);
    const std::vector<std::string> lines = g.Lines();
    EXPECT_EQ(LinesBeginning(lines, "viewfinder: on, 64x36"), 1);
    EXPECT_EQ(LinesBeginning(lines, "viewfinder: off"), 1);
    EXPECT_EQ(g.Count("game's set-up"), 2) << "the game's own set-up runs again";
    EXPECT_EQ(g.Count("shut-down"), 0) << "the game's buffer was never released";
    EXPECT_TRUE(g.game.Faults().empty());
  });
}

// Switching off keeps the game's mirror buffer, so switching on again must neither ask for a
// second one nor leave the first texture behind. Two frames follow the restart because the first
// render hands out no picture.
TEST(Viewfinder, OnAgainAfterOffWrapsTheSameBuffer) {
  OSTRELLE_IN_RESET_PROCESS([] {
    MirrorGame g;
    ViewfinderLook(kEye, kAhead);
    g.Frame();
    g.Frame(false);
    g.Frame();
    g.Frame();
    EXPECT_NE(Viewfinder::FrameTexture(), 0u);
    EXPECT_EQ(g.Count("buffer made"), 1);
    EXPECT_EQ(g.game.Textures().MadeTextures(), 1) << "the texture of the first time is gone";
    EXPECT_TRUE(g.game.Faults().empty());
  });
}

// One way for switching on to fail: `arrange` prepares the simulated game before the first frame,
// and `line` is the beginning of the log line expected for it. The lambdas in the table capture
// nothing, which lets them convert to the plain function pointer.
struct ViewfinderFailureCase {
  const char* name;
  void (*arrange)(sim::SimGame&);
  const char* line;
};

const ViewfinderFailureCase kViewfinderFailures[] = {
    {"no mirror buffer", [](sim::SimGame& g) { g.Camera().FailMirrorBuffer(true); },
     "viewfinder: the game would not make its mirror buffer"},
    {"no texture", [](sim::SimGame& g) { g.Textures().FailNextTextureCreate(); },
     "viewfinder: no texture for the mirror buffer"},
    {"the first patch refused", [](sim::SimGame& g) { g.RefuseProtect(HostAddress::MirrorCameraSetup); },
     "viewfinder: could not patch the mirror code"},
    {"the last patch refused", [](sim::SimGame& g) { g.RefuseProtect(HostAddress::MirrorShutdown); },
     "viewfinder: could not patch the mirror code"},
    {"the scene call refused", [](sim::SimGame& g) { g.RefuseProtect(sim::SimCamera::kSceneCallSite); },
     "viewfinder: could not patch the mirror code"},
    {"no scene call in the pass", [](sim::SimGame& g) { g.Camera().RemoveSceneCall(true); },
     "viewfinder: the mirror render's scene call was not found - the viewfinder stays off"},
};

class Failure : public ::testing::TestWithParam<ViewfinderFailureCase> {};

TEST_P(Failure, RollsBackAndIsNeverTriedAgain) {
  const ViewfinderFailureCase c = GetParam();
  OSTRELLE_IN_RESET_PROCESS([c] {
    MirrorGame g;
    c.arrange(g.game);
    // Taken after `arrange`, so that a row which alters the game's code itself is compared with
    // its own starting state and not with the untouched game.
    const std::vector<uint8_t> before = g.CodeBytes();
    ViewfinderLook(kEye, kAhead);
    // Five frames ask for the viewfinder again and again. A retry would show up as a second
    // failure line in the counts below.
    for (int i = 0; i < 5; ++i) g.Frame();
    EXPECT_EQ(g.CodeBytes(), before) << "every byte as it was";
    EXPECT_EQ(Viewfinder::FrameTexture(), 0u);
    const std::vector<std::string> lines = g.Lines();
    // Apart from lines saying it is off, exactly one viewfinder line may appear. The next check
    // makes sure that this one is the expected failure.
    EXPECT_EQ(LinesBeginning(lines, "viewfinder: "), LinesBeginning(lines, "viewfinder: off") + 1);
    EXPECT_EQ(LinesBeginning(lines, c.line), 1);
    EXPECT_EQ(g.game.Textures().MadeTextures(), 0);
    EXPECT_TRUE(g.game.Faults().empty());
  });
}

INSTANTIATE_TEST_SUITE_P(Table, Failure, ::testing::ValuesIn(kViewfinderFailures), testsupport::RowName<ViewfinderFailureCase>);

TEST(Viewfinder, OffLeavesASiblingsLaterPatchInPlace) {
  OSTRELLE_IN_RESET_PROCESS([] {
    MirrorGame g;
    ViewfinderLook(kEye, kAhead);
    g.Frame();
    // Another module hooks the drawing into the world after us.
    const uint8_t sibling[5] = {0xE9, 0x10, 0x20, 0x30, 0x00};
    g.game.PokeBytes(HostAddress::MirrorDrawIntoWorld, sibling, 5);
    Viewfinder::SetEnabled(false);
    uint8_t now[5];
    g.game.PeekBytes(HostAddress::MirrorDrawIntoWorld, now, 5);
    EXPECT_EQ(std::vector<uint8_t>(now, now + 5), std::vector<uint8_t>(sibling, sibling + 5));
    std::vector<uint8_t> rest = g.CodeBytes(), original = g.original;
    // Bytes 5-9, the sibling's place, are cut from both copies so that the other three places can
    // be compared whole.
    rest.erase(rest.begin() + 5, rest.begin() + 10);
    original.erase(original.begin() + 5, original.begin() + 10);
    EXPECT_EQ(rest, original) << "the other places are ours and put back";
    EXPECT_EQ(LinesBeginning(g.Lines(),
                             "viewfinder: the mirror code at 00726090 was changed by another module since - left as it is"),
              1);
  });
}

TEST(Viewfinder, OffLeavesASceneCallAnotherModuleRepointedAfterOurs) {
  OSTRELLE_IN_RESET_PROCESS([] {
    MirrorGame g;
    ViewfinderLook(kEye, kAhead);
    g.Frame();
    // Another module points the mirror pass's scene call at a renderer of its own.
    const HostAddr theirs = 0x00401234;
    // The displacement is counted from the end of the call and wraps for a target below it:
    // 0x00401234 - 0x007271C8 gives 0xFFCDA06C. It is written one byte into the call, leaving the
    // opcode as it is.
    const uint32_t displacement = theirs - (sim::SimCamera::kSceneCallSite + 5);
    g.game.PokeBytes(sim::SimCamera::kSceneCallSite + 1, &displacement, 4);
    Viewfinder::SetEnabled(false);
    EXPECT_EQ(g.game.CallTarget(sim::SimCamera::kSceneCallSite), theirs);
    std::vector<uint8_t> rest = g.CodeBytes(), original = g.original;
    // The first 15 bytes are the three routines; the scene call behind them is meant to differ.
    rest.resize(15);
    original.resize(15);
    EXPECT_EQ(rest, original) << "the three routines are ours and put back";
    const std::vector<std::string> lines = g.Lines();
    EXPECT_EQ(LinesBeginning(lines, "viewfinder: the mirror render's scene call at 007271C3 was changed by another "
                                    "module since - left as it is"),
              1);
    // This shorter beginning would also match the message about changed mirror code, so a count of
    // one shows that no routine was reported as changed.
    EXPECT_EQ(LinesBeginning(lines, "viewfinder: the mirror"), 1) << "one line, for the scene call alone";
    EXPECT_EQ(LinesBeginning(lines, "viewfinder: off"), 1);
  });
}

// [SECTION] The view and the frames

TEST(Viewfinder, InstallsItsViewIntoTheGamesMirrorCamera) {
  OSTRELLE_IN_RESET_PROCESS([] {
    MirrorGame g;
    ViewfinderLook(kEye, kAhead);
    g.Frame();
    // Looking along +y: right is -x, up is +z.
    EXPECT_EQ(g.MirrorRows(HostOffset::CameraMirrorMatrix),
              (std::vector<float>{-1, 0, 0, 0, 0, 1, 0, 1, 0, 10, 20, 2}));
    EXPECT_EQ(g.MirrorRows(HostOffset::CameraMirrorView),
              (std::vector<float>{-1, 0, 0, 0, 0, 1, 0, 1, 0, 10, -2, -20}));
    EXPECT_EQ(g.game.Peek8(HostAddress::MirrorActive), 1);
    // Straight down: the right hand is +x. An eye on its target changes nothing.
    const float below[3] = {10, 20, -5};
    ViewfinderLook(kEye, below);
    ViewfinderLook(kEye, kEye);
    g.Frame();
    const std::vector<float> rows = g.MirrorRows(HostOffset::CameraMirrorMatrix);
    EXPECT_EQ(std::vector<float>(rows.begin(), rows.begin() + 3), (std::vector<float>{1, 0, 0}));
    EXPECT_EQ(std::vector<float>(rows.begin() + 6, rows.begin() + 9), (std::vector<float>{0, 0, -1}));
  });
}

TEST(Viewfinder, HandsOutOnlyThisFramesPicture) {
  OSTRELLE_IN_RESET_PROCESS([] {
    MirrorGame g;
    ViewfinderLook(kEye, kAhead);
    g.Frame();
    EXPECT_EQ(Viewfinder::FrameTexture(), 0u) << "not the first render";
    g.Frame();
    const HostAddr texture = Viewfinder::FrameTexture();
    ASSERT_NE(texture, 0u);
    // The texture wraps the game's own mirror raster; the picture is not copied to another one.
    EXPECT_EQ(g.game.Peek32(texture + HostOffset::TextureRaster), g.game.Peek32(HostAddress::MirrorBufferRaster));
    // The game moves on to a frame without a mirror render: the last picture is stale.
    g.game.Poke32(HostAddress::FrameCounter, g.game.Peek32(HostAddress::FrameCounter) + 1);
    EXPECT_EQ(Viewfinder::FrameTexture(), 0u);
  });
}

TEST(Viewfinder, ReflectionModeRendersEveryNthFrameUnderItsFarLimit) {
  OSTRELLE_IN_RESET_PROCESS([] {
    MirrorGame g;
    Viewfinder::SetView(kEye, kAhead);
    Viewfinder::SetReflectionRate(3, 300);
    std::vector<bool> pictures;
    for (int i = 0; i < 9; ++i) {
      g.Frame();
      pictures.push_back(Viewfinder::FrameTexture() != 0);
    }
    // With a rate of 3 the scene is drawn in frames 0, 3 and 6. Frame 0 is the first render and
    // hands out nothing, so pictures appear at 3 and 6, and only in the very frame that drew them.
    EXPECT_EQ(g.Count("scene"), 3);
    EXPECT_EQ(pictures, (std::vector<bool>{false, false, false, true, false, false, true, false, false}));
    EXPECT_EQ(g.Count("far 300"), 3);
    EXPECT_EQ(g.Count("near 0.2"), 0) << "the near plane is left alone";
    // A far limit of 0 means no limit: the trace has no far plane set before the sky, just the
    // game's planes written back after the scene.
    Viewfinder::SetReflectionRate(1, 0);
    g.game.Camera().ClearMirrorTrace();
    g.Frame();
    EXPECT_EQ(g.Count("scene"), 1);
    EXPECT_EQ(g.game.Camera().MirrorTrace(),
              (std::vector<std::string>{"sky", "after sky", "scene", "near 0.3", "far 800"}));
  });
}

TEST(Viewfinder, CameraModeClipsForTheLensAndPutsThePlanesBack) {
  OSTRELLE_IN_RESET_PROCESS([] {
    MirrorGame g;
    ViewfinderLook(kEye, kAhead);
    g.Frame();
    // Drops the first frame's entries so that the exact comparison sees a single frame in order:
    // lens planes, sky, scene, then the game's planes again.
    g.game.Camera().ClearMirrorTrace();
    g.Frame();
    EXPECT_EQ(g.game.Camera().MirrorTrace(), (std::vector<std::string>{"near 0.2", "far 500", "sky", "after sky",
                                                                      "scene", "near 0.3", "far 800"}));
    const HostAddr scene = g.game.Camera().SceneCamera();
    EXPECT_EQ(g.game.PeekFloat(scene + HostOffset::RwCameraNearClip), 0.3f);
    EXPECT_EQ(g.game.PeekFloat(scene + HostOffset::RwCameraFarClip), 800.0f);
    // The sky is drawn from the lens, and the game camera's matrix is its own again.
    EXPECT_EQ(g.game.Camera().SkyEye(), (std::vector<float>{10, 20, 2}));
    const HostAddr matrix = g.game.Peek32(HostAddress::CameraMatrixPtr);
    EXPECT_EQ(g.game.PeekFloat(matrix + 0x30), 2490.0f);
  });
}

TEST(Viewfinder, TheGamesAspectAndViewWindow) {
  OSTRELLE_IN_RESET_PROCESS([] {
    MirrorGame g;
    struct Row {
      float x, y, aspect;
      bool window;
    };
    const Row rows[] = {{0.7f, 0.39375f, 0.7f / 0.39375f, true}, {0.5f, 0.5f, 1.0f, true},
                        {0.5f, 0.8f, 16.0f / 9.0f, true},        {4.5f, 1.0f, 16.0f / 9.0f, true},
                        {0.0f, 0.5f, 16.0f / 9.0f, false},       {0.005f, 0.005f, 1.0f, false},
                        {12.0f, 6.0f, 2.0f, false}};
    for (const Row& row : rows) {
      g.game.Camera().SetSceneCamera(true, row.x, row.y);
      EXPECT_FLOAT_EQ(Viewfinder::GameAspect(), row.aspect) << row.x << " " << row.y;
      // No row holds -1, so the value still being there shows that a refused window wrote nothing
      // to x.
      float x = -1, y = -1;
      EXPECT_EQ(Viewfinder::GameViewWindow(x, y), row.window) << row.x << " " << row.y;
      if (row.window) { EXPECT_EQ(x, row.x); }
      if (!row.window) { EXPECT_EQ(x, -1.0f) << "nothing written"; }
    }
    g.game.Camera().SetSceneCamera(false);
    EXPECT_FLOAT_EQ(Viewfinder::GameAspect(), 16.0f / 9.0f);
  });
}

TEST(Viewfinder, TheDeviceRestoredByteRestartsItOncePerSetting) {
  OSTRELLE_IN_RESET_PROCESS([] {
    MirrorGame g;
    ViewfinderLook(kEye, kAhead);
    g.Frame();
    g.game.Camera().SetDeviceRestored(true);
    // The byte stays set over four frames but may cause just one restart. It has to be seen clear
    // before setting it again counts, hence the frame between the two.
    for (int i = 0; i < 4; ++i) g.Frame();
    g.game.Camera().SetDeviceRestored(false);
    g.Frame();
    g.game.Camera().SetDeviceRestored(true);
    g.Frame();
    g.Frame();
    EXPECT_EQ(LinesBeginning(g.Lines(), "viewfinder: device restored, starting again"), 2);
    EXPECT_EQ(g.Count("shut-down"), 2) << "the game's own shut-down, unpatched at that moment";
    // One buffer from the start and one for each of the two restarts.
    EXPECT_EQ(g.Count("buffer made"), 3);
    EXPECT_NE(Viewfinder::FrameTexture(), 0u) << "running on the new buffer";
    EXPECT_TRUE(g.game.Faults().empty());
  });
}

// [SECTION] The depth surface

TEST(Viewfinder, TheMirrorRenderHasADepthSurfaceOfItsOwnAndGivesTheGamesBack) {
  OSTRELLE_IN_RESET_PROCESS([] {
    MirrorGame g;
    sim::SimRender& device = g.game.Device().Render();
    render::Surface* games = device.DepthStencil();
    ViewfinderLook(kEye, kAhead);
    device.ClearCalls();
    g.Frame();
    g.Frame();
    std::vector<std::string> made;
    for (const std::string& call : device.Calls()) {
      // rfind with position 0 can match only at the start, so this keeps the creations and clears
      // in the order they were made.
      if (call.rfind("CreateDepthStencilSurface", 0) == 0 || call.rfind("Clear(", 0) == 0) made.push_back(call);
    }
    ASSERT_GE(made.size(), 3u);
    EXPECT_EQ(made[0].rfind("CreateDepthStencilSurface(", 0), 0u);
    EXPECT_NE(made[0].find(", 75,"), std::string::npos) << made[0];
    EXPECT_EQ(std::count_if(made.begin(), made.end(),
                            [](const std::string& c) { return c.rfind("CreateDepthStencilSurface", 0) == 0; }),
              1)
        << "made once, used again";
    EXPECT_EQ(device.DepthStencil(), games) << "the game's depth surface is set again after the mirror render";
    // Counts the viewfinder's own surface, which stays alive between renders.
    EXPECT_EQ(device.LiveDefaultPool(), 1);
    EXPECT_EQ(LinesBeginning(g.Lines(), "viewfinder: picture "), 1);
  });
}

// `refused` is how many surface creations in a row the device turns down, `format` the text that
// the successful creation must contain, and `clear` the flags for its first clearing. Stencil is
// asked for only with the format that has stencil bits.
struct DepthCase {
  const char* name;
  int refused;
  bool made;
  const char* format;
  uint32_t clear;
};

const DepthCase kDepth[] = {
    {"D24S8 with its stencil", 0, true, ", 75,", render::ClearFlag::ZBuffer | render::ClearFlag::Stencil},
    {"D24X8 when D24S8 is refused", 1, true, ", 77,", render::ClearFlag::ZBuffer},
    {"none when both are refused", 2, false, nullptr, 0},
};

class Depth : public ::testing::TestWithParam<DepthCase> {};

TEST_P(Depth, FallsBackByFormat) {
  const DepthCase c = GetParam();
  OSTRELLE_IN_RESET_PROCESS([c] {
    MirrorGame g;
    render::Device& device = GameDevice::Bind(g.game.Device().Address());
    sim::SimRender& recorder = sim::SimRender::Of(device);
    render::Surface* games = recorder.DepthStencil();
    recorder.FailCreations(c.refused);
    recorder.ClearCalls();
    EXPECT_EQ(Viewfinder::MatchDepthSurface(device), c.made);
    // With nothing made, the game's own surface must stay set and nothing may be left alive.
    // `format` is null in this row, so the checks below must not be reached.
    if (!c.made) {
      EXPECT_EQ(recorder.DepthStencil(), games);
      EXPECT_EQ(recorder.LiveDefaultPool(), 0);
      return;
    }
    EXPECT_NE(recorder.DepthStencil(), games);
    const std::vector<std::string>& calls = recorder.Calls();
    // Searched from the end, because a refused first attempt may stand earlier in the list than
    // the creation that succeeded.
    const auto created = std::find_if(calls.rbegin(), calls.rend(), [](const std::string& call) {
      return call.rfind("CreateDepthStencilSurface", 0) == 0;
    });
    ASSERT_NE(created, calls.rend());
    EXPECT_NE(created->find(c.format), std::string::npos) << *created;
    // The comma after the number keeps a longer number with the same leading digits from matching.
    EXPECT_EQ(calls.back().rfind("Clear(" + std::to_string(c.clear) + ",", 0), 0u) << calls.back();
    // A reset of the device drops it; the next render makes another of the new size.
    Viewfinder::ReleaseDepthSurface();
    EXPECT_EQ(recorder.LiveDefaultPool(), 0);
    EXPECT_TRUE(Viewfinder::MatchDepthSurface(device));
  });
}

INSTANTIATE_TEST_SUITE_P(Table, Depth, ::testing::ValuesIn(kDepth), testsupport::RowName<DepthCase>);

}  // namespace
