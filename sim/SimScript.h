// The simulated game's script interpreter: the record initialisation and the one-command
// step at the host table's addresses. It decodes the byte code it finds at the record's
// instruction pointer exactly as the game would read it, records every command it runs, and
// lets a test answer a command: a condition's outcome and the values the command writes
// into its local-variable arguments. Tests read what ran as plain text:
//   EXPECT_EQ(game.Script().TextsIn(frame), (std::vector<std::string>{"00A5(596, 2495, -1687, 14, L0)"}));
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/HostTable.h"

namespace sim {

class SimGame;

// One argument as the interpreter decoded it.
struct ScriptValue {
  uint8_t type = 0;     // the type byte as encoded (HostScript::Arg*)
  int32_t integer = 0;  // ArgInt32: the value; ArgLocal: the local variable's index
  float real = 0.0f;    // ArgFloat
  std::string text;     // ArgText
  // 596, 13.5, L3 (a local variable), "text"
  std::string Text() const;
};

// One command the interpreter ran.
struct ScriptCall {
  uint64_t frame = 0;  // the game frame it ran in (SimGame::FrameCount then)
  uint16_t opcode = 0;  // without the negation bit
  bool negated = false;
  std::vector<ScriptValue> args;
  std::vector<uint8_t> bytes;  // its byte code, from the opcode through the end byte
  std::string scriptName;      // the record's name when it ran
  bool condition = false;      // the condition byte the step left behind
  // "00A5(596, 2495, -1687, 14, L0)"; a negated condition reads "not 00DF(1)".
  std::string Text() const;
};

// A call's argument i as the world's answers read it: 0 or empty past the last.
inline int32_t IntArg(const ScriptCall& call, size_t i) { return i < call.args.size() ? call.args[i].integer : 0; }
inline float FloatArg(const ScriptCall& call, size_t i) { return i < call.args.size() ? call.args[i].real : 0.0f; }
inline std::string TextArg(const ScriptCall& call, size_t i) {
  return i < call.args.size() ? call.args[i].text : std::string();
}

// How the game answers a command. Held in place, so that answering allocates nothing.
struct ScriptReply {
  std::optional<bool> condition;  // the outcome before negation; unset: the byte is left as it was
  // Written, in order, into the command's local-variable arguments (more are dropped).
  uint32_t outputs[HostOffset::ScriptLocalCount] = {};
  uint32_t outputCount = 0;

  ScriptReply& Condition(bool value) {
    condition = value;
    return *this;
  }
  ScriptReply& Int(int32_t value);
  ScriptReply& Float(float value);
};

class SimScript {
 public:
  using Answerer = std::function<ScriptReply(const ScriptCall&)>;

  explicit SimScript(SimGame& game) : game_(game) {}
  SimScript(const SimScript&) = delete;
  SimScript& operator=(const SimScript&) = delete;

  // Defines the interpreter's functions (and the ped pool's handle lookup) in the game.
  void Install();

  // Every later run of opcode gets this reply (or asks answer for one). Unanswered
  // commands leave the condition byte and their local variables alone.
  void Answer(uint16_t opcode, ScriptReply reply);
  void Answer(uint16_t opcode, Answerer answer);

  // Off, commands run without being recorded, and running one allocates nothing once the
  // interpreter has seen a command as long (the frames of an allocation test); on by default.
  void KeepRecords(bool keep);

  std::vector<ScriptCall> Calls() const;
  // The calls recorded from the first-th on (a watcher that has seen the first ones).
  std::vector<ScriptCall> CallsFrom(size_t first) const;
  std::vector<ScriptCall> CallsIn(uint64_t frame) const;
  std::optional<ScriptCall> Last() const;
  int Count(uint16_t opcode) const;
  std::vector<std::string> Texts() const;
  std::vector<std::string> TextsIn(uint64_t frame) const;
  void Clear();

  // The script handle the game's ped pool gives ped (the player's is 1).
  int32_t HandleOf(HostAddr ped);
  // The ped a handle names now (the pool's other way), 0 for none.
  HostAddr PedAt(int32_t handle);

 private:
  void Init(HostAddr record);
  bool Step(HostAddr record);

  SimGame& game_;
  mutable std::mutex mutex_;  // never held across an answer
  std::set<HostAddr> initialised_;
  // Shared, so that a step takes its answerer out from under the lock without a copy.
  std::map<uint16_t, std::shared_ptr<const Answerer>> answers_;
  std::vector<ScriptCall> calls_;
  bool keepRecords_ = true;
  // The command being stepped and its local variables' indexes, kept from step to step.
  ScriptCall step_;
  std::vector<uint32_t> stepLocals_;
  std::map<HostAddr, int32_t> handles_;
};

}  // namespace sim
