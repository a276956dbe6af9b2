// The simulated game: a stand-in for gta_sa.exe 1.0 US and its process, so the product's
// own code can run natively and be watched. It holds the values at the host table's
// addresses, answers the game functions the plug-in calls, runs frames the way the game's
// main loop does (through the real call sites, following whatever their displacement
// points at) and records what the plug-in asked of it.
//
// SimGame holds the address space, the game's functions and the frames, and wires the
// parts, each in its own files and reached through an accessor:
//   Process()  folders, modules, the plug-in's resources, held files (SimProcess)
//   Clock()    the clock and the plug-in's threads (SimClock)
//   Kernel()   named mutexes and file mappings (SimKernel)
//   Audio()    the wave-out device and PlaySound (SimAudio)
//   Input()    the game's window, the keyboard and the mouse (SimInput)
//   World()    the menu, area, game clock, player and vehicles (SimWorld)
//   Draw()     the screen and the frame's display list: rectangles, sprites, text (SimDraw)
//   Device()   the game's Direct3D 9 device (SimDevice)
//   Script()   the game's script interpreter (SimScript)
//   GameScript() the cars, characters and blips script commands make (SimGameScript)
//   Textures() the texture store: named slots of texture dictionaries (SimTextures)
//   Animation() animation blocks, tasks, clips and the pads' walk reads (SimGameAnimation)
//   User32()   user32.dll's cursor functions (SimUser32)
//   Camera()   the game's photograph and mirror pass (SimCamera)
//   CharAnimations() the animations script commands play on CJ (SimCharAnimations)
//   Travel()   scene loads, ground, water, collision models, teleports, blips (SimGameTravel)
//   Clothes()  the setters of CJ's clothes description (SimGameClothes)
//
// Functions that a hook may patch have code bytes of their own, a made-up prologue: a call
// finds them as they are now. An intact prologue runs the function; a jump (what an inline
// hook writes) is followed; anything else is a fault. Code the plug-in made in executable
// memory (a trampoline) runs only if it holds the first instructions of a function, moved
// so that they do the same (relative targets still reaching the same absolute address),
// and then jumps back to exactly the byte behind them; the function then runs.
//
// Index
//   [SECTION] Construction and the executable's identity
//   [SECTION] Memory and functions
//   [SECTION] The parts of the game and its process
//   [SECTION] Frames
//   [SECTION] What the plug-in asked of the game
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "host/HostMemory.h"
#include "sim/SimAudio.h"
#include "sim/SimCamera.h"
#include "sim/SimCharAnimations.h"
#include "sim/SimClock.h"
#include "sim/SimDevice.h"
#include "sim/SimDraw.h"
#include "sim/SimGameAnimation.h"
#include "sim/SimGameWeather.h"
#include "sim/SimInput.h"
#include "sim/SimKernel.h"
#include "sim/SimLights.h"
#include "sim/SimMemory.h"
#include "sim/SimProcess.h"
#include "sim/SimRenderWare.h"
#include "sim/SimScript.h"
#include "sim/SimGameScript.h"
#include "sim/SimGameClothes.h"
#include "sim/SimGameTravel.h"
#include "sim/SimStack.h"
#include "sim/SimTextures.h"
#include "sim/SimUser32.h"
#include "sim/SimWorld.h"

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
constexpr HostAddr PluginDataBegin = 0x10100000;  // its read-only data: texts the game may keep,
constexpr HostAddr PluginDataEnd = 0x10800000;    // and resources it reads
// A fault in our own code: the real process would name the faulting instruction of ours;
// the simulated one names the start of our image.
constexpr HostAddr OurInstruction = PluginBegin;
constexpr HostAddr HeapBegin = 0x20000000;     // the game's heap: peds, vehicles, matrices
constexpr HostAddr HeapEnd = 0x24000000;
constexpr HostAddr ModulesBegin = 0x38000000;  // other plug-ins' images: their hook trampolines
constexpr HostAddr ModulesEnd = 0x38100000;
constexpr HostAddr ImagesBegin = 0x30000000;  // other modules mapped whole (MapModuleImage)
constexpr HostAddr ImagesEnd = 0x38000000;
constexpr HostAddr CodeHeapBegin = 0x3A000000;  // executable memory handed out (AllocateCode)
constexpr HostAddr CodeHeapEnd = 0x3A400000;
// A game function that writes through a null pointer, for tests of what a fault does: the
// write is its instruction at FaultingInstruction.
constexpr HostAddr FaultingFunction = 0x857F00;
constexpr HostAddr FaultingInstruction = FaultingFunction + 6;
constexpr uint32_t AccessViolation = 0xC0000005;  // the code the system gives a bad read or write
constexpr HostAddr D3d9Begin = 0x4FD00000;     // d3d9.dll: the device's methods and virtual table
constexpr HostAddr D3d9Code = D3d9Begin + 0x1000;
constexpr HostAddr D3d9Vtable = D3d9Begin + 0x8000;  // in read-only data, as Direct3D keeps it
constexpr HostAddr D3d9End = D3d9Begin + 0x9000;
constexpr uint32_t DeviceMethods = 119;        // IDirect3DDevice9's entries
constexpr uint32_t PedSize = 0x7A0;
constexpr uint32_t PedIntelligenceSize = 0x294;
constexpr uint32_t VehicleSize = 0x990;
constexpr uint32_t MatrixSize = 0x48;
constexpr uint32_t UnknownEntryWord = 0x90909090;
// Where the game's functions behind the calls the phone redirects live: the weapon icon's
// draw, the audio code's may-the-radio-play check and the ambience manager's radio stop.
constexpr HostAddr WeaponIconFunction = 0x58D7D0;
constexpr HostAddr RadioMayPlayFunction = 0x4E8A10;
constexpr HostAddr AmbienceStopRadioFunction = 0x4D7560;
// The objects the game's audio step passes at those calls (its radio track manager and its
// ambience manager), and the two stack words of an ambience stop.
constexpr HostAddr RadioTrackObject = 0x8CB6F8;
constexpr HostAddr AmbienceObject = 0x8CB8A0;
constexpr uint32_t AmbienceStopWords[2] = {1, 0};
// Every simulated vehicle's virtual table (in the game's data) and the one entry of it that
// the game answers: the repair.
constexpr HostAddr VehicleVtable = 0x871120;
constexpr uint32_t VehicleVtableEntries = 64;
constexpr HostAddr VehicleFixFunction = 0x6A3440;
// CTaskSimpleRunNamedAnim's virtual table (in the game's data) and the one entry of it the
// game answers: make-abortable.
constexpr HostAddr RunNamedAnimVtable = 0x86D2F0;
constexpr uint32_t RunNamedAnimVtableEntries = 16;
constexpr HostAddr TaskMakeAbortableFunction = 0x61A5C0;
constexpr uint32_t PadSize = 0x134;
constexpr uint32_t ClipSize = 0x40;
constexpr uint32_t AnimBlockSize = 0x20;
constexpr uint32_t HierarchySize = 0x20;
// Every simulated ped's virtual table, after the vehicles' in the game's data, and its one
// answered entry: the ped's DeleteRwObject.
constexpr HostAddr PedVtable = 0x871220;
constexpr uint32_t PedVtableEntries = 32;
constexpr HostAddr PedDeleteRwObjectFunction = 0x534030;
// The type query of the simulated model records, one function per type: a record's table
// points at the one of its type.
constexpr HostAddr ModelTypeFunctions = 0x857E00;
constexpr uint32_t ModelRecordSize = 0x44;
constexpr uint32_t ModelVtableEntries = 16;
// Every simulated record's instance maker (its table's create-instance entry).
constexpr HostAddr ModelCreateInstanceFunction = 0x857EC0;
// What a bare atomic of the simulated game takes (a model whose instance is no clump).
constexpr uint32_t AtomicSize = 0x40;
constexpr uint32_t PlayerInfoSize = 0x190;
constexpr uint32_t PlayerDataSize = 0x40;
// A clump: the animation side keeps its clips by it, the model side swaps it.
constexpr uint32_t ClumpSize = 0x40;
// The motion group CJ's stats give him, as the simulated game answers it.
constexpr int32_t DefaultMotionGroup = 54;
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

// A thread's record with one game: its counts and its stack (sim/SimGame.cpp).
struct SeamThread;

class SimGame {
 public:
  explicit SimGame(Options options = {});
  ~SimGame();
  SimGame(const SimGame&) = delete;
  SimGame& operator=(const SimGame&) = delete;

  // The one simulated game the seam talks to; null when none exists. Inline: the seam asks
  // on every read, write and call.
  static SimGame* Current() { return current_.load(std::memory_order_acquire); }
  // The same for the seam: product code that touches the game with none there would crash
  // the real process, and stops this one.
  static SimGame& Seam() {
    SimGame* game = Current();
    if (!game) [[unlikely]] NoGame();
    return *game;
  }

  // Knobs for the executable check's cases.
  void SetProcessModuleBase(HostAddr base) { moduleBase_ = base; }
  void SetEntryWord(uint32_t word);
  void UnmapEntryPoint();
  void PlaceCodeAnchors();

  // [SECTION] Memory and functions
  SimMemory& Memory() { return memory_; }
  // The game's own reads and writes of its memory: no protection checked, nothing counted;
  // false where a byte is not committed. The simulated game's routines go through here, not
  // through Memory(): a thread finds the same few pages over and over in its own cache of
  // them, and otherwise looks under the lock, never meeting another thread that changes the
  // pages.
  bool PeekBytes(HostAddr address, void* out, uint32_t count);
  bool PokeBytes(HostAddr address, const void* bytes, uint32_t count);
  uint32_t Peek32(HostAddr address);
  uint8_t Peek8(HostAddr address);
  float PeekFloat(HostAddr address);
  void Poke32(HostAddr address, uint32_t value);
  void Poke8(HostAddr address, uint8_t value);
  void PokeFloat(HostAddr address, float value);
  std::string PeekString(HostAddr address, uint32_t limit = 4096);
  // A game (or another module's) function at an address; replaces any earlier one there.
  // With a prologue, its first bytes are those: a call checks them, as described above.
  void DefineFunction(HostAddr address, CallConv conv, HostFunction function, std::string name = {},
                      std::vector<uint8_t> prologue = {});
  bool HasFunction(HostAddr address);
  // A call as game code makes it: not counted in Stats.
  CallResult Invoke(HostAddr address, CallConv conv, HostAddr self = 0, const std::vector<uint32_t>& words = {});
  // The game's heap: peds, vehicles, matrices, the game's own records and texts.
  HostAddr AllocHeap(uint32_t size);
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
  // A block of our stack as the game sees it: zeroed, or holding the first size bytes of
  // content. Each thread has a stack of its own (sim/SimStack.h).
  HostAddr SeamAllocScratch(uint32_t size, const void* content = nullptr);
  void SeamFreeScratch(HostAddr address);
  // An address of the plug-in's stack as the game sees it that no HostBlock or HostText
  // holds any more: whatever the game kept of it points at nothing.
  bool IsReleasedScratch(HostAddr address);
  HostAddr SeamRegisterCode(const void* key, CallConv conv, HostFunction thunk);
  HostAddr SeamAllocateCode(uint32_t size);
  void SeamFreeCode(HostAddr address);
  HostAddr SeamLastingText(const char* text);
  HostAddr SeamLastingBytes(const void* bytes, uint32_t size);

  // [SECTION] The parts of the game and its process
  SimProcess& Process() { return process_; }
  SimClock& Clock() { return clock_; }
  // Named mutexes and mappings, shared with the other modules of the process.
  SimKernel& Kernel() { return kernel_; }
  // The wave-out device and PlaySound: what the plug-in played.
  SimAudio& Audio() { return audio_; }
  // The game's window, the keyboard and the mouse the game reads each frame.
  SimInput& Input() { return input_; }
  HostAddr WindowHandle() const { return windowHandle_; }
  SimWorld& World() { return world_; }
  SimDraw& Draw() { return draw_; }
  SimDevice& Device() { return device_; }
  // The game's script interpreter: what the plug-in ran through it, and its answers.
  SimScript& Script() { return script_; }
  // The small world the city services' script commands make and read (SimGameScript).
  SimGameScript& GameScript() { return gameScript_; }
  SimTextures& Textures() { return textures_; }
  SimGameAnimation& Animation() { return animation_; }
  // RenderWare's clumps, geometry, skins and images, for the model preview (SimRenderWare).
  SimRenderWare& RenderWare() { return renderWare_; }
  SimUser32& User32() { return user32_; }
  // The game's photograph and its mirror pass (SimCamera); the animations played on CJ by
  // script (SimCharAnimations).
  SimCamera& Camera() { return camera_; }
  SimCharAnimations& CharAnimations() { return charAnimations_; }
  // The weather globals and lists, and the calendar bytes.
  SimGameWeather& Weather() { return weather_; }
  // The shadow, point-light and corona routines, frames' matrices and peds' bones.
  SimLights& Lights() { return lights_; }
  SimGameTravel& Travel() { return travel_; }
  SimGameClothes& Clothes() { return clothes_; }

  // [SECTION] Frames
  // One pass of the game's main loop: the display list starts anew, then the mouse read, the
  // world update, the HUD text flush, each through its call site exactly as the displacement
  // there says, then the device's EndScene and Present through whatever its virtual table
  // holds.
  void RunFrame();
  void RunFrames(int count);
  uint64_t FrameCount() const { return frames_; }
  void SetFrameTime(uint32_t milliseconds) { frameMs_ = milliseconds; }
  void ExecuteCallSite(HostAddr site, CallConv conv, HostAddr self = 0);
  // The call at site with stack arguments, as the game's code there makes it; what it left.
  CallResult ExecuteCallSite(HostAddr site, CallConv conv, HostAddr self, const std::vector<uint32_t>& words);
  // The game skips its HUD text flush in the frames to come (a loading screen, or a module
  // that took the site and calls nothing on): whatever hooks that call does not run.
  void SetHudFlushed(bool flushed) { hudFlushed_ = flushed; }
  // What the game's functions behind the redirected calls saw: their name and the stack
  // words, in order.
  struct GameCall {
    std::string function;
    HostAddr self;
    std::vector<uint32_t> words;
  };
  std::vector<GameCall> RedirectedCalls();
  // The answer of the audio code's may-the-radio-play check.
  void SetRadioMayPlay(bool mayPlay) { radioMayPlay_ = mayPlay; }
  // The game's audio step of a frame, after the world update: while its radio plays with CJ
  // on foot it asks its pause check (the radio stops on a no) and lets the ambience manager
  // stop the radio at its three places, each through its call site.
  void RunAudioStep();
  // Another plug-in of the family patched site before us, the cooperative way: the site now
  // calls its trampoline, which notes module in the call trace and calls whatever the site
  // called before. Returns the trampoline's address (executable, in that module's image).
  HostAddr HookSiteAsModule(HostAddr site, const std::string& module);
  // Another module loaded with an image of its own: size bytes from a fresh base, the first
  // codeSize of them code (execute-read), the rest data (read-write), all zeros; file is
  // the file it was loaded from. The test writes its code bytes (Memory().Poke) and
  // defines its functions at base + offset. Returns the base.
  HostAddr MapModuleImage(const std::string& name, const std::string& file, uint32_t size, uint32_t codeSize);
  // VirtualProtect of the page holding address fails from now on (a page the system or
  // another program keeps locked), or again succeeds.
  void RefuseProtect(HostAddr address);
  void AllowProtect(HostAddr address);

  // [SECTION] What the plug-in asked of the game
  Stats SeamStats();
  std::vector<std::string> Faults();
  void ClearFaults();
  int GameProcessCount() const { return gameProcessCount_; }
  int UpdateMouseCount() const { return updateMouseCount_; }
  // These records, the call trace, the code flushes and what the plug-in drew (Draw()).
  void ClearRecords();
  // The order in which things ran: the game's functions at the three call sites, other
  // modules' trampolines, and whatever a test notes from its own callbacks. Off until asked.
  void TraceCalls(bool on);
  void Note(std::string_view what);
  std::vector<std::string> CallTrace();
  std::vector<CodeFlush> CodeFlushes();

  // What would crash the real game. Inside the plug-in's fault guard the guard gets it
  // (an access violation at OurInstruction); elsewhere it is recorded in Faults().
  void Fault(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // The same with the code and the instruction's address the system would report.
  void RaiseFault(uint32_t code, HostAddr instruction, const std::string& what);

 private:
  struct Function {
    CallConv conv;
    HostFunction function;
    std::string name;
    std::vector<uint8_t> prologue;
  };
  void MapImage();
  CallResult Execute(HostAddr address, CallConv conv, HostAddr self, const std::vector<uint32_t>& words, int depth);
  CallResult RunCode(HostAddr address, CallConv conv, HostAddr self, const std::vector<uint32_t>& words, int depth);
  CallResult Run(const Function& function, CallConv conv, HostAddr self, const std::vector<uint32_t>& words);
  CallResult Run(const Function& function, CallConv conv, HostAddr self, const uint32_t* words, uint32_t count);
  void WrongConvention(const Function& function, CallConv conv);
  // Held by shared pointer: the seam's per-thread cache keeps a plain pointer to a function,
  // which must outlive its being defined anew at the same address.
  using FunctionRef = std::shared_ptr<const Function>;
  void DefineGameFunctions();
  void PlaceGameRecords();
  static CallConv SiteConvention(HostAddr site);

  static inline std::atomic<SimGame*> current_{nullptr};
  [[noreturn]] static void NoGame();
  Options options_;
  mutable std::mutex mutex_;  // memory, functions, records; never held across a call
  SimMemory memory_;
  std::map<HostAddr, FunctionRef> functions_;
  // Functions defined anew at an address they had before: kept while the game lives, since
  // a call on another thread may still be running the old one.
  std::vector<FunctionRef> retired_;
  // Moves on whenever a function is defined: what a thread cached about the functions stays
  // good while it is the same (the seam keeps a few found functions per thread).
  std::atomic<uint64_t> functionsGeneration_{0};
  // The threads that used the seam; each writes its own record only.
  std::vector<std::unique_ptr<SeamThread>> seamThreads_;
  SeamThread& ThisThread();
  SeamThread& JoinSeam();
  // SeamCall, inline in the seam's own call (CallHost).
  friend CallResult CallHost(HostAddr function, CallConv conv, HostAddr self, const uint32_t* words, uint32_t count);
  CallResult Call(HostAddr function, CallConv conv, HostAddr self, const uint32_t* words, uint32_t count);
  // A call the thread's cache of functions could not answer.
  CallResult CallUncached(HostAddr function, CallConv conv, HostAddr self, const uint32_t* words, uint32_t count);
  // Memory as a thread's own cache of pages finds it: the bytes of the page holding address
  // when they may be read (or written), else null; valid within that page until the pages
  // change. What a read or write must check, without the lock.
  // Peek and Poke: the game's own hands, anywhere committed.
  enum class Access { Read, Write, Peek, Poke };
  static bool Writes(Access access) { return access == Access::Write || access == Access::Poke; }
  uint8_t* ThreadPage(HostAddr address, Access access);
  // The page into the thread's cache, under the lock: null where nothing is committed.
  uint8_t* FindPage(HostAddr address, Access access);
  // Copies into or out of memory, checked as access says, without counting.
  bool Transfer(HostAddr address, void* data, uint32_t count, Access access);
  bool TransferUncached(HostAddr address, void* data, uint32_t count, Access access);
  void AccessFaulted(HostAddr address, void* out, uint32_t count, Access access);
  const uint64_t id_;  // tells this game from earlier ones in a thread's cache
  std::map<const void*, HostAddr> codeByKey_;
  HostAddr nextCode_ = Layout::PluginBegin;
  // The threads' stacks, handed out in order, one to each thread that asks for a block.
  std::unique_ptr<SimStack[]> stacks_;
  std::atomic<uint32_t> stacksHanded_{0};
  // The rest of the range, for a thread past the stacks or a block its stack cannot hold:
  // (base, length) by address, in a vector reserved once, under the lock.
  std::vector<std::pair<HostAddr, uint32_t>> scratch_;
  HostAddr SharedScratch(uint32_t size);
  HostAddr ScratchElsewhere(SeamThread& thread, uint32_t size);
  void FillScratch(HostAddr at, const void* content, uint32_t length);
  HostAddr nextCodeHeap_ = Layout::CodeHeapBegin;
  std::map<HostAddr, uint32_t> codeBlocks_;
  struct LastingText {
    HostAddr address;
    uint32_t capacity;
  };
  std::map<const char*, LastingText> lastingTexts_;
  HostAddr nextLastingText_ = Layout::PluginDataBegin;
  HostAddr heapTop_ = Layout::HeapBegin;
  HostAddr moduleBase_ = HostAddress::ImageBase;
  Stats stats_;
  std::vector<std::string> faults_;

  SimProcess process_{options_.gameDir, options_.userDir};
  SimClock clock_;
  SimKernel kernel_{*this};
  SimAudio audio_{*this};
  HostAddr windowHandle_ = 0x00010042;
  SimInput input_{*this, windowHandle_};
  SimWorld world_{*this};
  SimDraw draw_{*this};
  SimDevice device_{*this};
  SimScript script_{*this};
  SimGameScript gameScript_{*this};
  SimTextures textures_{this};
  SimUser32 user32_{*this};
  SimGameAnimation animation_{*this};
  SimCamera camera_{*this};
  SimCharAnimations charAnimations_{*this};
  SimGameWeather weather_{*this};
  SimRenderWare renderWare_{*this};
  SimLights lights_{*this};
  SimGameTravel travel_{*this};
  SimGameClothes clothes_{*this};
  HostAddr windowRecord_ = 0;
  HostAddr pad_ = 0;

  std::atomic<uint64_t> frames_{0};
  uint32_t frameMs_ = 33;
  std::atomic<bool> hudFlushed_{true};
  std::atomic<bool> radioMayPlay_{false};
  std::vector<GameCall> redirectedCalls_;
  int gameProcessCount_ = 0;
  int updateMouseCount_ = 0;
  bool tracing_ = false;
  std::vector<std::string> trace_;
  std::vector<CodeFlush> flushes_;
  std::vector<uint32_t> refusedPages_;
  HostAddr nextModuleCode_ = Layout::ModulesBegin;
  HostAddr nextImage_ = Layout::ImagesBegin;
};

const char* ConvName(CallConv conv);

}  // namespace sim
