// The trainer's hook installer in the simulated game: it retries each tick until all is in
// place and says only what changed; its mouse hook sits under the phone's mouse site; its
// detours chain; its device steps run for the game's device and never for another device
// that shares the table (the radar's).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/DeviceHooks.h"
#include "host/ExecutableCheck.h"
#include "host/InputCapture.h"
#include "sim/SimGame.h"
#include "tests/native/GameFixtures.h"
#include "tests/native/TestSupport.h"
#include "trainer/TrainerStartup.h"
#include "trainer/menu/TrainerHooks.h"

using testsupport::InFolder;
using testsupport::GameLog;
using testsupport::kNoTravelDestinations;
using testsupport::RecordOf;
using testsupport::TempDir;

namespace {

const char* const kStarting = "trainer: the phone's own trainer starting";
const char* const kAllCapture = "Input capture: mouse 1, cursor warp 1, cursor confinement 1";
const char* const kTrainerHooksDeviceHooks = "game: device hooks installed (end of scene, present, reset)";
const char* const kInstalled = "Trainer render/input hooks installed; live DFF/TXD preview enabled";

// Fresh game processes stay where the trainer's singletons, built once a run, and the hooks it
// patches into the game's code last as long as the process.
TEST(TrainerHooks, RetryUntilEverythingIsInPlaceSayingOnlyWhatChanged) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    TempDir dir;
    sim::Options options = InFolder(dir);
    options.device = false;
    sim::SimGame game(options);
    // user32's page will not open at first: both cursor hooks wait.
    game.RefuseProtect(game.User32().SetCursorPosAddress());
    ::TrainerStartup::Start();
    game.RunFrames(3);
    game.AllowProtect(game.User32().SetCursorPosAddress());
    game.RunFrames(3);
    game.Device().Create();
    game.RunFrames(3);
    EXPECT_EQ(GameLog(dir), (std::vector<std::string>{kStarting, kNoTravelDestinations,
                                                      "Input capture: mouse 1, cursor warp 0, cursor confinement 0",
                                                      kAllCapture, kTrainerHooksDeviceHooks, kInstalled}));
    EXPECT_TRUE(TrainerHookStatus().installed);
    EXPECT_TRUE(game.Faults().empty()) << game.Faults().front();
  });
}

TEST(TrainerHooks, ADeviceTableThatWillNotOpenIsSaidOnceAndTriedNoFurther) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    TempDir dir;
    sim::SimGame game(InFolder(dir));
    game.RefuseProtect(sim::Layout::D3d9Vtable);
    ::TrainerStartup::Start();
    game.RunFrames(4);
    EXPECT_EQ(GameLog(dir), (std::vector<std::string>{kStarting, kNoTravelDestinations, kAllCapture,
                                                      "game: device hooks not installed - its table cannot be opened",
                                                      "D3D hooks could not be installed"}));
    EXPECT_FALSE(TrainerHookStatus().installed);
    EXPECT_FALSE(DeviceHooks::Has(DeviceHooks::Moment::EndScene, TrainerEndScene));
  });
}

// The phone's mouse site calls CPad::UpdateMouse; the trainer hooks the function itself. A
// frame's mouse read passes the phone's hook, then ours, then the game's own code (through
// the trampoline), and the phone still gets the mouse.
TEST(TrainerHooks, TheMouseHookSitsUnderThePhonesMouseSite) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    testsupport::CheckedGame fixture;
    sim::SimGame& game = fixture.game;
    ASSERT_TRUE(InputCapture::Install());
    ::TrainerStartup::Start();
    game.RunFrame();  // the first tick makes the trainer's hooks, after this frame's mouse read
    InputCapture::SetCapture(true);
    InputCapture::SetCursor(100, 100);
    game.Input().MoveMouse(10, 0);
    game.RunFrames(3);

    EXPECT_EQ(game.UpdateMouseCount(), 4);
    const InstrumentBlock::HookRecord* phone = RecordOf(HostAddress::CallSiteUpdateMouse);
    const InstrumentBlock::HookRecord* trainer = RecordOf(HostAddress::PadUpdateMouse);
    ASSERT_NE(phone, nullptr);
    ASSERT_NE(trainer, nullptr);
    EXPECT_STREQ(trainer->description, "trainer mouse capture");
    EXPECT_EQ(trainer->hook, HostMem::CodeAddressThiscall(TrainerMouseHook));
    EXPECT_EQ(phone->calls, 4u);
    EXPECT_EQ(trainer->calls, 3u);
    float x = 0, y = 0;
    InputCapture::GetCursor(x, y);
    EXPECT_GT(x, 100.0f) << "the game's mouse state reached the phone through both hooks";
    EXPECT_TRUE(game.Faults().empty()) << game.Faults().front();
  });
}

TEST(TrainerHooks, TheCursorDetoursChainToUser32) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    TempDir dir;
    sim::SimGame game(InFolder(dir));
    ::TrainerStartup::Start();
    game.RunFrame();
    ASSERT_TRUE(TrainerHookStatus().cursorWarp.valid);
    ASSERT_TRUE(TrainerHookStatus().cursorConfinement.valid);
    EXPECT_EQ(game.User32().CallSetCursorPos(320, 240), 1);
    EXPECT_EQ(game.User32().CursorX(), 320);
    EXPECT_EQ(game.User32().CursorY(), 240);
    EXPECT_EQ(game.User32().CallClipCursor(sim::ClipRect{1, 2, 3, 4}), 1);
    EXPECT_EQ(game.User32().Clips(), (std::vector<std::optional<sim::ClipRect>>{sim::ClipRect{1, 2, 3, 4}}));
    EXPECT_TRUE(game.Faults().empty()) << game.Faults().front();
  });
}

TEST(TrainerHooks, TheDeviceStepsAreRegisteredAndRunForTheGamesDeviceOnly) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    TempDir dir;
    sim::SimGame game(InFolder(dir));
    ::TrainerStartup::Start();
    game.RunFrames(2);
    ASSERT_TRUE(TrainerHookStatus().installed);
    const InstrumentBlock::HookRecord* endScene = RecordOf(sim::Layout::D3d9Vtable + 4 * HostAddress::DeviceVtableEndScene);
    const InstrumentBlock::HookRecord* reset = RecordOf(sim::Layout::D3d9Vtable + 4 * HostAddress::DeviceVtableReset);
    ASSERT_NE(endScene, nullptr);
    ASSERT_NE(reset, nullptr);
    EXPECT_STREQ(endScene->description, "trainer model and menu draw");
    EXPECT_STREQ(reset->description, "trainer device reset");
    // The hooks were made in the second frame's tick, before its end of scene.
    EXPECT_EQ(endScene->calls, 2u);
    game.Device().Reset();
    EXPECT_EQ(reset->calls, 1u);

    // The radar's own device: another object on the same table.
    const HostAddr radarDevice = game.AllocHeap(0x40);
    game.Poke32(radarDevice, sim::Layout::D3d9Vtable);
    game.Invoke(game.Device().Method(HostAddress::DeviceVtableEndScene), sim::CallConv::Stdcall, 0, {radarDevice});
    game.Invoke(game.Device().Method(HostAddress::DeviceVtableReset), sim::CallConv::Stdcall, 0, {radarDevice, 0});
    EXPECT_EQ(endScene->calls, 2u);
    EXPECT_EQ(reset->calls, 1u);
    EXPECT_EQ(game.Device().EndSceneCount(), 3);
    EXPECT_EQ(game.Device().ResetCount(), 2);
    EXPECT_TRUE(game.Faults().empty()) << game.Faults().front();
  });
}

}  // namespace
