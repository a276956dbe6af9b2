// The home screen: the arrangement built from the store and the settings (with its repairs),
// an app moved between the grid and the dock, and the screen one frame at a time in the
// router's fixture: where the icons stand and fly in from, the unread badge, the app a tap
// opens, and the long press into the edit mode. The drag itself is played in sessions (it
// reads the mouse button as the game sees it), with the data file read back.
//
// Index
//   [SECTION] The layout
//   [SECTION] Moving an app
//   [SECTION] The screen
//   [SECTION] Sessions
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/PhoneSettings.h"
#include "data/PhoneStore.h"
#include "host/Platform.h"
#include "phone/shell/HomeScreen.h"
#include "phone/shell/PhoneShell.h"
#include "phone/shell/ScreenPainter.h"
#include "tests/native/AppTableFixtures.h"
#include "tests/native/ProcessState.h"
#include "tests/native/phone/shell/PhoneSession.h"
#include "tests/native/phone/shell/RouterFixtures.h"

using testsupport::FindBox;
using testsupport::FindText;
using testsupport::Hold;
using testsupport::JoinedApps;
using testsupport::KnownAppsWithout;
using testsupport::LinesBeginning;
using testsupport::Near;
using testsupport::PhoneSession;
using testsupport::Press;
using testsupport::RouterGame;
using testsupport::Tap;

namespace {

// [SECTION] The layout

struct LayoutCase {
  const char* name;
  const char* dockSetting;  // [Apps] Dock; null: the shipped one
  const char* storedGrid;   // null: no "home.grid"
  const char* storedDock;   // null: no "home.dock"
  const char* grid;         // ending in "...": then every other app (HomeScreenTheRest)
  const char* dock;
};

std::vector<std::string> HomeScreenSplit(const std::string& list) {
  std::vector<std::string> apps;
  for (size_t at = 0; at < list.size();) {
    const size_t comma = std::min(list.find(',', at), list.size());
    apps.push_back(list.substr(at, comma - at));
    at = comma + 1;
  }
  return apps;
}

// The apps the case names, and for "..." after them every app in neither list in the order
// the settings know the apps (their dock's first, then [Apps] Order, which is KnownAppNames'),
// while the grid has room: the apps an arrangement leaves out come in at its end.
std::string HomeScreenTheRest(const LayoutCase& c) {
  std::string named = c.grid;
  if (!named.ends_with("...")) return named;
  named.resize(named.size() - 3);
  std::vector<std::string> grid = HomeScreenSplit(named);
  const std::vector<std::string> dock = HomeScreenSplit(c.dock);
  std::vector<std::string> order = HomeScreenSplit(c.dockSetting ? c.dockSetting : "Phone,Text,Internet,Games");
  const auto holds = [](const std::vector<std::string>& list, const std::string& app) {
    return std::find(list.begin(), list.end(), app) != list.end();
  };
  for (const std::string& app : KnownAppsWithout()) {
    if (!holds(order, app)) order.push_back(app);
  }
  for (const std::string& app : order) {
    if (grid.size() < kHomeGridSize && !holds(grid, app) && !holds(dock, app)) grid.push_back(app);
  }
  return JoinedApps(grid);
}

const LayoutCase kLayouts[] = {
    {"nothing stored: the settings' dock and every other app in order", nullptr, nullptr, nullptr, "...",
     "Phone,Text,Internet,Games"},
    {"the settings' dock of its own", "Maps,Notes", nullptr, nullptr, "...", "Maps,Notes"},
    {"repeats and unknown names are dropped, the rest come after", nullptr, "Notes,Notes,Pager,Maps",
     "Phone,Text,Internet,Games", "Notes,Maps,...", "Phone,Text,Internet,Games"},
    {"names match exactly", nullptr, "maps, Notes,Notes", "Phone", "Notes,...", "Phone"},
    {"an app in both lists stays in the dock", nullptr, "Maps,Notes", "Maps", "Notes,...", "Maps"},
    {"a dock of five keeps four, the fifth goes to the grid in order", nullptr, nullptr, "Phone,Text,Internet,Games,Maps",
     "...", "Phone,Text,Internet,Games"},
    {"apps missing from the arrangement are appended to the grid", nullptr, "Settings,Clock", "Games,Phone",
     "Settings,Clock,...", "Games,Phone"},
    {"a grid of more than 16 is cut, the dock comes first", nullptr,
     "Phone,Text,Contacts,Camera,Photos,Maps,Weather,Stocks,Internet,Games,Radio,Clock,Calendar,Calculator,Notes,"
     "Flashlight,Settings",
     "Settings",
     "Phone,Text,Contacts,Camera,Photos,Maps,Weather,Stocks,Internet,Games,Radio,Clock,Calendar,Calculator,Notes,"
     "Flashlight",
     "Settings"},
};

class Layout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(Layout, IsBuiltFromTheStoreAndTheSettings) {
  const LayoutCase c = GetParam();
  OSTRELLE_IN_RESET_PROCESS([c] {
    RouterGame r;
    if (c.dockSetting) testsupport::WriteFile(r.dir / "ostrelle-phone.ini", std::string("[Apps]\nDock=") + c.dockSetting + "\n");
    PhoneSettings::Load(r.dir.Path());
    StoreValues& values = PhoneStore::Get().values;
    if (c.storedGrid) values["home.grid"] = c.storedGrid;
    if (c.storedDock) values["home.dock"] = c.storedDock;
    HomeList grid, dock;
    HomeScreen::BuildLayout(grid, dock);
    EXPECT_EQ(HomeLayoutJoin(grid), HomeScreenTheRest(c));
    EXPECT_EQ(HomeLayoutJoin(dock), c.dock);
  });
}

INSTANTIATE_TEST_SUITE_P(Table, Layout, ::testing::ValuesIn(kLayouts), testsupport::RowName<LayoutCase>);

TEST(AppCatalogue, NamesTheScreenEachAppOpens) {
  const std::pair<const char*, ScreenId> rows[] = {
      {"Phone", ScreenId::Keypad},   {"Text", ScreenId::Messages},     {"Contacts", ScreenId::Contacts},
      {"Camera", ScreenId::Home},    {"Photos", ScreenId::Albums},     {"Internet", ScreenId::BrowserPage},
      {"Maps", ScreenId::Maps},      {"Radio", ScreenId::Radio},       {"Flashlight", ScreenId::Flashlight},
      {"Games", ScreenId::Games},    {"Clock", ScreenId::WorldClock},  {"Calculator", ScreenId::Calculator},
      {"Notes", ScreenId::Notes},    {"Settings", ScreenId::Settings}, {"Weather", ScreenId::Weather},
      {"Stocks", ScreenId::Stocks},  {"Calendar", ScreenId::Calendar}, {"Pager", ScreenId::Home},
      {"maps", ScreenId::Home},
  };
  for (const auto& [app, screen] : rows) EXPECT_EQ(AppCatalogue(app), screen) << app;
}

// [SECTION] Moving an app

struct MoveCase {
  const char* name;
  const char* grid;
  const char* dock;
  const char* app;
  bool toDock;
  size_t place;
  const char* gridAfter;
  const char* dockAfter;
  bool moved = true;
};

const MoveCase kHomeScreenMoves[] = {
    {"a grid app onto a full dock sends the dock's app at that place to the grid's end", "A,B,C", "W,X,Y,Z", "B",
     true, 1, "A,C,X", "W,B,Y,Z"},
    {"past a full dock's end: its last app goes", "A,B", "W,X,Y,Z", "A", true, 3, "B,Z", "W,X,Y,A"},
    {"a dock app onto a full grid sends the grid's app to the dock's end", "A,B,C,D,E,F,G,H,I,J,K,L,M,N,O,P", "W,X",
     "X", false, 2, "A,B,X,D,E,F,G,H,I,J,K,L,M,N,O,P", "W,C"},
    {"within the grid the others make room", "A,B,C,D", "W", "A", false, 2, "B,C,A,D", "W"},
    {"a place past the end is the end", "A,B", "W", "W", false, 9, "A,B,W", ""},
    {"onto a dock with room nothing is sent away", "A,B", "W", "B", true, 0, "A", "B,W"},
    {"an app in neither list moves nothing", "A,B", "W", "Q", true, 0, "A,B", "W", false},
};

class Move : public ::testing::TestWithParam<MoveCase> {};

TEST_P(Move, TakesTheAppToItsPlace) {
  const MoveCase c = GetParam();
  static std::vector<AppEntry> entries;  // the lists point into it: it keeps its room
  entries.reserve(32);
  const auto list = [](std::string_view names) {
    HomeList apps;
    while (!names.empty()) {
      const size_t comma = names.find(',');
      entries.push_back({std::string(names.substr(0, comma)), "", ""});
      apps.push_back(&entries.back());
      names.remove_prefix(comma == std::string_view::npos ? names.size() : comma + 1);
    }
    return apps;
  };
  entries.clear();
  HomeList grid = list(c.grid), dock = list(c.dock);
  EXPECT_EQ(HomeScreen::MoveApp(grid, dock, c.app, c.toDock, c.place), c.moved);
  EXPECT_EQ(HomeLayoutJoin(grid), c.gridAfter);
  EXPECT_EQ(HomeLayoutJoin(dock), c.dockAfter);
}

INSTANTIATE_TEST_SUITE_P(Table, Move, ::testing::ValuesIn(kHomeScreenMoves), testsupport::RowName<MoveCase>);

// [SECTION] The screen

// The router's fixture with the real home screen and the shipped settings: the dock holds
// Phone, Text, Internet and Games at 40, 120, 200 and 280; the grid's fourth app is Maps.
struct HomeGame : RouterGame {
  HomeGame() {
    PhoneScreens::Set(ScreenId::Home, nullptr);
    PhoneSettings::Load(dir.Path());
    PhoneStore::SetPath(dir / "ostrelle-phone.dat");
  }
  sim::DisplayList Draw(const testsupport::Pointer& pointer = {}, uint32_t ms = 33) {
    Frame(pointer, ms);
    PhoneHud::PaintScreen();
    return List();
  }
};

const sim::DrawItem* SpriteAt(const sim::DisplayList& list, const char* name, float x, float y, float size) {
  const sim::DrawItem* item = FindBox(list, sim::DrawOp::Sprite, x, y, size, size);
  return item && std::string(item->textureName) == name ? item : nullptr;
}

TEST(HomeScreen, DrawsTheGridTheDockAndTheLabels) {
  OSTRELLE_IN_RESET_PROCESS([] {
    HomeGame h;
    const sim::DisplayList list = h.Draw();
    EXPECT_TRUE(SpriteAt(list, "app_contacts", 40 - 28.5f, 34, 57)) << "the grid's first cell";
    EXPECT_TRUE(SpriteAt(list, "app_maps", 280 - 28.5f, 34, 57)) << "its fourth";
    EXPECT_TRUE(SpriteAt(list, "app_weather", 40 - 28.5f, 124, 57)) << "the second row";
    EXPECT_TRUE(SpriteAt(list, "app_text", 120 - 28.5f, 398, 57)) << "the dock's second";
    EXPECT_TRUE(FindBox(list, sim::DrawOp::Rect, 0, 388, 320, 2)) << "the dock's edge";
    const sim::DrawItem* label = FindText(list, "Maps");
    ASSERT_TRUE(label);
    EXPECT_TRUE(Near(label->y[0], 34 + 57 + 3));
    EXPECT_FALSE(FindText(list, "Press the home button when done"));
  });
}

TEST(HomeScreen, FliesInOver480MillisecondsAfterUnlocking) {
  OSTRELLE_IN_RESET_PROCESS([] {
    HomeGame h;
    h.Draw();
    g_phone.unlockTick = Platform::TickCount64() + 33;  // the next frame's
    // The dock rises 100 points into place while the grid comes in from 260 points out.
    const std::pair<uint32_t, float> frames[] = {{33, 1.0f}, {240, 0.125f}, {240, 0.0f}};
    for (const auto& [ms, s] : frames) {
      const sim::DisplayList list = h.Draw({}, ms);
      EXPECT_TRUE(FindBox(list, sim::DrawOp::Rect, 0, 388 + 100 * s, 320, 2)) << "s " << s;
      // Maps at (280, 34): out along (120, -177.5) from the middle.
      const float length = std::sqrt(120 * 120 + 177.5f * 177.5f);
      EXPECT_TRUE(SpriteAt(list, "app_maps", 280 + 120 / length * 260 * s - 28.5f, 34 - 177.5f / length * 260 * s, 57))
          << "s " << s;
    }
  });
}

struct BadgeCase {
  const char* name;
  int unread, read, outgoing;
  const char* shown;  // null: no badge
};

const BadgeCase kBadges[] = {
    {"no unread text, no badge", 0, 2, 3, nullptr},
    {"unread incoming texts counted", 3, 2, 3, "3"},
    {"two digits", 12, 0, 0, "12"},
};

class Badge : public ::testing::TestWithParam<BadgeCase> {};

TEST_P(Badge, CountsTheUnreadIncomingTextsOnTheTextApp) {
  const BadgeCase c = GetParam();
  OSTRELLE_IN_RESET_PROCESS([c] {
    HomeGame h;
    std::vector<TextMessage>& messages = PhoneStore::Get().messages;
    for (int i = 0; i < c.unread + c.read + c.outgoing; ++i) {
      TextMessage m;
      m.outgoing = i >= c.unread + c.read;
      m.read = i >= c.unread;
      messages.push_back(m);
    }
    const sim::DisplayList list = h.Draw();
    const sim::DrawItem* count = c.shown ? FindText(list, c.shown) : nullptr;
    // The red box's right edge lies 4 points right of the Text icon's (at 120 + 28.5).
    const sim::DrawItem* box = nullptr;
    for (const sim::DrawItem& item : list.items) {
      if (item.op == sim::DrawOp::Rect && item.colour == Shell().theme.red && Near(item.x[1], 152.5f) &&
          Near(item.y[0], 394) && Near(item.y[1], 410)) {
        box = &item;
      }
    }
    if (!c.shown) {
      EXPECT_FALSE(box);
      return;
    }
    ASSERT_TRUE(count);
    ASSERT_TRUE(box);
    const float width = PhoneCanvas::TextWidth(c.shown, TextStyle{.size = 12}) + 10;
    EXPECT_TRUE(Near(box->x[1] - box->x[0], std::max(width, 20.0f) - 4));
    EXPECT_TRUE(Near(count->x[0], (box->x[0] + box->x[1]) / 2));
  });
}

INSTANTIATE_TEST_SUITE_P(Table, Badge, ::testing::ValuesIn(kBadges), testsupport::RowName<BadgeCase>);

struct TapCase {
  const char* name;
  float x, y;
  ScreenId phonePage;  // before
  ScreenId screen;     // opened
  ScreenId phonePageAfter;
  const char* line = nullptr;  // logged
};

const TapCase kTaps[] = {
    {"an app in the grid", 280, 60, ScreenId::Keypad, ScreenId::Maps, ScreenId::Keypad},
    {"the Text app in the dock", 120, 420, ScreenId::Keypad, ScreenId::Messages, ScreenId::Keypad},
    {"Phone opens its last page", 40, 420, ScreenId::Recents, ScreenId::Recents, ScreenId::Recents},
    {"Contacts becomes the Phone app's page", 40, 60, ScreenId::Recents, ScreenId::Contacts, ScreenId::Contacts},
    {"Camera starts the camera", 120, 60, ScreenId::Keypad, ScreenId::Camera, ScreenId::Keypad,
     "phone: camera on (back)"},
    {"between the icons nothing", 160, 300, ScreenId::Keypad, ScreenId::Home, ScreenId::Keypad},
};

class Tapped : public ::testing::TestWithParam<TapCase> {};

TEST_P(Tapped, OpensTheAppGrownOutOfItsIcon) {
  const TapCase c = GetParam();
  OSTRELLE_IN_RESET_PROCESS([c] {
    HomeGame h;
    g_phone.phonePage = c.phonePage;
    g_phone.pickContact = true;
    h.Draw();
    h.Draw(Tap(c.x, c.y));
    EXPECT_EQ(g_phone.screen, c.screen);
    EXPECT_EQ(g_phone.phonePage, c.phonePageAfter);
    if (c.screen == ScreenId::Home) return;
    EXPECT_EQ(Shell().transition.kind, PhoneShell::kGrowFromIcon);
    const float column = std::floor(c.x / 80) * 80 + 40;
    EXPECT_TRUE(Near(Shell().transition.originX, c.y > 388 ? c.x : column));
    EXPECT_TRUE(Near(Shell().transition.originY, c.y > 388 ? 398 + 28.5f : 34 + 28.5f));
    EXPECT_EQ(g_phone.pickContact, c.screen == ScreenId::Camera) << "a picked contact is forgotten";
    const std::vector<std::string> lines = h.Lines();
    if (c.line) {
      EXPECT_EQ(LinesBeginning(lines, c.line), 1);
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Table, Tapped, ::testing::ValuesIn(kTaps), testsupport::RowName<TapCase>);

struct LongPressCase {
  const char* name;
  uint32_t heldMs;  // after the frame the press began
  bool arrange;     // [Features] ArrangeIcons
  bool edits;       // else the release opens Maps
};

const LongPressCase kLongPresses[] = {
    {"held 750 ms opens the app on release", 750, true, false},
    {"held longer starts the edit mode instead", 751, true, true},
    {"without ArrangeIcons a long hold opens it", 3000, false, false},
};

class LongPress : public ::testing::TestWithParam<LongPressCase> {};

TEST_P(LongPress, OpensOrStartsTheEditMode) {
  const LongPressCase c = GetParam();
  OSTRELLE_IN_RESET_PROCESS([c] {
    HomeGame h;
    if (!c.arrange) {
      testsupport::WriteFile(h.dir / "ostrelle-phone.ini", "[Features]\nArrangeIcons=0\n");
      PhoneSettings::Load(h.dir.Path());
    }
    h.Draw();
    h.Draw(Press(280, 60));
    for (uint32_t held = 0; held < c.heldMs;) {
      const uint32_t step = std::min<uint32_t>(33, c.heldMs - held);
      const sim::DisplayList list = h.Draw(Hold(281, 61), step);
      held += step;
      if (held == 751) {
        EXPECT_FALSE(FindBox(list, sim::DrawOp::Sprite, 280 - 28.5f, 34, 57, 57)) << "picked up, not drawn in place";
      }
    }
    EXPECT_EQ(g_phone.homeEdit, c.edits);
    EXPECT_EQ(g_phone.draggedApp, c.edits ? "Maps" : "");
    h.Draw(testsupport::Release(281, 61));
    EXPECT_EQ(g_phone.screen, c.edits ? ScreenId::Home : ScreenId::Maps);
    if (c.edits) {
      EXPECT_EQ(h.game.Audio().WaveOutPlays().size(), 1u) << "the edit mode's click";
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Table, LongPress, ::testing::ValuesIn(kLongPresses), testsupport::RowName<LongPressCase>);

TEST(EditMode, WigglesTheIconsAndShowsFourDockCells) {
  OSTRELLE_IN_RESET_PROCESS([] {
    HomeGame h;
    PhoneStore::Get().values["home.dock"] = "Phone,Text";
    g_phone.homeEdit = true;
    const sim::DisplayList list = h.Draw(Hold(100, 200));
    EXPECT_TRUE(FindText(list, "Press the home button when done"));
    // Phone in the first of four cells (centre 40, not 80 as two cells would put it), off
    // its place by the wiggle alone.
    bool phone = false;
    for (const sim::DrawItem& item : list.items) {
      if (item.op == sim::DrawOp::Sprite && std::string(item.textureName) == "app_phone") {
        phone = std::fabs(item.x[0] - (40 - 28.5f)) <= 1.3f && std::fabs(item.y[0] - 398) <= 1.0f;
      }
    }
    EXPECT_TRUE(phone);
  });
}

// [SECTION] Sessions

// The player puts the cursor on a canvas point.
std::function<void(sim::SimGame&)> CursorTo(float x, float y) {
  return [x, y](sim::SimGame&) { InputCapture::SetCursor(PhoneCanvas::ToScreenX(x), PhoneCanvas::ToScreenY(y)); };
}

// The phone out on the home screen, unlocked in the store's settings.
void HomeScreenOnHome(sim::SimGame&) { g_phone.screen = ScreenId::Home; }

// Fresh game processes stay where a session starts the whole plug-in (its start-up, the trainer's
// hooks, the maps thread).
TEST(Arrange, ALongPressPicksMapsUpADragPutsItInTheDockAndTheFileKeepsIt) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PhoneSession s;
    // The dictionary with the sprites the frames below look for, in place of the session's.
    testsupport::WriteDictionary(s.dir / "ostrelle-phone.txd", {"white", "body", "glow", "cursor", "app_maps"});
    std::string error;
    // The phone is up after half a second; Maps is held a second, dragged over the dock's
    // second place, let go there, and Escape ends the editing.
    ASSERT_TRUE(s.game.Input().LoadScript("5 press P\n32 button left down\n66 button left up\n70 press Escape", error));
    std::vector<std::string> saved;  // what the file says of the dock, frame by frame, when it changes
    std::vector<testsupport::At> at = {
        {30, HomeScreenOnHome}, {31, CursorTo(280, 60)}, {58, CursorTo(200, 200)}, {60, CursorTo(120, 430)}};
    for (uint64_t frame = 50; frame < 68; ++frame) {
      at.push_back({frame, [&saved](sim::SimGame& g) {
                      const std::string text = testsupport::ReadFile(g.Process().UserDir() + "/ostrelle-phone.dat");
                      const size_t line = text.find("home.dock\t");
                      const std::string dock =
                          line == std::string::npos ? "" : text.substr(line, text.find('\n', line) - line);
                      if (saved.empty() || saved.back() != dock) saved.push_back(dock);
                    }});
    }
    s.PlayTo(57, at);
    EXPECT_TRUE(g_phone.homeEdit);
    EXPECT_EQ(g_phone.draggedApp, "Maps");
    // Over the dock the dragged icon follows the pointer, larger and faded, and is drawn
    // nowhere else.
    s.PlayTo(63, at);
    int maps = 0;
    const sim::DisplayList list = s.game.Draw().List();
    for (const sim::DrawItem& item : list.items) {
      if (item.op != sim::DrawOp::Sprite || std::string(item.textureName) != "app_maps") continue;
      ++maps;
      EXPECT_EQ(item.colour, 0xC0FFFFFFu);
      EXPECT_NEAR((item.x[1] - item.x[0]) / PhoneCanvas::Scale(), 57 * 1.18f, 0.01f);
      EXPECT_NEAR((item.x[0] + item.x[1]) / 2, PhoneCanvas::ToScreenX(120), 0.5f);
    }
    EXPECT_EQ(maps, 1);
    s.PlayTo(68, at);
    EXPECT_TRUE(g_phone.homeEdit) << "still editing until Escape";
    EXPECT_EQ(g_phone.draggedApp, "") << "let go";
    HomeList grid, dock;
    HomeScreen::BuildLayout(grid, dock);
    EXPECT_EQ(HomeLayoutJoin(dock), "Phone,Maps,Internet,Games");
    // The grid in its order without Maps, and Text, out of the dock, at its end.
    EXPECT_EQ(HomeLayoutJoin(grid), JoinedApps(KnownAppsWithout({"Phone", "Text", "Internet", "Games", "Maps"})) + ",Text");
    // Picked up where it stands nothing changes and nothing is written; the file follows the
    // drag when the icons move: Maps to the grid's cell under the pointer, then into the
    // dock. Not every frame of the drag.
    const std::vector<std::string> expected = {"", "home.dock\tPhone,Text,Internet,Games",
                                               "home.dock\tPhone,Maps,Internet,Games"};
    EXPECT_EQ(saved, expected);
    s.PlayTo(72, at);
    EXPECT_FALSE(g_phone.homeEdit);
    EXPECT_TRUE(g_phone.out) << "Escape ended the editing, not the phone";
    EXPECT_EQ(LinesBeginning(s.Log(), "phone: home screen arranged"), 1);
    EXPECT_TRUE(s.game.Faults().empty());
  });
}

TEST(Arrange, AShortPressOpensTheAppAndTheArrangementIsNotTouched) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PhoneSession s;
    std::string error;
    ASSERT_TRUE(s.game.Input().LoadScript("5 press P\n32 button left down\n50 button left up", error));
    s.PlayTo(54, {{30, HomeScreenOnHome}, {31, CursorTo(280, 60)}});
    EXPECT_EQ(g_phone.screen, ScreenId::Maps);
    EXPECT_FALSE(g_phone.homeEdit);
    EXPECT_EQ(PhoneStore::Get().values.count("home.grid"), 0u);
  });
}

}  // namespace
