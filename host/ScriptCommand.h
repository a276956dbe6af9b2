// Runs one of the game's own script commands at once: the command is encoded as byte code,
// a throw-away script record is initialised by the game and stepped exactly once, and the
// record's condition byte and local variables are handed back. Game's main thread only: the
// interpreter is not re-entrant across threads.
#pragma once

#include <bit>
#include <cstdint>
#include <initializer_list>

#include "host/HostTable.h"

// One argument of a command.
struct ScriptArg {
  static constexpr int32_t kInteger = 0;
  static constexpr int32_t kFloat = 1;  // so is any kind not listed here
  static constexpr int32_t kLocal = 2;  // a local variable of the record, 0 to 31: where a command puts a result
  static constexpr int32_t kText = 3;

  int32_t kind;
  int32_t integer;   // the value (kInteger) or the local variable's index (kLocal)
  float real;        // the value (kFloat)
  const char* text;  // the text (kText), at most 255 bytes of it are sent; null sends an empty one

  static constexpr ScriptArg Int(int32_t value) { return {kInteger, value, 0.0f, nullptr}; }
  static constexpr ScriptArg Float(float value) { return {kFloat, 0, value, nullptr}; }
  static constexpr ScriptArg Local(int32_t index) { return {kLocal, index, 0.0f, nullptr}; }
  static constexpr ScriptArg Text(const char* value) { return {kText, 0, 0.0f, value}; }
};

#if defined(__i386__)
// Callers build arrays of these; other modules of the family pass them in the same shape.
static_assert(sizeof(ScriptArg) == 16, "ScriptArg is 16 bytes in the game's process");
#endif

// The record's 32 local variables after the step: what the command wrote into its
// local-variable arguments, each an integer or a float as the command writes it.
struct ScriptLocals {
  uint32_t words[HostOffset::ScriptLocalCount];

  int32_t Int(int index) const { return static_cast<int32_t>(words[index]); }
  float Float(int index) const { return std::bit_cast<float>(words[index]); }
};
static_assert(sizeof(ScriptLocals) == 128, "the record's local variables");

namespace ScriptCommand {

// The byte code of one command lives in a buffer of this size, so that running a command
// allocates nothing: room for three texts of 255 bytes beside plenty of numbers, more than
// any command of the game takes.
constexpr uint32_t kCodeCapacity = 1024;

// Runs opcode (bit 15 set: a negated condition) with the arguments [first, end). Returns the
// condition byte the step leaves: a condition's outcome; for other commands it means nothing.
// locals, when given, receives the record's local variables. A command that names a local
// variable outside 0 to 31, or whose byte code does not fit, is not run: false, one log line.
bool Run(uint16_t opcode, const ScriptArg* first, const ScriptArg* end, ScriptLocals* locals = nullptr);

inline bool Run(uint16_t opcode, std::initializer_list<ScriptArg> args = {}, ScriptLocals* locals = nullptr) {
  return Run(opcode, args.begin(), args.end(), locals);
}

// The script handle of one of the game's peds, from its ped pool.
int32_t PedHandle(HostAddr ped);

}  // namespace ScriptCommand
