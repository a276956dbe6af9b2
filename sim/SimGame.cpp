#include "sim/SimGame.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <ctime>

namespace sim {
namespace {

std::atomic<SimGame*> g_current{nullptr};

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// GetModuleHandleA accepts a name with or without folder.
std::string ModuleKey(const std::string& name) {
  const size_t cut = name.find_last_of("\\/");
  return Lower(cut == std::string::npos ? name : name.substr(cut + 1));
}

// The process's file names, with either separator, as one key.
std::string FileKey(std::string path) {
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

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
  if (!options_.gameDir.empty() && options_.gameDir.back() != '/') options_.gameDir += '/';
  if (options_.userDir.empty()) options_.userDir = options_.gameDir + "user";
  SimGame* expected = nullptr;
  if (!g_current.compare_exchange_strong(expected, this)) {
    std::fprintf(stderr, "sim: a second simulated game while one exists\n");
    std::abort();
  }
  MapImage();
  DefineGameFunctions();
  PlaceWorld();
  if (options_.device) CreateDevice();
}

SimGame::~SimGame() {
  Shutdown();
  g_current.store(nullptr);
}

void SimGame::Shutdown() {
  // The plug-in's set-up threads end on their own once their waits are over: let the
  // clock run for them rather than cut them off half-way through the game's memory.
  {
    std::lock_guard<std::mutex> lock(clockMutex_);
    stopping_ = true;
  }
  clockChanged_.notify_all();
  JoinThreads();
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
      HostAddress::FindPlayerPed, CallConv::Cdecl,
      [this](const CallArgs& a) { return CallResult::Word(a.Int(0) == -1 ? playerPed_ : 0); }, "FindPlayerPed");
  DefineFunction(
      HostAddress::FindPlayerVehicle, CallConv::Cdecl,
      [this](const CallArgs& a) {
        if (a.Int(0) != -1) return CallResult::Word(0);
        if (a.Bool(1) && remoteVehicle_) return CallResult::Word(remoteVehicle_);
        return CallResult::Word(playerVehicle_);
      },
      "FindPlayerVehicle");
  DefineFunction(
      HostAddress::FindPlayerCoors, CallConv::Cdecl,
      [this](const CallArgs& a) {
        const HostAddr entity = playerVehicle_ ? playerVehicle_ : playerPed_;
        const HostAddr matrix = Peek32(entity + HostOffset::EntityMatrix);
        for (uint32_t i = 0; i < 3; ++i) Poke32(a.Addr(0) + 4 * i, Peek32(matrix + HostOffset::MatrixPosX + 4 * i));
        return CallResult::Word(a.Addr(0));
      },
      "FindPlayerCoors");
  DefineFunction(
      HostAddress::UserFilesFolder, CallConv::Cdecl,
      [this](const CallArgs&) { return CallResult::Word(userFolderText_); }, "GetUserFilesFolder");
  DefineFunction(
      HostAddress::FontDrawFonts, CallConv::Cdecl,
      [this](const CallArgs&) {
        Note("CFont::DrawFonts");
        std::lock_guard<std::mutex> lock(mutex_);
        ++drawFontsCount_;
        for (PrintedText& text : queuedTexts_) drawnTexts_.push_back(std::move(text));
        queuedTexts_.clear();
        return CallResult{};
      },
      "CFont::DrawFonts");
  DefineFunction(
      HostAddress::FontPrintString, CallConv::Cdecl,
      [this](const CallArgs& a) {
        PrintedText text{a.Float(0), a.Float(1), PeekString(a.Addr(2))};
        std::lock_guard<std::mutex> lock(mutex_);
        queuedTexts_.push_back(std::move(text));
        return CallResult{};
      },
      "CFont::PrintString");
  DefineFunction(
      HostAddress::SpriteDrawRect, CallConv::Cdecl,
      [this](const CallArgs& a) {
        DrawRectCall call{};
        call.left = PeekFloat(a.Addr(0));
        call.top = PeekFloat(a.Addr(0) + 4);
        call.right = PeekFloat(a.Addr(0) + 8);
        call.bottom = PeekFloat(a.Addr(0) + 12);
        call.red = Peek8(a.Addr(1));
        call.green = Peek8(a.Addr(1) + 1);
        call.blue = Peek8(a.Addr(1) + 2);
        call.alpha = Peek8(a.Addr(1) + 3);
        std::lock_guard<std::mutex> lock(mutex_);
        drawRects_.push_back(call);
        return CallResult{};
      },
      "CSprite2d::DrawRect");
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

  script_.Install();

  // The game's own calls at the sites the plug-in redirects.
  WriteCall(HostAddress::CallSiteGameProcess, HostAddress::GameProcess);
  WriteCall(HostAddress::CallSiteDrawFonts, HostAddress::FontDrawFonts);
  WriteCall(HostAddress::CallSiteUpdateMouse, HostAddress::PadUpdateMouse);
}

void SimGame::PlaceWorld() {
  SetScreenSize(1920, 1080);
  SetGameClock(1, 12, 0);

  // The game keeps a pointer to its platform record, whose first word is the window.
  windowRecord_ = AllocHeap(16);
  Poke32(windowRecord_, windowHandle_);
  Poke32(HostAddress::GameWindowHandlePtr, windowRecord_);

  const std::string& folder = options_.userDir;
  userFolderText_ = AllocHeap(static_cast<uint32_t>(folder.size() + 1));
  memory_.Poke(userFolderText_, folder.c_str(), static_cast<uint32_t>(folder.size() + 1));

  pad_ = AllocHeap(0x134);
  playerPed_ = NewEntity(Layout::PedSize);
  SetPlayerPosition(2495.0f, -1687.0f, 13.5f);  // Grove Street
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

// [SECTION] The process: folders, modules, clock, threads

std::string SimGame::ExecutablePath() const { return options_.gameDir + "gta_sa.exe"; }

std::string SimGame::PluginPath() const {
  return pluginPath_ ? *pluginPath_ : options_.gameDir + "ostrelle-phone.asi";
}

void SimGame::LoadModule(const std::string& name, std::map<std::string, void*> exports) {
  std::lock_guard<std::mutex> lock(mutex_);
  modules_[ModuleKey(name)] = std::move(exports);
}

bool SimGame::IsModuleLoaded(const std::string& name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return modules_.count(ModuleKey(name)) != 0;
}

void* SimGame::FindExport(const std::string& module, const std::string& name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = modules_.find(ModuleKey(module));
  if (it == modules_.end()) return nullptr;
  auto entry = it->second.find(name);  // export names are case-sensitive
  return entry == it->second.end() ? nullptr : entry->second;
}

void SimGame::AdvanceClock(uint32_t milliseconds) {
  {
    std::lock_guard<std::mutex> lock(clockMutex_);
    ticks_ += milliseconds;
    WakeDueLocked();
  }
  clockChanged_.notify_all();
}

void SimGame::SetSleepPolicy(SleepPolicy policy) {
  {
    std::lock_guard<std::mutex> lock(clockMutex_);
    sleepPolicy_ = policy;
    JumpIfAllAsleepLocked();
  }
  clockChanged_.notify_all();
}

// A woken sleeper counts as working from the moment the clock reaches it, not from when the
// system gets round to running it: otherwise the clock could run on past it meanwhile.
void SimGame::WakeDueLocked() {
  for (Sleeper* sleeper : sleepers_) {
    if (!sleeper->woken && sleeper->until <= ticks_) {
      sleeper->woken = true;
      ++working_;
    }
  }
}

void SimGame::JumpIfAllAsleepLocked() {
  if (sleepPolicy_ != SleepPolicy::JumpWhenAllAsleep || working_ != 0) return;
  uint64_t earliest = UINT64_MAX;
  for (const Sleeper* sleeper : sleepers_) {
    if (!sleeper->woken) earliest = std::min(earliest, sleeper->until);
  }
  if (earliest == UINT64_MAX) return;
  if (ticks_ < earliest) ticks_ = earliest;
  WakeDueLocked();
}

namespace {
thread_local bool t_pluginThread = false;
}

void SimGame::Sleep(uint32_t milliseconds) {
  std::unique_lock<std::mutex> lock(clockMutex_);
  if (stopping_) {
    // Shutting down: waits end at once, the clock jumping for each.
    ticks_ += milliseconds;
    WakeDueLocked();
    lock.unlock();
    clockChanged_.notify_all();
    return;
  }
  Sleeper me{ticks_ + milliseconds, false, t_pluginThread};
  sleepers_.push_back(&me);
  if (me.pluginThread) --working_;
  JumpIfAllAsleepLocked();
  clockChanged_.notify_all();
  clockChanged_.wait(lock, [&] { return me.woken || stopping_; });
  sleepers_.erase(std::find(sleepers_.begin(), sleepers_.end(), &me));
  if (!me.woken) {  // cut short by the shutdown
    if (ticks_ < me.until) ticks_ = me.until;
    if (me.pluginThread) ++working_;
  } else if (!me.pluginThread) {
    // A test's own thread is not watched once it has left its Sleep.
    --working_;
    JumpIfAllAsleepLocked();
  }
  lock.unlock();
  clockChanged_.notify_all();
}

void SimGame::WaitUntilThreadsAsleep() {
  std::unique_lock<std::mutex> lock(clockMutex_);
  if (!clockChanged_.wait_for(lock, std::chrono::seconds(30), [&] { return working_ == 0 || stopping_; })) {
    std::fprintf(stderr, "sim: a thread of the plug-in has worked for 30 s without sleeping - a hang, or a wait "
                         "the simulated game cannot see\n");
    std::abort();
  }
}

Platform::LocalTime SimGame::LocalNow() const {
  if (localTime_) return *localTime_;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

bool SimGame::StartThread(uint32_t (*procedure)()) {
  {
    // Working from now, so that a frame run straight after this waits for the thread.
    std::lock_guard<std::mutex> lock(clockMutex_);
    ++working_;
  }
  std::lock_guard<std::mutex> lock(threadsMutex_);
  threads_.emplace_back([this, procedure] {
    t_pluginThread = true;
    procedure();
    {
      std::lock_guard<std::mutex> clock(clockMutex_);
      --working_;
      JumpIfAllAsleepLocked();
    }
    clockChanged_.notify_all();
  });
  return true;
}

void SimGame::JoinThreads() {
  for (;;) {
    std::thread thread;
    {
      std::lock_guard<std::mutex> lock(threadsMutex_);
      if (threads_.empty()) return;
      thread = std::move(threads_.back());
      threads_.pop_back();
    }
    if (thread.joinable()) thread.join();
  }
}

void SimGame::SetPluginResource(uint16_t id, std::vector<uint8_t> bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  pluginResources_[id] = std::move(bytes);
}

const std::vector<uint8_t>* SimGame::PluginResource(uint16_t id) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = pluginResources_.find(id);
  return it == pluginResources_.end() ? nullptr : &it->second;
}

// [SECTION] The process's files

void SimGame::HoldFile(const std::string& path, bool held) {
  std::lock_guard<std::mutex> lock(mutex_);
  heldFiles_[FileKey(path)] = held;
}

void SimGame::FillDiskWhileWriting(const std::string& path, uint64_t room) {
  std::lock_guard<std::mutex> lock(mutex_);
  diskRoom_[FileKey(path)] = room;
}

bool SimGame::IsFileHeld(const std::string& path) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = heldFiles_.find(FileKey(path));
  return it != heldFiles_.end() && it->second;
}

std::optional<uint64_t> SimGame::DiskRoomFor(const std::string& path) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = diskRoom_.find(FileKey(path));
  if (it == diskRoom_.end()) return std::nullopt;
  return it->second;
}

// [SECTION] The world

void SimGame::SetScreenSize(int32_t width, int32_t height) {
  Poke32(HostAddress::ScreenWidth, static_cast<uint32_t>(width));
  Poke32(HostAddress::ScreenHeight, static_cast<uint32_t>(height));
}

void SimGame::SetMenuActive(bool active) { Poke8(HostAddress::MenuActive, active ? 1 : 0); }

void SimGame::SetArea(int32_t area) { Poke32(HostAddress::CurrentArea, static_cast<uint32_t>(area)); }

void SimGame::SetGameClock(uint8_t weekday, uint8_t hour, uint8_t minute) {
  Poke8(HostAddress::ClockWeekday, weekday);
  Poke8(HostAddress::ClockHour, hour);
  Poke8(HostAddress::ClockMinute, minute);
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

HostAddr SimGame::NewEntity(uint32_t size) {
  const HostAddr entity = AllocHeap(size);
  const HostAddr matrix = AllocHeap(Layout::MatrixSize);
  Poke32(entity + HostOffset::EntityMatrix, matrix);
  // An identity rotation, as the game keeps for a fresh entity.
  PokeFloat(matrix + 0x00, 1.0f);
  PokeFloat(matrix + 0x14, 1.0f);
  PokeFloat(matrix + 0x28, 1.0f);
  return entity;
}

void SimGame::SetEntityPosition(HostAddr entity, float x, float y, float z) {
  const HostAddr matrix = Peek32(entity + HostOffset::EntityMatrix);
  PokeFloat(matrix + HostOffset::MatrixPosX, x);
  PokeFloat(matrix + HostOffset::MatrixPosY, y);
  PokeFloat(matrix + HostOffset::MatrixPosZ, z);
}

void SimGame::SetPlayerPosition(float x, float y, float z) { SetEntityPosition(playerPed_, x, y, z); }

HostAddr SimGame::SpawnVehicle(uint16_t model, float x, float y, float z) {
  const HostAddr vehicle = NewEntity(Layout::VehicleSize);
  uint16_t index = model;
  memory_.Poke(vehicle + HostOffset::VehicleModelIndex, &index, 2);
  SetEntityPosition(vehicle, x, y, z);
  return vehicle;
}

void SimGame::SetVehicleSpeed(HostAddr vehicle, float x, float y, float z) {
  PokeFloat(vehicle + HostOffset::VehicleMoveSpeed, x);
  PokeFloat(vehicle + HostOffset::VehicleMoveSpeed + 4, y);
  PokeFloat(vehicle + HostOffset::VehicleMoveSpeed + 8, z);
}

void SimGame::SeatPlayer(HostAddr vehicle, bool driver) {
  if (playerVehicle_ && Peek32(playerVehicle_ + HostOffset::VehicleDriver) == playerPed_) {
    Poke32(playerVehicle_ + HostOffset::VehicleDriver, 0);
  }
  playerVehicle_ = vehicle;
  if (vehicle && driver) Poke32(vehicle + HostOffset::VehicleDriver, playerPed_);
}

// [SECTION] Frames

void SimGame::ExecuteCallSite(HostAddr site, CallConv conv, HostAddr self) {
  // The whole instruction is fetched at once, as the processor does: a displacement being
  // rewritten by another thread is seen either before or after, never half.
  uint8_t call[HostAddress::CallInstructionSize] = {};
  {
    std::lock_guard<std::mutex> lock(mutex_);
    memory_.Peek(site, call, sizeof call);
  }
  if (call[0] != HostAddress::OpcodeCallRel32) {
    Fault("the game reached %08X and found %02X where its call was", site, call[0]);
    return;
  }
  uint32_t displacement = 0;
  std::memcpy(&displacement, call + 1, 4);
  Invoke(site + HostAddress::CallInstructionSize + displacement, conv, self);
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
  WaitUntilThreadsAsleep();
  AdvanceClock(frameMs_);
  WaitUntilThreadsAsleep();
  ExecuteCallSite(HostAddress::CallSiteUpdateMouse, CallConv::Thiscall, pad_);
  ExecuteCallSite(HostAddress::CallSiteGameProcess, CallConv::Cdecl);
  ExecuteCallSite(HostAddress::CallSiteDrawFonts, CallConv::Cdecl);
  if (device_) Invoke(DeviceMethod(HostAddress::DeviceVtablePresent), CallConv::Stdcall, 0, {device_, 0, 0, 0, 0});
  ++frames_;
}

// [SECTION] The game's Direct3D 9 device

void SimGame::CreateDevice() {
  memory_.Commit(Layout::D3d9Begin, Layout::D3d9Vtable - Layout::D3d9Begin, HostMem::PageExecuteRead);
  memory_.Commit(Layout::D3d9Vtable, Layout::D3d9End - Layout::D3d9Vtable, HostMem::PageReadOnly);
  for (uint32_t index = 0; index < Layout::DeviceMethods; ++index) {
    const HostAddr method = Layout::D3d9Code + 16 * index;
    uint32_t entry = method;
    memory_.Poke(Layout::D3d9Vtable + 4 * index, &entry, 4);
    if (index == HostAddress::DeviceVtablePresent) {
      DefineFunction(
          method, CallConv::Stdcall,
          [this](const CallArgs&) {
            ++presentCount_;
            return CallResult::Word(0);  // D3D_OK
          },
          "IDirect3DDevice9::Present");
    } else if (index == HostAddress::DeviceVtableReset) {
      DefineFunction(
          method, CallConv::Stdcall,
          [this](const CallArgs&) {
            ++resetCount_;
            return CallResult::Word(0);
          },
          "IDirect3DDevice9::Reset");
    } else {
      DefineFunction(
          method, CallConv::Stdcall,
          [this, index](const CallArgs&) {
            Fault("device method %u called, which the simulated device does not play", index);
            return CallResult::Word(0x8876086Cu);  // D3DERR_INVALIDCALL
          },
          "IDirect3DDevice9 method");
    }
  }
  device_ = AllocHeap(0x40);
  Poke32(device_, Layout::D3d9Vtable);
  Poke32(HostAddress::D3DDevicePtr, device_);
}

HostAddr SimGame::DeviceMethod(uint32_t index) {
  return device_ ? Peek32(Peek32(device_) + 4 * index) : 0;
}

void SimGame::ResetDevice() {
  if (device_) Invoke(DeviceMethod(HostAddress::DeviceVtableReset), CallConv::Stdcall, 0, {device_, 0});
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
  std::lock_guard<std::mutex> lock(mutex_);
  drawRects_.clear();
  queuedTexts_.clear();
  drawnTexts_.clear();
  drawFontsCount_ = 0;
  gameProcessCount_ = 0;
  updateMouseCount_ = 0;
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
