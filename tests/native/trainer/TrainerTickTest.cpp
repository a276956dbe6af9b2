// The trainer's tick in the simulated game: its stages in order under the fault guard, and
// what one fault does: both log lines, the message, and no stage for the rest of the run.
// Each test is a game process of its own; stages are swapped in the section table for
// ones that note that they ran or that fault.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "sim/SimGame.h"
#include "tests/native/GameFixtures.h"
#include "tests/native/TestSupport.h"
#include "trainer/TrainerStartup.h"
#include "trainer/TrainerTick.h"
#include "trainer/menu/TrainerMenu.h"

using testsupport::InFolder;
using testsupport::LogMessages;
using testsupport::PointerText;
using testsupport::TempDir;

namespace {

const char* const kTrainerTickWelcome = "Ostrelle Trainer loaded - press ALT+Z (F5-F8 play, F9 stop)";
const char* const kBackgroundError = "Ostrelle Trainer: disabled after a background error. Please restart the game.";
const char* const kInternalError = "Ostrelle Trainer: disabled after an internal error. Please restart the game.";
const char* const kDisabled = "Trainer disabled after runtime fault; restart required.";

// The stages that ran, each as the stage name it found set.
std::vector<std::string> g_ran;
void NoteStage() { g_ran.push_back(TrainerStage); }

void TravelThatFaults() {
  NoteStage();
  HostCall::Cdecl<void>(sim::Layout::FaultingFunction);
}
void TravelThatThrows() {
  NoteStage();
  throw std::runtime_error("travel");
}
void DrawThatFaults() { HostCall::Cdecl<void>(sim::Layout::FaultingFunction); }

// A started trainer in a game of its own, every stage noting that it ran, after its first
// tick (the welcome shows undisturbed).
struct Trainer {
  TempDir dir;
  sim::SimGame game{InFolder(dir)};
  size_t startLines = 0;

  Trainer() {
    for (TrainerStageStep& stage : TrainerSectionTable().stages) stage.run = NoteStage;
    ::TrainerStartup::Start();
    game.SetFrameTime(100);
    game.RunFrame();  // the first tick: the welcome, and the hooks are made
    startLines = LogMessages(dir / "ostrelle-phone.log").size();
    g_ran.clear();
  }
  TrainerStageStep& Stage(const char* name) {
    for (TrainerStageStep& stage : TrainerSectionTable().stages) {
      if (std::string(stage.name) == name) return stage;
    }
    ADD_FAILURE() << "no stage " << name;
    return TrainerSectionTable().stages[0];
  }
  std::vector<std::string> NewLines() const {
    std::vector<std::string> lines = LogMessages(dir / "ostrelle-phone.log");
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(startLines));
    return lines;
  }
  std::vector<std::string> ShownTexts() {
    std::vector<std::string> texts;
    for (const sim::ShownMessage& message : game.Draw().ShownMessages()) texts.push_back(message.text);
    return texts;
  }
};

// Fresh game processes stay where the trainer's singletons, built once a run, and the hooks it
// patches into the game's code last as long as the process.
TEST(TrainerTick, EveryTickRunsTheStagesInOrderEachUnderItsName) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    Trainer t;
    t.game.RunFrames(2);
    // The menu is closed: its icons wait.
    const std::vector<std::string> tick = {"action initialization", "action binding", "autowalk", "model preview",
                                           "animation update", "travel", "persistent effects and skin change"};
    std::vector<std::string> twice = tick;
    twice.insert(twice.end(), tick.begin(), tick.end());
    EXPECT_EQ(g_ran, twice);
    EXPECT_EQ(t.ShownTexts(), std::vector<std::string>{kTrainerTickWelcome});
    EXPECT_TRUE(t.NewLines().empty());
  });
}

TEST(TrainerTick, AFaultInTravelIsReportedDisablesTheTrainerAndNoStageRunsAfterIt) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    Trainer t;
    t.Stage("travel").run = TravelThatFaults;
    t.game.RunFrames(4);
    EXPECT_EQ(t.NewLines(), (std::vector<std::string>{"Runtime fault: stage=travel code=0xC0000005 address=" +
                                                          PointerText(sim::Layout::FaultingInstruction),
                                                      kDisabled}));
    // The tick of the fault stopped at travel; later ticks run nothing.
    const std::vector<std::string> ran = {"action initialization", "action binding", "autowalk", "model preview",
                                          "animation update", "travel"};
    EXPECT_EQ(g_ran, ran);
    EXPECT_TRUE(TrainerMenu::IsDisabled());
    const std::vector<sim::ShownMessage> shown = t.game.Draw().ShownMessages();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].text, kBackgroundError);
    EXPECT_EQ(shown[1].durationMs, 4000u);
    EXPECT_EQ(t.game.World().CheatCalls().size(), 0u);
    EXPECT_TRUE(t.game.Faults().empty()) << t.game.Faults().front();
  });
}

TEST(TrainerTick, AnExceptionIsReportedWithItsOneCode) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    Trainer t;
    t.Stage("travel").run = TravelThatThrows;
    t.game.RunFrame();
    EXPECT_EQ(t.NewLines(), (std::vector<std::string>{
                                "Runtime fault: stage=travel code=0xE06D7363 address=" + PointerText(0), kDisabled}));
    EXPECT_TRUE(TrainerMenu::IsDisabled());
  });
}

// The menu's draw runs in its frame at the device's end of scene, which the guard covers
// whole; the game's own EndScene still runs.
TEST(TrainerTick, AFaultWhileTheMenuDrawsIsReportedAsTheMenuDraw) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    Trainer t;
    ASSERT_TRUE(TrainerMenu::Open()) << "the first frame set the menu up";
    TrainerSectionTable().menuDraw = DrawThatFaults;
    const int endScenes = t.game.Device().EndSceneCount();
    t.game.RunFrame();
    EXPECT_EQ(t.NewLines(), (std::vector<std::string>{"Runtime fault: stage=menu draw code=0xC0000005 address=" +
                                                          PointerText(sim::Layout::FaultingInstruction),
                                                      kDisabled}));
    EXPECT_EQ(t.game.Device().EndSceneCount(), endScenes + 1) << "the game's scene still ended";
    EXPECT_FALSE(TrainerMenu::IsOpen());
    g_ran.clear();
    t.game.RunFrame();
    EXPECT_TRUE(g_ran.empty()) << "no stage after the fault";
    EXPECT_EQ(t.ShownTexts(), (std::vector<std::string>{kTrainerTickWelcome, kInternalError}));
    EXPECT_TRUE(t.game.Faults().empty()) << t.game.Faults().front();
  });
}

// The report and the disable path run outside the guard: a fault there goes on to the
// game as it would without the trainer (here, the simulated game records the crash).
TEST(TrainerTick, AFaultWhileReportingIsPassedOn) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    Trainer t;
    t.game.DefineFunction(
        HostAddress::MessageShowNow, sim::CallConv::Cdecl,
        [&t](const sim::CallArgs&) {
          t.game.Fault("the message routine crashed");
          return sim::CallResult{};
        },
        "CMessages::AddMessageJumpQ");
    t.Stage("travel").run = TravelThatFaults;
    t.game.RunFrames(2);
    EXPECT_EQ(t.game.Faults(), std::vector<std::string>{"the message routine crashed"});
    EXPECT_TRUE(TrainerMenu::IsDisabled());
  });
}

}  // namespace
