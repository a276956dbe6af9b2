// Index
//   [SECTION] Construction and the executable's identity
//   [SECTION] Memory and functions
//   [SECTION] Code that hooks changed
//   [SECTION] The seam's entry points
//   [SECTION] Frames
//   [SECTION] What the plug-in asked of the game
#include "sim/SimGame.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>

#include <Zydis/Zydis.h>

#include "sim/SimCallTime.h"
#include "sim/SimFaultGuard.h"

namespace sim {
namespace {

std::atomic<uint64_t> g_games{0};

// The scratch range: a stack of its own for each of the first threads that ask, then the
// rest shared, for further threads and blocks too big for a stack. Blocks there may be held
// at once by nested calls and other threads: enough for any depth the plug-in reaches.
constexpr uint32_t kThreadStacks = 16;
constexpr uint32_t kThreadStackSize = 0x10000;
constexpr HostAddr kSharedScratch = Layout::ScratchBegin + kThreadStacks * kThreadStackSize;
static_assert(kSharedScratch < Layout::ScratchEnd);
constexpr size_t kScratchBlocks = 4096;

// The functions a thread's calls found lately, each with what its finding depended on.
struct CachedCall {
  uint64_t game = 0;
  uint64_t functions = 0;
  uint64_t memory = 0;
  HostAddr address = 0;
  const void* function = nullptr;
};
constexpr size_t kCachedCalls = 64;
// Initial-exec: the simulated game is a library loaded with the program, so a thread's
// variables are reached without asking the loader on every call.
__attribute__((tls_model("initial-exec"))) thread_local std::array<CachedCall, kCachedCalls> t_calls;

// The pages a thread's reads and writes found lately, each with the generation of the
// pages it was found in: the seam touches the same few pages over and over (its stack, the
// screen's size), and finds them here without the lock.
struct CachedPage {
  uint64_t game = 0;
  uint64_t memory = 0;
  uint32_t page = 0;
  uint8_t* open[4] = {};  // the bytes, by Access: null where that access faults
};
constexpr size_t kCachedPages = 32;
__attribute__((tls_model("initial-exec"))) thread_local std::array<CachedPage, kCachedPages> t_pages;

// A thread's record with the game it last used. The game owns the record (seamThreads_); a
// plain pointer keeps this variable free of a destructor, and so of the guard the loader
// would be asked about on every call.
struct ThreadSeam {
  uint64_t game = 0;
  SeamThread* seam = nullptr;
};
__attribute__((tls_model("initial-exec"))) thread_local ThreadSeam t_seam;

// A count written by one thread only: a locked add would cost the seam more than the rest of
// a read does.
void Bump(std::atomic<uint64_t>& count) {
  count.store(count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

// The seam's reads and writes are nearly all of a word or a small record: copied inline, not
// through a call of the library's copy.
inline void CopyBytes(void* to, const void* from, uint32_t count) {
  switch (count) {
    case 1: std::memcpy(to, from, 1); break;
    case 2: std::memcpy(to, from, 2); break;
    case 4: std::memcpy(to, from, 4); break;
    case 8: std::memcpy(to, from, 8); break;
    case 16: std::memcpy(to, from, 16); break;
    case 20: std::memcpy(to, from, 20); break;
    default: std::memcpy(to, from, count);
  }
}

// Within one page: count is not zero and the bytes end in the page they start in.
inline bool WithinPage(HostAddr address, uint32_t count) {
  return count - 1 < SimMemory::kPageSize - address % SimMemory::kPageSize;
}

uint32_t RoundedScratch(uint32_t size) { return (size + 15u) & ~15u; }

// The counting of the game's routines' time (sim/SimCallTime.h).
std::atomic<bool> g_countCallTime{false};
__attribute__((tls_model("initial-exec"))) thread_local uint32_t t_callDepth = 0;
__attribute__((tls_model("initial-exec"))) thread_local uint64_t t_callNanoseconds = 0;

uint64_t ThreadClockNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

// Around one call of the plug-in's: while counting, the outermost call's time is added to
// the thread's. Otherwise one relaxed load.
class CallTimer {
 public:
  CallTimer() {
    if (g_countCallTime.load(std::memory_order_relaxed)) [[unlikely]] {
      counting_ = true;
      if (t_callDepth++ == 0) start_ = ThreadClockNanoseconds();
    }
  }
  ~CallTimer() {
    if (counting_ && --t_callDepth == 0) [[unlikely]] t_callNanoseconds += ThreadClockNanoseconds() - start_;
  }
  CallTimer(const CallTimer&) = delete;
  CallTimer& operator=(const CallTimer&) = delete;

 private:
  bool counting_ = false;
  uint64_t start_ = 0;
};

std::string HexAddress(HostAddr address) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", address);
  return text;
}

}  // namespace

// What a thread did through the seam, written by that thread alone and read by anyone.
struct SeamThread {
  std::atomic<uint64_t> reads{0};
  std::atomic<uint64_t> writes{0};
  std::atomic<uint64_t> calls{0};
  SimStack* stack = nullptr;  // its own, once it took a block and one was left
  bool askedForStack = false;
};

const char* ConvName(CallConv conv) {
  switch (conv) {
    case CallConv::Cdecl:
      return "cdecl";
    case CallConv::Stdcall:
      return "stdcall";
    case CallConv::Thiscall:
      return "thiscall";
  }
  return "?";
}

// [SECTION] Construction and the executable's identity

SimGame::SimGame(Options options) : options_(std::move(options)), id_(g_games.fetch_add(1) + 1) {
  SimGame* expected = nullptr;
  if (!current_.compare_exchange_strong(expected, this)) {
    std::fprintf(stderr, "sim: a second simulated game while one exists\n");
    std::abort();
  }
  scratch_.reserve(kScratchBlocks);
  stacks_ = std::make_unique<SimStack[]>(kThreadStacks);
  for (uint32_t i = 0; i < kThreadStacks; ++i) {
    stacks_[i].Place(Layout::ScratchBegin + i * kThreadStackSize, kThreadStackSize);
  }
  MapImage();
  DefineGameFunctions();
  draw_.Install();
  audio_.Install();
  lights_.Install();
  textures_.Install();
  PlaceGameRecords();
  world_.Install(process_.UserDir());
  animation_.Install(pad_);
  user32_.Install();
  camera_.Install();
  charAnimations_.Install();
  weather_.Install();
  travel_.Install();
  clothes_.Install();
  if (options_.device) device_.Create();
  renderWare_.Install();
}

SimGame::~SimGame() {
  clock_.Shutdown();
  current_.store(nullptr);
}

void SimGame::MapImage() {
  memory_.Commit(HostAddress::ImageBase, 0x1000, HostMem::PageReadOnly);  // the PE header: not code
  memory_.Commit(Layout::CodeBegin, Layout::CodeEnd - Layout::CodeBegin, HostMem::PageExecuteRead);
  memory_.Commit(Layout::DataBegin, Layout::DataEnd - Layout::DataBegin, HostMem::PageReadWrite);
  memory_.Commit(Layout::ScratchBegin, Layout::ScratchEnd - Layout::ScratchBegin, HostMem::PageReadWrite);
  memory_.Commit(Layout::PluginBegin, Layout::PluginEnd - Layout::PluginBegin, HostMem::PageExecuteRead);
  memory_.Commit(Layout::PluginDataBegin, Layout::PluginDataEnd - Layout::PluginDataBegin, HostMem::PageReadOnly);
  memory_.Commit(Layout::HeapBegin, Layout::HeapEnd - Layout::HeapBegin, HostMem::PageReadWrite);
  memory_.Commit(Layout::ModulesBegin, Layout::ModulesEnd - Layout::ModulesBegin, HostMem::PageExecuteRead);

  switch (options_.build) {
    case Build::Compact:
      SetEntryWord(HostAddress::EntryWordCompact);
      PlaceCodeAnchors();
      break;
    case Build::Second:
      SetEntryWord(HostAddress::EntryWordSecond);
      PlaceCodeAnchors();
      break;
    case Build::Compatible:
      SetEntryWord(Layout::UnknownEntryWord);
      PlaceCodeAnchors();
      break;
    case Build::Foreign:
      SetEntryWord(Layout::UnknownEntryWord);
      break;
  }
}

void SimGame::SetEntryWord(uint32_t word) { PokeBytes(HostAddress::EntryPoint, &word, 4); }

void SimGame::UnmapEntryPoint() {
  std::lock_guard<std::mutex> lock(mutex_);
  memory_.Release(HostAddress::EntryPoint, SimMemory::kPageSize);
}

void SimGame::PlaceCodeAnchors() {
  for (const HostAddress::CodeAnchor& anchor : HostAddress::CodeAnchors) {
    PokeBytes(anchor.address, anchor.bytes, sizeof anchor.bytes);
  }
}

void SimGame::DefineGameFunctions() {
  DefineFunction(
      HostAddress::GameProcess, CallConv::Cdecl,
      [this](const CallArgs&) {
        Note("CGame::Process");
        ++gameProcessCount_;
        animation_.Process(frameMs_);
        return CallResult{};
      },
      "CGame::Process");
  DefineFunction(
      HostAddress::PadUpdateMouse, CallConv::Thiscall,
      [this](const CallArgs&) {
        Note("CPad::UpdateMouse");
        ++updateMouseCount_;
        input_.ReadMouse();
        return CallResult{};
      },
      // sub esp, 10h; push ebx; push esi: a frame without a frame pointer.
      "CPad::UpdateMouse", {0x83, 0xEC, 0x10, 0x53, 0x56});
  DefineFunction(
      Layout::FaultingFunction, CallConv::Cdecl,
      [this](const CallArgs&) {
        char what[96];
        std::snprintf(what, sizeof what, "the game's function at %08X wrote through a null pointer",
                      Layout::FaultingFunction);
        RaiseFault(Layout::AccessViolation, Layout::FaultingInstruction, what);
        return CallResult{};
      },
      "a function that faults");

  // The functions behind the calls the phone redirects, which note who called them.
  const auto noting = [this](const char* name, std::function<CallResult()> answer) {
    return [this, name, answer](const CallArgs& a) {
      Note(name);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        redirectedCalls_.push_back({name, a.self, std::vector<uint32_t>(a.words, a.words + a.count)});
      }
      return answer();
    };
  };
  DefineFunction(Layout::WeaponIconFunction, CallConv::Cdecl,
                 noting("CHud::DrawWeaponIcon", [] { return CallResult{}; }), "CHud::DrawWeaponIcon");
  DefineFunction(Layout::RadioMayPlayFunction, CallConv::Thiscall,
                 noting("the radio's pause check", [this] { return CallResult::Word(radioMayPlay_ ? 1 : 0); }),
                 "the radio's pause check");
  DefineFunction(Layout::AmbienceStopRadioFunction, CallConv::Thiscall,
                 noting("the ambience manager's radio stop",
                        [this] {
                          audio_.StopRadioByGame();
                          return CallResult::Word(1);
                        }),
                 "the ambience manager's radio stop");

  script_.Install();
  gameScript_.Install();

  // The game's own calls at the sites the plug-in redirects.
  WriteCall(HostAddress::CallSiteGameProcess, HostAddress::GameProcess);
  WriteCall(HostAddress::CallSiteDrawFonts, HostAddress::FontDrawFonts);
  WriteCall(HostAddress::CallSiteUpdateMouse, HostAddress::PadUpdateMouse);
  for (const HostAddr site : HostAddress::CallSiteWeaponIcon) WriteCall(site, Layout::WeaponIconFunction);
  WriteCall(HostAddress::CallSiteRadioPauseCheck, Layout::RadioMayPlayFunction);
  for (const HostAddr site : HostAddress::CallSiteAmbienceStop) WriteCall(site, Layout::AmbienceStopRadioFunction);
}

void SimGame::PlaceGameRecords() {
  // The game keeps a pointer to its platform record, whose first word is the window.
  windowRecord_ = AllocHeap(16);
  Poke32(windowRecord_, windowHandle_);
  Poke32(HostAddress::GameWindowHandlePtr, windowRecord_);
  pad_ = AllocHeap(Layout::PadSize);
}

// [SECTION] Memory and functions

// The game's own reads and writes go where the seam's go: through the thread's cache of
// pages, or under the lock, so that they never meet another thread changing the pages.
uint32_t SimGame::Peek32(HostAddr address) {
  uint32_t value = 0;
  if (!PeekBytes(address, &value, 4)) Fault("sim read of unmapped %08X", address);
  return value;
}

uint8_t SimGame::Peek8(HostAddr address) {
  uint8_t value = 0;
  if (!PeekBytes(address, &value, 1)) Fault("sim read of unmapped %08X", address);
  return value;
}

float SimGame::PeekFloat(HostAddr address) { return std::bit_cast<float>(Peek32(address)); }

void SimGame::Poke32(HostAddr address, uint32_t value) {
  if (!PokeBytes(address, &value, 4)) Fault("sim write of unmapped %08X", address);
}

void SimGame::Poke8(HostAddr address, uint8_t value) {
  if (!PokeBytes(address, &value, 1)) Fault("sim write of unmapped %08X", address);
}

void SimGame::PokeFloat(HostAddr address, float value) { Poke32(address, std::bit_cast<uint32_t>(value)); }

std::string SimGame::PeekString(HostAddr address, uint32_t limit) {
  std::string text;
  if (!address) return text;
  for (uint32_t i = 0; i < limit; ++i) {
    char c = 0;
    if (!PeekBytes(address + i, &c, 1)) {
      Fault("sim string runs into unmapped %08X", address + i);
      break;
    }
    if (!c) break;
    text.push_back(c);
  }
  return text;
}

void SimGame::DefineFunction(HostAddr address, CallConv conv, HostFunction function, std::string name,
                             std::vector<uint8_t> prologue) {
  auto defined = std::make_shared<const Function>(Function{conv, std::move(function), std::move(name), prologue});
  std::lock_guard<std::mutex> lock(mutex_);
  if (!prologue.empty()) memory_.Poke(address, prologue.data(), static_cast<uint32_t>(prologue.size()));
  FunctionRef& slot = functions_[address];
  if (slot) retired_.push_back(std::move(slot));
  slot = std::move(defined);
  functionsGeneration_.fetch_add(1, std::memory_order_acq_rel);
}

bool SimGame::HasFunction(HostAddr address) {
  std::lock_guard<std::mutex> lock(mutex_);
  return functions_.count(address) != 0;
}

CallResult SimGame::Invoke(HostAddr address, CallConv conv, HostAddr self, const std::vector<uint32_t>& words) {
  return Execute(address, conv, self, words, 0);
}

CallResult SimGame::Run(const Function& function, CallConv conv, HostAddr self, const std::vector<uint32_t>& words) {
  return Run(function, conv, self, words.data(), static_cast<uint32_t>(words.size()));
}

[[gnu::always_inline]] inline CallResult SimGame::Run(const Function& function, CallConv conv, HostAddr self, const uint32_t* words,
                               uint32_t count) {
  if (function.conv != conv) [[unlikely]] WrongConvention(function, conv);
  return function.function(CallArgs{self, words, count});
}

void SimGame::WrongConvention(const Function& function, CallConv conv) {
  Fault("%s called as %s, but it is %s", function.name.c_str(), ConvName(conv), ConvName(function.conv));
}

// [SECTION] Code that hooks changed

namespace {

constexpr uint8_t kJmpRel32 = 0xE9;
constexpr int kMaxJumps = 16;        // jumps followed in one call: more is a loop
constexpr uint32_t kMaxMoved = 64;   // bytes of moved instructions a trampoline may hold

struct Instruction {
  ZydisDecodedInstruction decoded;
  HostAddr address;
  uint8_t bytes[ZYDIS_MAX_INSTRUCTION_LENGTH];
};

bool DecodeAt(const uint8_t* bytes, uint32_t available, HostAddr address, Instruction& out) {
  ZydisDecoder decoder;
  ZydisDecoderInit(&decoder, ZYDIS_MACHINE_MODE_LEGACY_32, ZYDIS_STACK_WIDTH_32);
  if (!ZYAN_SUCCESS(ZydisDecoderDecodeInstruction(&decoder, nullptr, bytes, available, &out.decoded))) return false;
  out.address = address;
  std::memcpy(out.bytes, bytes, out.decoded.length);
  return true;
}

bool IsRelative(const Instruction& instruction) { return instruction.decoded.raw.imm[0].is_relative; }

HostAddr TargetOf(const Instruction& instruction) {
  return static_cast<HostAddr>(instruction.address + instruction.decoded.length +
                               static_cast<uint32_t>(instruction.decoded.raw.imm[0].value.s));
}

// A moved instruction does what the original did: the same bytes, or for a relative branch
// the same kind of branch to the same absolute address (it may have been widened).
bool SameEffect(const Instruction& moved, const Instruction& original) {
  if (IsRelative(original) || IsRelative(moved)) {
    return IsRelative(original) && IsRelative(moved) && moved.decoded.mnemonic == original.decoded.mnemonic &&
           TargetOf(moved) == TargetOf(original);
  }
  return moved.decoded.length == original.decoded.length &&
         std::memcmp(moved.bytes, original.bytes, original.decoded.length) == 0;
}

}  // namespace

CallResult SimGame::Execute(HostAddr address, CallConv conv, HostAddr self, const std::vector<uint32_t>& words,
                            int depth) {
  Function function;
  bool found = false;
  HostMem::Region region{};
  uint8_t first[16] = {};
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = functions_.find(address);
    if (it != functions_.end()) {
      function = *it->second;
      found = true;
    }
    region = memory_.Query(address);
    memory_.Peek(address, first, sizeof first);
  }
  // Code only ever runs where memory is executable: a call into data would crash the game.
  const bool executable = region.state == HostMem::MemCommit && SimMemory::IsExecutable(region.protect);
  if (found && !executable) {
    RaiseFault(Layout::AccessViolation, address, "call of " + HexAddress(address) + ", which is not executable memory");
    return {};
  }
  if (found && function.prologue.empty()) return Run(function, conv, self, words);
  if (found && std::memcmp(first, function.prologue.data(), function.prologue.size()) == 0) {
    return Run(function, conv, self, words);
  }
  const bool inCodeHeap = address >= Layout::CodeHeapBegin && address < Layout::CodeHeapEnd;
  if (executable && (first[0] == kJmpRel32 || inCodeHeap)) return RunCode(address, conv, self, words, depth);
  if (found) {
    RaiseFault(Layout::AccessViolation, address,
               "the game reached " + HexAddress(address) + " (" + function.name + ") and found its first bytes changed");
    return {};
  }
  RaiseFault(Layout::AccessViolation, address, "call of " + HexAddress(address) + ", where the game has no function");
  return {};
}

CallResult SimGame::RunCode(HostAddr address, CallConv conv, HostAddr self, const std::vector<uint32_t>& words,
                            int depth) {
  const std::string where = "the code at " + HexAddress(address);
  if (depth > kMaxJumps) {
    RaiseFault(Layout::AccessViolation, address, where + " jumps on without end");
    return {};
  }
  std::vector<Instruction> moved;
  HostAddr pc = address;
  uint32_t movedBytes = 0;
  for (;;) {
    uint8_t bytes[ZYDIS_MAX_INSTRUCTION_LENGTH] = {};
    uint32_t available = 0;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      while (available < sizeof bytes && memory_.Peek(pc + available, bytes + available, 1)) ++available;
    }
    Instruction instruction;
    if (!DecodeAt(bytes, available, pc, instruction)) {
      RaiseFault(Layout::AccessViolation, pc, where + " runs into bytes that are no instruction");
      return {};
    }
    const ZydisMnemonic mnemonic = instruction.decoded.mnemonic;
    if (mnemonic == ZYDIS_MNEMONIC_RET || mnemonic == ZYDIS_MNEMONIC_INT3) {
      RaiseFault(Layout::AccessViolation, pc, where + " returns or breaks before it reaches a function");
      return {};
    }
    if (mnemonic != ZYDIS_MNEMONIC_JMP || !IsRelative(instruction)) {
      movedBytes += instruction.decoded.length;
      if (movedBytes > kMaxMoved) {
        RaiseFault(Layout::AccessViolation, pc, where + " runs on without jumping anywhere");
        return {};
      }
      moved.push_back(instruction);
      pc += instruction.decoded.length;
      continue;
    }

    const HostAddr target = TargetOf(instruction);
    Function function;
    HostAddr start = 0;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      auto it = functions_.upper_bound(target);
      if (it != functions_.begin()) {
        --it;
        if (it->first == target || (!it->second->prologue.empty() && target - it->first <= it->second->prologue.size())) {
          start = it->first;
          function = *it->second;
        }
      }
    }
    if (start == target) {
      // A jump to a function's start: a hook's jump, a relay, an export's stub. Whatever
      // was moved on the way would never run.
      if (!moved.empty()) {
        RaiseFault(Layout::AccessViolation, pc, where + " jumps to " + function.name + " leaving moved instructions");
        return {};
      }
      return Execute(target, conv, self, words, depth + 1);
    }
    if (start == 0) {
      pc = target;  // a jump within code of no function: follow it
      if (++depth > kMaxJumps) {
        RaiseFault(Layout::AccessViolation, pc, where + " jumps on without end");
        return {};
      }
      continue;
    }

    // A jump back into a function behind its first instructions: a trampoline. It must
    // have run exactly those instructions, with the same effect, and land behind them.
    std::vector<Instruction> original;
    HostAddr at = start;
    while (at < target) {
      Instruction next;
      const uint32_t offset = at - start;
      if (!DecodeAt(function.prologue.data() + offset, static_cast<uint32_t>(function.prologue.size()) - offset, at,
                    next)) {
        break;
      }
      original.push_back(next);
      at += next.decoded.length;
    }
    bool same = at == target && original.size() == moved.size();
    for (size_t i = 0; same && i < moved.size(); ++i) same = SameEffect(moved[i], original[i]);
    if (!same) {
      RaiseFault(Layout::AccessViolation, pc,
                 where + " is no faithful copy of the first " + std::to_string(target - start) + " bytes of " +
                     function.name);
      return {};
    }
    return Run(function, conv, self, words);
  }
}

HostAddr SimGame::AllocHeap(uint32_t size) {
  std::lock_guard<std::mutex> lock(mutex_);
  const HostAddr at = heapTop_;
  heapTop_ += (size + 15u) & ~15u;
  if (heapTop_ > Layout::HeapEnd) {
    std::fprintf(stderr, "sim: the game's heap is full\n");
    std::abort();
  }
  return at;
}

void SimGame::WriteCall(HostAddr site, HostAddr target) {
  uint8_t bytes[5] = {HostAddress::OpcodeCallRel32};
  const uint32_t displacement = target - (site + HostAddress::CallInstructionSize);
  std::memcpy(bytes + 1, &displacement, 4);
  // Under the lock, the whole instruction at once: a frame on another thread fetches it
  // under the lock too (ExecuteCallSite), and finds the old call or the new one, never half.
  std::lock_guard<std::mutex> lock(mutex_);
  memory_.Poke(site, bytes, sizeof bytes);
}

HostAddr SimGame::CallTarget(HostAddr site) {
  return site + HostAddress::CallInstructionSize + Peek32(site + 1);
}

// [SECTION] The seam's entry points

[[gnu::always_inline]] inline SeamThread& SimGame::ThisThread() {
  if (t_seam.game == id_) [[likely]] return *t_seam.seam;
  return JoinSeam();
}

SeamThread& SimGame::JoinSeam() {
  auto record = std::make_unique<SeamThread>();
  SeamThread* seam = record.get();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    seamThreads_.push_back(std::move(record));
  }
  t_seam = ThreadSeam{id_, seam};
  return *seam;
}

[[gnu::always_inline]] inline uint8_t* SimGame::ThreadPage(HostAddr address, Access access) {
  const uint32_t page = address / SimMemory::kPageSize;
  const CachedPage& cached = t_pages[page % kCachedPages];
  if (cached.game == id_ && cached.page == page && cached.memory == memory_.Generation()) [[likely]] {
    return cached.open[static_cast<int>(access)];
  }
  return nullptr;
}

uint8_t* SimGame::FindPage(HostAddr address, Access access) {
  const uint32_t page = address / SimMemory::kPageSize;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The generation before the look-up: pages changed during it leave the entry stale.
    const uint64_t memory = memory_.Generation();
    uint32_t protect = 0;
    uint8_t* bytes = memory_.PageBytes(address, protect);
    if (!bytes) return nullptr;
    CachedPage& cached = t_pages[page % kCachedPages];
    cached = CachedPage{id_, memory, page, {}};
    cached.open[static_cast<int>(Access::Read)] = SimMemory::IsReadable(protect) ? bytes : nullptr;
    cached.open[static_cast<int>(Access::Write)] = SimMemory::IsWritable(protect) ? bytes : nullptr;
    cached.open[static_cast<int>(Access::Peek)] = bytes;
    cached.open[static_cast<int>(Access::Poke)] = bytes;
  }
  return ThreadPage(address, access);
}

[[gnu::always_inline]] inline bool SimGame::Transfer(HostAddr address, void* data, uint32_t count, Access access) {
  uint8_t* bytes = WithinPage(address, count) ? ThreadPage(address, access) : nullptr;
  if (!bytes) [[unlikely]] return TransferUncached(address, data, count, access);
  bytes += address % SimMemory::kPageSize;
  if (Writes(access)) CopyBytes(bytes, data, count);
  else CopyBytes(data, bytes, count);
  return true;
}

bool SimGame::TransferUncached(HostAddr address, void* data, uint32_t count, Access access) {
  if (WithinPage(address, count)) {
    if (uint8_t* bytes = FindPage(address, access)) {
      bytes += address % SimMemory::kPageSize;
      if (Writes(access)) std::memcpy(bytes, data, count);
      else std::memcpy(data, bytes, count);
      return true;
    }
  }
  // Across pages, or where the access faults: the pages as they are now, under the lock.
  std::lock_guard<std::mutex> lock(mutex_);
  switch (access) {
    case Access::Read: return memory_.Read(address, data, count);
    case Access::Write: return memory_.Write(address, data, count);
    case Access::Peek: return memory_.Peek(address, data, count);
    case Access::Poke: return memory_.Poke(address, data, count);
  }
  return false;
}

bool SimGame::PeekBytes(HostAddr address, void* out, uint32_t count) {
  return Transfer(address, out, count, Access::Peek);
}

bool SimGame::PokeBytes(HostAddr address, const void* bytes, uint32_t count) {
  return Transfer(address, const_cast<void*>(bytes), count, Access::Poke);
}

bool SimGame::SeamRead(HostAddr address, void* out, uint32_t count) {
  Bump(ThisThread().reads);
  if (Transfer(address, out, count, Access::Read)) [[likely]] return true;
  AccessFaulted(address, out, count, Access::Read);
  return false;
}

bool SimGame::SeamWrite(HostAddr address, const void* bytes, uint32_t count) {
  Bump(ThisThread().writes);
  if (Transfer(address, const_cast<void*>(bytes), count, Access::Write)) [[likely]] return true;
  AccessFaulted(address, nullptr, count, Access::Write);
  return false;
}

void SimGame::AccessFaulted(HostAddr address, void* out, uint32_t count, Access access) {
  if (out) std::memset(out, 0, count);
  char line[96];
  std::snprintf(line, sizeof line, "%s of %u bytes at %08X faults", access == Access::Write ? "write" : "read", count,
                address);
  RaiseFault(Layout::AccessViolation, Layout::OurInstruction, line);
}

uint32_t SimGame::SeamSafeRead(HostAddr address, void* out, uint32_t count) {
  Bump(ThisThread().reads);
  return Transfer(address, out, count, Access::Read) ? count : 0;
}

bool SimGame::SeamQuery(HostAddr address, HostMem::Region& out) {
  std::lock_guard<std::mutex> lock(mutex_);
  out = memory_.Query(address);
  return true;
}

bool SimGame::SeamProtect(HostAddr address, uint32_t size, uint32_t newProtect, uint32_t& oldProtect) {
  std::lock_guard<std::mutex> lock(mutex_);
  const uint32_t first = address / SimMemory::kPageSize;
  const uint32_t last = static_cast<uint32_t>((uint64_t(address) + (size ? size - 1 : 0)) / SimMemory::kPageSize);
  for (uint32_t page : refusedPages_) {
    if (page >= first && page <= last) return false;
  }
  return memory_.Protect(address, size, newProtect, oldProtect);
}

void SimGame::SeamFlushCode(HostAddr address, uint32_t size) {
  std::lock_guard<std::mutex> lock(mutex_);
  flushes_.push_back({address, size});
}

bool SimGame::SeamAtomicWrite32(HostAddr address, uint32_t value) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++stats_.atomicWrites;
    if (memory_.Write(address, &value, 4)) return true;
  }
  char line[96];
  std::snprintf(line, sizeof line, "locked write of 4 bytes at %08X faults", address);
  RaiseFault(Layout::AccessViolation, Layout::OurInstruction, line);
  return false;
}

namespace CallTime {

void Count(bool on) { g_countCallTime.store(on); }

uint64_t ThisThreadNanoseconds() { return t_callNanoseconds; }

}  // namespace CallTime

// The seam's call, here beside the game's side of it so that the two compile as one: the
// plug-in calls the game's routines more often than it does anything else through the seam.
CallResult CallHost(HostAddr function, CallConv conv, HostAddr self, const uint32_t* words, uint32_t count) {
  return SimGame::Seam().Call(function, conv, self, words, count);
}

CallResult SimGame::SeamCall(HostAddr function, CallConv conv, HostAddr self, const uint32_t* words,
                             uint32_t count) {
  return Call(function, conv, self, words, count);
}

[[gnu::always_inline]] inline CallResult SimGame::Call(HostAddr function, CallConv conv, HostAddr self,
                                                       const uint32_t* words, uint32_t count) {
  Bump(ThisThread().calls);
  const CallTimer timer;
  // The plug-in calls the same few functions over and over: a thread finds each in its own
  // cache, without the lock, for as long as no function was defined and no page changed.
  // Only functions without a prologue are kept there: they run whatever their first bytes
  // hold, while a call of one with a prologue checks its bytes every time (Execute).
  const CachedCall& cached = t_calls[(function >> 4) % kCachedCalls];
  if (cached.game == id_ && cached.address == function &&
      cached.functions == functionsGeneration_.load(std::memory_order_acquire) &&
      cached.memory == memory_.Generation()) [[likely]] {
    return Run(*static_cast<const Function*>(cached.function), conv, self, words, count);
  }
  return CallUncached(function, conv, self, words, count);
}

CallResult SimGame::CallUncached(HostAddr function, CallConv conv, HostAddr self, const uint32_t* words,
                                 uint32_t count) {
  // The generations before the look-up: a change during it leaves the entry stale.
  const uint64_t functions = functionsGeneration_.load(std::memory_order_acquire);
  const uint64_t memory = memory_.Generation();
  const Function* found = nullptr;
  bool intact = false;  // a function with a prologue whose first bytes are as they were
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = functions_.find(function);
    const HostMem::Region region = memory_.PageAt(function);
    if (it != functions_.end() && region.state == HostMem::MemCommit && SimMemory::IsExecutable(region.protect)) {
      const std::vector<uint8_t>& prologue = it->second->prologue;
      uint8_t first[16] = {};
      intact = !prologue.empty() && prologue.size() <= sizeof first &&
               memory_.Peek(function, first, static_cast<uint32_t>(prologue.size())) &&
               std::memcmp(first, prologue.data(), prologue.size()) == 0;
      if (prologue.empty() || intact) found = it->second.get();  // held by functions_ or retired_ for the game's life
    }
  }
  // Not kept in the cache: its bytes are checked again at every call.
  if (intact) return Run(*found, conv, self, words, count);
  if (!found) return Execute(function, conv, self, std::vector<uint32_t>(words, words + count), 0);
  t_calls[(function >> 4) % kCachedCalls] = CachedCall{id_, functions, memory, function, found};
  return Run(*found, conv, self, words, count);
}

HostAddr SimGame::SeamAllocScratch(uint32_t size, const void* content) {
  SeamThread& thread = ThisThread();
  HostAddr at = thread.stack ? thread.stack->Take(size) : 0;
  if (!at) [[unlikely]] {
    at = ScratchElsewhere(thread, size);
    if (!at) return 0;
  }
  // The block as the caller gets it, written as the game's memory whatever its pages'
  // protection says: a thread's stack is always its own to write.
  const uint32_t length = content ? size : RoundedScratch(size);
  uint8_t* bytes = WithinPage(at, length) ? ThreadPage(at, Access::Peek) : nullptr;
  if (!bytes) [[unlikely]] {
    FillScratch(at, content, length);
    return at;
  }
  bytes += at % SimMemory::kPageSize;
  if (content) {
    std::memcpy(bytes, content, length);
    return at;
  }
  // Most blocks are a record or two of a few words: cleared inline.
  switch (length) {
    case 16: std::memset(bytes, 0, 16); break;
    case 32: std::memset(bytes, 0, 32); break;
    case 48: std::memset(bytes, 0, 48); break;
    case 64: std::memset(bytes, 0, 64); break;
    default: std::memset(bytes, 0, length);
  }
  return at;
}

HostAddr SimGame::ScratchElsewhere(SeamThread& thread, uint32_t size) {
  if (!thread.askedForStack) {
    thread.askedForStack = true;
    const uint32_t handed = stacksHanded_.fetch_add(1, std::memory_order_relaxed);
    if (handed < kThreadStacks) {
      thread.stack = &stacks_[handed];
      if (const HostAddr at = thread.stack->Take(size)) return at;
    }
  }
  if (const HostAddr at = SharedScratch(size)) return at;
  RaiseFault(Layout::AccessViolation, Layout::OurInstruction, "the plug-in's stack as the game sees it overflowed");
  return 0;
}

void SimGame::FillScratch(HostAddr at, const void* content, uint32_t length) {
  static const uint8_t kZeros[256] = {};
  if (uint8_t* bytes = WithinPage(at, length) ? FindPage(at, Access::Peek) : nullptr) {
    bytes += at % SimMemory::kPageSize;
    if (content) std::memcpy(bytes, content, length);
    else std::memset(bytes, 0, length);
    return;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  for (uint32_t done = 0; done < length;) {
    const uint32_t chunk = std::min<uint32_t>(length - done, content ? length : sizeof kZeros);
    memory_.Poke(at + done, content ? static_cast<const uint8_t*>(content) + done : kZeros, chunk);
    done += chunk;
  }
}

HostAddr SimGame::SharedScratch(uint32_t size) {
  std::lock_guard<std::mutex> lock(mutex_);
  const uint32_t rounded = RoundedScratch(size);
  HostAddr at = kSharedScratch;
  auto place = scratch_.begin();
  for (; place != scratch_.end(); ++place) {
    if (place->first - at >= rounded) break;
    at = place->first + place->second;
  }
  if (uint64_t(at) + rounded > Layout::ScratchEnd || scratch_.size() == scratch_.capacity()) return 0;
  scratch_.insert(place, {at, rounded});
  return at;
}

void SimGame::SeamFreeScratch(HostAddr address) {
  if (address >= Layout::ScratchBegin && address < kSharedScratch) {
    SimStack* own = ThisThread().stack;
    if (own && own->GiveBack(address)) [[likely]] return;
    stacks_[(address - Layout::ScratchBegin) / kThreadStackSize].GiveBackElsewhere(address);
    return;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  // Blocks live on the plug-in's stack: the one freed is nearly always the last one made.
  for (auto it = scratch_.rbegin(); it != scratch_.rend(); ++it) {
    if (it->first == address) {
      scratch_.erase(std::next(it).base());
      return;
    }
  }
}

bool SimGame::IsReleasedScratch(HostAddr address) {
  if (address < Layout::ScratchBegin || address >= Layout::ScratchEnd) return false;
  if (address < kSharedScratch) return !stacks_[(address - Layout::ScratchBegin) / kThreadStackSize].Holds(address);
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = std::upper_bound(scratch_.begin(), scratch_.end(), address,
                             [](HostAddr a, const std::pair<HostAddr, uint32_t>& block) { return a < block.first; });
  if (it == scratch_.begin()) return true;
  --it;
  return address >= it->first + it->second;
}

HostAddr SimGame::SeamAllocateCode(uint32_t size) {
  std::lock_guard<std::mutex> lock(mutex_);
  const uint32_t rounded = (size + SimMemory::kPageSize - 1) & ~(SimMemory::kPageSize - 1);
  if (uint64_t(nextCodeHeap_) + rounded > Layout::CodeHeapEnd) return 0;
  const HostAddr at = nextCodeHeap_;
  nextCodeHeap_ += rounded;
  memory_.Commit(at, rounded, HostMem::PageExecuteReadWrite);
  codeBlocks_[at] = rounded;
  return at;
}

void SimGame::SeamFreeCode(HostAddr address) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The block goes; what was there faults from now on, as freed memory would.
  auto block = codeBlocks_.find(address);
  if (block == codeBlocks_.end()) return;
  memory_.Release(block->first, block->second);
  codeBlocks_.erase(block);
}

HostAddr SimGame::SeamLastingText(const char* text) {
  if (!text) return 0;
  const uint32_t size = static_cast<uint32_t>(std::strlen(text) + 1);
  std::lock_guard<std::mutex> lock(mutex_);
  // The same text keeps its address; what it holds now is copied there again (a buffer may
  // have been rewritten since), into a new place only when it no longer fits.
  auto found = lastingTexts_.find(text);
  if (found == lastingTexts_.end() || found->second.capacity < size) {
    const uint32_t capacity = (size + 3u) & ~3u;
    if (uint64_t(nextLastingText_) + capacity > Layout::PluginDataEnd) {
      std::fprintf(stderr, "sim: the plug-in's read-only data is full\n");
      std::abort();
    }
    found = lastingTexts_.insert_or_assign(text, LastingText{nextLastingText_, capacity}).first;
    nextLastingText_ += capacity;
  }
  memory_.Poke(found->second.address, text, size);
  return found->second.address;
}

HostAddr SimGame::SeamLastingBytes(const void* bytes, uint32_t size) {
  if (!bytes) return 0;
  std::lock_guard<std::mutex> lock(mutex_);
  // Resources do not change: the first copy stands.
  auto found = lastingTexts_.find(static_cast<const char*>(bytes));
  if (found != lastingTexts_.end()) return found->second.address;
  const uint32_t capacity = (size + 3u) & ~3u;
  if (uint64_t(nextLastingText_) + capacity > Layout::PluginDataEnd) {
    std::fprintf(stderr, "sim: the plug-in's read-only data is full\n");
    std::abort();
  }
  found = lastingTexts_.insert_or_assign(static_cast<const char*>(bytes), LastingText{nextLastingText_, capacity}).first;
  nextLastingText_ += capacity;
  memory_.Poke(found->second.address, bytes, size);
  return found->second.address;
}

HostAddr SimGame::SeamRegisterCode(const void* key, CallConv conv, HostFunction thunk) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = codeByKey_.find(key);
  if (found != codeByKey_.end()) return found->second;
  const HostAddr address = nextCode_;
  nextCode_ += 16;
  codeByKey_[key] = address;
  functions_[address] = std::make_shared<const Function>(Function{conv, std::move(thunk), "plug-in function", {}});
  functionsGeneration_.fetch_add(1, std::memory_order_acq_rel);
  return address;
}

// [SECTION] Frames

void SimGame::ExecuteCallSite(HostAddr site, CallConv conv, HostAddr self) { ExecuteCallSite(site, conv, self, {}); }

CallResult SimGame::ExecuteCallSite(HostAddr site, CallConv conv, HostAddr self, const std::vector<uint32_t>& words) {
  // The whole instruction is fetched at once, as the processor does: a displacement being
  // rewritten by another thread is seen either before or after, never half.
  uint8_t call[HostAddress::CallInstructionSize] = {};
  {
    std::lock_guard<std::mutex> lock(mutex_);
    memory_.Peek(site, call, sizeof call);
  }
  if (call[0] != HostAddress::OpcodeCallRel32) {
    Fault("the game reached %08X and found %02X where its call was", site, call[0]);
    return {};
  }
  uint32_t displacement = 0;
  std::memcpy(&displacement, call + 1, 4);
  return Invoke(site + HostAddress::CallInstructionSize + displacement, conv, self, words);
}

std::vector<SimGame::GameCall> SimGame::RedirectedCalls() {
  std::lock_guard<std::mutex> lock(mutex_);
  return redirectedCalls_;
}

CallConv SimGame::SiteConvention(HostAddr site) {
  // The mouse read is a method of the game's pad; the other two sites call plain functions.
  return site == HostAddress::CallSiteUpdateMouse ? CallConv::Thiscall : CallConv::Cdecl;
}

HostAddr SimGame::HookSiteAsModule(HostAddr site, const std::string& module) {
  const CallConv conv = SiteConvention(site);
  const HostAddr previous = CallTarget(site);
  HostAddr trampoline;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    trampoline = nextModuleCode_;
    nextModuleCode_ += 16;
  }
  DefineFunction(
      trampoline, conv,
      [this, module, previous, conv](const CallArgs& a) {
        Note(module);
        return Invoke(previous, conv, a.self);
      },
      module + " trampoline");
  WriteCall(site, trampoline);
  return trampoline;
}

HostAddr SimGame::MapModuleImage(const std::string& name, const std::string& file, uint32_t size, uint32_t codeSize) {
  HostAddr base = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Images lie 64 KiB apart, as the system's allocation granularity places them.
    const uint32_t span = (size + 0xFFFF) & ~0xFFFFu;
    if (Layout::ImagesEnd - nextImage_ >= span) {
      base = nextImage_;
      nextImage_ += span;
      memory_.Commit(base, codeSize, HostMem::PageExecuteRead);
      if (size > codeSize) memory_.Commit(base + codeSize, size - codeSize, HostMem::PageReadWrite);
    }
  }
  if (!base) {
    Fault("no room for the image of %s", name.c_str());
    return 0;
  }
  process_.LoadModule(name);
  process_.SetModuleImage(name, {base, file});
  return base;
}

void SimGame::RefuseProtect(HostAddr address) {
  std::lock_guard<std::mutex> lock(mutex_);
  refusedPages_.push_back(address / SimMemory::kPageSize);
}

void SimGame::AllowProtect(HostAddr address) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::erase(refusedPages_, address / SimMemory::kPageSize);
}

void SimGame::RunFrame() {
  // The plug-in's threads take their turn between frames: whatever they do before the clock
  // moves on, and whatever waking at the new time lets them do, lands before this frame.
  clock_.WaitUntilThreadsAsleep();
  clock_.AdvanceClock(frameMs_);
  clock_.WaitUntilThreadsAsleep();
  // The game's own millisecond clock stands still while the game is paused.
  if (!Peek8(HostAddress::PausedByUser) && !Peek8(HostAddress::PausedByGame)) {
    Poke32(HostAddress::GameTimerMs, Peek32(HostAddress::GameTimerMs) + frameMs_);
  }
  world_.StreamStep();
  draw_.BeginFrame();
  // The crews' world moves on with the clock even in a frame that asks it nothing.
  gameScript_.Advance();
  input_.PlayFrame(frames_);
  ExecuteCallSite(HostAddress::CallSiteUpdateMouse, CallConv::Thiscall, pad_);
  ExecuteCallSite(HostAddress::CallSiteGameProcess, CallConv::Cdecl);
  RunAudioStep();
  // The world is rendered: the animations played on CJ move on, the photograph and the
  // mirror pass run.
  charAnimations_.Frame(frameMs_);
  camera_.Frame();
  if (hudFlushed_) {
    ExecuteCallSite(HostAddress::CallSiteDrawFonts, CallConv::Cdecl);
    draw_.ShowMessages();
  }
  device_.EndScene();
  device_.Present();
  ++frames_;
}

void SimGame::RunAudioStep() {
  if (audio_.RadioStationPlaying() == 0) return;
  // The player's vehicle (player -1, no remote one): the game's radio is the car's there.
  if (Invoke(HostAddress::FindPlayerVehicle, CallConv::Cdecl, 0, {static_cast<uint32_t>(-1), 0}).eax != 0) return;
  const CallResult mayPlay = ExecuteCallSite(HostAddress::CallSiteRadioPauseCheck, CallConv::Thiscall,
                                             Layout::RadioTrackObject, {});
  if ((mayPlay.eax & 0xFF) == 0) audio_.StopRadioByGame();
  const std::vector<uint32_t> words(std::begin(Layout::AmbienceStopWords), std::end(Layout::AmbienceStopWords));
  for (const HostAddr site : HostAddress::CallSiteAmbienceStop) {
    ExecuteCallSite(site, CallConv::Thiscall, Layout::AmbienceObject, words);
  }
}

void SimGame::RunFrames(int count) {
  for (int i = 0; i < count; ++i) RunFrame();
}

// [SECTION] What the plug-in asked of the game

Stats SimGame::SeamStats() {
  std::lock_guard<std::mutex> lock(mutex_);
  Stats stats = stats_;
  for (const auto& thread : seamThreads_) {
    stats.reads += thread->reads.load(std::memory_order_relaxed);
    stats.writes += thread->writes.load(std::memory_order_relaxed);
    stats.calls += thread->calls.load(std::memory_order_relaxed);
  }
  return stats;
}

std::vector<std::string> SimGame::Faults() {
  std::lock_guard<std::mutex> lock(mutex_);
  return faults_;
}

void SimGame::ClearFaults() {
  std::lock_guard<std::mutex> lock(mutex_);
  faults_.clear();
}

void SimGame::ClearRecords() {
  draw_.Clear();
  std::lock_guard<std::mutex> lock(mutex_);
  gameProcessCount_ = 0;
  updateMouseCount_ = 0;
  redirectedCalls_.clear();
  trace_.clear();
  flushes_.clear();
}

void SimGame::TraceCalls(bool on) {
  std::lock_guard<std::mutex> lock(mutex_);
  tracing_ = on;
}

void SimGame::Note(std::string_view what) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (tracing_) trace_.emplace_back(what);
}

std::vector<std::string> SimGame::CallTrace() {
  std::lock_guard<std::mutex> lock(mutex_);
  return trace_;
}

std::vector<CodeFlush> SimGame::CodeFlushes() {
  std::lock_guard<std::mutex> lock(mutex_);
  return flushes_;
}

void SimGame::Fault(const char* format, ...) {
  char line[256];
  va_list args;
  va_start(args, format);
  // GCC 12 at -O2 under -fsanitize=nonnull-attribute takes the sanitizer's own branch for a
  // null argument as a call with a null format, and warns; every caller passes a literal,
  // which the format attribute checks. Clang has no such warning to silence.
#ifndef __clang__
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-truncation"
#endif
  std::vsnprintf(line, sizeof line, format, args);
#ifndef __clang__
#pragma GCC diagnostic pop
#endif
  va_end(args);
  RaiseFault(Layout::AccessViolation, Layout::OurInstruction, line);
}

void SimGame::NoGame() {
  std::fprintf(stderr, "sim: the plug-in touched game memory, but no simulated game exists\n");
  std::abort();
}

void SimGame::RaiseFault(uint32_t code, HostAddr instruction, const std::string& what) {
  if (InsideFaultGuard()) throw HostFault{code, instruction};
  std::lock_guard<std::mutex> lock(mutex_);
  faults_.push_back(what);
}

}  // namespace sim
