// The trainer's start-up in the simulated game, one game process per row: where it stands
// down, where it cannot hook the game's frame, and where it runs, ticks and hooks.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "host/GameProcessEvent.h"
#include "host/InstrumentBlock.h"
#include "sim/SimGame.h"
#include "tests/native/GameFixtures.h"
#include "tests/native/TestSupport.h"
#include "trainer/TrainerStartup.h"
#include "trainer/TrainerTick.h"
#include "trainer/menu/TrainerHooks.h"
#include "trainer/menu/TrainerMenu.h"

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

using testsupport::InFolder;
using testsupport::LogMessages;
using testsupport::RecordOf;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// Expected as the first log line in each row but the standalone one, which shows that this
// stand-down is decided before the start is logged.
const char* const kTrainerStartupStarting = "trainer: the phone's own trainer starting";
const char* const kWelcome = "Ostrelle Trainer loaded - press ALT+Z (F5-F8 play, F9 stop)";

// The defaults let a row name just what differs from a plain game in which nothing starts.
// Designated initialisers must follow the order of declaration, so a new field's place here
// matters to the table.
struct TrainerStartupRow {
  const char* name;
  sim::Build build = sim::Build::Compact;
  std::function<void(sim::SimGame&, const TempDir&)> arrange;
  // The whole expected log in order, compared for equality, so one extra line fails the row.
  std::vector<std::string> log;
  bool runs = false;       // the event is hooked, the trainer ticks and hooks
  // Kept apart from runs because the two rows that fail at the frame call site have passed the
  // probe already: they expect the entry but no hooks.
  bool published = false;  // the probe passed: the instrument entry is there
  std::vector<std::string> siblings;  // other modules' trampolines that run each frame
};

// Found by gtest through argument-dependent lookup; a failing row is then printed by its name
// instead of as raw bytes.
void PrintTo(const TrainerStartupRow& row, std::ostream* out) { *out << row.name; }

// The rows go by how far the start gets: stood down before the starting line, refused over the
// layout, stopped at the frame call site, then running.
const TrainerStartupRow kTrainerStartupRows[] = {
    {.name = "the standalone trainer beside the game",
     .arrange = [](sim::SimGame&, const TempDir& dir) { WriteFile(dir / "ostrelle-trainer.asi", "MZ"); },
     .log = {"trainer: ostrelle-trainer.asi is installed too - it is the trainer, the phone's copy stands down"}},
    {.name = "an executable away from 0x400000",
     .arrange = [](sim::SimGame& game, const TempDir&) { game.SetProcessModuleBase(0x00500000); },
     .log = {kTrainerStartupStarting, "Unsupported game layout; trainer disabled"}},
    {.name = "an executable without the code anchors",
     .build = sim::Build::Foreign,
     .log = {kTrainerStartupStarting, "Unsupported game layout; trainer disabled"}},
    {.name = "a frame call site that will not open",
     .arrange = [](sim::SimGame& game, const TempDir&) { game.RefuseProtect(HostAddress::CallSiteGameProcess); },
     .log = {kTrainerStartupStarting, "Frame call site could not be made writable; trainer disabled"},
     .published = true},
    {.name = "a sibling that keeps the frame site",
     .arrange =
         [](sim::SimGame& game, const TempDir&) { game.Kernel().HoldMutexAsModule("Local\\HOLTMERE.FrameHook"); },
     .log = {kTrainerStartupStarting, "Frame call site kept by another module past 5000 ms; trainer disabled"},
     .published = true},
    {.name = "a supported game",
     .log = {kTrainerStartupStarting, testsupport::kNoTravelDestinations, "Input capture: mouse 1, cursor warp 1, cursor confinement 1",
             "game: device hooks installed (end of scene, present, reset)",
             "Trainer render/input hooks installed; live DFF/TXD preview enabled"},
     .runs = true,
     .published = true},
    {.name = "a sibling that hooked the frame first",
     .arrange =
         [](sim::SimGame& game, const TempDir&) {
           // Hooked before the trainer starts, so the trainer finds the sibling's target at the
           // site and has to chain to it.
           game.HookSiteAsModule(HostAddress::CallSiteGameProcess, "sibling.asi");
         },
     .log = {kTrainerStartupStarting, testsupport::kNoTravelDestinations, "Input capture: mouse 1, cursor warp 1, cursor confinement 1",
             "game: device hooks installed (end of scene, present, reset)",
             "Trainer render/input hooks installed; live DFF/TXD preview enabled"},
     .runs = true,
     .published = true,
     .siblings = {"sibling.asi"}},
};

// Null means either no block or no claimed record with that key. The result points into the block
// itself, not to a copy.
const InstrumentBlock::ValueRecord* ValueOf(const char* key) {
  InstrumentBlock::Block* block = InstrumentBlock::Attach();
  if (!block) return nullptr;
  for (const auto& record : block->values) {
    // The claim is tested first, so an unclaimed record is passed over whatever its key holds.
    if (record.claim && std::strcmp(record.key, key) == 0) return &record;
  }
  return nullptr;
}

void TrainerStartupPlay(const TrainerStartupRow& row) {
  TempDir dir;
  sim::SimGame game({row.build, dir.Path(), {}});
  game.TraceCalls(true);
  if (row.arrange) row.arrange(game, dir);
  // Read after the row's arrangement and before the start, so it is the target that a row that
  // does not run must still find at the end.
  const HostAddr gameProcess = game.CallTarget(HostAddress::CallSiteGameProcess);

  TrainerStartup::Start();
  game.SetFrameTime(100);
  // The game's own process count and, where the trainer runs, the event's call count must both
  // equal this 15.
  game.RunFrames(15);

  EXPECT_EQ(testsupport::GameLog(dir), row.log);
  EXPECT_EQ(GameProcessEvent::Site().installed.load(), row.runs);
  EXPECT_EQ(TrainerHookStatus().installed, row.runs);
  // Standing down at start-up is not the disabled state, so this holds for the failing rows too.
  EXPECT_FALSE(TrainerMenu::IsDisabled());
  // The welcome, once per run, for a second, on the first tick; nothing while stood down.
  const std::vector<sim::ShownMessage> shown = game.Draw().ShownMessages();
  if (row.runs) {
    // Fifteen ticks and one message show that the welcome is not repeated. The assertion also
    // leaves the function before shown[0] could be read from an empty list.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, kWelcome);
    EXPECT_EQ(shown[0].durationMs, 1000u);
    EXPECT_EQ(shown[0].frame, 0u);
  } else {
    EXPECT_TRUE(shown.empty());
  }
  // Whoever stands down or hooks, the game's own frame runs, after the siblings chained
  // before us.
  EXPECT_EQ(game.GameProcessCount(), 15);
  std::vector<std::string> firstFrame;
  // Collects the trace up to the first CGame::Process, leaving out the mouse update. With the
  // sibling hooked this gives "sibling.asi", "CGame::Process"; if the game's process never ran,
  // the list would lack its last entry and the comparison would fail.
  for (const std::string& call : game.CallTrace()) {
    if (call == "CPad::UpdateMouse") continue;
    if (call == "CGame::Process") {
      firstFrame.push_back(call);
      break;
    }
    firstFrame.push_back(call);
  }
  std::vector<std::string> expected = row.siblings;
  expected.push_back("CGame::Process");
  EXPECT_EQ(firstFrame, expected);

  const InstrumentBlock::ValueRecord* preview = ValueOf("preview");
  EXPECT_EQ(preview != nullptr, row.published);
  if (preview) {
    EXPECT_STREQ(preview->value, "Live streamed DFF/TXD / isolated viewer");
  }
  if (row.runs) {
    // This holds with a sibling too: the site leads to our trampoline, and the sibling is reached
    // through it.
    EXPECT_EQ(game.CallTarget(HostAddress::CallSiteGameProcess), HostMem::CodeAddress(GameProcessEvent::Trampoline));
    const InstrumentBlock::HookRecord* event = RecordOf(HostAddress::CallSiteGameProcess);
    ASSERT_NE(event, nullptr);
    EXPECT_STREQ(event->description, "the game-process event (CGame::Process)");
    // One call for each frame, so the hook was in place before the first.
    EXPECT_EQ(event->calls, 15u);
  } else {
    // A start that fails must leave the call site as it found it.
    EXPECT_EQ(game.CallTarget(HostAddress::CallSiteGameProcess), gameProcess);
  }
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(game.Faults().empty()) << game.Faults().front();
}

class TrainerStartupRun : public ::testing::TestWithParam<TrainerStartupRow> {};

// Fresh game processes stay where the trainer's singletons, built once a run, and the hooks it
// patches into the game's code last as long as the process.
TEST_P(TrainerStartupRun, PlaysOut) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([&] { TrainerStartupPlay(GetParam()); });
}

INSTANTIATE_TEST_SUITE_P(Rows, TrainerStartupRun, ::testing::ValuesIn(kTrainerStartupRows), testsupport::RowName<TrainerStartupRow>);

}  // namespace
