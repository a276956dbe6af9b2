// Index
//   [SECTION] Commands as text
//   [SECTION] The interpreter
//   [SECTION] What ran
//   [SECTION] The ped pool's handles
#include "sim/SimScript.h"

#include <bit>
#include <cstdio>
#include <cstring>

#include "sim/SimGame.h"

namespace sim {
namespace {

// Byte code that runs this long without its end byte is not a command.
constexpr uint32_t kMaxCommandBytes = 4096;
constexpr char kInitialName[8] = "noname";

std::string Hex4(uint16_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", value);
  return text;
}

}  // namespace

// [SECTION] Commands as text

std::string ScriptValue::Text() const {
  char buffer[32];
  switch (type) {
    case HostScript::ArgInt32:
      return std::to_string(integer);
    case HostScript::ArgLocal:
      std::snprintf(buffer, sizeof buffer, "L%d", integer);
      return buffer;
    case HostScript::ArgFloat:
      std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(real));
      return buffer;
    case HostScript::ArgText:
      return std::string(1, '"').append(text).append(1, '"');
    default:
      std::snprintf(buffer, sizeof buffer, "type %02X?", type);
      return buffer;
  }
}

std::string ScriptCall::Text() const {
  std::string out = negated ? "not " : "";
  out.append(Hex4(opcode)).append("(");
  for (size_t i = 0; i < args.size(); ++i) out.append(i ? ", " : "").append(args[i].Text());
  return out.append(")");
}

ScriptReply& ScriptReply::Int(int32_t value) {
  // Outputs beyond the array are dropped here without a fault; Step raises its own fault when a
  // reply has more outputs than the command has local variables.
  if (outputCount < HostOffset::ScriptLocalCount) outputs[outputCount++] = static_cast<uint32_t>(value);
  return *this;
}

ScriptReply& ScriptReply::Float(float value) {
  // Local variables are plain 32-bit words, so the float's bits are stored rather than its value
  // converted: 1.0f goes out as 3F800000.
  if (outputCount < HostOffset::ScriptLocalCount) outputs[outputCount++] = std::bit_cast<uint32_t>(value);
  return *this;
}

// [SECTION] The interpreter

void SimScript::Install() {
  game_.DefineFunction(
      HostAddress::ScriptInit, CallConv::Thiscall,
      [this](const CallArgs& a) {
        Init(a.self);
        return CallResult{};
      },
      "CRunningScript::Init");
  game_.DefineFunction(
      HostAddress::ScriptStep, CallConv::Thiscall,
      [this](const CallArgs& a) { return CallResult::Word(Step(a.self) ? 1 : 0); }, "CRunningScript::ProcessOneCommand");
  game_.DefineFunction(
      HostAddress::PedPoolGetRef, CallConv::Cdecl,
      [this](const CallArgs& a) { return CallResult::Word(static_cast<uint32_t>(HandleOf(a.Addr(0)))); },
      "CPools::GetPedRef");
}

void SimScript::Answer(uint16_t opcode, ScriptReply reply) {
  Answer(opcode, [reply](const ScriptCall&) { return reply; });
}

void SimScript::Answer(uint16_t opcode, Answerer answer) {
  // Built before the lock is taken, to keep this allocation out of it. A step that already fetched
  // the previous answerer keeps that one alive through its own shared pointer.
  auto shared = std::make_shared<const Answerer>(std::move(answer));
  std::lock_guard<std::mutex> lock(mutex_);
  answers_[opcode] = std::move(shared);
}

void SimScript::KeepRecords(bool keep) {
  std::lock_guard<std::mutex> lock(mutex_);
  keepRecords_ = keep;
}

// The game's initialisation gives a fresh record its default name and clears its state; the
// caller names it and points it at its byte code afterwards.
void SimScript::Init(HostAddr record) {
  SimMemory& memory = game_.Memory();
  static constexpr uint8_t kZeros[HostOffset::ScriptRecordSize] = {};
  // The whole record is zeroed first and the name written second, since the name lies inside the
  // record and the other order would wipe it. When either write fails, the record is not entered
  // in initialised_, which Step checks.
  if (!memory.Poke(record, kZeros, HostOffset::ScriptRecordSize) ||
      !memory.Poke(record + HostOffset::ScriptName, kInitialName, sizeof kInitialName)) {
    game_.Fault("script record at %08X is not memory the game can write", record);
    return;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  initialised_.insert(record);
}

bool SimScript::Step(HostAddr record) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!initialised_.count(record)) {
      game_.Fault("script step of %08X, a record the game never initialised", record);
      return false;
    }
  }
  SimMemory& memory = game_.Memory();
  // The game's main thread alone steps scripts: the kept command is this step's.
  ScriptCall& call = step_;
  // Clearing keeps the vectors' capacity, so the argument and byte lists are refilled without
  // allocating when they grow no longer than before.
  call.args.clear();
  call.bytes.clear();
  call.frame = game_.FrameCount();
  call.scriptName = game_.PeekString(record + HostOffset::ScriptName, 8);
  const HostAddr start = game_.Peek32(record + HostOffset::ScriptCurrentIP);

  // Reads the next count bytes of the command; false (and a fault) where the game would crash.
  HostAddr ip = start;
  auto take = [&](void* out, uint32_t count) {
    // Counts the bytes read so far plus those asked for, before reading: a command may fill 4096
    // bytes exactly, and the read that would reach 4097 faults.
    if (ip + count - start > kMaxCommandBytes) {
      game_.Fault("script command at %08X runs on for %u bytes without its end", start, kMaxCommandBytes);
      return false;
    }
    if (!memory.Peek(ip, out, count)) {
      game_.Fault("script byte code at %08X runs into unmapped memory", ip);
      return false;
    }
    const uint8_t* bytes = static_cast<const uint8_t*>(out);
    call.bytes.insert(call.bytes.end(), bytes, bytes + count);
    ip += count;
    return true;
  };

  uint16_t word = 0;
  if (!take(&word, 2)) return false;
  // The negation travels as one bit of the opcode word; with it masked off, a command and its
  // negated form share one entry in answers_.
  call.opcode = word & ~HostScript::NegatedBit;
  call.negated = (word & HostScript::NegatedBit) != 0;
  std::vector<uint32_t>& localIndexes = stepLocals_;
  localIndexes.clear();
  for (;;) {
    ScriptValue value;
    if (!take(&value.type, 1)) return false;
    if (value.type == HostScript::ArgEnd) break;
    switch (value.type) {
      case HostScript::ArgInt32:
        if (!take(&value.integer, 4)) return false;
        break;
      case HostScript::ArgFloat:
        if (!take(&value.real, 4)) return false;
        break;
      case HostScript::ArgLocal: {
        uint16_t index = 0;
        if (!take(&index, 2)) return false;
        value.integer = index;
        // An index out of range faults but still goes into the list, so that later outputs keep
        // their places; the write further down skips it.
        if (index >= HostOffset::ScriptLocalCount) {
          game_.Fault("script command %04X names local variable %u, beyond the record's %u", call.opcode, index,
                      HostOffset::ScriptLocalCount);
        }
        localIndexes.push_back(index);
        break;
      }
      case HostScript::ArgText: {
        uint8_t length = 0;
        if (!take(&length, 1)) return false;
        value.text.resize(length);
        // One length byte precedes the characters, so a text has at most 255 of them; no
        // terminating zero is read.
        if (length && !take(value.text.data(), length)) return false;
        break;
      }
      default:
        // Without a known type the operand's size is unknown too, so the next argument cannot be
        // found and decoding stops. The record's instruction pointer has not been moved yet.
        game_.Fault("script command %04X has an argument of unknown type %02X", call.opcode, value.type);
        return false;
    }
    call.args.push_back(std::move(value));
  }
  // The game takes the negation from the opcode itself; it points past the arguments after.
  game_.Poke8(record + HostOffset::ScriptNotFlag, call.negated ? 1 : 0);
  // ip has passed the end byte, and the subtraction leaves the record pointing at it. For 00DF(1)
  // the command takes 2 bytes of opcode, 1 of type, 4 of value and 1 of end: ip is start + 8, and
  // start + 7 is stored.
  game_.Poke32(record + HostOffset::ScriptCurrentIP, ip - 1);

  std::shared_ptr<const Answerer> answer;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only the lookup is under the lock. The answerer runs after its release, so it may itself
    // call Answer or Calls, which would otherwise deadlock on this non-recursive mutex.
    auto found = answers_.find(call.opcode);
    if (found != answers_.end()) answer = found->second;
  }
  if (answer) {
    const ScriptReply reply = (*answer)(call);
    if (reply.outputCount > localIndexes.size()) {
      game_.Fault("script command %04X was answered with %u outputs but has %zu local variables", call.opcode,
                  reply.outputCount, localIndexes.size());
    }
    // Output i goes to the i-th local-variable argument, whatever its index: for (596, L4, L2) the
    // outputs 7 and 9 put 7 in L4, at byte 16 of the locals, and 9 in L2, at byte 8.
    for (size_t i = 0; i < reply.outputCount && i < localIndexes.size(); ++i) {
      if (localIndexes[i] < HostOffset::ScriptLocalCount) {
        game_.Poke32(record + HostOffset::ScriptLocals + 4 * localIndexes[i], reply.outputs[i]);
      }
    }
    // The outcome flips for a negated command: true stores 0 and false stores 1.
    if (reply.condition) game_.Poke8(record + HostOffset::ScriptCondResult, (*reply.condition != call.negated) ? 1 : 0);
  }
  // Read back from the record, so a command whose answer sets no condition is recorded with the
  // byte as it already stood.
  call.condition = game_.Peek8(record + HostOffset::ScriptCondResult) != 0;

  std::lock_guard<std::mutex> lock(mutex_);
  if (keepRecords_) calls_.push_back(call);
  return false;
}

// [SECTION] What ran

std::vector<ScriptCall> SimScript::Calls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return calls_;
}

std::vector<ScriptCall> SimScript::CallsFrom(size_t first) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (first >= calls_.size()) return {};
  return std::vector<ScriptCall>(calls_.begin() + static_cast<std::ptrdiff_t>(first), calls_.end());
}

std::vector<ScriptCall> SimScript::CallsIn(uint64_t frame) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<ScriptCall> out;
  for (const ScriptCall& call : calls_) {
    if (call.frame == frame) out.push_back(call);
  }
  return out;
}

std::optional<ScriptCall> SimScript::Last() const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (calls_.empty()) return std::nullopt;
  return calls_.back();
}

int SimScript::Count(uint16_t opcode) const {
  std::lock_guard<std::mutex> lock(mutex_);
  int count = 0;
  // Counts the negated form as well, since opcode is stored without that bit.
  for (const ScriptCall& call : calls_) count += call.opcode == opcode;
  return count;
}

std::vector<std::string> SimScript::Texts() const {
  std::vector<std::string> out;
  // Calls takes the lock and returns a copy; holding the lock here too would deadlock.
  for (const ScriptCall& call : Calls()) out.push_back(call.Text());
  return out;
}

std::vector<std::string> SimScript::TextsIn(uint64_t frame) const {
  std::vector<std::string> out;
  for (const ScriptCall& call : CallsIn(frame)) out.push_back(call.Text());
  return out;
}

void SimScript::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Only the records go; the answers, the handles and the set of initialised records stay.
  calls_.clear();
}

// [SECTION] The ped pool's handles

int32_t SimScript::HandleOf(HostAddr ped) {
  if (!ped) {
    game_.Fault("the ped pool was asked for the handle of a null ped");
    return 0;
  }
  // As the pool makes them: the slot in the high bits over a flags byte; the player has the
  // first slot.
  if (ped == game_.World().PlayerPed()) return 1;
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = handles_.find(ped);
  if (found != handles_.end()) return found->second;
  // Slots start at 1 here because slot 0 is the player's: the first other ped gets 1 << 8 | 1 =
  // 257, the second 513. Entries are never erased, so the map's size gives an unused slot each
  // time.
  const int32_t handle = static_cast<int32_t>((handles_.size() + 1) << 8) | 1;
  handles_[ped] = handle;
  return handle;
}

HostAddr SimScript::PedAt(int32_t handle) {
  if (handle == 1) return game_.World().PlayerPed();
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& [ped, known] : handles_) {
    if (known == handle) return ped;
  }
  return 0;
}

}  // namespace sim
