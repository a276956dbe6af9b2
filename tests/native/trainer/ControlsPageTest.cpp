// The Controls page, its bind window and the right-click popup in the simulated game with
// the menu open: the key capture (the wait for release, Escape, a refused combination and
// the next key tried, a closed menu or another window), bound keys while a text field has
// the keyboard, the search, binding and unbinding from the page and from a widget's popup, and
// a steady frame of the page allocating nothing.
//
// Index
//   [SECTION] Capture
//   [SECTION] Keys typed into the menu
//   [SECTION] The page
//   [SECTION] A widget's popup
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "benchmarks/AllocationCounter.h"
#include "tests/native/trainer/PageGame.h"
#include "trainer/actions/KeyBindings.h"
#include "trainer/actions/PersistentEffects.h"
#include "trainer/menu/TrainerHooks.h"

using testsupport::MenuGame;
using testsupport::PageGame;
using testsupport::ReadFile;

namespace {

constexpr int kCtrlKey = 17, kShiftKey = 16, kControlsPageEscape = 27, kControlsPageEnter = 13, kControlsPageF5 = 116;
constexpr int32_t kCtrl = KeyBindings::kCtrl, kShift = KeyBindings::kShift;

// [SECTION] Capture

struct CaptureRow {
  const char* name;
  std::vector<std::vector<int>> frames;  // keys down at each poll after the capture began
  bool capturing;                        // still waiting afterwards
  const char* message;
  std::optional<KeyBinding> fat;  // "Fat"'s binding afterwards
};

void PrintTo(const CaptureRow& row, std::ostream* out) { *out << row.name; }

const CaptureRow kCaptureRows[] = {
    {"keys held at the start wait for their release",
     {{'H'}, {'H'}, {}, {kCtrlKey, 'J'}}, false, "", KeyBinding{'J', kCtrl}},
    {"a key still held is not taken", {{'H'}, {'H'}}, true, "", std::nullopt},
    {"Escape cancels", {{}, {kControlsPageEscape}}, false, "", std::nullopt},
    {"a reserved key is refused and the next fresh one tried",
     {{}, {kControlsPageF5}, {kControlsPageF5, 'K'}}, false, "", KeyBinding{'K', 0}},
    {"a reserved key leaves its message", {{}, {kControlsPageF5}}, true, "That key is reserved", std::nullopt},
    {"another action's combination", {{}, {kCtrlKey, 'G'}}, true, "Already assigned to God Mode", std::nullopt},
    {"modifiers alone wait for a key",
     {{}, {kCtrlKey}, {kCtrlKey, kShiftKey}, {kCtrlKey, kShiftKey, 'L'}}, false, "", KeyBinding{'L', kCtrl | kShift}},
    {"the lowest of two keys", {{}, {'N', 'M'}}, false, "", KeyBinding{'M', 0}},
    {"a mouse button is never a binding", {{}, {1}, {}, {'Q'}}, false, "", KeyBinding{'Q', 0}},
};

class Capture : public ::testing::TestWithParam<CaptureRow> {};

// Fresh game processes stay where the trainer's singletons, built once a run, and the hooks it
// patches into the game's code last as long as the process.
TEST_P(Capture, RecordsTheFirstFreshCombination) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PageGame menu("Controls");
    ASSERT_TRUE(TrainerMenu::IsOpen());
    ASSERT_EQ(KeyBindings::Assign("God Mode", 'G', kCtrl), "");
    KeyBindings::BeginCapture("Fat");
    for (const std::vector<int>& keys : GetParam().frames) {
      menu.game.Input().SetKeys({});
      for (const int key : keys) menu.game.Input().SetKey(key, true);
      menu.game.RunFrame();
    }
    EXPECT_EQ(KeyBindings::IsCapturing(), GetParam().capturing);
    if (GetParam().capturing) {
      EXPECT_EQ(KeyBindings::CaptureMessage(), GetParam().message);
    }
    const KeyBinding* fat = KeyBindings::Find("Fat");
    ASSERT_EQ(fat != nullptr, GetParam().fat.has_value());
    if (fat) {
      EXPECT_EQ(fat->key, GetParam().fat->key);
      EXPECT_EQ(fat->modifiers, GetParam().fat->modifiers);
      EXPECT_NE(ReadFile(menu.dir / "ostrelle-actions.cfg").find("\"Fat\" "), std::string::npos) << "saved at once";
    }
    EXPECT_FALSE(PersistentFlags::Get().godMode) << "no bound key runs while a capture listens";
    EXPECT_TRUE(menu.game.World().CheatCalls().empty());
  });
}

INSTANTIATE_TEST_SUITE_P(Cases, Capture, ::testing::ValuesIn(kCaptureRows), ::testsupport::RowName<CaptureRow>);

struct EndRow {
  const char* name;
  std::function<void(MenuGame&)> end;
};

void PrintTo(const EndRow& row, std::ostream* out) { *out << row.name; }

class CaptureEnds : public ::testing::TestWithParam<EndRow> {};

TEST_P(CaptureEnds, WithoutABinding) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PageGame menu("Controls");
    KeyBindings::BeginCapture("Fat");
    menu.game.RunFrame();  // armed
    GetParam().end(menu);
    menu.game.Input().SetKeys({'J'});
    menu.game.RunFrame();
    EXPECT_FALSE(KeyBindings::IsCapturing());
    EXPECT_EQ(KeyBindings::Find("Fat"), nullptr);
  });
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CaptureEnds,
    ::testing::Values(EndRow{"the menu closed", [](MenuGame& m) { m.AltZ(); }},
                      EndRow{"another window in front", [](MenuGame& m) { m.game.Input().SetOtherWindowInFront(true); }},
                      EndRow{"the game minimised", [](MenuGame& m) { m.game.Input().SetMinimised(true); }}),
    ::testsupport::RowName<EndRow>);

// [SECTION] Keys typed into the menu

TEST(ControlsPage, BoundKeysRunWithTheMenuOpenButNotWhileAFieldHasTheKeyboard) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PageGame page("Controls");
    ASSERT_EQ(KeyBindings::Assign("Fat", 'F', 0), "");
    const auto press = [&page] {
      page.game.Input().SetKeys({'F'});
      page.game.RunFrame();
      page.game.Input().SetKeys({});
      page.game.RunFrame();
    };
    press();
    EXPECT_EQ(page.game.World().CheatCalls().size(), 1u);
    page.Click("##action-search");
    press();
    EXPECT_EQ(page.game.World().CheatCalls().size(), 1u) << "the f typed into the search";
    page.Key(kControlsPageEnter);
    page.game.RunFrame();  // the poll goes by the menu's last frame
    press();
    EXPECT_EQ(page.game.World().CheatCalls().size(), 2u);
  });
}

// [SECTION] The page

// The rows listed: each row's items are made under its label.
std::vector<bool> ControlsPageListed(PageGame& page, const std::vector<const char*>& labels) {
  std::vector<bool> listed;
  for (const char* label : labels) listed.push_back(page.HasRow(label));
  return listed;
}

TEST(ControlsPage, TheSearchIgnoresCaseAndLooksAtGroupAndLabelTogether) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PageGame page("Controls");
    const std::vector<const char*> labels = {"Thunderstorm", "Sandstorm", "Stormy Night", "God Mode", "Infinite Health"};
    EXPECT_EQ(ControlsPageListed(page, labels), (std::vector<bool>(5, true))) << "every row, unfiltered";
    page.Click("##action-search");
    page.Type("STORM");
    const std::vector<bool> upper = ControlsPageListed(page, labels);
    EXPECT_EQ(upper, (std::vector<bool>{true, true, true, false, false}));
    page.Key('A', true);
    page.Key(0x08);
    page.Type("storm");
    EXPECT_EQ(ControlsPageListed(page, labels), upper);
    page.Key('A', true);
    page.Key(0x08);
    page.Type("player god");
    EXPECT_EQ(ControlsPageListed(page, labels), (std::vector<bool>{false, false, false, true, false}));
    page.Type("zz");
    EXPECT_EQ(ControlsPageListed(page, labels), (std::vector<bool>(5, false)));
    EXPECT_FALSE(page.Has("Bind key"));
  });
}

TEST(ControlsPage, BindKeyStartsTheCaptureAndItsWindowCancelsIt) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PageGame page("Controls");
    page.Click("##action-search");
    page.Type("god mode");
    page.Key(kControlsPageEnter);  // the field lets go of the keyboard, keeping its text
    page.Click("Bind key");
    EXPECT_TRUE(KeyBindings::IsCapturing());
    EXPECT_EQ(KeyBindings::CaptureLabel(), "God Mode");
    page.game.RunFrame();  // the bind window sizes itself to its content in its first frame
    ASSERT_TRUE(page.Has("Cancel")) << "the bind window";
    page.Click("Cancel");
    EXPECT_FALSE(KeyBindings::IsCapturing());
    page.game.RunFrame();
    EXPECT_FALSE(page.Has("Cancel"));
  });
}

TEST(ControlsPage, ABoundActionShowsItsKeysAndUnbindsFromItsRow) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PageGame page("Controls");
    ASSERT_EQ(KeyBindings::Assign("God Mode", 'G', kCtrl | kShift), "");
    page.game.RunFrame();
    ASSERT_TRUE(page.Has("Ctrl + Shift + G"));
    EXPECT_TRUE(page.Has("Unbind"));
    page.Click("Unbind");
    EXPECT_EQ(KeyBindings::Find("God Mode"), nullptr);
    EXPECT_EQ(ReadFile(page.dir / "ostrelle-actions.cfg"), "");
    page.game.RunFrame();
    EXPECT_FALSE(page.Has("Ctrl + Shift + G"));
    EXPECT_FALSE(page.Has("Unbind"));
  });
}

// A steady frame of the busiest page makes nothing new, through operator new or ImGui's own
// allocator: search texts and key names are kept until the actions or a binding change.
TEST(ControlsPage, ASteadyFrameAllocatesNothing) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    testsupport::CountImGuiAllocations();
    PageGame page("Controls");
    ASSERT_EQ(KeyBindings::Assign("God Mode", 'G', kCtrl | kShift), "");
    page.Click("##action-search");
    page.Type("player");
    const HostWord device = page.game.Device().Address();
    const auto steadyFrames = [&] { return testsupport::SteadyFrameAllocations(device); };
    EXPECT_EQ(steadyFrames(), std::make_pair(uint64_t{0}, size_t{0})) << "listing a search";
    ASSERT_TRUE(page.Has("Ctrl + Shift + G"));
    // A new binding makes the key names again, once.
    ASSERT_EQ(KeyBindings::Assign("Infinite Health", 'H', kCtrl), "");
    const uint64_t before = AllocationCounter::Count();
    TrainerEndScene(device);
    EXPECT_GT(AllocationCounter::Count() - before, 0u);
    EXPECT_EQ(steadyFrames(), std::make_pair(uint64_t{0}, size_t{0})) << "after a new binding";
    EXPECT_TRUE(page.Has("Ctrl + H"));
  });
}

// [SECTION] A widget's popup

TEST(ControlsPage, AButtonCaptionedWithAnActionOffersItsBinding) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PageGame page("Extras");
    page.Click("Sunshine", true);
    ASSERT_TRUE(page.Has("Bind key"));
    EXPECT_FALSE(page.Has("Unbind"));
    page.Click("Bind key");
    EXPECT_EQ(KeyBindings::CaptureLabel(), "Sunshine");
    EXPECT_TRUE(page.game.World().CheatCalls().empty()) << "a right click does not press the button";
    KeyBindings::CancelCapture();

    ASSERT_EQ(KeyBindings::Assign("Sunshine", 'S', kCtrl), "");
    page.Click("Sunshine", true);
    ASSERT_TRUE(page.Has("Unbind"));
    page.Click("Unbind");
    EXPECT_EQ(KeyBindings::Find("Sunshine"), nullptr);
  });
}

TEST(ControlsPage, AButtonOfNoActionOffersNothing) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PageGame page("Extras");
    page.Click("On-screen message");
    page.Click("Shout", true);
    EXPECT_FALSE(page.Has("Bind key"));
  });
}

}  // namespace
