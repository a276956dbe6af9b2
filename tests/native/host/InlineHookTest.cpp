// Inline hooks: what the relocation makes of the instructions a jump covers, decoded again
// and compared with the originals, and hooks made in the simulated game.
#include <Zydis/Zydis.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/InlineHook.h"
#include "sim/SimGame.h"
#include "tests/native/GameFixtures.h"
#include "tests/native/TestSupport.h"

using InlineHook::Mode;
using InlineHook::Refusal;

namespace {

// [SECTION] Decoding again

struct Decoded {
  // Holds one decoded instruction with its operands, so that later comparisons need no second
  // decoding.
  ZydisDecodedInstruction instruction;
  ZydisDecodedOperand operands[ZYDIS_MAX_OPERAND_COUNT];
  // Where the first byte is taken to lie at run time, not where the test's buffer is. Relative
  // operands can only be resolved against it.
  uint64_t address;
};

// Decodes the single instruction at the front of the bytes and returns false when they form none
// within what is available. The decoder never gets the address; it is only kept for
// AbsoluteTarget.
bool DecodeOne(Mode mode, const uint8_t* code, size_t available, uint64_t address, Decoded& out) {
  ZydisDecoder decoder;
  if (mode == Mode::X64) {
    ZydisDecoderInit(&decoder, ZYDIS_MACHINE_MODE_LONG_64, ZYDIS_STACK_WIDTH_64);
  } else {
    ZydisDecoderInit(&decoder, ZYDIS_MACHINE_MODE_LEGACY_32, ZYDIS_STACK_WIDTH_32);
  }
  out.address = address;
  return ZYAN_SUCCESS(ZydisDecoderDecodeFull(&decoder, code, available, &out.instruction, out.operands));
}

// Where an instruction's relative operand (a branch target or a RIP-relative address)
// leads, or 0 when it has none.
uint64_t AbsoluteTarget(const Decoded& d) {
  for (uint32_t i = 0; i < d.instruction.operand_count; ++i) {
    const ZydisDecodedOperand& operand = d.operands[i];
    // A branch carries its distance as a relative immediate, 64-bit data access as a displacement
    // from RIP. Both change when an instruction moves, although the place they lead to must not.
    const bool relative = (operand.type == ZYDIS_OPERAND_TYPE_IMMEDIATE && operand.imm.is_relative) ||
                          (operand.type == ZYDIS_OPERAND_TYPE_MEMORY && operand.mem.base == ZYDIS_REGISTER_RIP);
    if (!relative) continue;
    ZyanU64 target = 0;
    // The calculation counts from the end of the instruction, so an immediate behind the
    // displacement matters. For the 7-byte compare with displacement 0x10 in the table, the target
    // is the address plus 0x17.
    if (ZYAN_SUCCESS(ZydisCalcAbsoluteAddress(&d.instruction, &operand, d.address, &target))) return target;
  }
  return 0;
}

// Walks the bytes from one instruction's end to the next. It stops quietly at bytes that do not
// decode, so a caller has to check the count, as ExpectFaithful does.
std::vector<Decoded> DecodeAll(Mode mode, const uint8_t* code, size_t size, uint64_t address) {
  std::vector<Decoded> all;
  size_t at = 0;
  while (at < size) {
    Decoded d;
    if (!DecodeOne(mode, code + at, size - at, address + at, d)) break;
    all.push_back(d);
    at += d.instruction.length;
  }
  return all;
}

// The trampoline, decoded again: the covered instructions with the same effect (the same
// bytes, or the same kind of branch or memory access to the same absolute address), then
// a jump back to the byte behind them; and each move names where an instruction went.
void ExpectFaithful(Mode mode, const std::vector<uint8_t>& code, uint64_t address, uint64_t trampoline,
                    const InlineHook::Relocation& r) {
  // Only the covered bytes are decoded: what lies behind them stays in the function and has no
  // copy in the trampoline.
  const std::vector<Decoded> originals = DecodeAll(mode, code.data(), r.covered, address);
  // 64-bit code jumps back through an address stored behind the jump: not instructions.
  const std::vector<Decoded> moved = DecodeAll(mode, r.code, mode == Mode::X64 ? r.size - 8 : r.size, trampoline);
  // Both counts are asserted, since the loop below indexes the copies and the moves by the
  // originals' index.
  ASSERT_EQ(moved.size(), originals.size() + 1) << "the moved instructions and one jump back";
  ASSERT_EQ(r.moveCount, originals.size());
  for (size_t i = 0; i < originals.size(); ++i) {
    const Decoded& original = originals[i];
    const Decoded& copy = moved[i];
    // Widening keeps the mnemonic: a short je and its long form both decode as the same jump, so
    // only a changed condition or operation fails here.
    EXPECT_EQ(copy.instruction.mnemonic, original.instruction.mnemonic) << "instruction " << i;
    EXPECT_EQ(AbsoluteTarget(copy), AbsoluteTarget(original)) << "instruction " << i;
    // An instruction that leads nowhere relative must keep its exact bytes. One with a target is
    // left out, because its displacement, and perhaps its length, differs at the new place.
    if (!AbsoluteTarget(original)) {
      EXPECT_EQ(std::memcmp(r.code + (copy.address - trampoline), code.data() + (original.address - address),
                            original.instruction.length),
                0)
          << "instruction " << i << " is copied as it was";
    }
    // Moves are offsets, the first from the function's start and the second from the trampoline's.
    // They drift apart once a branch has been widened.
    EXPECT_EQ(r.moves[i].from, original.address - address);
    EXPECT_EQ(r.moves[i].to, copy.address - trampoline);
  }
  const Decoded& back = moved.back();
  EXPECT_EQ(back.instruction.mnemonic, ZYDIS_MNEMONIC_JMP);
  if (mode == Mode::X86) {
    EXPECT_EQ(AbsoluteTarget(back), address + r.covered);
  } else {
    // jmp qword [rip+0]: the address behind it.
    uint64_t target = 0;
    // The stored address begins right behind the jump and need not be aligned, hence the copy by
    // bytes.
    std::memcpy(&target, r.code + (back.address - trampoline) + back.instruction.length, 8);
    EXPECT_EQ(target, address + r.covered);
  }
}

// [SECTION] The relocation table

constexpr uint64_t kGameFunction = 0x53F3C0;
constexpr uint64_t kTrampoline32 = 0x3A000000;  // below the function: the displacements wrap
constexpr uint64_t kSystemFunction = 0x7FFB12340000;
// 128 KB below the function, well within the 2 GB a signed 32-bit displacement can span.
constexpr uint64_t kNearTrampoline = kSystemFunction - 0x20000;
// 4 GB above the function, so a displacement back to its surroundings no longer fits in 32 bits.
constexpr uint64_t kFarTrampoline = kSystemFunction + 0x100000000;

// One row of the table. The defaults suit 32-bit rows that succeed; a row with its own addresses
// must also spell out the refusal, since the fields are filled in order.
struct RelocationCase {
  const char* name;
  Mode mode;
  std::vector<uint8_t> code;
  uint32_t covered;  // 0: refused
  Refusal refusal = Refusal::None;
  uint64_t address = kGameFunction;
  uint64_t trampoline = kTrampoline32;
};

// Lets GoogleTest show a failing row by its name. It is found by the argument's type, so it has to
// stay in the same namespace as RelocationCase.
void PrintTo(const RelocationCase& c, std::ostream* out) { *out << c.name; }

// The covered count ends at the first instruction boundary at or past 5 bytes: push ebp, mov and
// sub esp take 1 + 2 + 3 = 6. Branches are judged by where they land. In the row with a jcc behind
// the covered bytes, the jump ends at offset 9 and goes back 8, to offset 1, inside the 6 covered
// bytes. The recursive call lands on offset 0, the function's start, and is accepted, while a jump
// there from among the covered bytes is refused.
const RelocationCase kRelocations[] = {
    {"push ebp, mov ebp esp", Mode::X86, {0x55, 0x8B, 0xEC, 0x83, 0xEC, 0x08, 0x56, 0xC3}, 6},
    {"an SEH prologue", Mode::X86,
     {0x6A, 0xFF, 0x68, 0x78, 0x56, 0x34, 0x12, 0x64, 0xA1, 0x00, 0x00, 0x00, 0x00, 0xC3}, 7},
    {"the hot-patch mov edi edi", Mode::X86, {0x8B, 0xFF, 0x55, 0x8B, 0xEC, 0x5D, 0xC3}, 5},
    {"a sibling's jmp rel32", Mode::X86, {0xE9, 0x10, 0x20, 0x00, 0x00, 0xCC, 0xCC}, 5},
    {"an early jcc rel8, widened", Mode::X86, {0x85, 0xC9, 0x74, 0x10, 0x56, 0x57, 0xC3}, 5},
    {"an early jcc rel32", Mode::X86, {0x85, 0xC9, 0x0F, 0x85, 0x00, 0x01, 0x00, 0x00, 0xC3}, 8},
    {"an early call rel32", Mode::X86, {0x51, 0xE8, 0x00, 0x10, 0x00, 0x00, 0x59, 0xC3}, 6},
    {"a backward call rel32", Mode::X86, {0x51, 0xE8, 0x00, 0xF0, 0xFF, 0xFF, 0x59, 0xC3}, 6},
    {"a jmp rel8 over the rest, widened", Mode::X86, {0x31, 0xC0, 0xEB, 0x20, 0x90, 0x90, 0xC3}, 5},
    {"a call back to the start: recursion", Mode::X86, {0x56, 0xE8, 0xFA, 0xFF, 0xFF, 0xFF, 0x5E, 0xC3}, 6},
    {"ret within the 5 bytes", Mode::X86, {0x31, 0xC0, 0xC3, 0xCC, 0xCC}, 0, Refusal::Ends},
    {"int3 within the 5 bytes", Mode::X86, {0x89, 0xC8, 0xCC, 0x90, 0x90, 0x90}, 0, Refusal::Ends},
    {"a jump to the start among them", Mode::X86, {0x49, 0x75, 0xFD, 0x90, 0x90, 0x90, 0xC3}, 0,
     Refusal::BranchInto},
    {"a jcc behind them into them", Mode::X86, {0x55, 0x8B, 0xEC, 0x83, 0xEC, 0x08, 0x49, 0x75, 0xF8, 0xC3}, 0,
     Refusal::BranchInto},
    {"a loop rel8 among them", Mode::X86, {0x40, 0xE2, 0x05, 0x90, 0x90, 0x90, 0xC3}, 0, Refusal::NoLongForm},
    {"code that stops short", Mode::X86, {0x55, 0x8B}, 0, Refusal::Undecodable},
    {"64-bit: RIP-relative fixed up", Mode::X64,
     {0x48, 0x8B, 0x05, 0x00, 0x01, 0x00, 0x00, 0x48, 0x83, 0xEC, 0x28, 0xC3}, 7, Refusal::None, kSystemFunction,
     kNearTrampoline},
    {"64-bit: a compare with RIP-relative memory and an immediate", Mode::X64,
     {0x80, 0x3D, 0x10, 0x00, 0x00, 0x00, 0x00, 0x74, 0x05, 0xC3}, 7, Refusal::None, kSystemFunction,
     kNearTrampoline},
    {"64-bit: push, an early jcc and sub rsp", Mode::X64, {0x53, 0x74, 0x05, 0x48, 0x83, 0xEC, 0x20, 0xC3}, 7,
     Refusal::None, kSystemFunction, kNearTrampoline},
    {"64-bit: an early call", Mode::X64, {0x53, 0xE8, 0x00, 0x10, 0x00, 0x00, 0x5B, 0xC3}, 6, Refusal::None,
     kSystemFunction, kNearTrampoline},
    {"64-bit: RIP-relative out of reach", Mode::X64, {0x48, 0x8B, 0x05, 0x00, 0x01, 0x00, 0x00, 0xC3}, 0,
     Refusal::OutOfReach, kSystemFunction, kFarTrampoline},
    {"64-bit: a call out of reach", Mode::X64, {0x53, 0xE8, 0x00, 0x10, 0x00, 0x00, 0x5B, 0xC3}, 0,
     Refusal::OutOfReach, kSystemFunction, kFarTrampoline},
};

class Relocation : public ::testing::TestWithParam<RelocationCase> {};

TEST_P(Relocation, MovesWhatItCanAndRefusesTheRest) {
  const RelocationCase& c = GetParam();
  InlineHook::Relocation r;
  // The whole code is handed over, not just the covered part, so that a branch further on which
  // leads back into the covered bytes can be noticed.
  const Refusal refusal = InlineHook::Relocate(c.mode, c.code.data(), static_cast<uint32_t>(c.code.size()), c.address,
                                               c.trampoline, r);
  EXPECT_EQ(refusal, c.refusal) << InlineHook::RefusalName(refusal);
  // A refused row has no relocation to compare.
  if (c.refusal != Refusal::None) return;
  EXPECT_EQ(r.covered, c.covered);
  ExpectFaithful(c.mode, c.code, c.address, c.trampoline, r);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Relocation, ::testing::ValuesIn(kRelocations), testsupport::RowName<RelocationCase>);

// Pins the encoding itself, which the comparison by effect leaves open. The two-byte je becomes
// six bytes, so push esi moves from offset 4 to offset 8.
TEST(Relocation, WidensARel8BranchToItsRel32Form) {
  const uint8_t code[] = {0x85, 0xC9, 0x74, 0x10, 0x56, 0xC3};
  InlineHook::Relocation r;
  ASSERT_EQ(InlineHook::Relocate(Mode::X86, code, sizeof code, kGameFunction, kTrampoline32, r), Refusal::None);
  // test ecx, ecx; je rel32; push esi; jmp back
  EXPECT_EQ(r.size, 2u + 6u + 1u + 5u);
  EXPECT_EQ(r.code[2], 0x0F);
  EXPECT_EQ(r.code[3], 0x84);
}

// [SECTION] Hooks in the simulated game

using testsupport::CheckedGame;

int32_t g_inlineHookDetourCalls = 0;
// Global because the detour is a plain function and has no other way to reach its trampoline.
InlineHook::Hook g_hook;

// Adds one to each coordinate, so the cursor's final place proves that the detour ran and that its
// arguments arrived. It calls the trampoline because the function's own address would lead
// straight back here.
int32_t OSTRELLE_STDCALL CountingSetCursorPos(int32_t x, int32_t y) {
  ++g_inlineHookDetourCalls;
  return HostCall::Stdcall<int32_t>(g_hook.trampoline, x + 1, y + 1);
}

// Fresh game processes stay where hooks patched into the game's code are remembered for the
// process.
TEST(InlineHookInTheGame, LeadsTheFunctionToTheDetourWhichRunsItThroughTheTrampoline) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    CheckedGame fixture;
    sim::SimGame& game = fixture.game;
    const HostAddr target = game.User32().SetCursorPosAddress();
    const InlineHook::Result result =
        InlineHook::Create(g_hook, target, HostMem::CodeAddressStdcall(CountingSetCursorPos));
    ASSERT_EQ(result.status, InlineHook::Status::Installed);
    // The page is as it was, and the patched bytes were flushed.
    HostMem::Region region{};
    // Writing the jump needs a writable page, so this checks that the protection was put back
    // afterwards.
    HostMem::Query(target, region);
    EXPECT_EQ(region.protect, HostMem::PageExecuteRead);
    bool flushed = false;
    // The list may hold other flushes; one that starts at the target and spans the jump's 5 bytes
    // is enough.
    for (const sim::CodeFlush& flush : game.CodeFlushes()) flushed |= flush.address == target && flush.size == 5;
    EXPECT_TRUE(flushed);

    // The 1 is the function's own result, handed back through the trampoline and the detour.
    EXPECT_EQ(game.User32().CallSetCursorPos(10, 20), 1);
    EXPECT_EQ(g_inlineHookDetourCalls, 1);
    EXPECT_EQ(game.User32().CursorX(), 11);
    EXPECT_EQ(game.User32().CursorY(), 21);
    // Asked again, the hook stays as it is.
    EXPECT_EQ(InlineHook::Create(g_hook, target, 0).status, InlineHook::Status::Installed);
    // The message is only evaluated when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(game.Faults().empty()) << game.Faults().front();
  });
}

TEST(InlineHookInTheGame, RefusalsLeaveTheTargetAsItWas) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    CheckedGame fixture;
    sim::SimGame& game = fixture.game;
    const HostAddr detour = HostMem::CodeAddressStdcall(CountingSetCursorPos);
    const HostAddr target = game.User32().SetCursorPosAddress();
    // Eight bytes span the 5 a jump would overwrite and a few behind them.
    uint8_t before[8];
    game.Memory().Peek(target, before, sizeof before);

    InlineHook::Hook hook;
    EXPECT_EQ(InlineHook::Create(hook, sim::Layout::DataBegin, detour).status, InlineHook::Status::NotCode);
    // From here on the target's page cannot be made writable, so the attempt has to end before a
    // byte is changed.
    game.RefuseProtect(target);
    EXPECT_EQ(InlineHook::Create(hook, target, detour).status, InlineHook::Status::NotWritable);
    // A function that ends within the first 5 bytes.
    const HostAddr shortFunction = sim::Layout::CodeBegin + 0x100;
    // xor eax, eax and ret take 3 bytes, and int3 padding follows: too little for a 5-byte jump.
    const uint8_t returns[] = {0x31, 0xC0, 0xC3, 0xCC, 0xCC, 0xCC};
    game.Memory().Poke(shortFunction, returns, sizeof returns);
    const InlineHook::Result refused = InlineHook::Create(hook, shortFunction, detour);
    EXPECT_EQ(refused.status, InlineHook::Status::Refused);
    EXPECT_EQ(refused.refusal, Refusal::Ends);
    // The same hook went through all three refusals and must not count as made.
    EXPECT_FALSE(hook.valid);

    uint8_t after[8];
    game.Memory().Peek(target, after, sizeof after);
    EXPECT_EQ(std::memcmp(before, after, sizeof before), 0);
    // Equal bytes are not the whole proof: the function must still run and the detour must stay
    // uncalled.
    EXPECT_EQ(game.User32().CallSetCursorPos(3, 4), 1);
    EXPECT_EQ(g_inlineHookDetourCalls, 0);
    EXPECT_TRUE(game.Faults().empty()) << game.Faults().front();
  });
}

}  // namespace
