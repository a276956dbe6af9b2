// Index
//   [SECTION] Construction and the executable's identity
//   [SECTION] Memory and functions
//   [SECTION] The seam's entry points
//   [SECTION] Frames
//   [SECTION] What the plug-in asked of the game
#include "sim/SimGame.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace sim {
namespace {

std::atomic<SimGame*> g_current{nullptr};

}  // namespace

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

SimGame::SimGame(Options options) : options_(std::move(options)) {
  SimGame* expected = nullptr;
  if (!g_current.compare_exchange_strong(expected, this)) {
    std::fprintf(stderr, "sim: a second simulated game while one exists\n");
    std::abort();
  }
  MapImage();
  DefineGameFunctions();
  draw_.Install();
  audio_.Install();
  PlaceGameRecords();
  world_.Install(process_.UserDir());
  if (options_.device) device_.Create();
}

SimGame::~SimGame() {
  clock_.Shutdown();
  g_current.store(nullptr);
}

SimGame* SimGame::Current() { return g_current.load(); }

void SimGame::MapImage() {
  memory_.Commit(HostAddress::ImageBase, 0x1000, HostMem::PageReadOnly);  // the PE header: not code
  memory_.Commit(Layout::CodeBegin, Layout::CodeEnd - Layout::CodeBegin, HostMem::PageExecuteRead);
  memory_.Commit(Layout::DataBegin, Layout::DataEnd - Layout::DataBegin, HostMem::PageReadWrite);
  memory_.Commit(Layout::ScratchBegin, Layout::ScratchEnd - Layout::ScratchBegin, HostMem::PageReadWrite);
  memory_.Commit(Layout::PluginBegin, Layout::PluginEnd - Layout::PluginBegin, HostMem::PageExecuteRead);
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

void SimGame::SetEntryWord(uint32_t word) { memory_.Poke(HostAddress::EntryPoint, &word, 4); }

void SimGame::UnmapEntryPoint() { memory_.Release(HostAddress::EntryPoint, SimMemory::kPageSize); }

void SimGame::PlaceCodeAnchors() {
  for (const HostAddress::CodeAnchor& anchor : HostAddress::CodeAnchors) {
    memory_.Poke(anchor.address, anchor.bytes, sizeof anchor.bytes);
  }
}

void SimGame::DefineGameFunctions() {
  DefineFunction(
      HostAddress::GameProcess, CallConv::Cdecl,
      [this](const CallArgs&) {
        Note("CGame::Process");
        ++gameProcessCount_;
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
      "CPad::UpdateMouse");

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
                 noting("the ambience manager's radio stop", [] { return CallResult{}; }),
                 "the ambience manager's radio stop");

  // The texture store's slots, as the game's CTxdStore gives them out.
  DefineFunction(
      HostAddress::TxdFindSlot, CallConv::Cdecl,
      [this](const CallArgs& a) {
        return CallResult::Word(static_cast<uint32_t>(textures_.FindSlot(PeekString(a.Addr(0)))));
      },
      "CTxdStore::FindTxdSlot");
  DefineFunction(
      HostAddress::TxdAddSlot, CallConv::Cdecl,
      [this](const CallArgs& a) {
        return CallResult::Word(static_cast<uint32_t>(textures_.AddSlot(PeekString(a.Addr(0)))));
      },
      "CTxdStore::AddTxdSlot");

  script_.Install();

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
  pad_ = AllocHeap(0x134);
}

// [SECTION] Memory and functions

uint32_t SimGame::Peek32(HostAddr address) {
  uint32_t value = 0;
  if (!memory_.Peek(address, &value, 4)) Fault("sim read of unmapped %08X", address);
  return value;
}

uint8_t SimGame::Peek8(HostAddr address) {
  uint8_t value = 0;
  if (!memory_.Peek(address, &value, 1)) Fault("sim read of unmapped %08X", address);
  return value;
}

float SimGame::PeekFloat(HostAddr address) { return std::bit_cast<float>(Peek32(address)); }

void SimGame::Poke32(HostAddr address, uint32_t value) {
  if (!memory_.Poke(address, &value, 4)) Fault("sim write of unmapped %08X", address);
}

void SimGame::Poke8(HostAddr address, uint8_t value) {
  if (!memory_.Poke(address, &value, 1)) Fault("sim write of unmapped %08X", address);
}

void SimGame::PokeFloat(HostAddr address, float value) { Poke32(address, std::bit_cast<uint32_t>(value)); }

std::string SimGame::PeekString(HostAddr address, uint32_t limit) {
  std::string text;
  if (!address) return text;
  for (uint32_t i = 0; i < limit; ++i) {
    char c = 0;
    if (!memory_.Peek(address + i, &c, 1)) {
      Fault("sim string runs into unmapped %08X", address + i);
      break;
    }
    if (!c) break;
    text.push_back(c);
  }
  return text;
}

void SimGame::DefineFunction(HostAddr address, CallConv conv, HostFunction function, std::string name) {
  std::lock_guard<std::mutex> lock(mutex_);
  functions_[address] = Function{conv, std::move(function), std::move(name)};
}

bool SimGame::HasFunction(HostAddr address) {
  std::lock_guard<std::mutex> lock(mutex_);
  return functions_.count(address) != 0;
}

CallResult SimGame::Invoke(HostAddr address, CallConv conv, HostAddr self, const std::vector<uint32_t>& words) {
  Function function;
  bool found = false;
  HostMem::Region region{};
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = functions_.find(address);
    if (it != functions_.end()) {
      function = it->second;
      found = true;
    }
    region = memory_.Query(address);
  }
  if (!found) {
    Fault("call of %08X, where the game has no function", address);
    return {};
  }
  // Code only ever runs where memory is executable: a call into data would crash the game.
  if (region.state != HostMem::MemCommit || !SimMemory::IsExecutable(region.protect)) {
    Fault("call of %08X, which is not executable memory", address);
    return {};
  }
  if (function.conv != conv) {
    Fault("%s called as %s, but it is %s", function.name.c_str(), ConvName(conv), ConvName(function.conv));
  }
  return function.function(CallArgs{self, words.data(), static_cast<uint32_t>(words.size())});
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
  memory_.Poke(site, bytes, sizeof bytes);
}

HostAddr SimGame::CallTarget(HostAddr site) {
  return site + HostAddress::CallInstructionSize + Peek32(site + 1);
}

// [SECTION] The seam's entry points

bool SimGame::SeamRead(HostAddr address, void* out, uint32_t count) {
  std::lock_guard<std::mutex> lock(mutex_);
  ++stats_.reads;
  if (memory_.Read(address, out, count)) return true;
  std::memset(out, 0, count);
  char line[96];
  std::snprintf(line, sizeof line, "read of %u bytes at %08X faults", count, address);
  faults_.push_back(line);
  return false;
}

bool SimGame::SeamWrite(HostAddr address, const void* bytes, uint32_t count) {
  std::lock_guard<std::mutex> lock(mutex_);
  ++stats_.writes;
  if (memory_.Write(address, bytes, count)) return true;
  char line[96];
  std::snprintf(line, sizeof line, "write of %u bytes at %08X faults", count, address);
  faults_.push_back(line);
  return false;
}

uint32_t SimGame::SeamSafeRead(HostAddr address, void* out, uint32_t count) {
  std::lock_guard<std::mutex> lock(mutex_);
  ++stats_.reads;
  return memory_.Read(address, out, count) ? count : 0;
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
  std::lock_guard<std::mutex> lock(mutex_);
  ++stats_.atomicWrites;
  if (memory_.Write(address, &value, 4)) return true;
  char line[96];
  std::snprintf(line, sizeof line, "locked write of 4 bytes at %08X faults", address);
  faults_.push_back(line);
  return false;
}

CallResult SimGame::SeamCall(HostAddr function, CallConv conv, HostAddr self, const uint32_t* words,
                             uint32_t count) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++stats_.calls;
  }
  return Invoke(function, conv, self, std::vector<uint32_t>(words, words + count));
}

HostAddr SimGame::SeamAllocScratch(uint32_t size) {
  std::lock_guard<std::mutex> lock(mutex_);
  const uint32_t rounded = (size + 15u) & ~15u;
  HostAddr at = Layout::ScratchBegin;
  for (const auto& [base, length] : scratch_) {
    if (base - at >= rounded) break;
    at = base + length;
  }
  if (uint64_t(at) + rounded > Layout::ScratchEnd) {
    faults_.push_back("the plug-in's stack as the game sees it overflowed");
    return 0;
  }
  scratch_[at] = rounded;
  std::vector<uint8_t> zeros(rounded, 0);
  memory_.Poke(at, zeros.data(), rounded);
  return at;
}

void SimGame::SeamFreeScratch(HostAddr address) {
  std::lock_guard<std::mutex> lock(mutex_);
  scratch_.erase(address);
}

HostAddr SimGame::SeamRegisterCode(const void* key, CallConv conv, HostFunction thunk) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = codeByKey_.find(key);
  if (found != codeByKey_.end()) return found->second;
  const HostAddr address = nextCode_;
  nextCode_ += 16;
  codeByKey_[key] = address;
  functions_[address] = Function{conv, std::move(thunk), "plug-in function"};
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

void SimGame::RefuseProtect(HostAddr address) {
  std::lock_guard<std::mutex> lock(mutex_);
  refusedPages_.push_back(address / SimMemory::kPageSize);
}

void SimGame::RunFrame() {
  // The plug-in's threads take their turn between frames: whatever they do before the clock
  // moves on, and whatever waking at the new time lets them do, lands before this frame.
  clock_.WaitUntilThreadsAsleep();
  clock_.AdvanceClock(frameMs_);
  clock_.WaitUntilThreadsAsleep();
  input_.PlayFrame(frames_);
  ExecuteCallSite(HostAddress::CallSiteUpdateMouse, CallConv::Thiscall, pad_);
  ExecuteCallSite(HostAddress::CallSiteGameProcess, CallConv::Cdecl);
  if (hudFlushed_) ExecuteCallSite(HostAddress::CallSiteDrawFonts, CallConv::Cdecl);
  device_.EndScene();
  device_.Present();
  ++frames_;
}

void SimGame::RunFrames(int count) {
  for (int i = 0; i < count; ++i) RunFrame();
}

// [SECTION] What the plug-in asked of the game

Stats SimGame::SeamStats() {
  std::lock_guard<std::mutex> lock(mutex_);
  return stats_;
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

void SimGame::Note(const std::string& what) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (tracing_) trace_.push_back(what);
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
  std::lock_guard<std::mutex> lock(mutex_);
  faults_.push_back(line);
}

}  // namespace sim
