// The simulated game wires its parts: the construction that maps the executable's image,
// defines the game's functions and installs each twin, and the frames that drive them. The
// seam's memory, calls, scratch and code, and the records of what the plug-in asked, are
// parts of their own (SimGameMemory, SimGameCalls, SimGameScratch, SimGameCode,
// SimGameRecords), sharing SimGameParts.h.
//
// Index
//   [SECTION] Construction and the executable's identity
//   [SECTION] Frames
#include "sim/SimGame.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "sim/SimGameParts.h"

namespace sim {
namespace {

std::atomic<uint64_t> g_games{0};

}  // namespace

// [SECTION] Construction and the executable's identity

SimGame::SimGame(Options options) : options_(std::move(options)), id_(g_games.fetch_add(1) + 1) {
  SimGame* expected = nullptr;
  if (!current_.compare_exchange_strong(expected, this)) {
    std::fprintf(stderr, "sim: a second simulated game while one exists\n");
    std::abort();
  }
  scratch_.reserve(parts::kScratchBlocks);
  stacks_ = std::make_unique<SimStack[]>(parts::kThreadStacks);
  for (uint32_t i = 0; i < parts::kThreadStacks; ++i) {
    stacks_[i].Place(Layout::ScratchBegin + i * parts::kThreadStackSize, parts::kThreadStackSize);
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

// [SECTION] Frames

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

}  // namespace sim
