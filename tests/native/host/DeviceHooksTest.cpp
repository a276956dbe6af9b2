// The game device's hooks, shared by every part that draws: the steps run at their moments
// for the game's device only, the game's own methods always run with the same arguments
// and result, a Reset finds nothing of ours in the default pool, and a table we must not
// touch is left alone. Installation is once per process, so each test is a game process
// of its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/DeviceHooks.h"
#include "host/Log.h"
#include "render/DefaultPool.h"
#include "render/GameDevice.h"
#include "render/RenderDevice.h"
#include "sim/SimGame.h"
#include "tests/native/TestSupport.h"

namespace {

using DeviceHooks::Moment;
using DeviceHooks::Status;

// Each step notes itself with how many of the game's own calls had run by then, which
// tells whether it ran before or after them.
sim::SimGame* g_game = nullptr;
HostWord g_seen = 0;
std::string Counts() {
  sim::SimDevice& device = g_game->Device();
  return " (EndScene " + std::to_string(device.EndSceneCount()) + ", Present " +
         std::to_string(device.PresentCount()) + ", Reset " + std::to_string(device.ResetCount()) + ")";
}
void NotePresent(HostWord device) {
  g_game->Note("present step" + Counts());
  g_seen = device;
}
void NoteEndScene(HostWord) { g_game->Note("end-of-scene step" + Counts()); }
void NoteLost(HostWord) { g_game->Note("lost step" + Counts()); }
void NoteRestored(HostWord) { g_game->Note("restored step" + Counts()); }

void AddNotingSteps() {
  ASSERT_TRUE(DeviceHooks::Add(Moment::Present, NotePresent));
  ASSERT_TRUE(DeviceHooks::Add(Moment::EndScene, NoteEndScene));
  ASSERT_TRUE(DeviceHooks::Add(Moment::Lost, NoteLost));
  ASSERT_TRUE(DeviceHooks::Add(Moment::Restored, NoteRestored));
}

// Fresh game processes stay where hooks patched into the game's code are remembered for the
// process.
TEST(DeviceHooks, StepsRunAtTheirMomentsAroundTheGamesOwnCalls) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    sim::SimGame game;
    g_game = &game;
    AddNotingSteps();
    ASSERT_EQ(DeviceHooks::InstallForGame(), Status::Installed);
    game.TraceCalls(true);
    game.RunFrame();
    game.Device().Reset();
    const std::vector<std::string> expected{"CPad::UpdateMouse", "CGame::Process", "CFont::DrawFonts",
                                            "end-of-scene step (EndScene 0, Present 0, Reset 0)",
                                            "present step (EndScene 1, Present 0, Reset 0)",
                                            "lost step (EndScene 1, Present 1, Reset 0)",
                                            "restored step (EndScene 1, Present 1, Reset 1)"};
    EXPECT_EQ(game.CallTrace(), expected);
    EXPECT_EQ(g_seen, game.Device().Address());
    EXPECT_EQ(game.Device().EndSceneCount(), 1);
    EXPECT_TRUE(game.Faults().empty());
  });
}

// A failed Reset leaves the device lost: nothing is restored.
TEST(DeviceHooks, AFailedResetRestoresNothing) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    sim::SimGame game;
    g_game = &game;
    AddNotingSteps();
    ASSERT_EQ(DeviceHooks::InstallForGame(), Status::Installed);
    game.Device().Render().FailNextReset();
    game.TraceCalls(true);
    game.Device().Reset();
    EXPECT_EQ(game.CallTrace(), std::vector<std::string>{"lost step (EndScene 0, Present 0, Reset 0)"});
  });
}

// The hooks chain: the game's methods get the very arguments and their result comes back,
// for the game's device and for any other device sharing the table, whose calls run no
// step at all.
TEST(DeviceHooks, ChainWithTheSameArgumentsAndResult) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    sim::SimGame game;
    g_game = &game;
    AddNotingSteps();
    std::vector<uint32_t> seen;
    const uint32_t lost = 0x88760868;  // D3DERR_DEVICELOST
    for (uint32_t index : {HostAddress::DeviceVtablePresent, HostAddress::DeviceVtableEndScene,
                           HostAddress::DeviceVtableReset}) {
      game.DefineFunction(game.Device().Method(index), sim::CallConv::Stdcall, [&seen](const sim::CallArgs& a) {
        seen.assign(a.words, a.words + a.count);
        return sim::CallResult::Word(lost);
      });
    }
    ASSERT_EQ(DeviceHooks::InstallForGame(), Status::Installed);
    const uint32_t device = game.Device().Address();
    const uint32_t other = game.AllocHeap(0x40);  // another device of the process, same table
    game.Poke32(other, game.Peek32(device));
    game.TraceCalls(true);
    for (uint32_t who : {device, other}) {
      const auto call = [&](uint32_t index, std::vector<uint32_t> words) {
        words.insert(words.begin(), who);
        const sim::CallResult result = game.Invoke(game.Device().Method(index), sim::CallConv::Stdcall, 0, words);
        EXPECT_EQ(result.eax, lost);
        EXPECT_EQ(seen, words);
      };
      call(HostAddress::DeviceVtablePresent, {1, 2, 3, 4});
      call(HostAddress::DeviceVtableEndScene, {});
      call(HostAddress::DeviceVtableReset, {7});
    }
    // The game's device: present, end of scene and lost ran (a failed Reset restores
    // nothing); the other device: none.
    EXPECT_EQ(game.CallTrace(), (std::vector<std::string>{"present step (EndScene 0, Present 0, Reset 0)",
                                                          "end-of-scene step (EndScene 0, Present 0, Reset 0)",
                                                          "lost step (EndScene 0, Present 0, Reset 0)"}));
    // The table lives in read-only data; it was opened for the stores and closed again.
    HostMem::Region region{};
    HostMem::Query(sim::Layout::D3d9Vtable, region);
    EXPECT_EQ(region.protect, HostMem::PageReadOnly);
    EXPECT_TRUE(game.Faults().empty());
  });
}

struct DeviceHooksRefusal {
  const char* name;
  bool device;
  void (*arrange)(sim::SimGame&);
  Status status;
  const char* line;  // "" for none
};

const DeviceHooksRefusal kRefusals[] = {
    {"no device yet", false, [](sim::SimGame&) {}, Status::NotYet, ""},
    {"an entry that leads into data", true,
     [](sim::SimGame& game) {
       game.Poke32(sim::Layout::D3d9Vtable + 4 * HostAddress::DeviceVtableEndScene, HostAddress::CurrentArea);
     },
     Status::Refused, "game: device hooks not installed - its table leads out of code"},
    {"a table that cannot be opened", true,
     [](sim::SimGame& game) { game.RefuseProtect(sim::Layout::D3d9Vtable); }, Status::Refused,
     "game: device hooks not installed - its table cannot be opened"},
};

TEST(DeviceHooks, ATableWeMustNotTouchIsLeftAlone) {
  for (const DeviceHooksRefusal& r : kRefusals) {
    OSTRELLE_EXPECT_IN_FRESH_PROCESS([&r] {
      testsupport::TempDir dir;
      sim::Options options;
      options.gameDir = dir.Path();
      options.device = r.device;
      sim::SimGame game(options);
      Log::Open("ostrelle-phone.log", "Ostrelle phone");
      r.arrange(game);
      EXPECT_EQ(DeviceHooks::InstallForGame(), r.status) << r.name;
      EXPECT_EQ(DeviceHooks::InstallForGame(), r.status) << r.name << ", asked again";
      EXPECT_EQ(game.SeamStats().atomicWrites, 0u) << r.name;
      const std::vector<std::string> lines = testsupport::LogMessages(dir / "ostrelle-phone.log");
      EXPECT_EQ(lines, *r.line ? std::vector<std::string>{r.line} : std::vector<std::string>{}) << r.name;
    });
  }
}

TEST(DeviceHooks, StepsHaveRoomForEightAMomentAndComeOnce) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    static int calls[DeviceHooks::kMaxSteps + 1];
    DeviceHooks::Step steps[DeviceHooks::kMaxSteps + 1] = {
        [](HostWord) { ++calls[0]; }, [](HostWord) { ++calls[1]; }, [](HostWord) { ++calls[2]; },
        [](HostWord) { ++calls[3]; }, [](HostWord) { ++calls[4]; }, [](HostWord) { ++calls[5]; },
        [](HostWord) { ++calls[6]; }, [](HostWord) { ++calls[7]; }, [](HostWord) { ++calls[8]; }};
    sim::SimGame game;
    for (uint32_t i = 0; i < DeviceHooks::kMaxSteps; ++i) ASSERT_TRUE(DeviceHooks::Add(Moment::Present, steps[i]));
    EXPECT_TRUE(DeviceHooks::Add(Moment::Present, steps[0])) << "already there";
    EXPECT_FALSE(DeviceHooks::Add(Moment::Present, steps[DeviceHooks::kMaxSteps])) << "no room";
    ASSERT_EQ(DeviceHooks::InstallForGame(), Status::Installed);
    game.RunFrame();
    for (uint32_t i = 0; i < DeviceHooks::kMaxSteps; ++i) EXPECT_EQ(calls[i], 1) << i;
    EXPECT_EQ(calls[DeviceHooks::kMaxSteps], 0);
  });
}

// The whole story natively: something of ours in the default pool of the game's device,
// and the game's own Reset through its table succeeds because the lost step dropped it
// first; afterwards it is made again.
TEST(DeviceHooks, TheGamesResetSucceedsWithOurDefaultPoolObjects) {
  for (bool attached : {true, false}) {
    OSTRELLE_EXPECT_IN_FRESH_PROCESS([attached] {
      sim::SimGame game;
      if (attached) {
        ASSERT_TRUE(GameDevice::Attach());
      }
      ASSERT_EQ(DeviceHooks::InstallForGame(), Status::Installed);
      game.RunFrame();  // the end-of-scene step binds and judges the device
      render::Device& device = attached ? GameDevice::Get() : GameDevice::Bind(game.Device().Address());
      if (!attached) RenderDevice::Judge(device);
      render::PoolHeld<render::Texture> snapshot;
      snapshot.Adopt(device, render::CreateTexture(device, 64, 64, 1, render::Usage::RenderTarget,
                                                   render::Format::A8R8G8B8, render::Pool::Default));
      ASSERT_TRUE(snapshot);
      game.Device().Reset();
      if (!attached) {
        // Without the wrapper's lost step Direct3D refuses, and the game would spin on a
        // lost device.
        ASSERT_EQ(game.Faults().size(), 1u);
        EXPECT_EQ(game.Faults()[0], "the game's Reset failed: Reset with 1 default-pool objects or state blocks alive");
        return;
      }
      EXPECT_FALSE(snapshot);
      EXPECT_TRUE(game.Faults().empty());
      EXPECT_EQ(game.Device().Render().Resets(), 1);
      game.RunFrame();
      EXPECT_TRUE(RenderDevice::CanDraw(device));
      snapshot.Adopt(device, render::CreateTexture(device, 64, 64, 1, render::Usage::RenderTarget,
                                                   render::Format::A8R8G8B8, render::Pool::Default));
      EXPECT_TRUE(snapshot) << "made again after the reset";
    });
  }
}

}  // namespace
