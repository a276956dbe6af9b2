// The script command runner against the simulated game's interpreter, which reads the byte
// code from the record exactly as the game does and records what ran.
#include <bit>
#include <cstring>
#include <functional>

#include "host/HostMemory.h"
#include "host/Log.h"
#include "host/ScriptCommand.h"
#include "sim/SimGame.h"
#include "tests/native/GameFixtures.h"
#include "tests/native/ProcessState.h"
#include "tests/native/TestSupport.h"

using testsupport::LogMessages;
using testsupport::TempDir;

namespace {

// Runs script commands through ScriptCommand in a simulated game and compares the byte code, the
// decoded text, the result and the log with expectations written out by hand. Raw, Word32 and Join
// build the expected bytes, which tables pair with a command's arguments. A test builds its
// SimGame first, then sets the answers a command is to get, then runs it, and reads calls and
// faults afterwards. Tests that read the log do so in a reset process with a folder of their own.
// One test skips the encoder and feeds the interpreter bad byte code, which shows that an empty
// fault list elsewhere means something.
std::vector<uint8_t> Raw(std::initializer_list<int> values) {
  std::vector<uint8_t> out;
  for (int v : values) out.push_back(static_cast<uint8_t>(v));
  return out;
}

// Appends the parts in the order given; an empty part adds nothing.
std::vector<uint8_t> Join(std::vector<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// Low byte first, as the game reads it: 0xFFFFFFFE becomes FE FF FF FF. The last shift leaves only
// eight bits, so it needs no mask.
std::vector<uint8_t> Word32(uint32_t value) {
  return Raw({int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF), int(value >> 24)});
}

// The table below keeps a bare pointer into this string, so it must be defined above the table and
// live as long. 300 is past the 255 that the one-byte length can state.
const std::string kLongText(300, 'a');

struct EncodingCase {
  const char* name;
  // The top bit, 0x8000, negates the condition; the answer is still set under the number without
  // it, 0x00DF for 0x80DF.
  uint16_t opcode;
  std::vector<ScriptArg> args;
  // Runs on the interpreter before the command does. A nullptr makes an empty function, which the
  // test skips.
  std::function<void(sim::SimScript&)> answer;
  std::vector<uint8_t> bytes;  // the byte code the game reads
  std::string text;            // the command as the interpreter decoded it
  // What Run must return, with any negation already applied.
  bool result;
};

// Each command is its number low byte first, then a type byte and a value for each argument, then
// 0x00. In the second row -2 goes as 01 FE FF FF FF, 2.5 as 06 00 00 20 40, local 31 as 03 1F 00
// and "abc" as 0E 03 and its three letters.
const EncodingCase kEncodings[] = {
    {"no arguments", 0x03D8, {}, nullptr, Raw({0xD8, 0x03, 0x00}), "03D8()", false},
    {"one of each kind",
     0x00A5,
     {ScriptArg::Int(-2), ScriptArg::Float(2.5f), ScriptArg::Local(31), ScriptArg::Text("abc")},
     nullptr,
     Join({Raw({0xA5, 0x00}), Raw({0x01}), Word32(0xFFFFFFFE), Raw({0x06}), Word32(0x40200000),
           Raw({0x03, 31, 0x00}), Raw({0x0E, 3, 'a', 'b', 'c'}), Raw({0x00})}),
     "00A5(-2, 2.5, L31, \"abc\")", false},
    {"an unknown kind goes as a float",
     0x0175,
     {ScriptArg{7, 99, 90.0f, nullptr}},
     nullptr,
     Join({Raw({0x75, 0x01, 0x06}), Word32(std::bit_cast<uint32_t>(90.0f)), Raw({0x00})}),
     "0175(90)", false},
    {"a 300-character text is cut to 255",
     0x0605,
     {ScriptArg::Text(kLongText.c_str())},
     nullptr,
     Join({Raw({0x05, 0x06, 0x0E, 0xFF}), std::vector<uint8_t>(255, 'a'), Raw({0x00})}),
     "0605(\"" + std::string(255, 'a') + "\")", false},
    {"a null text is an empty one", 0x0605, {ScriptArg::Text(nullptr)}, nullptr,
     Raw({0x05, 0x06, 0x0E, 0x00, 0x00}), "0605(\"\")", false},
    {"a condition that holds", 0x00DF, {ScriptArg::Int(1)},
     [](sim::SimScript& s) { s.Answer(0x00DF, sim::ScriptReply().Condition(true)); },
     Join({Raw({0xDF, 0x00, 0x01}), Word32(1), Raw({0x00})}), "00DF(1)", true},
    {"the same condition negated", 0x80DF, {ScriptArg::Int(1)},
     [](sim::SimScript& s) { s.Answer(0x00DF, sim::ScriptReply().Condition(true)); },
     Join({Raw({0xDF, 0x80, 0x01}), Word32(1), Raw({0x00})}), "not 00DF(1)", false},
    {"a negated condition that fails", 0x80DF, {ScriptArg::Int(1)},
     [](sim::SimScript& s) { s.Answer(0x00DF, sim::ScriptReply().Condition(false)); },
     Join({Raw({0xDF, 0x80, 0x01}), Word32(1), Raw({0x00})}), "not 00DF(1)", true},
    {"outputs with no buffer to take them", 0x01C0, {ScriptArg::Int(0), ScriptArg::Local(0)},
     [](sim::SimScript& s) { s.Answer(0x01C0, sim::ScriptReply().Int(4)); },
     Join({Raw({0xC0, 0x01, 0x01}), Word32(0), Raw({0x03, 0, 0, 0x00})}), "01C0(0, L0)", false},
};

TEST(ScriptCommand, EncodesEachCommandAsTheGameReadsIt) {
  for (const EncodingCase& c : kEncodings) {
    // A new game for each row keeps the answers and calls of one row out of the next; the check
    // for exactly one call depends on it.
    sim::SimGame game;
    if (c.answer) c.answer(game.Script());
    // The arguments go in as a begin and end pointer. For the row without arguments the two are
    // equal, and the byte code is the number and the end byte alone.
    EXPECT_EQ(ScriptCommand::Run(c.opcode, c.args.data(), c.args.data() + c.args.size()), c.result) << c.name;
    const std::optional<sim::ScriptCall> call = game.Script().Last();
    // Stops the test before the empty optional would be dereferenced; the rows after it are then
    // not run.
    ASSERT_TRUE(call) << c.name;
    EXPECT_EQ(call->bytes, c.bytes) << c.name;
    EXPECT_EQ(call->Text(), c.text) << c.name;
    EXPECT_EQ(call->scriptName, "ostrell") << c.name;
    EXPECT_EQ(game.Script().Calls().size(), 1u) << c.name;
    EXPECT_TRUE(game.Faults().empty()) << c.name << ": " << (game.Faults().empty() ? "" : game.Faults()[0]);
  }
}

// The reply's values go to the local variables in the order the command names them, so the three
// floats land in 4, 5 and 30, not in 0, 1 and 2.
TEST(ScriptCommand, HandsBackWhatTheCommandWroteIntoItsLocals) {
  sim::SimGame game;
  game.Script().Answer(0x02C1, sim::ScriptReply().Float(2490.5f).Float(-1690.25f).Float(13.0f));
  ScriptLocals locals;
  // Fills the buffer with a pattern that is not zero, so the zeros expected in locals 0 and 31 can
  // only come from Run copying the whole record back.
  std::memset(&locals, 0xCC, sizeof locals);
  ScriptCommand::Run(0x02C1,
                     {ScriptArg::Float(2495.0f), ScriptArg::Float(-1687.0f), ScriptArg::Float(13.5f),
                      ScriptArg::Local(4), ScriptArg::Local(5), ScriptArg::Local(30)},
                     &locals);
  EXPECT_EQ(locals.Float(4), 2490.5f);
  EXPECT_EQ(locals.Float(5), -1690.25f);
  EXPECT_EQ(locals.Float(30), 13.0f);
  EXPECT_EQ(locals.Int(0), 0) << "the record's other locals are as the game initialised them";
  EXPECT_EQ(locals.Int(31), 0);

  // Reuses the same buffer on purpose: local 4 still holds 2490.5 from the first run and must read
  // 0 after the second.
  game.Script().Answer(0x00A5, sim::ScriptReply().Int(0x1234));
  ScriptCommand::Run(0x00A5, {ScriptArg::Int(596), ScriptArg::Float(2495.0f), ScriptArg::Float(-1687.0f),
                              ScriptArg::Float(14.0f), ScriptArg::Local(0)},
                     &locals);
  EXPECT_EQ(locals.Int(0), 0x1234);
  EXPECT_EQ(locals.Float(4), 0.0f) << "a fresh record each run: nothing survives a call";
  EXPECT_EQ(game.Script().Texts(),
            (std::vector<std::string>{"02C1(2495, -1687, 13.5, L4, L5, L30)", "00A5(596, 2495, -1687, 14, L0)"}));
  EXPECT_TRUE(game.Faults().empty());
}

TEST(ScriptCommand, RefusesALocalVariableOutsideTheRecord) {
  OSTRELLE_IN_RESET_PROCESS([] {
    TempDir dir;
    sim::SimGame game(testsupport::InFolder(dir));
    Log::Open("ostrelle-phone.log", "Ostrelle phone");
    ScriptLocals locals{};
    // 32 is the first index past the end and -1 the first below it. 0x10000 has low 16 bits of 0,
    // so a check made after narrowing to the two-byte index would take it for local 0.
    for (int32_t index : {32, -1, 0x10000}) {
      EXPECT_FALSE(ScriptCommand::Run(0x00A5, {ScriptArg::Int(596), ScriptArg::Local(index)}, &locals)) << index;
    }
    // Not even the record's initialisation may be called, so the arguments have to be checked
    // before the first call into the game.
    EXPECT_EQ(game.SeamStats().calls, 0u) << "the game is not asked at all";
    EXPECT_TRUE(game.Script().Calls().empty());
    EXPECT_EQ(LogMessages(dir / "ostrelle-phone.log"),
              (std::vector<std::string>{
                  "script: command 00A5 names local variable 32, outside 0 to 31 - not run",
                  "script: command 00A5 names local variable -1, outside 0 to 31 - not run",
                  "script: command 00A5 names local variable 65536, outside 0 to 31 - not run",
              }));
  });
}

// Arguments that bring a command to or past the byte-code buffer's 1024 bytes. A refused
// command writes nothing past the buffer either: the sanitizer build holds the encoder to that.
struct CapacityCase {
  const char* name;
  // Each text takes 1 type byte, 1 length byte and 255 letters, so three make 771; each integer
  // takes 5 bytes, so 49 make 245; the command's number takes 2.
  std::vector<ScriptArg> tail;  // after three texts of 255 bytes and 49 integers: 2 + 771 + 245 = 1018 bytes
  // Whether the command reaches the interpreter; if not, one log line is expected in its place.
  bool runs;
};

// 255 characters is the longest text that goes in uncut, so the byte count of a case is exact.
const std::string kFullText(255, 't');

std::vector<ScriptArg> NearlyFull(const std::vector<ScriptArg>& tail) {
  std::vector<ScriptArg> args(3, ScriptArg::Text(kFullText.c_str()));
  // Grows the list from 3 to 52 entries, which adds the 49 integers.
  args.resize(52, ScriptArg::Int(7));
  args.insert(args.end(), tail.begin(), tail.end());
  return args;
}

// Counting from 1018: one integer and the end byte make 1024, which fits. Two integers make 1028.
// "abcd" takes 6 and reaches 1024 with no place for the end byte. "abcde" makes 1025, and "ab"
// with a local variable, 4 and 3 bytes, also 1025.
const CapacityCase kCapacityCases[] = {
    {"an integer more ends at the buffer's last byte", {ScriptArg::Int(7)}, true},
    {"two integers more leave no room", {ScriptArg::Int(7), ScriptArg::Int(8)}, false},
    {"arguments to the last byte leave no room for the end", {ScriptArg::Text("abcd")}, false},
    {"a last text that would not fit", {ScriptArg::Text("abcde")}, false},
    {"a last local variable that would not fit", {ScriptArg::Text("ab"), ScriptArg::Local(0)}, false},
};

TEST(ScriptCommand, ACommandFillsAtMostTheFixedByteCodeBuffer) {
  for (const CapacityCase& c : kCapacityCases) {
    // Each case has its own process and folder, so the log read below holds the lines of this one
    // command.
    OSTRELLE_IN_RESET_PROCESS([&c] {
      TempDir dir;
      sim::SimGame game(testsupport::InFolder(dir));
      Log::Open("ostrelle-phone.log", "Ostrelle phone");
      const std::vector<ScriptArg> args = NearlyFull(c.tail);
      ScriptCommand::Run(0x0AAA, args.data(), args.data() + args.size());
      if (c.runs) {
        // Must hold before Last() is dereferenced on the next line.
        ASSERT_EQ(game.Script().Calls().size(), 1u) << c.name;
        // Exactly 1024 bytes, not merely fewer: this fails if the encoder keeps a byte in reserve
        // or if the sums behind the cases go stale.
        EXPECT_EQ(game.Script().Last()->bytes.size(), ScriptCommand::kCodeCapacity) << c.name;
        EXPECT_TRUE(LogMessages(dir / "ostrelle-phone.log").empty()) << c.name;
      } else {
        EXPECT_TRUE(game.Script().Calls().empty()) << c.name;
        EXPECT_EQ(LogMessages(dir / "ostrelle-phone.log"),
                  std::vector<std::string>{"script: command 0AAA needs more than 1024 bytes of byte code - not run"})
            << c.name;
      }
      EXPECT_TRUE(game.Faults().empty()) << c.name;
    });
  }
}

// Puts handlers in place of the game's initialisation and step, so the record can be inspected at
// the moment of the step. Both handlers add to one list, which proves that each runs once and in
// which order.
TEST(ScriptCommand, TheRecordIsInitialisedByTheGameBeforeItsOneStep) {
  sim::SimGame game;
  std::vector<std::string> order;
  // Writes unwanted values into the two mission flags and the name. Run has to set these fields
  // after the initialisation; set before it, they would be overwritten here and the checks in the
  // step would fail.
  game.DefineFunction(HostAddress::ScriptInit, sim::CallConv::Thiscall, [&](const sim::CallArgs& a) {
    order.push_back("init");
    // What the game's initialisation leaves must not survive into the step.
    game.Memory().Poke(a.self + HostOffset::ScriptMissionCleanup, "\1", 1);
    game.Memory().Poke(a.self + HostOffset::ScriptIsMission, "\1", 1);
    game.Memory().Poke(a.self + HostOffset::ScriptName, "noname", 7);
    return sim::CallResult{};
  });
  game.DefineFunction(HostAddress::ScriptStep, sim::CallConv::Thiscall, [&](const sim::CallArgs& a) {
    order.push_back("step");
    EXPECT_EQ(game.PeekString(a.self + HostOffset::ScriptName), "ostrell");
    // The current position must equal the start of the code, and the byte there is 0xDF, the low
    // byte of 0x80DF.
    const HostAddr code = game.Peek32(a.self + HostOffset::ScriptBaseIP);
    EXPECT_EQ(game.Peek32(a.self + HostOffset::ScriptCurrentIP), code);
    EXPECT_EQ(game.Peek8(code), 0xDF);
    EXPECT_EQ(game.Peek8(a.self + HostOffset::ScriptMissionCleanup), 0);
    EXPECT_EQ(game.Peek8(a.self + HostOffset::ScriptIsMission), 0);
    // Run itself has to set the flag for the negated command before the step, since this handler
    // reads no byte code.
    EXPECT_EQ(game.Peek8(a.self + HostOffset::ScriptNotFlag), 1);
    game.Poke8(a.self + HostOffset::ScriptCondResult, 1);
    return sim::CallResult{};
  });
  // The handler stored 1 as the condition's result and Run returns true although the command is
  // negated: Run hands back the stored result and does not negate it a second time.
  EXPECT_TRUE(ScriptCommand::Run(0x80DF, {ScriptArg::Int(1)}));
  EXPECT_EQ(order, (std::vector<std::string>{"init", "step"}));
  EXPECT_TRUE(game.Faults().empty());
}

// The player's handle is 1. A second block of a ped's size must get the handle the simulated pool
// gives it, and a different one, so a constant 1 would not pass.
TEST(ScriptCommand, PedHandleAsksThePedPool) {
  sim::SimGame game;
  const HostAddr other = game.AllocHeap(sim::Layout::PedSize);
  EXPECT_EQ(ScriptCommand::PedHandle(game.World().PlayerPed()), 1);
  EXPECT_EQ(ScriptCommand::PedHandle(other), game.Script().HandleOf(other));
  EXPECT_NE(ScriptCommand::PedHandle(other), 1);
  EXPECT_TRUE(game.Faults().empty());
}

// The interpreter itself: it must catch byte code that would derail the game's.
TEST(SimScript, FaultsWhereTheGamesInterpreterWouldGoWrong) {
  // Byte code given to the interpreter directly. Run could not produce all of it, as it refuses
  // local variable 32.
  struct Case {
    const char* name;
    std::vector<uint8_t> code;
    // Whether the game's initialisation runs on the record before the step.
    bool init;
  };
  // Each row has one mistake. In the last, every byte is 0x0E: after the command's number one is
  // read as a text's type and the next as its length, 14, so an argument takes 16 bytes and no end
  // byte turns up within the 4100.
  const Case cases[] = {
      {"a record never initialised", Raw({0xD8, 0x03, 0x00}), false},
      {"an unknown argument type", Raw({0xA5, 0x00, 0x04, 0x05, 0x00}), true},
      {"a local variable past the record", Raw({0xA5, 0x00, 0x03, 32, 0x00, 0x00}), true},
      {"byte code without its end", std::vector<uint8_t>(4100, 0x0E), true},
  };
  for (const Case& c : cases) {
    sim::SimGame game;
    HostMem::HostBlock<HostOffset::ScriptRecordSize> record;
    // Large enough for the longest row, 4100 bytes. Both blocks are declared after the game and so
    // are destroyed before it.
    HostMem::HostBlock<8192> code;
    HostMem::WriteBytes(code.Addr(), c.code.data(), static_cast<uint32_t>(c.code.size()));
    // Comes before the code's address is stored, because what the initialisation leaves in the
    // record could otherwise replace that address.
    if (c.init) HostCall::Thiscall<void>(HostAddress::ScriptInit, record.Addr());
    HostMem::Write32(record.Addr() + HostOffset::ScriptCurrentIP, code.Addr());
    HostCall::Thiscall<void>(HostAddress::ScriptStep, record.Addr());
    // Exactly one fault: the interpreter has to stop at the first mistake and not report more that
    // follow from it.
    EXPECT_EQ(game.Faults().size(), 1u) << c.name;
  }
}

// Calls made before RunFrame belong to frame 0 and those after it to frame 1, in the order they
// ran, while Count looks across the frames.
TEST(SimScript, TellsTheFramesApart) {
  sim::SimGame game;
  ScriptCommand::Run(0x03D8);
  game.RunFrame();
  ScriptCommand::Run(0x0247, {ScriptArg::Int(596)});
  ScriptCommand::Run(0x038B);
  EXPECT_EQ(game.Script().TextsIn(0), std::vector<std::string>{"03D8()"});
  EXPECT_EQ(game.Script().TextsIn(1), (std::vector<std::string>{"0247(596)", "038B()"}));
  EXPECT_EQ(game.Script().Count(0x0247), 1);
}

}  // namespace
