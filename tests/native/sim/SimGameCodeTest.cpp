// The simulated game's code as inline hooks meet it: functions with a prologue of their
// own, jumps written over it followed, trampolines run only when they hold a faithful copy
// of the prologue and jump back behind it, executable memory handed out, and user32's
// cursor functions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/HostMemory.h"
#include "host/Platform.h"
#include "sim/SimGame.h"

namespace {

constexpr uint8_t kJmp = 0xE9;

// Writes a jmp rel32 at from that reaches to.
void WriteJump(sim::SimGame& game, HostAddr from, HostAddr to) {
  uint8_t jump[5] = {kJmp};
  const uint32_t displacement = to - (from + 5);
  std::memcpy(jump + 1, &displacement, 4);
  game.Memory().Poke(from, jump, sizeof jump);
}

int g_detourCalls = 0;
void OSTRELLE_THISCALL Detour(HostAddr) { ++g_detourCalls; }

TEST(SimGameCode, AJumpOverAPrologueIsFollowed) {
  sim::SimGame game;
  g_detourCalls = 0;
  WriteJump(game, HostAddress::PadUpdateMouse, HostMem::CodeAddressThiscall(Detour));
  game.RunFrames(2);
  EXPECT_EQ(g_detourCalls, 2);
  EXPECT_EQ(game.UpdateMouseCount(), 0);
  EXPECT_TRUE(game.Faults().empty());
}

TEST(SimGameCode, APrologueChangedOtherwiseIsAFault) {
  sim::SimGame game;
  game.Poke8(HostAddress::PadUpdateMouse + 1, 0x90);
  game.RunFrame();
  ASSERT_EQ(game.Faults().size(), 1u);
  EXPECT_NE(game.Faults()[0].find("CPad::UpdateMouse"), std::string::npos) << game.Faults()[0];
  EXPECT_EQ(game.UpdateMouseCount(), 0);
}

// A trampoline written by hand into executable memory the game handed out.
struct TrampolineCase {
  const char* name;
  std::vector<uint8_t> moved;  // the copied instructions
  uint32_t backTo;             // offset into the function the trampoline jumps back to
  bool runs;
};

// SetCursorPos begins: mov edi, edi; push ebp; mov ebp, esp.
const TrampolineCase kTrampolines[] = {
    {"the whole prologue, back behind it", {0x8B, 0xFF, 0x55, 0x8B, 0xEC}, 5, true},
    {"the first instruction, back behind it", {0x8B, 0xFF}, 2, true},
    {"back into the middle of an instruction", {0x8B, 0xFF, 0x55}, 4, false},
    {"back behind more than it copied", {0x8B, 0xFF}, 3, false},
    {"a changed instruction", {0x8B, 0xFF, 0x56, 0x8B, 0xEC}, 5, false},
    {"nothing copied, back behind the prologue", {}, 5, false},
};

TEST(SimGameCode, ATrampolineRunsOnlyAFaithfulCopyThatJumpsBackToTheRightByte) {
  for (const TrampolineCase& c : kTrampolines) {
    sim::SimGame game;
    const HostAddr function = game.User32().SetCursorPosAddress();
    const HostAddr trampoline = HostMem::AllocateCode(function, 64);
    ASSERT_NE(trampoline, 0u);
    game.Memory().Poke(trampoline, c.moved.data(), static_cast<uint32_t>(c.moved.size()));
    WriteJump(game, trampoline + static_cast<HostAddr>(c.moved.size()), function + c.backTo);
    HostCall::Stdcall<int32_t>(trampoline, 7, 8);
    EXPECT_EQ(game.User32().SetCursorPosCount(), c.runs ? 1 : 0) << c.name;
    EXPECT_EQ(game.Faults().empty(), c.runs) << c.name;
  }
}

TEST(SimGameCode, AMovedBranchMustStillReachItsTarget) {
  sim::SimGame game;
  // ClipCursor's export is a jmp rel32 to its body: a copy of those bytes elsewhere leads
  // somewhere else; the same jump re-aimed leads to the body.
  const HostAddr exported = game.User32().ClipCursorAddress();
  const HostAddr copied = HostMem::AllocateCode(exported, 64);
  uint8_t stub[5];
  game.Memory().Peek(exported, stub, sizeof stub);
  game.Memory().Poke(copied, stub, sizeof stub);
  HostCall::Stdcall<int32_t>(copied, 0u);
  EXPECT_EQ(game.Faults().size(), 1u);
  EXPECT_TRUE(game.User32().Clips().empty());

  const HostAddr reaimed = HostMem::AllocateCode(exported, 64);
  WriteJump(game, reaimed, game.User32().ClipCursorBody());
  game.ClearFaults();
  EXPECT_EQ(HostCall::Stdcall<int32_t>(reaimed, 0u), 1);
  EXPECT_EQ(game.User32().Clips().size(), 1u);
  EXPECT_TRUE(game.Faults().empty());
}

TEST(SimGameCode, ExecutableMemoryIsHandedOutAndTakenBack) {
  sim::SimGame game;
  const HostAddr first = HostMem::AllocateCode(0, 100);
  const HostAddr second = HostMem::AllocateCode(0, 100);
  ASSERT_NE(first, 0u);
  EXPECT_NE(first, second);
  HostMem::Region region{};
  HostMem::Query(first, region);
  EXPECT_EQ(region.protect, HostMem::PageExecuteReadWrite);
  HostMem::FreeCode(first);
  HostMem::Query(first, region);
  EXPECT_EQ(region.state, HostMem::MemFree);
  HostMem::Query(second, region);
  EXPECT_EQ(region.state, HostMem::MemCommit);
}

TEST(SimGameCode, User32ExportsTheCursorFunctionsAndRecordsWhatReachesThem) {
  sim::SimGame game;
  EXPECT_EQ(reinterpret_cast<uintptr_t>(Platform::FindModuleExport("user32.dll", "SetCursorPos")),
            game.User32().SetCursorPosAddress());
  EXPECT_EQ(reinterpret_cast<uintptr_t>(Platform::FindModuleExport("user32.dll", "ClipCursor")),
            game.User32().ClipCursorAddress());
  EXPECT_EQ(game.User32().CallSetCursorPos(640, 360), 1);
  EXPECT_EQ(game.User32().CursorX(), 640);
  EXPECT_EQ(game.User32().CursorY(), 360);
  game.User32().CallClipCursor(sim::ClipRect{0, 0, 1280, 720});
  game.User32().CallClipCursor(std::nullopt);
  EXPECT_EQ(game.User32().Clips(),
            (std::vector<std::optional<sim::ClipRect>>{sim::ClipRect{0, 0, 1280, 720}, std::nullopt}));
  EXPECT_TRUE(game.Faults().empty());
}

}  // namespace
