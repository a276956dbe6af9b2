/*
 * Turns an opcode and an argument range into bytes, has the game's interpreter execute them once
 * and reads the outcome back. Run checks local-variable indexes first, then Encode fills a buffer
 * on our stack, and only a complete encoding is copied to the host block that the script record's
 * two instruction pointers are aimed at. The record and the code block live until Run returns, so
 * results have to be copied out before then.
 */
#include "host/ScriptCommand.h"

#include <cstring>

#include "host/HostMemory.h"
#include "host/Log.h"

namespace ScriptCommand {
namespace {

// Seven letters and the terminating zero fill the array exactly, so the sizeof copy in Run writes
// the terminator too.
constexpr char kScriptName[8] = "ostrell";

// Writes one command's byte code into out. Returns its size, or 0 when it does not fit.
uint32_t Encode(uint16_t opcode, const ScriptArg* first, const ScriptArg* end, uint8_t (&out)[kCodeCapacity]) {
  uint32_t at = 0;
  // Neither put nor putByte checks bounds, so each argument asks for its full size here before its
  // first byte is written.
  auto room = [&](uint32_t bytes) { return at + bytes <= kCodeCapacity; };
  auto put = [&](const void* bytes, uint32_t count) {
    std::memcpy(out + at, bytes, count);
    at += count;
  };
  auto putByte = [&](uint8_t value) { out[at++] = value; };
  // The game reads little-endian values; so does every machine this builds for.
  static_assert(std::endian::native == std::endian::little, "byte code is little-endian");

  put(&opcode, 2);
  for (const ScriptArg* arg = first; arg != end; ++arg) {
    switch (arg->kind) {
      case ScriptArg::kInteger:
        if (!room(5)) return 0;
        putByte(HostScript::ArgInt32);
        put(&arg->integer, 4);
        break;
      case ScriptArg::kLocal: {
        if (!room(3)) return 0;
        // Narrowing loses nothing, because Run has already refused indexes outside 0 to 31.
        const uint16_t index = static_cast<uint16_t>(arg->integer);
        putByte(HostScript::ArgLocal);
        put(&index, 2);
        break;
      }
      case ScriptArg::kText: {
        const size_t length = arg->text ? std::strlen(arg->text) : 0;
        // The length travels in one byte, hence the cut: a text of 300 bytes sends 255 and takes
        // 257 with its two leading bytes. No terminator is sent.
        const uint32_t sent = length > HostScript::TextMax ? HostScript::TextMax : static_cast<uint32_t>(length);
        if (!room(2 + sent)) return 0;
        putByte(HostScript::ArgText);
        putByte(static_cast<uint8_t>(sent));
        if (sent) put(arg->text, sent);
        break;
      }
      default:
        if (!room(5)) return 0;
        putByte(HostScript::ArgFloat);
        put(&arg->real, 4);
        break;
    }
  }
  // Even a command without arguments gets the end marker, so a success is at least 3 bytes and 0
  // is free to mean failure.
  if (!room(1)) return 0;
  putByte(HostScript::ArgEnd);
  return at;
}

}  // namespace

bool Run(uint16_t opcode, const ScriptArg* first, const ScriptArg* end, ScriptLocals* locals) {
  // A null first or a reversed range becomes an empty one, and the command runs without arguments.
  if (!first || end < first) end = first;
  // The game writes a local variable at the record's locals + 4 x index without a check: an
  // index past the 32 would land beyond the record, on our stack.
  for (const ScriptArg* arg = first; arg != end; ++arg) {
    if (arg->kind == ScriptArg::kLocal &&
        (arg->integer < 0 || arg->integer >= static_cast<int32_t>(HostOffset::ScriptLocalCount))) {
      Log::Print("script: command %04X names local variable %d, outside 0 to 31 - not run", opcode, arg->integer);
      return false;
    }
  }

  uint8_t code[kCodeCapacity];
  const uint32_t size = Encode(opcode, first, end, code);
  if (size == 0) {
    Log::Print("script: command %04X needs more than %u bytes of byte code - not run", opcode, kCodeCapacity);
    return false;
  }
  HostMem::HostBlock<kCodeCapacity> codeBlock;
  HostMem::WriteBytes(codeBlock.Addr(), code, size);

  HostMem::HostBlock<HostOffset::ScriptRecordSize> record;
  const HostAddr script = record.Addr();
  // Comes before the field writes, which then override whatever the game's own set-up left there.
  HostCall::Thiscall<void>(HostAddress::ScriptInit, script);
  HostMem::WriteBytes(script + HostOffset::ScriptName, kScriptName, sizeof kScriptName);
  HostMem::Write32(script + HostOffset::ScriptBaseIP, codeBlock.Addr());
  HostMem::Write32(script + HostOffset::ScriptCurrentIP, codeBlock.Addr());
  HostMem::Write8(script + HostOffset::ScriptMissionCleanup, 0);
  // The opcode in the byte code keeps bit 15 as well: 8038 sets this flag to 1, 0038 to 0.
  HostMem::Write8(script + HostOffset::ScriptNotFlag, (opcode & HostScript::NegatedBit) ? 1 : 0);
  HostMem::Write8(script + HostOffset::ScriptIsMission, 0);

  HostCall::Thiscall<void>(HostAddress::ScriptStep, script);

  if (locals) HostMem::ReadBytes(script + HostOffset::ScriptLocals, locals->words, sizeof locals->words);
  return HostMem::Read8(script + HostOffset::ScriptCondResult) != 0;
}

int32_t PedHandle(HostAddr ped) { return HostCall::Cdecl<int32_t>(HostAddress::PedPoolGetRef, ped); }

}  // namespace ScriptCommand
