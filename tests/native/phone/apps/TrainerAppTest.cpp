// The Trainer app over a fake standalone trainer (its eight exports over a small table that
// counts what the app asks): which exports the app uses (looked for once, at its first
// draw), the top page's pick lists and groups, a group's members without the excluded
// labels, On/Off and plain actions with their log lines and toasts, the pick lists' toasts,
// names fetched only for rows in the visible band, and back and the dial code returning to
// the top page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "phone/apps/CallsApp.h"
#include "phone/apps/TrainerApp.h"
#include "tests/native/phone/apps/AppScreenFixtures.h"
#include "tests/native/phone/shell/PhoneSession.h"
#include "trainer/TrainerExports.h"

namespace {

using testsupport::AppGame;
using testsupport::FindText;
using testsupport::Tap;

// [SECTION] The fake trainer

struct FakeAction {
  const char* label;
  const char* group;
  int32_t state;  // -1 none
};

// Travel and Animations hold excluded labels only; one action has no group.
FakeAction g_actions[] = {
    {"God Mode", "Player", 0},         {"Full Health", "Player", -1},    {"Spawn Vehicle", "Vehicles", -1},
    {"Repair", "Vehicles", -1},        {"Teleport", "Travel", -1},       {"Nameless", "", -1},
    {"Never Wanted", "Player", 1},     {"Play Animation", "Animations", -1}, {"Play Sequence", "Animations", -1},
};
constexpr int32_t kActions = sizeof g_actions / sizeof g_actions[0];
const std::vector<std::string> kWeapons = {"Brass Knuckles", "Knife", "Pistol"};

struct TrainerCalls {
  int count = 0, group = 0, label = 0;
  std::vector<int32_t> runs;
  std::vector<std::pair<int32_t, int32_t>> picks;
  std::map<int32_t, int> names;  // list 0's names asked, by index
};
TrainerCalls g_trainerCalls;
std::string g_name;

bool In(int32_t i) { return i >= 0 && i < kActions; }
int32_t FakeCount() { return ++g_trainerCalls.count, kActions; }
const char* FakeLabel(int32_t i) { return ++g_trainerCalls.label, In(i) ? g_actions[i].label : ""; }
const char* FakeGroup(int32_t i) { return ++g_trainerCalls.group, In(i) ? g_actions[i].group : ""; }
int32_t FakeState(int32_t i) { return In(i) ? g_actions[i].state : -1; }
void FakeRun(int32_t i) {
  g_trainerCalls.runs.push_back(i);
  if (In(i) && g_actions[i].state >= 0) g_actions[i].state = 1 - g_actions[i].state;
}
int32_t FakeListCount(int32_t list) { return list == 0 ? 30 : list == 1 ? 3 : list == 2 ? 2 : 0; }
const char* FakeListName(int32_t list, int32_t k) {
  if (list == 0) ++g_trainerCalls.names[k];
  if (list == 1) g_name = kWeapons[static_cast<size_t>(k)];
  else g_name = (list == 0 ? "Car " : "Person ") + std::to_string(k);
  return g_name.c_str();
}
void FakePick(int32_t list, int32_t k) { g_trainerCalls.picks.emplace_back(list, k); }

std::map<std::string, void*> FakeExports(const char* without = nullptr) {
  std::map<std::string, void*> exports = {
      {"OstrelleTrainerActionCount", reinterpret_cast<void*>(FakeCount)},
      {"OstrelleTrainerActionLabel", reinterpret_cast<void*>(FakeLabel)},
      {"OstrelleTrainerActionGroup", reinterpret_cast<void*>(FakeGroup)},
      {"OstrelleTrainerActionState", reinterpret_cast<void*>(FakeState)},
      {"OstrelleTrainerActionRun", reinterpret_cast<void*>(FakeRun)},
      {"OstrelleTrainerListCount", reinterpret_cast<void*>(FakeListCount)},
      {"OstrelleTrainerListName", reinterpret_cast<void*>(FakeListName)},
      {"OstrelleTrainerListPick", reinterpret_cast<void*>(FakePick)},
  };
  if (without) exports.erase(without);
  return exports;
}

// A phone with the fake trainer loaded before the app's first draw, on the Trainer screen.
struct TrainerGame : AppGame {
  explicit TrainerGame(bool loaded = true) {
    if (loaded) game.Process().LoadModule(TrainerApp::kTrainerModule, FakeExports());
    g_phone.screen = ScreenId::Trainer;
  }
  sim::DisplayList Draw(const testsupport::Pointer& p = {}, uint32_t ms = 33) {
    return AppGame::Draw(TrainerApp::Screen, p, ms);
  }
  // A tap on the row showing text, then the frame after it.
  sim::DisplayList TapRow(const std::string& text) {
    const sim::DisplayList before = Draw();
    const sim::DrawItem* item = FindText(before, text);
    EXPECT_NE(item, nullptr) << text;
    if (!item) return before;
    Draw(Tap(item->x[0] + 4, item->y[0] + 6));
    return Draw();
  }
};

const char* kNotRunning = "The trainer is not running";

// [SECTION] Which exports

struct LookupCase {
  const char* name;
  std::map<std::string, void*> exports;  // of the module loaded before the first draw; none when empty
  bool loadedLater;
  bool running;
};

const std::vector<LookupCase> kLookups = {
    {"no module: the phone's own exports, whose trainer is not running", {}, false, false},
    {"a module loaded: its exports", FakeExports(), false, true},
    {"a module without one export: not running for the run", FakeExports("OstrelleTrainerListPick"), false, false},
    {"a module loaded after the first draw is never used", {}, true, false},
};

class Lookup : public ::testing::TestWithParam<LookupCase> {};

// Fresh game processes stay where a session starts the whole plug-in (its start-up, the trainer's
// hooks, the maps thread); the trainer's singletons, built once a run, and the hooks it patches
// into the game's code last as long as the process.
TEST_P(Lookup, DecidesAtTheFirstDraw) {
  const LookupCase c = GetParam();
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([c] {
    TrainerGame g(false);
    if (!c.exports.empty()) g.game.Process().LoadModule(TrainerApp::kTrainerModule, c.exports);
    g.Draw();
    if (c.loadedLater) g.game.Process().LoadModule(TrainerApp::kTrainerModule, FakeExports());
    const sim::DisplayList list = g.Draw();
    EXPECT_EQ(FindText(list, kNotRunning) == nullptr, c.running);
    EXPECT_EQ(FindText(list, "Ostrelle Trainer") != nullptr, c.running);
    EXPECT_EQ(g_trainerCalls.count > 0, c.running) << "the fake's count is asked only while the app uses it";
    if (c.exports.empty()) {
      EXPECT_EQ(TrainerApp::Entries().actionCount, &OstrelleTrainerActionCount);
      EXPECT_EQ(TrainerApp::Entries().listPick, &OstrelleTrainerListPick);
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Trainer, Lookup, ::testing::ValuesIn(kLookups), testsupport::RowName<LookupCase>);

// [SECTION] Pages

std::vector<std::string> RowTitles(const sim::DisplayList& list, const std::vector<std::string>& among) {
  std::vector<std::string> found;
  for (const std::string& text : testsupport::Texts(list)) {
    for (const std::string& name : among) {
      if (text == name) found.push_back(text);
    }
  }
  return found;
}

TEST(TrainerApp, TheTopPageListsThePickListsThenEachGroupOnce) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    TrainerGame g;
    g.Draw();
    // Scrolled to its end (48: the page is 464 high in a band of 416), the lists and the
    // groups all lie in the band.
    g_phone.scrollOffset[ScreenId::Trainer] = 48;
    const int groupCalls = g_trainerCalls.group;
    const sim::DisplayList list = g.Draw();
    EXPECT_EQ(g_trainerCalls.group - groupCalls, kActions) << "one group asked per action and frame";
    EXPECT_EQ(RowTitles(list, {"Spawn a Vehicle", "Get a Weapon", "Change Character", "Player", "Vehicles", "Travel",
                               "Animations", "Nameless", ""}),
              (std::vector<std::string>{"Spawn a Vehicle", "Get a Weapon", "Change Character", "Player", "Vehicles",
                                        "Travel", "Animations"}));
    // The groups start 22 points below the three lists: 80 - 48 + 98 + 3 x 44 + 22, the
    // title 13 into its row.
    EXPECT_NEAR(FindText(list, "Player")->y[0], 80 - 48 + 98 + 132 + 22 + 13, 1e-3);
  });
}

TEST(TrainerApp, AGroupOfExcludedActionsOpensEmpty) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    TrainerGame g;
    const sim::DisplayList list = g.TapRow("Travel");
    EXPECT_EQ(g_trainerApp.trainerGroup, "Travel");
    EXPECT_EQ(FindText(list, "Teleport"), nullptr);
    EXPECT_NE(FindText(list, "Travel"), nullptr) << "the title";
    EXPECT_NE(FindText(list, "Trainer"), nullptr) << "the back button";
  });
}

TEST(TrainerApp, AGroupShowsOnOffAndRunsActionsWithLogAndToast) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    TrainerGame g;
    sim::DisplayList list = g.TapRow("Player");
    EXPECT_EQ(RowTitles(list, {"God Mode", "Full Health", "Never Wanted", "Spawn Vehicle"}),
              (std::vector<std::string>{"God Mode", "Full Health", "Never Wanted"}));
    EXPECT_NE(FindText(list, "Off"), nullptr);
    EXPECT_NE(FindText(list, "On"), nullptr);

    list = g.TapRow("God Mode");  // a toggle: its state shows, no toast
    EXPECT_EQ(g_trainerCalls.runs, std::vector<int32_t>{0});
    EXPECT_TRUE(g_phone.toastText.empty());
    int ons = 0;
    for (const std::string& text : testsupport::Texts(list)) ons += text == "On";
    EXPECT_EQ(ons, 2);

    list = g.TapRow("Full Health");  // no state: a toast and the app's own notice
    EXPECT_EQ(g_trainerCalls.runs, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(g_phone.toastText, "Full Health.");
    EXPECT_NE(FindText(list, "Full Health."), nullptr);
    EXPECT_NE(testsupport::FindRect(list, 14, 420, 292, 40), nullptr);
    EXPECT_EQ(g.Lines(), (std::vector<std::string>{"phone: trainer - God Mode", "phone: trainer - Full Health"}));
    // The notice goes after 2.5 s.
    g.Draw({}, 2500);
    EXPECT_EQ(testsupport::FindRect(g.Draw(), 14, 420, 292, 40), nullptr);
  });
}

TEST(TrainerApp, PicksToastTheEntryAndLogTheList) {
  struct Case {
    const char* list;
    const char* entry;
    const char* toast;
    std::pair<int32_t, int32_t> pick;
  };
  const Case cases[] = {
      {"Spawn a Vehicle", "Car 2", "Car 2 is here.", {0, 2}},
      {"Get a Weapon", "Knife", "Knife.", {1, 1}},
      {"Change Character", "Person 1", "Person 1.", {2, 1}},
  };
  for (const Case& c : cases) {
    OSTRELLE_EXPECT_IN_FRESH_PROCESS([c] {
      TrainerGame g;
      g.TapRow(c.list);
      g.TapRow(c.entry);
      EXPECT_EQ(g_trainerCalls.picks, (std::vector<std::pair<int32_t, int32_t>>{c.pick}));
      EXPECT_EQ(g_phone.toastText, c.toast);
      EXPECT_EQ(g.Lines(), std::vector<std::string>{std::string("phone: trainer - ") + c.list + ": " + c.entry});
    });
  }
}

TEST(TrainerApp, NamesAreAskedOnlyForRowsInTheVisibleBand) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    TrainerGame g;
    g.TapRow("Spawn a Vehicle");
    g_trainerCalls.names.clear();
    g.Draw();
    // Rows from y 80, 44 apart: 0 to 9 start above 480.
    EXPECT_EQ(g_trainerCalls.names.size(), 10u);
    EXPECT_EQ(g_trainerCalls.names.begin()->first, 0);
    EXPECT_EQ(g_trainerCalls.names.rbegin()->first, 9);
    g_phone.scrollOffset[ScreenId::Trainer] = 300;
    g_trainerCalls.names.clear();
    g.Draw();
    // From y -220: row 4 lies at -44, row 16 at 484.
    ASSERT_FALSE(g_trainerCalls.names.empty());
    EXPECT_EQ(g_trainerCalls.names.begin()->first, 5);
    EXPECT_EQ(g_trainerCalls.names.rbegin()->first, 15);
    for (const auto& [k, asked] : g_trainerCalls.names) EXPECT_EQ(asked, 1) << k;
  });
}

TEST(TrainerApp, BackAndTheDialCodeReturnToTheTopPage) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    TrainerGame g;
    g.TapRow("Get a Weapon");
    ASSERT_EQ(g_trainerApp.trainerList, 1);
    g_phone.scrollOffset[ScreenId::Trainer] = 40;
    g.TapRow("Trainer");  // the back button
    EXPECT_EQ(g_trainerApp.trainerList, -1);
    EXPECT_EQ(g_phone.scrollOffset[ScreenId::Trainer], 0.0f);
    EXPECT_EQ(g_phone.screen, ScreenId::Trainer);

    g.TapRow("Player");
    ASSERT_EQ(g_trainerApp.trainerGroup, "Player");
    g_phone.screen = ScreenId::Home;  // left by the home button: the page stays open
    CallsApp::StartCall(PhoneSettings::Get().trainerCode);
    EXPECT_EQ(g_trainerApp.trainerGroup, "");
    EXPECT_EQ(g_trainerApp.trainerList, -1);
  });
}

// [SECTION] A session

TEST(TrainerSession, TheCodeOnTheKeypadAGroupAndAnAction) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    testsupport::PhoneSession s({}, [](sim::SimGame& game) {
      game.Process().LoadModule(TrainerApp::kTrainerModule, FakeExports());
    });
    std::string error;
    // A script's "#" starts a comment: the two "#" are tapped on the keypad.
    ASSERT_TRUE(s.game.Input().LoadScript("5 press P\n35 type *\n37 click left\n40 type 31590\n43 click left\n"
                                          "46 press Enter\n61 click left\n76 click left\n",
                                          error))
        << error;
    const auto keypad = [](sim::SimGame&) { g_phone.screen = ScreenId::Keypad; };
    // Player, the first group: below the three lists, 80 + 98 + 3 x 44 + 22 from the top.
    s.PlayTo(70, {{30, keypad}, {36, testsupport::CursorOnKey('#')}, {60, testsupport::CursorAt(160, 354)}});
    EXPECT_EQ(g_phone.screen, ScreenId::Trainer);
    EXPECT_EQ(g_trainerApp.trainerGroup, "Player");
    s.PlayTo(80, {{75, testsupport::CursorAt(160, 102)}});  // its first row, God Mode
    EXPECT_EQ(g_trainerCalls.runs, std::vector<int32_t>{0});
    EXPECT_EQ(testsupport::LinesBeginning(s.Log(), "phone: trainer - God Mode"), 1);
    s.PlayTo(82);
    const std::vector<std::string> texts = testsupport::Texts(s.game.Draw().List());
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "On"), 2) << "God Mode joins Never Wanted";
  });
}

}  // namespace
