// The simulated game: a stand-in for gta_sa.exe 1.0 US and its process, so the product's
// own code can run natively and be watched. It holds the values at the host table's
// addresses, answers the game functions the plug-in calls, runs frames the way the game's
// main loop does (through the real call sites, following whatever their displacement
// points at) and records what the plug-in asked of it.
//
// Index
//   [SECTION] Construction and the executable's identity
//   [SECTION] Memory and functions
//   [SECTION] The process: folders, modules, clock, threads, kernel objects
//   [SECTION] The process's files: other programs and a full disk
//   [SECTION] The world: screen, menu, clock, player and vehicles
//   [SECTION] Frames
//   [SECTION] What the plug-in asked of the game
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/HostMemory.h"
#include "host/Platform.h"
#include "sim/SimAudio.h"
#include "sim/SimInput.h"
#include "sim/SimKernel.h"
#include "sim/SimMemory.h"
#include "sim/SimRender.h"
#include "sim/SimScript.h"

namespace sim {

// [SECTION] Construction and the executable's identity
enum class Build {
  Compact,     // entry word 0x53EC8B55
  Second,      // entry word 0x16197BE9
  Compatible,  // an unknown entry word, but the four code anchors are in place
  Foreign,     // an unknown entry word and no anchors: some other program
};

struct Options {
  Build build = Build::Compact;
  std::string gameDir;  // where gta_sa.exe "is"; empty: the current folder
  std::string userDir;  // the game's user files folder; empty: gameDir + "user"
  bool device = true;   // the game's Direct3D 9 device exists (it does once the game runs)
};

// Where the simulated game keeps things that the real game keeps wherever it likes.
namespace Layout {
constexpr HostAddr CodeBegin = 0x401000;       // .text: execute-read
constexpr HostAddr CodeEnd = 0x858000;
constexpr HostAddr DataBegin = 0x858000;       // .data and .bss: read-write
constexpr HostAddr DataEnd = 0xD00000;
constexpr HostAddr ScratchBegin = 0x00100000;  // HostBlock and HostText: our stack, as the game sees it
constexpr HostAddr ScratchEnd = 0x00300000;
constexpr HostAddr PluginBegin = 0x10000000;   // the plug-in's own image: our functions' addresses
constexpr HostAddr PluginEnd = 0x10100000;
constexpr HostAddr HeapBegin = 0x20000000;     // the game's heap: peds, vehicles, matrices
constexpr HostAddr HeapEnd = 0x24000000;
constexpr HostAddr ModulesBegin = 0x38000000;  // other plug-ins' images: their hook trampolines
constexpr HostAddr ModulesEnd = 0x38100000;
constexpr HostAddr D3d9Begin = 0x4FD00000;     // d3d9.dll: the device's methods and virtual table
constexpr HostAddr D3d9Code = D3d9Begin + 0x1000;
constexpr HostAddr D3d9Vtable = D3d9Begin + 0x8000;  // in read-only data, as Direct3D keeps it
constexpr HostAddr D3d9End = D3d9Begin + 0x9000;
constexpr uint32_t DeviceMethods = 119;        // IDirect3DDevice9's entries
constexpr uint32_t PedSize = 0x7A0;
constexpr uint32_t VehicleSize = 0x990;
constexpr uint32_t MatrixSize = 0x48;
constexpr uint32_t UnknownEntryWord = 0x90909090;
}  // namespace Layout

struct Stats {
  uint64_t reads = 0;   // reads through the seam, safe reads included
  uint64_t writes = 0;
  uint64_t calls = 0;   // calls of game functions through the seam
  uint64_t atomicWrites = 0;  // locked 32-bit stores (AtomicWrite32); not counted in writes
};

struct CodeFlush {
  HostAddr address;
  uint32_t size;
};

struct DrawRectCall {
  float left, top, right, bottom;
  uint8_t red, green, blue, alpha;
};

struct PrintedText {
  float x, y;
  std::string text;
};

// The simulated clock never moves while a thread of the plug-in is at work: it moves only
// once every thread the plug-in started (Platform::StartThread) sleeps or has ended, so the
// order in which those threads reach the game and the log is the same on every run, however
// busy the machine. A thread counts as asleep only inside a wait the simulated game sees
// (SleepMs, a named mutex's wait); one blocked on anything else counts as working.
enum class SleepPolicy {
  JumpWhenAllAsleep,  // the clock jumps to the earliest wake-up: tests that play no frames
  WaitForFrames,      // only frames move the clock, and each frame waits for the threads to
                      // sleep or end, before and after the clock moves: the runner
};

class SimGame {
 public:
  explicit SimGame(Options options = {});
  ~SimGame();
  SimGame(const SimGame&) = delete;
  SimGame& operator=(const SimGame&) = delete;

  // The one simulated game the seam talks to; null when none exists.
  static SimGame* Current();

  // Knobs for the executable check's cases.
  void SetProcessModuleBase(HostAddr base) { moduleBase_ = base; }
  void SetEntryWord(uint32_t word);
  void UnmapEntryPoint();
  void PlaceCodeAnchors();

  // [SECTION] Memory and functions
  SimMemory& Memory() { return memory_; }
  // The game's script interpreter: what the plug-in ran through it, and its answers.
  SimScript& Script() { return script_; }
  uint32_t Peek32(HostAddr address);
  uint8_t Peek8(HostAddr address);
  float PeekFloat(HostAddr address);
  void Poke32(HostAddr address, uint32_t value);
  void Poke8(HostAddr address, uint8_t value);
  void PokeFloat(HostAddr address, float value);
  std::string PeekString(HostAddr address, uint32_t limit = 4096);
  // A game (or another module's) function at an address; replaces any earlier one there.
  void DefineFunction(HostAddr address, CallConv conv, HostFunction function, std::string name = {});
  bool HasFunction(HostAddr address);
  // A call as game code makes it: not counted in Stats.
  CallResult Invoke(HostAddr address, CallConv conv, HostAddr self = 0, const std::vector<uint32_t>& words = {});
  // Writes an E8 call at site so that it reaches target.
  void WriteCall(HostAddr site, HostAddr target);
  HostAddr CallTarget(HostAddr site);

  // The seam's entry points (sim/SimHostMemory.cpp).
  bool SeamRead(HostAddr address, void* out, uint32_t count);
  bool SeamWrite(HostAddr address, const void* bytes, uint32_t count);
  uint32_t SeamSafeRead(HostAddr address, void* out, uint32_t count);
  bool SeamQuery(HostAddr address, HostMem::Region& out);
  bool SeamProtect(HostAddr address, uint32_t size, uint32_t newProtect, uint32_t& oldProtect);
  void SeamFlushCode(HostAddr address, uint32_t size);
  bool SeamAtomicWrite32(HostAddr address, uint32_t value);
  HostAddr SeamModuleBase() const { return moduleBase_; }
  CallResult SeamCall(HostAddr function, CallConv conv, HostAddr self, const uint32_t* words, uint32_t count);
  HostAddr SeamAllocScratch(uint32_t size);
  void SeamFreeScratch(HostAddr address);
  HostAddr SeamRegisterCode(const void* key, CallConv conv, HostFunction thunk);

  // [SECTION] The process: folders, modules, clock, threads
  const std::string& GameDir() const { return options_.gameDir; }
  const std::string& UserDir() const { return options_.userDir; }
  std::string ExecutablePath() const;
  // The plug-in's own file in the simulated process; gameDir + "ostrelle-phone.asi" unless
  // set. Set to "" when the system cannot tell it.
  std::string PluginPath() const;
  void SetPluginPath(std::string path) { pluginPath_ = std::move(path); }
  void LoadModule(const std::string& name, std::map<std::string, void*> exports = {});
  bool IsModuleLoaded(const std::string& name) const;
  void* FindExport(const std::string& module, const std::string& name) const;
  uint64_t Ticks() const { return ticks_.load(); }
  // Moves the clock on and wakes every sleeper whose time has come.
  void AdvanceClock(uint32_t milliseconds);
  void SetSleepPolicy(SleepPolicy policy);
  void Sleep(uint32_t milliseconds);
  // Returns once every thread of the plug-in sleeps or has ended. A thread that stays at
  // work for seconds of real time is a hang in the making: the run is aborted with a note.
  void WaitUntilThreadsAsleep();
  void SetLocalTime(const Platform::LocalTime& time) { localTime_ = time; }
  Platform::LocalTime LocalNow() const;
  bool StartThread(uint32_t (*procedure)());
  void JoinThreads();
  // The plug-in's RT_RCDATA resources (LoadModuleResource); null when it has no such id.
  void SetPluginResource(uint16_t id, std::vector<uint8_t> bytes);
  const std::vector<uint8_t>* PluginResource(uint16_t id) const;
  // From now on waits end at once (the clock jumps); then every thread is joined.
  void Shutdown();
  // Named mutexes and mappings, shared with the other modules of the process.
  SimKernel& Kernel() { return kernel_; }
  // The wave-out device and PlaySound: what the plug-in played.
  SimAudio& Audio() { return audio_; }

  // [SECTION] The process's files: other programs and a full disk
  // Paths as the plug-in names them (either separator). Files are real files; these only
  // make the platform layer fail where Windows would.
  // Another program (a backup or antivirus tool) holds the file open without sharing:
  // opening it fails, and nothing can replace or delete it. held = false lets it go.
  void HoldFile(const std::string& path, bool held = true);
  // The disk fills up while this file is written: the first room bytes reach it, the
  // writes after them fail with "no space".
  void FillDiskWhileWriting(const std::string& path, uint64_t room);
  bool IsFileHeld(const std::string& path) const;
  std::optional<uint64_t> DiskRoomFor(const std::string& path) const;

  // [SECTION] The world: screen, menu, clock, player and vehicles
  void SetScreenSize(int32_t width, int32_t height);
  void SetMenuActive(bool active);
  void SetArea(int32_t area);
  void SetGameClock(uint8_t weekday, uint8_t hour, uint8_t minute);
  HostAddr WindowHandle() const { return windowHandle_; }
  // The game's window, the keyboard and the mouse the game reads each frame.
  SimInput& Input() { return input_; }
  HostAddr PlayerPed() const { return playerPed_; }
  void SetPlayerPosition(float x, float y, float z);
  HostAddr SpawnVehicle(uint16_t model, float x, float y, float z);
  void SetVehicleSpeed(HostAddr vehicle, float x, float y, float z);
  // The player sits in vehicle (as its driver when driver is true); 0 puts them on foot.
  void SeatPlayer(HostAddr vehicle, bool driver = true);
  // A remote-controlled vehicle: only reported when the caller asks for remote ones.
  void SetRemoteVehicle(HostAddr vehicle) { remoteVehicle_ = vehicle; }
  void SetEntityPosition(HostAddr entity, float x, float y, float z);
  HostAddr AllocHeap(uint32_t size);

  // [SECTION] The game's Direct3D 9 device
  // The device object; 0 when the game has none (Options::device false).
  HostAddr Device() const { return device_; }
  // The entry of the device's virtual table as it stands now (patched or not).
  HostAddr DeviceMethod(uint32_t index);
  // The recording device behind the game's device: what the plug-in drew on it.
  SimRender& GameRender() { return *gameRender_; }
  // What the game does on a resolution change or alt-tab: Reset through the table.
  void ResetDevice();
  int PresentCount() const { return presentCount_; }
  int ResetCount() const { return resetCount_; }

  // [SECTION] Frames
  // One pass of the game's main loop: the mouse read, the world update, the HUD text flush,
  // each through its call site exactly as the displacement there says, then the device's
  // Present through whatever its virtual table holds.
  void RunFrame();
  void RunFrames(int count);
  uint64_t FrameCount() const { return frames_; }
  void SetFrameTime(uint32_t milliseconds) { frameMs_ = milliseconds; }
  void ExecuteCallSite(HostAddr site, CallConv conv, HostAddr self = 0);
  // Another plug-in of the family patched site before us, the cooperative way: the site now
  // calls its trampoline, which notes module in the call trace and calls whatever the site
  // called before. Returns the trampoline's address (executable, in that module's image).
  HostAddr HookSiteAsModule(HostAddr site, const std::string& module);
  // VirtualProtect of the page holding address fails from now on (a page the system or
  // another program keeps locked).
  void RefuseProtect(HostAddr address);

  // [SECTION] What the plug-in asked of the game
  Stats SeamStats();
  std::vector<std::string> Faults();
  void ClearFaults();
  const std::vector<DrawRectCall>& DrawRects() const { return drawRects_; }
  const std::vector<PrintedText>& DrawnTexts() const { return drawnTexts_; }
  int DrawFontsCount() const { return drawFontsCount_; }
  int GameProcessCount() const { return gameProcessCount_; }
  int UpdateMouseCount() const { return updateMouseCount_; }
  void ClearRecords();
  // The order in which things ran: the game's functions at the three call sites, other
  // modules' trampolines, and whatever a test notes from its own callbacks. Off until asked.
  void TraceCalls(bool on);
  void Note(const std::string& what);
  std::vector<std::string> CallTrace();
  std::vector<CodeFlush> CodeFlushes();

  void Fault(const char* format, ...) __attribute__((format(printf, 2, 3)));

 private:
  struct Function {
    CallConv conv;
    HostFunction function;
    std::string name;
  };
  void MapImage();
  void DefineGameFunctions();
  void PlaceWorld();
  void CreateDevice();
  HostAddr NewEntity(uint32_t size);
  static CallConv SiteConvention(HostAddr site);

  Options options_;
  mutable std::mutex mutex_;  // memory, functions, records; never held across a call
  SimMemory memory_;
  SimScript script_{*this};
  std::map<HostAddr, Function> functions_;
  std::map<const void*, HostAddr> codeByKey_;
  HostAddr nextCode_ = Layout::PluginBegin;
  std::map<HostAddr, uint32_t> scratch_;
  HostAddr heapTop_ = Layout::HeapBegin;
  HostAddr moduleBase_ = HostAddress::ImageBase;
  Stats stats_;
  std::vector<std::string> faults_;

  std::map<std::string, std::map<std::string, void*>> modules_;
  std::atomic<uint64_t> ticks_{1000000};
  std::condition_variable clockChanged_;
  std::mutex clockMutex_;
  struct Sleeper {
    uint64_t until;
    bool woken;
    bool pluginThread;
  };
  void WakeDueLocked();
  void JumpIfAllAsleepLocked();
  SleepPolicy sleepPolicy_ = SleepPolicy::JumpWhenAllAsleep;  // under clockMutex_
  std::vector<Sleeper*> sleepers_;                            // under clockMutex_
  // Threads of the plug-in that are neither asleep nor ended, and woken sleepers of any
  // thread that have not yet left their Sleep; under clockMutex_.
  int working_ = 0;
  bool stopping_ = false;
  std::optional<Platform::LocalTime> localTime_;
  std::vector<std::thread> threads_;
  std::mutex threadsMutex_;
  std::optional<std::string> pluginPath_;
  SimKernel kernel_{*this};
  SimAudio audio_{*this};
  std::map<std::string, bool> heldFiles_;
  std::map<std::string, uint64_t> diskRoom_;
  std::map<uint16_t, std::vector<uint8_t>> pluginResources_;

  HostAddr windowHandle_ = 0x00010042;
  SimInput input_{*this, windowHandle_};
  HostAddr windowRecord_ = 0;
  HostAddr userFolderText_ = 0;
  HostAddr playerPed_ = 0;
  HostAddr playerVehicle_ = 0;
  HostAddr remoteVehicle_ = 0;
  HostAddr pad_ = 0;

  std::atomic<uint64_t> frames_{0};
  uint32_t frameMs_ = 33;
  std::vector<DrawRectCall> drawRects_;
  std::vector<PrintedText> queuedTexts_;
  std::vector<PrintedText> drawnTexts_;
  int drawFontsCount_ = 0;
  int gameProcessCount_ = 0;
  int updateMouseCount_ = 0;
  HostAddr device_ = 0;
  std::unique_ptr<SimRender> gameRender_;
  int presentCount_ = 0;
  int resetCount_ = 0;
  bool tracing_ = false;
  std::vector<std::string> trace_;
  std::vector<CodeFlush> flushes_;
  std::vector<uint32_t> refusedPages_;
  HostAddr nextModuleCode_ = Layout::ModulesBegin;
};

const char* ConvName(CallConv conv);

}  // namespace sim
