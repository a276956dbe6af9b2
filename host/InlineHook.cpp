// Index
//   [SECTION] Decoding
//   [SECTION] Relocating the covered instructions
//   [SECTION] Hooks
#include "host/InlineHook.h"

#include <Zydis/Zydis.h>

#include <cstring>

#include "host/ExecutableCheck.h"

namespace InlineHook {
namespace {

// [SECTION] Decoding

constexpr uint8_t kOpJmpRel32 = 0xE9;
constexpr uint8_t kOpCallRel32 = 0xE8;
constexpr uint8_t kOpJmpRel8 = 0xEB;
constexpr uint8_t kOpJccRel8First = 0x70;  // 70..7F: jcc rel8, the condition in the low nibble
constexpr uint8_t kOpJccRel32First = 0x80; // 0F 80..8F: jcc rel32
constexpr uint8_t kOpTwoByte = 0x0F;
// jmp qword [rip+0] and the address behind it: reaches anywhere from anywhere.
constexpr uint8_t kAbsoluteJump[6] = {0xFF, 0x25, 0x00, 0x00, 0x00, 0x00};
constexpr uint32_t kAbsoluteJumpSize = sizeof kAbsoluteJump + 8;
constexpr uint64_t kPageSize = 0x1000;

struct Decoded {
  ZydisDecodedInstruction instruction;
  ZydisDecodedOperand operands[ZYDIS_MAX_OPERAND_COUNT];
};

bool Decode(Mode mode, const uint8_t* code, uint32_t available, Decoded& out) {
  ZydisDecoder decoder;
  if (mode == Mode::X64) {
    ZydisDecoderInit(&decoder, ZYDIS_MACHINE_MODE_LONG_64, ZYDIS_STACK_WIDTH_64);
  } else {
    ZydisDecoderInit(&decoder, ZYDIS_MACHINE_MODE_LEGACY_32, ZYDIS_STACK_WIDTH_32);
  }
  return ZYAN_SUCCESS(ZydisDecoderDecodeFull(&decoder, code, available, &out.instruction, out.operands));
}

bool IsRelativeBranch(const ZydisDecodedInstruction& instruction) {
  return instruction.raw.imm[0].is_relative;
}

// Where a relative branch at address leads. Addresses wrap at the mode's width, as the
// processor's instruction pointer does.
uint64_t BranchTarget(Mode mode, const ZydisDecodedInstruction& instruction, uint64_t address) {
  const uint64_t target = address + instruction.length + static_cast<uint64_t>(instruction.raw.imm[0].value.s);
  return mode == Mode::X86 ? target & 0xFFFFFFFFu : target;
}

// The memory operand addressed from the next instruction (RIP-relative; 64-bit code only).
const ZydisDecodedOperand* RipOperand(const Decoded& decoded) {
  for (uint32_t i = 0; i < decoded.instruction.operand_count; ++i) {
    const ZydisDecodedOperand& operand = decoded.operands[i];
    if (operand.type == ZYDIS_OPERAND_TYPE_MEMORY &&
        (operand.mem.base == ZYDIS_REGISTER_RIP || operand.mem.base == ZYDIS_REGISTER_EIP)) {
      return &operand;
    }
  }
  return nullptr;
}

bool Ends(const ZydisDecodedInstruction& instruction) {
  return instruction.mnemonic == ZYDIS_MNEMONIC_RET || instruction.mnemonic == ZYDIS_MNEMONIC_INT3;
}

// Calls may reach the function's start (recursion: the detour runs, as for any caller);
// a jump there, or anything into the bytes behind it, would land in the middle of the jump.
bool LandsInCovered(const ZydisDecodedInstruction& instruction, uint64_t target, uint64_t address,
                    uint32_t covered) {
  const uint64_t first = instruction.mnemonic == ZYDIS_MNEMONIC_CALL ? address + 1 : address;
  return target >= first && target < address + covered;
}

bool FitsRel32(int64_t value) { return value >= INT32_MIN && value <= INT32_MAX; }

void PutRel32(uint8_t* at, int64_t value) {
  const int32_t rel = static_cast<int32_t>(value);
  std::memcpy(at, &rel, 4);
}

// The displacement from the end of an instruction at from (size bytes) to to, at the
// mode's width; false when 64-bit code cannot reach.
bool Displacement(Mode mode, uint64_t from, uint32_t size, uint64_t to, int64_t& out) {
  const uint64_t end = from + size;
  if (mode == Mode::X86) {
    out = static_cast<int32_t>(static_cast<uint32_t>(to - end));
    return true;
  }
  out = static_cast<int64_t>(to - end);
  return FitsRel32(out);
}

}  // namespace

const char* RefusalName(Refusal refusal) {
  switch (refusal) {
    case Refusal::None:
      return "none";
    case Refusal::Undecodable:
      return "not an instruction we know";
    case Refusal::Ends:
      return "the function ends within the first 5 bytes";
    case Refusal::BranchInto:
      return "a branch leads into the first 5 bytes";
    case Refusal::NoLongForm:
      return "a short branch without a long form";
    case Refusal::OutOfReach:
      return "a relative target out of the trampoline's reach";
  }
  return "?";
}

// [SECTION] Relocating the covered instructions

Refusal Relocate(Mode mode, const uint8_t* code, uint32_t available, uint64_t address, uint64_t trampolineAddress,
                 Relocation& out) {
  out = Relocation{};
  Decoded covered[kJumpSize];
  uint32_t offsets[kJumpSize];
  uint32_t count = 0;
  uint32_t offset = 0;
  while (offset < kJumpSize) {
    if (offset >= available || !Decode(mode, code + offset, available - offset, covered[count])) {
      return Refusal::Undecodable;
    }
    if (Ends(covered[count].instruction)) return Refusal::Ends;
    offsets[count] = offset;
    offset += covered[count].instruction.length;
    ++count;
  }
  out.covered = offset;

  // Branches into the covered bytes, from among them or from the code right behind them
  // (a loop whose head is the function's first instruction).
  for (uint32_t i = 0; i < count; ++i) {
    const ZydisDecodedInstruction& instruction = covered[i].instruction;
    if (IsRelativeBranch(instruction) &&
        LandsInCovered(instruction, BranchTarget(mode, instruction, address + offsets[i]), address, out.covered)) {
      return Refusal::BranchInto;
    }
  }
  for (uint32_t at = out.covered; at < available && at < out.covered + kReadAhead;) {
    Decoded next;
    if (!Decode(mode, code + at, available - at, next)) break;  // data or padding: nothing to follow
    const ZydisDecodedInstruction& instruction = next.instruction;
    if (IsRelativeBranch(instruction) &&
        LandsInCovered(instruction, BranchTarget(mode, instruction, address + at), address, out.covered)) {
      return Refusal::BranchInto;
    }
    if (Ends(instruction) || instruction.mnemonic == ZYDIS_MNEMONIC_JMP) break;
    at += instruction.length;
  }

  uint32_t size = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const ZydisDecodedInstruction& instruction = covered[i].instruction;
    const uint8_t* original = code + offsets[i];
    const uint64_t at = trampolineAddress + size;
    out.moves[out.moveCount++] = {static_cast<uint8_t>(offsets[i]), static_cast<uint8_t>(size)};
    uint8_t* emit = out.code + size;

    if (IsRelativeBranch(instruction)) {
      const uint64_t target = BranchTarget(mode, instruction, address + offsets[i]);
      const uint8_t opcode = instruction.opcode;
      const bool oneByteMap = instruction.opcode_map == ZYDIS_OPCODE_MAP_DEFAULT;
      uint32_t opcodeSize = 1;
      if (oneByteMap && (opcode == kOpJmpRel32 || opcode == kOpJmpRel8)) {
        emit[0] = kOpJmpRel32;
      } else if (oneByteMap && opcode == kOpCallRel32) {
        emit[0] = kOpCallRel32;
      } else if (oneByteMap && opcode >= kOpJccRel8First && opcode <= kOpJccRel8First + 0x0F) {
        emit[0] = kOpTwoByte;
        emit[1] = static_cast<uint8_t>(kOpJccRel32First | (opcode & 0x0F));
        opcodeSize = 2;
      } else if (instruction.opcode_map == ZYDIS_OPCODE_MAP_0F && opcode >= kOpJccRel32First &&
                 opcode <= kOpJccRel32First + 0x0F) {
        emit[0] = kOpTwoByte;
        emit[1] = opcode;
        opcodeSize = 2;
      } else {
        return Refusal::NoLongForm;  // loop, jcxz, xbegin
      }
      // A 16-bit operand size would cut the instruction pointer: not code we move.
      if (instruction.operand_width == 16) return Refusal::NoLongForm;
      int64_t displacement = 0;
      if (!Displacement(mode, at, opcodeSize + 4, target, displacement)) return Refusal::OutOfReach;
      PutRel32(emit + opcodeSize, displacement);
      size += opcodeSize + 4;
      continue;
    }

    std::memcpy(emit, original, instruction.length);
    if (const ZydisDecodedOperand* operand = mode == Mode::X64 ? RipOperand(covered[i]) : nullptr) {
      if (instruction.raw.disp.size != 32) return Refusal::OutOfReach;
      const uint64_t target = address + offsets[i] + instruction.length + static_cast<uint64_t>(operand->mem.disp.value);
      int64_t displacement = 0;
      if (!Displacement(mode, at, instruction.length, target, displacement)) return Refusal::OutOfReach;
      PutRel32(emit + instruction.raw.disp.offset, displacement);
    }
    size += instruction.length;
  }

  const uint64_t back = address + out.covered;
  if (mode == Mode::X86) {
    int64_t displacement = 0;
    Displacement(mode, trampolineAddress + size, kJumpSize, back, displacement);
    out.code[size] = kOpJmpRel32;
    PutRel32(out.code + size + 1, displacement);
    size += kJumpSize;
  } else {
    std::memcpy(out.code + size, kAbsoluteJump, sizeof kAbsoluteJump);
    std::memcpy(out.code + size + sizeof kAbsoluteJump, &back, 8);
    size += kAbsoluteJumpSize;
  }
  out.size = size;
  return Refusal::None;
}

// [SECTION] Hooks

namespace {

// Reads what there is of the target's code, up to buffer's size: the read stops at the
// first page that cannot be read (a function near the end of its section).
uint32_t ReadCode(HostWord address, uint8_t* buffer, uint32_t size) {
  uint32_t got = 0;
  while (got < size) {
    const uint64_t at = static_cast<uint64_t>(address) + got;
    const uint32_t toPageEnd = static_cast<uint32_t>(kPageSize - (at & (kPageSize - 1)));
    const uint32_t chunk = toPageEnd < size - got ? toPageEnd : size - got;
    if (HostMem::SafeRead(static_cast<HostWord>(at), buffer + got, chunk) != chunk) break;
    got += chunk;
  }
  return got;
}

}  // namespace

Result Create(Hook& hook, HostWord target, HostWord detour) {
  if (hook.valid) return {Status::Installed};
  if (!Host::IsSafeChainTarget(target)) return {Status::NotCode};
  uint8_t code[kMaxCovered + kReadAhead];
  const uint32_t available = ReadCode(target, code, sizeof code);

  const uint32_t relay = kProcessMode == Mode::X64 ? kAbsoluteJumpSize : 0;
  const HostWord memory = HostMem::AllocateCode(target, kMaxTrampoline + relay);
  if (!memory) return {Status::NoMemory};
  Relocation relocation;
  const Refusal refusal = Relocate(kProcessMode, code, available, target, memory, relocation);
  if (refusal != Refusal::None) {
    HostMem::FreeCode(memory);
    return {Status::Refused, refusal};
  }

  // 64-bit: the jump reaches a relay next to the trampoline, which reaches the detour.
  uint8_t image[kMaxTrampoline + kAbsoluteJumpSize];
  std::memcpy(image, relocation.code, relocation.size);
  uint32_t imageSize = relocation.size;
  HostWord jumpTo = detour;
  if (relay) {
    const uint64_t wide = detour;
    std::memcpy(image + imageSize, kAbsoluteJump, sizeof kAbsoluteJump);
    std::memcpy(image + imageSize + sizeof kAbsoluteJump, &wide, 8);
    jumpTo = memory + imageSize;
    imageSize += relay;
  }
  int64_t displacement = 0;
  if (!Displacement(kProcessMode, target, kJumpSize, jumpTo, displacement)) {
    HostMem::FreeCode(memory);
    return {Status::NoMemory};
  }
  HostMem::WriteBytes(memory, image, imageSize);
  HostMem::FlushCode(memory, imageSize);

  // The jump, and int3 over the rest of the covered bytes: nothing runs them any more.
  uint8_t patch[kMaxCovered];
  std::memset(patch, 0xCC, sizeof patch);
  patch[0] = kOpJmpRel32;
  PutRel32(patch + 1, displacement);
  HostMem::CodeMove moves[kMaxCovered];
  for (uint32_t i = 0; i < relocation.moveCount; ++i) {
    moves[i] = {target + relocation.moves[i].from, memory + relocation.moves[i].to};
  }
  uint32_t oldProtect = 0;
  if (!HostMem::Protect(target, relocation.covered, HostMem::PageExecuteReadWrite, oldProtect)) {
    HostMem::FreeCode(memory);
    return {Status::NotWritable};
  }
  // Another thread may reach the detour as soon as the jump is in: the trampoline it calls
  // on through is there before (the threads held while the jump is written see it after).
  hook.target = target;
  hook.detour = detour;
  hook.trampoline = memory;
  HostMem::PatchCode(target, patch, relocation.covered, moves, relocation.moveCount);
  uint32_t ignored = 0;
  HostMem::Protect(target, relocation.covered, oldProtect, ignored);
  HostMem::FlushCode(target, relocation.covered);
  hook.valid = true;
  return {Status::Installed};
}

}  // namespace InlineHook
