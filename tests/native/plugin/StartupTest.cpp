// Whole start-ups of the plug-in in the simulated game: each row is a game process of its
// own in which the loader maps the plug-in, its threads run to their end and frames follow.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>

#include "data/TonePlayer.h"
#include "host/CooperativeCallHook.h"
#include "plugin/Startup.h"
#include "phone/shell/ShellGlobals.h"
#include "host/DeviceHooks.h"
#include "host/GameProcessEvent.h"
#include "radar3d/DeviceSteps.h"
#include "radar3d/MapsSetup.h"
#include "sim/SimAudio.h"
#include "sim/SimGame.h"
#include "tests/native/TestSupport.h"

// The scenario table names only what each row changes; GCC 12 warns about the members a
// designated initializer leaves to their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

using testsupport::LogMessages;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

const char* const kVersion = "ostrelle-phone 0.2.0";
const char* const kMapsOff = "maps: the Maps app is off ([Features] Maps=0) - no map drawn";
const char* const kNoTiles = "maps: no tile set beside the game (Ostrelle-radar-tiles) - the Maps app has no map";
const char* const kTilesFound = "maps: tile set found; the phone's map draws from it";
const char* const kTrainerStarting = "trainer: the phone's own trainer starting";
const char* const kTrainerCapture = "Input capture: mouse 1, cursor warp 1, cursor confinement 1";
const char* const kDeviceHooks = "game: device hooks installed (end of scene, present, reset)";
const char* const kTrainerHooks = "Trainer render/input hooks installed; live DFF/TXD preview enabled";

struct Module {
  std::string name;
  std::vector<std::string> exports;
};

struct Scenario {
  const char* name;
  sim::Build build = sim::Build::Compact;
  std::vector<Module> modules;
  std::string settings;        // ostrelle-phone.ini written before the start, when not empty
  std::string tileFolder;      // a folder made beside the game, when not empty
  std::function<void(sim::SimGame&)> arrange;
  std::optional<std::vector<std::string>> wholeLog;  // the log, line for line
  std::vector<std::string> lines;   // lines that must be in the log, in this order
  std::vector<std::string> absent;  // beginnings no line of the log may have
  bool hooks = true;                // the frame and HUD calls reach the plug-in
  bool phoneRuns = true;            // the frame hook calls the phone's callbacks
  bool deviceHooks = true;          // the device's table leads through the plug-in's hooks
  bool map = false;                 // the radar's steps are at the device's Present and Reset
  bool trainer = true;              // the trainer's tick runs from the game-process event
};

char g_export;

const Scenario kScenarios[] = {
    // The trainer makes no multiplayer check of its own.
    {.name = "a multiplayer client",
     .modules = {{"samp.dll", {}}},
     .wholeLog = std::vector<std::string>{kTrainerStarting, kVersion,
                                          "phone: multiplayer - the server's phone is in charge, standing down",
                                          testsupport::kNoTravelDestinations, kTrainerCapture, kDeviceHooks,
                                          kTrainerHooks},
     .hooks = false},
    {.name = "the other multiplayer client",
     .modules = {{"DRMP.DLL", {}}},
     .wholeLog = std::vector<std::string>{kTrainerStarting, kVersion,
                                          "phone: multiplayer - the server's phone is in charge, standing down",
                                          testsupport::kNoTravelDestinations, kTrainerCapture, kDeviceHooks,
                                          kTrainerHooks},
     .hooks = false},
    {.name = "an unsupported executable",
     .build = sim::Build::Foreign,
     .wholeLog =
         std::vector<std::string>{
             kTrainerStarting, "Unsupported game layout; trainer disabled", kVersion,
             "game: this is not San Andreas 1.0 US (probe 90909090) - standing down, nothing patched",
             "phone: unsupported executable - standing down"},
     .hooks = false,
     .trainer = false},
    {.name = "the Maps app switched off",
     .settings = "[Features]\r\nMaps=0\r\n",
     .tileFolder = "Ostrelle-radar-tiles",
     .lines = {kMapsOff},
     .absent = {"maps: no tile set", "maps: tile set found"}},
    {.name = "the standalone radar draws the map",
     .modules = {{"ostrelle-radar.asi", {"OstrelleRadarPhoneMap"}}},
     .tileFolder = "Ostrelle-radar-tiles",
     .lines = {"maps: ostrelle-radar.asi is installed - it draws the Maps app's map"},
     .absent = {"maps: no tile set", "maps: tile set found"}},
    {.name = "the standalone radar without the phone's map",
     .modules = {{"ostrelle-radar.asi", {"OstrelleRadarLuaDraw"}}},
     .lines = {"maps: ostrelle-radar.asi is installed but cannot draw the phone's map - the phone draws it", kNoTiles}},
    {.name = "a tile folder",
     .tileFolder = "Ostrelle-radar-tiles",
     .lines = {kTrainerStarting, "game: cooperative frame hook installed", "game: cooperative HUD hook installed",
               kDeviceHooks, kTilesFound},
     .map = true},
    {.name = "the family's older tile folder", .tileFolder = "holtmere-radar3d-tiles", .lines = {kTilesFound}, .map = true},
    {.name = "no tile folder", .lines = {kNoTiles}},
    {.name = "a tile folder and a device table that cannot be opened",
     .tileFolder = "Ostrelle-radar-tiles",
     .arrange = [](sim::SimGame& game) { game.RefuseProtect(sim::Layout::D3d9Vtable); },
     .lines = {"game: device hooks not installed - its table cannot be opened", "maps: presentation hook failed",
               "D3D hooks could not be installed"},
     .absent = {"maps: tile set found"},
     .deviceHooks = false},
    {.name = "a sibling that keeps the frame site",
     .arrange = [](sim::SimGame& game) { game.Kernel().HoldMutexAsModule("Local\\HOLTMERE.FrameHook"); },
     .lines = {"Frame call site kept by another module past 5000 ms; trainer disabled",
               "game: timed out waiting to install the cooperative frame hook",
               "phone: frame hook unavailable - standing down"},
     .absent = {"game: cooperative HUD hook installed"},
     .hooks = false,
     .trainer = false},
    {.name = "a sibling that keeps the HUD site",
     .arrange = [](sim::SimGame& game) { game.Kernel().HoldMutexAsModule("Local\\HOLTMERE.HudDrawHook"); },
     .lines = {"game: cooperative frame hook installed", "game: timed out waiting to install the cooperative HUD hook",
               "phone: HUD hook unavailable - standing down"},
     .hooks = false,
     .phoneRuns = false},
};

void PrintTo(const Scenario& s, std::ostream* out) { *out << s.name; }

void Play(const Scenario& s) {
  TempDir dir;
  sim::SimGame game({s.build, dir.Path(), {}});
  for (const Module& module : s.modules) {
    std::map<std::string, void*> exports;
    for (const std::string& name : module.exports) exports[name] = &g_export;
    game.Process().LoadModule(module.name, exports);
  }
  if (!s.settings.empty()) WriteFile(dir / "ostrelle-phone.ini", s.settings);
  if (!s.tileFolder.empty()) std::filesystem::create_directory(dir / s.tileFolder);
  if (s.arrange) s.arrange(game);
  const HostAddr gameProcess = game.CallTarget(HostAddress::CallSiteGameProcess);
  const HostAddr drawFonts = game.CallTarget(HostAddress::CallSiteDrawFonts);
  const HostAddr present = game.Device().Method(HostAddress::DeviceVtablePresent);
  const HostAddr reset = game.Device().Method(HostAddress::DeviceVtableReset);

  ProcessAttach();
  game.Clock().JoinThreads();
  game.RunFrames(3);
  game.Device().Reset();

  const std::vector<std::string> log = testsupport::GameLog(dir);
  if (s.wholeLog) {
    EXPECT_EQ(log, *s.wholeLog);
  }
  EXPECT_TRUE(testsupport::LogHasInOrder(log, s.lines)) << ::testing::PrintToString(log);
  for (const std::string& beginning : s.absent) {
    EXPECT_TRUE(std::none_of(log.begin(), log.end(), [&](const std::string& l) { return l.rfind(beginning, 0) == 0; }))
        << beginning;
  }

  if (s.wholeLog && !s.trainer) {
    // Standing down before anything was patched: the game's memory is as it was.
    const sim::Stats stats = game.SeamStats();
    EXPECT_EQ(stats.writes, 0u);
    EXPECT_EQ(stats.atomicWrites, 0u);
  }
  const bool phoneFrameHooked = s.hooks || !s.phoneRuns;
  const HostAddr frameTarget = game.CallTarget(HostAddress::CallSiteGameProcess);
  const bool hudHooked = game.CallTarget(HostAddress::CallSiteDrawFonts) != drawFonts;
  EXPECT_EQ(hudHooked, s.hooks);
  EXPECT_EQ(Host::FrameHookSite().installed.load(), phoneFrameHooked);
  EXPECT_EQ(GameProcessEvent::Site().installed.load(), s.trainer);
  if (phoneFrameHooked) {
    EXPECT_EQ(frameTarget, HostMem::CodeAddress(Host::FrameTrampoline));
    // Installed first, the trainer's event is what the phone's hook chains onto.
    EXPECT_EQ(Host::FrameHookSite().previous.load(),
              s.trainer ? HostMem::CodeAddress(GameProcessEvent::Trampoline) : gameProcess);
    const CooperativeCallHook::Site& frame = Host::FrameHookSite();
    EXPECT_EQ(frame.before.load() != nullptr, s.phoneRuns);
    EXPECT_EQ(frame.after.load() != nullptr, s.phoneRuns);
  } else {
    EXPECT_EQ(frameTarget, s.trainer ? HostMem::CodeAddress(GameProcessEvent::Trampoline) : gameProcess);
  }
  // The trainer's first tick shows its welcome.
  EXPECT_EQ(game.Draw().ShownMessages().size(), s.trainer ? 1u : 0u);
  // Whoever is hooked, the game's own work runs every frame.
  EXPECT_EQ(game.GameProcessCount(), 3);
  EXPECT_EQ(game.Draw().DrawFontsCount(), 3);
  EXPECT_EQ(game.Device().PresentCount(), 3);
  EXPECT_EQ(game.Device().ResetCount(), 1);

  // The game device's moments are there whenever the phone or the trainer runs; the radar
  // and the trainer only add their steps to them.
  const bool deviceHooked = ((s.hooks && s.phoneRuns) || s.trainer) && s.deviceHooks;
  EXPECT_EQ(game.Device().Method(HostAddress::DeviceVtablePresent) != present, deviceHooked);
  EXPECT_EQ(game.Device().Method(HostAddress::DeviceVtableReset) != reset, deviceHooked);
  EXPECT_EQ(game.Device().EndSceneCount(), 3);
  EXPECT_EQ(radar3d::MapAvailable(), s.map);
  EXPECT_EQ(DeviceHooks::Has(DeviceHooks::Moment::Present, radar3d::PresentStep), s.map);
  EXPECT_EQ(DeviceHooks::Has(DeviceHooks::Moment::Lost, radar3d::LostStep), s.map);
  const std::vector<std::string> faults = game.Faults();
  EXPECT_TRUE(faults.empty()) << faults.front();
}

class Startup : public ::testing::TestWithParam<Scenario> {};

// Fresh game processes stay where a session starts the whole plug-in (its start-up, the trainer's
// hooks, the maps thread).
TEST_P(Startup, PlaysOut) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([&] { Play(GetParam()); });
}

INSTANTIATE_TEST_SUITE_P(Scenarios, Startup, ::testing::ValuesIn(kScenarios), testsupport::RowName<Scenario>);

TEST(Startup, CopiesTheSettingsIntoTheShell) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    TempDir dir;
    sim::SimGame game({sim::Build::Compact, dir.Path(), {}});
    WriteFile(dir / "ostrelle-phone.ini", "[Phone]\r\nKey=0x74\r\nHeight=0.5\r\nSide=Left\r\n[Look]\r\nAccent=FF112233\r\n");
    ProcessAttach();
    game.Clock().JoinThreads();
    const ShellGlobals& shell = Shell();
    EXPECT_EQ(shell.phoneKey, 0x74);
    EXPECT_EQ(shell.phoneHeight, 0.5f);
    EXPECT_FALSE(shell.phoneOnRight);
    EXPECT_EQ(shell.theme.accent, 0xFF112233u);
    EXPECT_EQ(GameFolder(), dir.Path());
    EXPECT_TRUE(testsupport::LogHasInOrder(LogMessages(dir / "ostrelle-phone.log"), {"phone: key 116, height 0.50, left side"}));

    // The tone player reads a relative .wav from the game folder.
    std::string wave = "RIFF";
    const auto put32 = [&wave](uint32_t v) { wave.append(reinterpret_cast<const char*>(&v), 4); };
    put32(36 + 4);
    wave += "WAVEfmt ";
    put32(16);
    put32(0x00010001);  // PCM, one channel
    put32(22050);
    put32(44100);
    put32(0x00100002);  // block align 2, 16 bits
    wave += "data";
    put32(4);
    put32(0x10001000);
    std::filesystem::create_directory(dir / "ringtones");
    WriteFile(dir / "ringtones/mine.wav", wave);
    TonePlayer::Play("ringtones\\mine.wav", false);
    EXPECT_EQ(game.Audio().WaveImagePlays().size(), 1u);
  });
}

TEST(Startup, ShellStartsWithTheSettingsDefaults) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    const ShellGlobals& shell = Shell();
    EXPECT_EQ(shell.phoneKey, 80);
    EXPECT_EQ(shell.phoneHeight, 0.78f);
    EXPECT_TRUE(shell.phoneOnRight);
    EXPECT_EQ(shell.theme.red, 0xFFB4191Du);
    EXPECT_EQ(shell.openRequested.load(), 0u);
  });
}

TEST(Startup, AnOpenRequestIsPostedFromAnyThreadEvenAfterAStandDown) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    TempDir dir;
    sim::SimGame game({sim::Build::Compact, dir.Path(), {}});
    game.Process().LoadModule("samp.dll");
    ProcessAttach();
    game.Clock().JoinThreads();
    game.Clock().AdvanceClock(1234);
    std::thread([] { OstrellePhoneOpen(); }).join();
    EXPECT_EQ(Shell().openRequested.load(), 1u);
    EXPECT_EQ(Shell().openRequestTick.load(), game.Clock().Ticks());
    EXPECT_EQ(LogMessages(dir / "ostrelle-phone.log").back(), "phone: asked to open by another mod");
    // Posting takes nothing from the game: its memory is untouched.
    EXPECT_EQ(game.SeamStats().writes, 0u);
  });
}

}  // namespace

namespace {

// The game makes its device after our start-up: the device's moments are hooked at the
// first frame that finds it.
TEST(Startup, HooksTheDeviceAtTheFirstFrameThatHasOne) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    TempDir dir;
    sim::Options options;
    options.gameDir = dir.Path();
    options.device = false;
    sim::SimGame game(options);
    ProcessAttach();
    game.Clock().JoinThreads();
    game.RunFrames(2);
    EXPECT_EQ(DeviceHooks::CurrentStatus(), DeviceHooks::Status::NotYet);
    game.Device().Create();
    const HostAddr endScene = game.Device().Method(HostAddress::DeviceVtableEndScene);
    game.RunFrame();
    EXPECT_EQ(DeviceHooks::CurrentStatus(), DeviceHooks::Status::Installed);
    EXPECT_NE(game.Device().Method(HostAddress::DeviceVtableEndScene), endScene);
    EXPECT_TRUE(testsupport::LogHasInOrder(LogMessages(dir / "ostrelle-phone.log"),
                                {"game: device hooks installed (end of scene, present, reset)"}));
    EXPECT_TRUE(game.Faults().empty());
  });
}

}  // namespace
