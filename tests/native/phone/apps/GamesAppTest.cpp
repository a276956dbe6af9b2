// The Games screen: one cell per game of the table with its short name, a tap in a cell's
// rectangle starting that game in place of one still held (destroyed first, the new one's
// first step 20 ms), a screen that never scrolls, and a whole session: a game tapped and
// played, ended by the home button, and the grid back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "games/Bumble.h"
#include "games/Game.h"
#include "games/TestGame.h"
#include "games/Zarozir.h"
#include "host/InputCapture.h"
#include "phone/apps/GamesApp.h"
#include "phone/shell/ShellGlobals.h"
#include "sim/SimArcadeTextures.h"
#include "tests/native/ProcessState.h"
#include "tests/native/phone/apps/AppScreenFixtures.h"
#include "tests/native/phone/shell/PhoneSession.h"

namespace {

using testsupport::AppGame;
using testsupport::FindText;

struct GamesGame : AppGame {
  // The textures are written before the first draw, which looks for the icons. The constructor
  // uses EXPECT_TRUE because gtest's ASSERT macros return from the function and cannot be used in
  // a constructor.
  GamesGame() {
    std::string error;
    EXPECT_TRUE(sim::SimArcadeTextures::Write(game.Process().GameDir(), error)) << error;
    g_phone.screen = ScreenId::Games;
  }
  // Hides the base's Draw and fixes the screen to the launcher; without an argument it is a frame
  // with no tap.
  sim::DisplayList Draw(const testsupport::Pointer& p = {}) { return AppGame::Draw(GamesApp::Launcher, p); }
};

TEST(GamesScreen, ShowsEveryGameOfTheTableByItsShortName) {
  OSTRELLE_IN_RESET_PROCESS([] {
    GamesGame g;
    const sim::DisplayList list = g.Draw();
    for (size_t i = 0; i < games::GameTable.size(); ++i) {
      const games::GameEntry& entry = games::GameTable[i];
      // The cells are 80 units apart in one row: index 0 is centred on 40 and index 1 on 120. The
      // icon, 57 wide, starts 28.5 left of the centre, so the first covers 11.5 to 68.5.
      const float cx = 40 + 80 * static_cast<float>(i);
      EXPECT_NE(testsupport::FindSprite(list, entry.icon, cx - 28.5f, 80, 57, 57), nullptr) << entry.icon;
      const sim::DrawItem* name = FindText(list, entry.shortName);
      ASSERT_NE(name, nullptr) << entry.shortName;
      EXPECT_NEAR(name->x[0], cx, 1e-3);
      EXPECT_NEAR(name->y[0], 140, 1e-3);
    }
    EXPECT_EQ(FindText(list, "Red'e Dad Ivude De Rirori"), nullptr) << "the full title is for the log";
    EXPECT_NE(FindText(list, "Games"), nullptr);
  });
}

struct HitCase {
  const char* name;
  float x, y;
  bool starts;
};

// Zarozir's cell: centre (40, 80), its rectangle from (2, 76), 76 x 79.
const std::vector<HitCase> kHits = {
    {"the icon's middle", 40, 100, true},         {"the rectangle's top left corner", 2, 76, true},
    {"the name under the icon", 40, 146, true},   {"the rectangle's bottom edge", 40, 154.9f, true},
    {"just above the rectangle", 40, 75.9f, false}, {"just below it", 40, 155, false},
    {"the gap left of the cell", 1.9f, 100, false},
};

class Hit : public ::testing::TestWithParam<HitCase> {};

// The rectangle holds its top and left edges but not its bottom one: 76 is inside, and 76 + 79 =
// 155 is already outside, while 154.9 still hits. On the left, 2 hits and 1.9 misses.
TEST_P(Hit, StartsTheGameOnlyInsideTheCell) {
  const HitCase c = GetParam();
  OSTRELLE_IN_RESET_PROCESS([c] {
    GamesGame g;
    g.Draw();
    g.Draw(testsupport::Tap(c.x, c.y));
    // dynamic_cast gives null for a null overlay as well as for another game. A miss is therefore
    // also checked for a null overlay, or a wrong game started by it would go unnoticed.
    EXPECT_EQ(dynamic_cast<games::Zarozir*>(g_phone.overlay) != nullptr, c.starts);
    if (!c.starts) {
      EXPECT_EQ(g_phone.overlay, nullptr);
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Cell, Hit, ::testing::ValuesIn(kHits), testsupport::RowName<HitCase>);

TEST(GamesScreen, ATapDestroysTheGameStillHeldBeforeStoringTheNew) {
  OSTRELLE_IN_RESET_PROCESS([] {
    GamesGame g;
    // The overlay is a raw pointer that owns its game, so release() hands the game over to
    // g_phone, and the launcher has to destroy it when another is started.
    g_phone.overlay = games::MakeTestGame().release();
    // Any value but 0 would do: it makes the reset to 0 after the tap visible.
    g_phone.overlayLastTick = 1234;
    g.Draw();
    const sim::DisplayList tapped = g.Draw(testsupport::Tap(120, 100));  // Bumble's cell
    EXPECT_EQ(games::TestGame::Counts().destroyed, 1);
    EXPECT_NE(dynamic_cast<games::Bumble*>(g_phone.overlay), nullptr);
    EXPECT_EQ(g_phone.overlayLastTick, 0u);
    EXPECT_NE(FindText(tapped, "Space Monkey"), nullptr) << "the cells after it are still drawn";
    std::vector<std::string> lines = g.Lines();
    // rfind with position 0 can match only at the start of the line, so this keeps just the lines
    // that begin with "phone: ".
    std::erase_if(lines, [](const std::string& line) { return line.rfind("phone: ", 0) != 0; });
    EXPECT_EQ(lines, std::vector<std::string>{"phone: playing Red'e Dad Ivude De Rirori"});
  });
}

TEST(GamesScreen, DoesNotScroll) {
  OSTRELLE_IN_RESET_PROCESS([] {
    GamesGame g;
    const std::vector<std::string> still = testsupport::Texts(g.Draw());
    // Takes the first y of each drawn item in drawing order, so a shifted, added or missing item
    // changes the result.
    const auto spritesOf = [](const sim::DisplayList& list) {
      std::vector<float> ys;
      for (const sim::DrawItem& item : list.items) ys.push_back(item.y[0]);
      return ys;
    };
    const std::vector<float> at = spritesOf(g.Draw());
    g.Draw(testsupport::Wheel(-3));
    // A drag in three frames, from y 300 over 200 to its release at 100, after the wheel has been
    // tried.
    g.Draw({160, 300, true, true, false, 0});
    g.Draw(testsupport::Hold(160, 200));
    g.Draw(testsupport::Release(160, 100));
    // Ten more frames give any movement that went on after the release time to show.
    for (int i = 0; i < 10; ++i) g.Draw();
    EXPECT_EQ(spritesOf(g.Draw()), at);
    EXPECT_EQ(g_phone.overlay, nullptr) << "a drag is no tap";
  });
}

// [SECTION] A session

// The pointer on the handset's home button (its place on the flat handset's picture).
void CursorOnHomeButton(sim::SimGame&) {
  // The screen's 320 units are 0.8372 of the handset picture's width, and the picture is twice as
  // high as wide. At scale 1, w is about 382.2, and the button lies 0.4186 w = 160 right of the
  // canvas's origin, its middle, and 0.6938 * 2 w, about 530, below it.
  const float w = PhoneCanvas::Scale() * 320 / 0.8372f;
  InputCapture::SetCursor(Shell().canvasOriginX - 0.0814f * w + 0.5f * w,
                          Shell().canvasOriginY - 0.12791f * 2 * w + 0.82171f * 2 * w);
}

// Fresh game processes stay where a session starts the whole plug-in (its start-up, the trainer's
// hooks, the maps thread).
TEST(GamesSession, AGameTappedAndPlayedEndsByTheHomeButtonAndTheGridIsBack) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    testsupport::PhoneSession s({}, [](sim::SimGame& game) {
      std::string error;
      EXPECT_TRUE(sim::SimArcadeTextures::Write(game.Process().GameDir(), error)) << error;
    });
    std::string error;
    // The script and the steps given to PlayTo count the same frames. The Games screen is set at
    // 15, the cursor is on the cell at 20 and the click comes at 21; the keys from 30 to 40 play
    // the game. The cursor reaches the home button at 50 for the click at 51, so each click finds
    // it already in place.
    ASSERT_TRUE(s.game.Input().LoadScript("5 press P\n21 click left\n30 press Space\n33 down Left\n40 up Left\n"
                                          "51 click left\n",
                                          error))
        << error;
    const auto games = [](sim::SimGame&) { g_phone.screen = ScreenId::Games; };
    s.PlayTo(45, {{15, games}, {20, testsupport::CursorAt(40, 100)}});  // Zarozir's cell
    // The session stops at 45, before the second click, to see that the first one started the game
    // and that the keys did not end it.
    ASSERT_NE(dynamic_cast<games::Zarozir*>(g_phone.overlay), nullptr);
    EXPECT_EQ(testsupport::LinesBeginning(s.Log(), "phone: playing Zarozir"), 1);
    EXPECT_EQ(FindText(s.game.Draw().List(), "Games"), nullptr) << "the game covers the screen";
    // The button's place is worked out at frame 50 from the scale and origin then in force, not
    // ahead of the session.
    s.PlayTo(60, {{50, CursorOnHomeButton}});
    EXPECT_EQ(g_phone.overlay, nullptr);
    // The home button ends only the game here: the phone stays on the Games screen, whose grid is
    // drawn again.
    EXPECT_EQ(g_phone.screen, ScreenId::Games);
    const sim::DisplayList grid = s.game.Draw().List();
    EXPECT_NE(FindText(grid, "Games"), nullptr);
    EXPECT_NE(FindText(grid, "Zarozir"), nullptr);
  });
}

}  // namespace
