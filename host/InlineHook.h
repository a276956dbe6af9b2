// Inline hooks: the first instructions of a function are replaced by a 5-byte jump to a
// detour of ours, and the instructions the jump covers move to a trampoline, which runs
// them and jumps back behind the jump, so the detour can still call the function's own
// code. Used where there is no call site to redirect: game functions called from many
// places, and the system's cursor functions that the game calls.
//
// Moving code is only sound when it still does the same thing at its new address, so
// everything is decoded (Zydis) and checked first: relative targets are re-aimed (a rel8
// branch is widened to its rel32 form), RIP-relative operands are fixed up, and what
// cannot move is refused: a function that ends inside the 5 bytes (ret, int3), or a branch
// back into them. A refusal changes nothing.
//
// Addresses are machine words: 32-bit in the game, 64-bit in the Windows test program,
// which hooks its own system DLLs. In 64-bit code a 5-byte jump reaches only ±2 GiB, so
// the trampoline is placed near the target and the jump goes through a small relay there.
// A hook stays for the run: nothing is ever removed (a detour's code must outlive every
// thread that could be inside it).
//
// Index
//   [SECTION] Relocating the covered instructions
//   [SECTION] Hooks
#pragma once

#include <cstdint>

#include "host/HostMemory.h"

namespace InlineHook {

// [SECTION] Relocating the covered instructions
enum class Mode : uint8_t { X86, X64 };
// The mode of the code this build hooks: the game's 32-bit code, or the test program's own.
constexpr Mode kProcessMode = sizeof(HostWord) == 8 ? Mode::X64 : Mode::X86;

constexpr uint32_t kJumpSize = 5;         // E9 rel32
constexpr uint32_t kMaxInstruction = 15;  // the longest x86 instruction
// The covered instructions: fewer than kJumpSize bytes, then one whole instruction.
constexpr uint32_t kMaxCovered = kJumpSize - 1 + kMaxInstruction;
// How much code a relocation reads: the covered instructions and the look behind them for
// branches back into the first bytes.
constexpr uint32_t kReadAhead = 64;
constexpr uint32_t kMaxTrampoline = 128;

enum class Refusal : uint8_t {
  None,
  Undecodable,    // not an instruction we know (data, or code we cannot read)
  Ends,           // ret or int3 within the first 5 bytes: the function is shorter than the jump
  BranchInto,     // a branch into the covered bytes, which will hold the jump
  NoLongForm,     // a rel8-only branch (loop, jcxz): it cannot be widened
  OutOfReach,     // a relative target the trampoline cannot reach with 32 bits
};
const char* RefusalName(Refusal refusal);

// Where a thread stopped before a covered instruction continues once they have moved.
struct Move {
  uint8_t from;  // offset of the instruction in the target
  uint8_t to;    // offset of its copy in the trampoline
};

struct Relocation {
  uint8_t code[kMaxTrampoline] = {};  // the moved instructions, then the jump back
  uint32_t size = 0;
  uint32_t covered = 0;  // bytes of the target they came from: kJumpSize or more
  Move moves[kMaxCovered] = {};
  uint32_t moveCount = 0;
};

// Decodes the instructions at address (code holds available bytes read from there) and
// writes the trampoline that will run them at trampolineAddress: each covered instruction
// with its relative target re-aimed, then a jump back to address + covered.
Refusal Relocate(Mode mode, const uint8_t* code, uint32_t available, uint64_t address, uint64_t trampolineAddress,
                 Relocation& out);

// [SECTION] Hooks
struct Hook {
  HostWord target = 0;
  HostWord detour = 0;
  HostWord trampoline = 0;  // call this to run the function's own code
  bool valid = false;
};

enum class Status : uint8_t {
  Installed,
  NotCode,     // the target is not executable memory
  Refused,     // its first instructions cannot be moved (refusal says why)
  NoMemory,    // no executable memory for the trampoline (near the target in 64-bit code)
  NotWritable, // the target's page would not open for writing
};

struct Result {
  Status status;
  Refusal refusal = Refusal::None;
};

// Makes hook lead target to detour. The jump is written while every other thread of the
// process is held, so none can run half-written code; a thread stopped inside the covered
// instructions carries on in the trampoline. The protection of the target is restored and
// the instruction cache flushed. A hook that is valid already is left as it is.
Result Create(Hook& hook, HostWord target, HostWord detour);

}  // namespace InlineHook
