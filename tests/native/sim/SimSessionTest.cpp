// What a session's script changes besides the player's hands, as the runner plays it when its
// frame ends: the world the plug-in reads, the files other programs hold, the exports other
// modules call, and what the runner says when a change cannot be made.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "host/HostTable.h"
#include "host/Platform.h"
#include "host/ScriptCommand.h"
#include "sim/SimExports.h"
#include "sim/SimGame.h"
#include "sim/SimGameWatch.h"
#include "sim/SimSession.h"
#include "tests/native/GameFixtures.h"
#include "tests/native/ProcessState.h"
#include "tests/native/TestSupport.h"

namespace {

using testsupport::InFolder;
using testsupport::TempDir;

// Runs frames, playing each line that ends a frame as the runner does; what the runner said.
std::vector<std::string> PlayOn(sim::SimGame& game, int frames, void* plugin = nullptr) {
  // Runs a frame first and then plays the lines that frame left, so a change is in the world
  // before the next frame. An empty answer means the runner had nothing to report, so a wholly
  // successful run returns an empty list.
  std::vector<std::string> said;
  for (int i = 0; i < frames; ++i) {
    game.RunFrame();
    for (const sim::InputEvent& line : game.Input().TakeFrameEnds()) {
      const std::string words = sim::SimSession::PlayFrameEnd(game, plugin, line);
      if (!words.empty()) said.push_back(words);
    }
  }
  return said;
}

// Plays script from the game's next frame on, for frames frames.
std::vector<std::string> SimSessionPlay(sim::SimGame& game, const std::string& script, int frames, void* plugin = nullptr) {
  std::string error;
  // A script that fails to load is reported without stopping, so the frames still run and the
  // callers' own checks follow.
  EXPECT_TRUE(game.Input().LoadScript(script, error)) << error;
  return PlayOn(game, frames, plugin);
}

// Both audio questions go out with the same argument, 4, so the rows differ by opcode alone.
bool AudioAnswers(uint16_t opcode) {
  return ScriptCommand::Run(opcode, {ScriptArg::Int(4)});
}

// One script and the condition it must bring about. The condition is asked twice, and has to be
// false after two frames and true after five.
struct WorldRow {
  const char* name;
  const char* script;
  std::function<bool(sim::SimGame&)> holds;
};

// A value the game already starts with would fail the first check, so each row sets something
// different from the start. A row's last line must be played within five frames, as the one
// numbered 4 is.
const WorldRow kWorld[] = {
    {"money", "2 world money 250", [](sim::SimGame& g) { return g.GameScript().Money() == 250; }},
    {"money owed", "2 world money -40", [](sim::SimGame& g) { return g.GameScript().Money() == -40; }},
    {"health", "2 world health 50.5", [](sim::SimGame& g) { return g.World().PlayerHealth() == 50.5f; }},
    {"wanted", "2 world wanted 3", [](sim::SimGame& g) { return g.GameScript().WantedLevel() == 3; }},
    {"place", "2 world place 100 -200 15", [](sim::SimGame& g) {
       // Starting from zeros, a position that was never written cannot pass for 100, -200, 15.
       float x = 0, y = 0, z = 0;
       g.World().EntityPosition(g.World().PlayerPed(), x, y, z);
       return x == 100.0f && y == -200.0f && z == 15.0f;
     }},
    {"audio loaded", "2 world audio loaded", [](sim::SimGame&) {
       // Asking both questions keeps loaded apart from finished: audio that has already ended
       // would fail this row.
       return AudioAnswers(HostOpcode::HasMissionAudioLoaded) && !AudioAnswers(HostOpcode::HasMissionAudioFinished);
     }},
    {"audio finished", "2 world audio loaded\n4 world audio finished", [](sim::SimGame&) {
       return AudioAnswers(HostOpcode::HasMissionAudioLoaded) && AudioAnswers(HostOpcode::HasMissionAudioFinished);
     }},
};

class SessionWorld : public ::testing::TestWithParam<WorldRow> {};

TEST_P(SessionWorld, ReachesWhatThePluginReadsOnceItsFrameEnds) {
  sim::SimGame game;
  EXPECT_TRUE(SimSessionPlay(game, GetParam().script, 2).empty());
  EXPECT_FALSE(GetParam().holds(game)) << "not before the line's frame has ended";
  // Carries on with the script already loaded; loading it again would start its frame numbers
  // afresh.
  EXPECT_TRUE(PlayOn(game, 3).empty());
  EXPECT_TRUE(GetParam().holds(game));
}

INSTANTIATE_TEST_SUITE_P(Table, SessionWorld, ::testing::ValuesIn(kWorld), testsupport::RowName<WorldRow>);

// A crew member as the city services make one: a car, and its driver got out where given.
int32_t CrewAt(sim::SimGame& game, float x, float y) {
  // The locals carry handles between the two commands: the first puts the car in local 0, which
  // the second reads as its vehicle, and the second puts the driver in local 1.
  ScriptLocals locals;
  ScriptCommand::Run(HostOpcode::CreateCar,
                     {ScriptArg::Int(448), ScriptArg::Float(x), ScriptArg::Float(y), ScriptArg::Float(13.0f),
                      ScriptArg::Local(0)},
                     &locals);
  ScriptCommand::Run(HostOpcode::CreateCharInsideCar,
                     {ScriptArg::Int(locals.Int(0)), ScriptArg::Int(4), ScriptArg::Int(155), ScriptArg::Local(1)}, &locals);
  const int32_t handle = locals.Int(1);
  game.GameScript().SeatChar(handle, 0);
  game.GameScript().MoveChar(handle, x, y, 13.0f);
  return handle;
}

// A handle that isn't in the list also gives false, so a false answer alone does not prove that
// the character exists. A true one shows that the dead stay listed.
bool Dead(sim::SimGame& game, int32_t handle) {
  for (const sim::SimScriptChar& c : game.GameScript().Chars()) {
    if (c.handle == handle) return c.dead;
  }
  return false;
}

TEST(SessionWorld, KillCrewKillsTheNearestLivingCrewMember) {
  sim::SimGame game;
  game.World().SetPlayerPosition(0.0f, 0.0f, 13.0f);
  // The farther one, 60 away against 8, is made first, so choosing by order of creation would kill
  // the wrong one.
  const int32_t far = CrewAt(game, 60.0f, 0.0f);
  const int32_t near = CrewAt(game, 0.0f, -8.0f);
  EXPECT_TRUE(SimSessionPlay(game, "1 world kill crew", 3).empty());
  EXPECT_TRUE(Dead(game, near));
  EXPECT_FALSE(Dead(game, far));
  // The next one passes over the dead.
  EXPECT_TRUE(SimSessionPlay(game, "1 world kill crew", 3).empty());
  EXPECT_TRUE(Dead(game, far));
  // With both dead the line changes nothing, and the runner says so exactly once.
  EXPECT_EQ(SimSessionPlay(game, "1 world kill crew", 3), std::vector<std::string>{"no crew member to kill"});
}

TEST(SessionFiles, AFileHeldCannotBeOpenedUntilLetGo) {
  TempDir dir;
  sim::Options options = InFolder(dir);
  // The trailing slash matters, because file names are appended to this folder as they stand.
  options.userDir = dir / "user/";
  std::filesystem::create_directories(options.userDir);
  testsupport::WriteFile(options.userDir + "ostrelle-phone.dat", "kept");
  testsupport::WriteFile(dir / "ostrelle-phone.ini", "[Phone]\n");
  sim::SimGame game(options);
  // The script gives bare file names, though one file lies in the user folder and the other in the
  // game's. The line numbered 4 is beyond these three frames, so both files are still held at the
  // checks below; the next three frames reach it.
  SimSessionPlay(game, "1 file unreadable ostrelle-phone.dat\n1 file unreadable ostrelle-phone.ini\n"
             "4 file readable ostrelle-phone.ini",
       3);
  EXPECT_TRUE(game.Process().IsFileHeld(options.userDir + "ostrelle-phone.dat")) << "the user folder's own file";
  EXPECT_TRUE(game.Process().IsFileHeld(dir / "ostrelle-phone.ini"));
  EXPECT_EQ(Platform::OpenFile(dir / "ostrelle-phone.ini", "rb"), nullptr);
  PlayOn(game, 3);
  EXPECT_FALSE(game.Process().IsFileHeld(dir / "ostrelle-phone.ini"));
  // Letting one file go leaves the other held.
  EXPECT_TRUE(game.Process().IsFileHeld(options.userDir + "ostrelle-phone.dat"));
}

// Another module's calls, through the library's own symbols, before the phone or the trainer
// has started: each answers as its header promises for that moment.
struct ExportRow {
  // The call is an export's name followed by its arguments, parted by spaces. The answer is
  // "returned" where no value comes back, otherwise "answered" and the number.
  const char* name;
  const char* call;
  const char* answer;
};

const ExportRow kExports[] = {
    {"phone_open", "OstrellePhoneOpen", "returned"},
    {"trainer_count", "OstrelleTrainerActionCount", "answered 0"},
    {"trainer_state", "OstrelleTrainerActionState 3", "answered -1"},
    {"route_remaining", "HoltmereRadar3DGetRouteRemaining", "answered -1"},
    {"owns_navigation", "HoltmereRadar3DOwnsNavigation", "answered 0"},
    {"map_project", "OstrelleRadarPhoneMapProject 1 2 3", "answered 0"},
};

class SessionExports : public ::testing::TestWithParam<ExportRow> {};

TEST_P(SessionExports, AnswerAsAnotherModuleHearsThem) {
  const ExportRow row = GetParam();
  OSTRELLE_IN_RESET_PROCESS([row] {
    sim::SimGame game;
    // A null path gives a handle to the running program itself, so the exports are looked up among
    // the symbols of the test's own process.
    void* library = dlopen(nullptr, RTLD_NOW);
    EXPECT_EQ(sim::SimExports::Call(library, row.call), row.answer);
  });
}

INSTANTIATE_TEST_SUITE_P(Table, SessionExports, ::testing::ValuesIn(kExports), testsupport::RowName<ExportRow>);

// Neither call has a library to look in, yet the words differ: a known name is reported as not
// exported, while a name outside the family is refused.
TEST(SessionExports, ALineSaysTheCallAndItsAnswerAndAMissingExportIsSaid) {
  sim::SimGame game;
  EXPECT_EQ(SimSessionPlay(game, "1 export OstrelleTrainerOpen", 3, nullptr),
            std::vector<std::string>{"export OstrelleTrainerOpen: not exported by the plug-in"});
  EXPECT_EQ(sim::SimExports::Call(nullptr, "OstrelleNothing"), "refused: no export OstrelleNothing in the plug-in's family");
}

}  // namespace

namespace {

// What the runner's --print-game prints: each thing the game was asked, once, with its frame.
TEST(GameWatch, TellsEachCommandAndWhatItMadeOnce) {
  sim::SimGame game;
  sim::SimGameWatch watch(game);
  game.RunFrames(2);
  // Frames that pass without a command leave nothing to tell.
  EXPECT_TRUE(watch.Take(1).empty());
  CrewAt(game, 5.0f, 0.0f);
  // The commands come first, then what they made. The 100 in the second command is the car's
  // handle, read from local 0. Seating and moving the driver go straight to the game's script
  // state, not through a command, and add no line.
  EXPECT_EQ(watch.Take(2), (std::vector<std::string>{
                               "frame 2: script 00A5(448, 5, 0, 13, L0)",
                               "frame 2: script 0129(100, 4, 155, L1)",
                               "frame 2: vehicle made - model 448, handle 100",
                               "frame 2: character made - model 155, handle 1000",
                           }));
  // The frame number is the same as before, so the list is empty because the entries were already
  // taken.
  EXPECT_TRUE(watch.Take(2).empty()) << "nothing is told twice";
}

}  // namespace
