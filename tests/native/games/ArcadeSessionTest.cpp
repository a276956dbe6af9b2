// The four arcade games as a player meets them: launched from the game table in a session
// of the simulated game and played with scripted keys, a game whose score makes a table
// takes initials, the phone's data file holds the table's line, and the game launched again
// shows it. Beside that, for each game in the harness: a stalled frame (elapsed 100) moves
// what moves by the step five times as far as a 20 ms one and what moves by the frame just
// as far, a steady play frame allocates nothing, and each screen's display list has its
// layers in order, its texts in place, everything clipped to the phone's screen and its
// clips balanced.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "games/Bumble.h"
#include "games/SpaceMonkey.h"
#include "games/Uranus.h"
#include "games/Zarozir.h"
#include "phone/apps/GamesApp.h"
#include "phone/shell/ShellGlobals.h"
#include "sim/SimArcadeTextures.h"
#include "tests/native/games/GameHarness.h"
#include "tests/native/phone/shell/PhoneSession.h"

namespace {

using games::Bumble;
using games::GameInput;
using games::SpaceMonkey;
using games::SpaceMonkeyState;
using games::Uranus;
using games::UranusState;
using games::Zarozir;
using testsupport::GameHarness;
using testsupport::Printed;
using testsupport::GameKey;
using testsupport::PhoneSession;

// [SECTION] A qualifying game in a session

struct Session {
  const char* name;
  size_t row;          // of the game table
  std::string script;  // the phone comes out at frame 5, the game is launched at frame 10
  std::vector<testsupport::At> acts;
  uint64_t relaunch;   // the game launched again, to show its table
  uint64_t end;
  std::string storeLine;               // the start of the data file's line
  std::string entry;                   // what the line holds of the new row
  std::vector<std::string> shown;      // texts of the last frame
};
void PrintTo(const Session& c, std::ostream* os) { *os << c.name; }

std::function<void(sim::SimGame&)> Launch(size_t row) {
  return [row](sim::SimGame&) { ASSERT_TRUE(GamesApp::Launch(games::GameTable[row])); };
}

const std::vector<Session> kSessions = {
    {"Zarozir's light table",
     0,
     // PLAY; Backspace at 120 points; initials A, B (Up), B (the letter stays); the table
     // again from the menu (Down, Space).
     "15 press Space\n25 press Backspace\n30 press Space\n33 press Up\n36 press Space\n39 press Space\n"
     "48 press Down\n51 press Space\n",
     {{25, [](sim::SimGame&) { static_cast<Zarozir*>(g_phone.overlay)->state.score = 120; }}},
     45,
     55,
     "store\tduality.light\tAVA:10000,BEN:7500,CAL:5000,DOT:2500,EVE:1000,FIN:750,GUS:500,HAL:250,IVY:175,ABB:120\n",
     "ABB:120",
     {"HI-SCORE", "A", "B", "120"}},
    {"Bumble's table",
     1,
     // PLAY; after the title second, Backspace at 450 points; GAME OVER for five seconds
     // (152 frames); initials B (Right), A, A (each confirm starts again at A); the table
     // again from the menu.
     "15 press Space\n55 press Backspace\n215 press Right\n220 press Space\n225 press Space\n230 press Space\n"
     "245 press Down\n250 press Space\n",
     {{55, [](sim::SimGame&) { static_cast<Bumble*>(g_phone.overlay)->state.score = 450; }}},
     240,
     255,
     "store\tbumble\tOST:1000:10,",
     ":500:5,BAA:450:0,",
     {"HI-SCORE", "B", "450", "Backspace Back"}},
    {"Uranus's table",
     2,
     // PLAY; Backspace at 1200 points; initials A, B (Up), B (the letter stays); back to the
     // menu, and the table again from the menu (Down, Space).
     "15 press Space\n25 press Backspace\n30 press Space\n33 press Up\n36 press Space\n39 press Space\n"
     "48 press Down\n51 press Space\n",
     {{25, [](sim::SimGame&) { static_cast<Uranus*>(g_phone.overlay)->state.score = 1200; }}},
     45,
     55,
     "store\turanus\tTED:250000,UMA:100000,VIC:75000,WES:50000,XAV:25000,YAS:10000,ZED:7500,ACE:5000,BOO:2500,"
     "ABB:1200\n",
     "ABB:1200",
     {"HI-SCORE", "A", "B", "1200"}},
    {"Space Monkey's table",
     3,
     // PLAY; Backspace at 450 points; GAME OVER for five seconds (152 frames); initials B
     // (Right), A, A (each confirm starts again at A); the table again from the menu.
     "15 press Space\n25 press Backspace\n190 press Right\n195 press Space\n200 press Space\n205 press Space\n"
     "220 press Down\n225 press Space\n",
     {{25, [](sim::SimGame&) { static_cast<SpaceMonkey*>(g_phone.overlay)->state.score = 450; }}},
     215,
     230,
     "store\tspacemonkey\tOST:1000,",
     ":500,BAA:450,",
     {"HI-SCORE", "B", "450", "Backspace Back"}},
};

class ArcadeSessions : public ::testing::TestWithParam<Session> {};

// Fresh game processes stay where a session starts the whole plug-in (its start-up, the trainer's
// hooks, the maps thread).
TEST_P(ArcadeSessions, KeepTheInitialsInTheDataFileAndShowThemOnTheNextLaunch) {
  const Session c = GetParam();
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([c] {
    PhoneSession s({}, [](sim::SimGame& game) {
      std::string error;
      EXPECT_TRUE(sim::SimArcadeTextures::Write(game.Process().GameDir(), error)) << error;
    });
    std::string error;
    ASSERT_TRUE(s.game.Input().LoadScript("5 press P\n" + c.script, error)) << error;
    std::vector<testsupport::At> at = c.acts;
    at.push_back({10, Launch(c.row)});
    at.push_back({c.relaunch, Launch(c.row)});
    s.PlayTo(c.relaunch, at);
    const std::string data = testsupport::ReadFile(s.game.Process().UserDir() + "/ostrelle-phone.dat");
    const size_t line = data.find(c.storeLine);
    ASSERT_NE(line, std::string::npos) << data;
    const std::string stored = data.substr(line, data.find('\n', line) - line);
    EXPECT_NE(stored.find(c.entry), std::string::npos) << stored;
    s.PlayTo(c.end, at);
    ASSERT_NE(g_phone.overlay, nullptr);
    const sim::DisplayList& list = s.game.Draw().List();
    for (const std::string& text : c.shown) EXPECT_TRUE(Printed(list, text)) << text;
    EXPECT_EQ(testsupport::LinesBeginning(s.Log(), std::string("phone: playing ") + games::GameTable[c.row].title), 2);
  });
}

INSTANTIATE_TEST_SUITE_P(Table, ArcadeSessions, ::testing::ValuesIn(kSessions), testsupport::RowName<Session>);

// [SECTION] A stalled frame

games::GameInput Right() {
  games::GameInput input{};
  input.right = true;
  return input;
}

struct Stall {
  const char* name;
  // One step of the given length from the same state; what it moved.
  std::function<float(GameHarness&, float elapsed)> moved;
  float factor = 5.0f;  // how much farther a stalled step moves it: 1 for what moves by the frame
};
void PrintTo(const Stall& c, std::ostream* os) { *os << c.name; }

const std::vector<Stall> kStalls = {
    {"Zarozir's turn",
     [](GameHarness& h, float elapsed) {
       Zarozir& game = h.Start<Zarozir>();
       EXPECT_TRUE(h.Press(&GameInput::fire));
       const float before = game.state.angle;
       EXPECT_TRUE(game.Frame(Right(), game.state.now + static_cast<uint32_t>(elapsed), elapsed));
       return game.state.angle - before;
     }},
    {"Zarozir's power regained",
     [](GameHarness& h, float elapsed) {
       Zarozir& game = h.Start<Zarozir>();
       EXPECT_TRUE(h.Press(&GameInput::fire));
       game.state.power = 10;
       EXPECT_TRUE(game.Frame({}, game.state.now + static_cast<uint32_t>(elapsed), elapsed));
       return game.state.power - 10;
     }},
    {"Bumble's drift",
     [](GameHarness& h, float elapsed) {
       Bumble& game = h.Start<Bumble>();
       EXPECT_TRUE(h.Press(&GameInput::fire));
       EXPECT_TRUE(h.Wait(51));
       game.state.vx = 0;
       EXPECT_TRUE(game.Frame(Right(), game.state.now + static_cast<uint32_t>(elapsed), elapsed));
       return game.state.vx;
     }},
    {"Uranus's turn",
     [](GameHarness& h, float elapsed) {
       Uranus& game = h.Start<Uranus>();
       EXPECT_TRUE(h.Press(&GameInput::fire));
       const float before = game.state.shipAngle;
       EXPECT_TRUE(game.Frame(Right(), game.state.now + static_cast<uint32_t>(elapsed), elapsed));
       return before - game.state.shipAngle;
     }},
    {"Uranus's fragments",
     [](GameHarness& h, float elapsed) {
       Uranus& game = h.Start<Uranus>();
       EXPECT_TRUE(h.Press(&GameInput::fire));
       game.state.player = UranusState::Exploding;
       game.state.fragments[0] = {1, 100.0f, 100.0f};
       EXPECT_TRUE(game.Frame({}, game.state.now + static_cast<uint32_t>(elapsed), elapsed));
       return game.state.fragments[0].y - 100.0f;
     },
     1.0f},
    {"Uranus's stars on the high-score screen",
     [](GameHarness& h, float elapsed) {
       Uranus& game = h.Start<Uranus>();
       game.state.screen = UranusState::HighScores;
       game.state.stars[0] = {50.0f, 30.0f};
       EXPECT_TRUE(game.Frame({}, game.state.now + static_cast<uint32_t>(elapsed), elapsed));
       return game.state.stars[0].radius - 50.0f;
     },
     1.0f},
    {"Space Monkey's ship",
     [](GameHarness& h, float elapsed) {
       SpaceMonkey& game = h.Start<SpaceMonkey>();
       EXPECT_TRUE(h.Press(&GameInput::fire));
       game.state.shipX = 200.0f;
       EXPECT_TRUE(game.Frame(Right(), game.state.now + static_cast<uint32_t>(elapsed), elapsed));
       return game.state.shipX - 200.0f;
     }},
    {"Space Monkey's power-up",
     [](GameHarness& h, float elapsed) {
       SpaceMonkey& game = h.Start<SpaceMonkey>();
       EXPECT_TRUE(h.Press(&GameInput::fire));
       game.state.powerUp = SpaceMonkeyState::OnScreen;
       game.state.powerUpX = 300.0f;
       game.state.powerUpY = 200.0f;
       EXPECT_TRUE(game.Frame({}, game.state.now + static_cast<uint32_t>(elapsed), elapsed));
       return 300.0f - game.state.powerUpX;
     },
     1.0f},
};

class ArcadeStalls : public ::testing::TestWithParam<Stall> {};

TEST_P(ArcadeStalls, MoveFiveTimesAsFarByTheStepAndAsFarByTheFrame) {
  const Stall c = GetParam();
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([c] {
    GameHarness h;
    const float normal = c.moved(h, 20.0f);
    const float stalled = c.moved(h, 100.0f);
    EXPECT_GT(normal, 0.0f);
    EXPECT_NEAR(stalled, c.factor * normal, 1e-4f * stalled);
  });
}

INSTANTIATE_TEST_SUITE_P(Table, ArcadeStalls, ::testing::ValuesIn(kStalls), testsupport::RowName<Stall>);

// [SECTION] Steady frames

struct Steady {
  const char* name;
  std::function<games::Game&(GameHarness&)> reach;  // into play, the keys held
};
void PrintTo(const Steady& c, std::ostream* os) { *os << c.name; }

const std::vector<Steady> kSteady = {
    {"Zarozir thrusting, turning and firing",
     [](GameHarness& h) -> games::Game& {
       Zarozir& game = h.Start<Zarozir>();
       EXPECT_TRUE(h.Press(&GameInput::fire));
       for (GameKey key : {&GameInput::fire, &GameInput::right, &GameInput::click, &GameInput::e}) h.Hold(key);
       EXPECT_TRUE(h.Wait(30));
       return game;
     }},
    {"Bumble flapping and drifting",
     [](GameHarness& h) -> games::Game& {
       Bumble& game = h.Start<Bumble>();
       EXPECT_TRUE(h.Press(&GameInput::fire));
       EXPECT_TRUE(h.Wait(51));
       h.Hold(&GameInput::fire);
       h.Hold(&GameInput::left);
       EXPECT_TRUE(h.Wait(5));
       return game;
     }},
    {"Uranus turning and firing with a wave out",
     [](GameHarness& h) -> games::Game& {
       Uranus& game = h.Start<Uranus>();
       EXPECT_TRUE(h.Press(&GameInput::fire));
       EXPECT_TRUE(h.Wait(60));
       h.Hold(&GameInput::right);
       h.Hold(&GameInput::click);
       EXPECT_TRUE(h.Wait(5));
       return game;
     }},
    {"Space Monkey flying and firing amid a wave",
     [](GameHarness& h) -> games::Game& {
       SpaceMonkey& game = h.Start<SpaceMonkey>();
       EXPECT_TRUE(h.Press(&GameInput::fire));
       EXPECT_TRUE(h.Wait(60));
       h.Hold(&GameInput::fire);
       h.Hold(&GameInput::up);
       EXPECT_TRUE(h.Wait(5));
       return game;
     }},
};

class ArcadeSteadyFrames : public ::testing::TestWithParam<Steady> {};

TEST_P(ArcadeSteadyFrames, AllocateNothing) {
  const Steady c = GetParam();
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([c] {
    GameHarness h;
    games::Game& game = c.reach(h);
    EXPECT_EQ(testsupport::AllocationsOfSteps(h, game, 20), std::vector<uint64_t>(20, 0));
  });
}

INSTANTIATE_TEST_SUITE_P(Table, ArcadeSteadyFrames, ::testing::ValuesIn(kSteady), testsupport::RowName<Steady>);

// [SECTION] Display lists

struct Placed {
  std::string text;
  float x, y;  // playfield units
};

struct ArcadeSessionScreen {
  const char* name;
  std::function<void(GameHarness&)> reach;  // its last step draws the screen
  std::vector<std::string> layers;          // each drawn wholly before the next
  std::vector<Placed> texts;
};
void PrintTo(const ArcadeSessionScreen& c, std::ostream* os) { *os << c.name; }

const std::vector<ArcadeSessionScreen> kArcadeSessionScreens = {
    {"Zarozir's menu", [](GameHarness& h) {
       h.Start<Zarozir>();
       EXPECT_TRUE(h.Step());
     },
     {"black", "white", "DUALITY"}, {{"Arrows Navigate", 38.1753f, 20.4681f}, {"Space Select", 38.1753f, 37.4681f}}},
    {"Zarozir's play", [](GameHarness& h) {
       h.Start<Zarozir>();
       EXPECT_TRUE(h.Press(&GameInput::fire));
       EXPECT_TRUE(h.Step());
     },
     {"backgnd", "layer", "rockshp", "Health", "power"},
     {{"SCORE 0", 224, 60}, {"Backspace Exit", 38.1753f, 71.4681f}}},
    {"Zarozir's table", [](GameHarness& h) {
       Zarozir& game = h.Start<Zarozir>();
       game.state.selection = 2;
       EXPECT_TRUE(h.Press(&GameInput::fire));
       EXPECT_TRUE(h.Step());
     },
     {"backgnd", "layer"}, {{"HI-SCORE", 225.4137f, 170.24321f}, {"10000", 335.7546f, 200.91681f}, {"V", 135.005f, 200.91681f}}},
    {"Bumble's menu", [](GameHarness& h) {
       h.Start<Bumble>();
       EXPECT_TRUE(h.Step());
     },
     {"sky", "bumble", "playy", "hiscorew", "exitw"}, {}},
    {"Bumble's play", [](GameHarness& h) {
       h.Start<Bumble>();
       EXPECT_TRUE(h.Press(&GameInput::fire));
       EXPECT_TRUE(h.Wait(51));
     },
     {"sky", "thorn", "leaf", "beea", "flwra", "timer", "hive"},
     {{"2", 376, 614}, {"10", 72, 614}, {"2:00", 224, 614}, {"0", 224, 70}}},
    {"Bumble's table", [](GameHarness& h) {
       Bumble& game = h.Start<Bumble>();
       game.state.selection = 2;
       EXPECT_TRUE(h.Press(&GameInput::fire));
       EXPECT_TRUE(h.Step());
     },
     {"sky"}, {{"HI-SCORE", 224, 176}, {"1000", 368, 208}, {"O", 80, 208}, {"Backspace Back", 40, 20}}},
    {"Uranus's menu", [](GameHarness& h) {
       h.Start<Uranus>();
       EXPECT_TRUE(h.Step());
     },
     {"title"}, {{"PLAY", 224, 380}, {"HI-SCORE", 224, 430}, {"QUIT", 224, 480}}},
    {"Uranus's play", [](GameHarness& h) {
       Uranus& game = h.Start<Uranus>();
       EXPECT_TRUE(h.Press(&GameInput::fire));
       UranusState& s = game.state;
       s.shots[0] = {true, 0.0f, 150.0f, -12.0f, 90.0f, 0, 0};
       s.alienShots[0] = {true, 200.0f, 100.0f, 6.0f, 0, 0};
       s.blasts[0] = {1, 100.0f, 300.0f};
       s.tokenActive = true;
       s.tokenAngle = 300.0f;
       s.tokenRadius = 60.0f;
       EXPECT_TRUE(h.Step());
     },
     {"shoot", "light", "explm02", "warp"},
     {{"SCORE", 80, 45}, {"0", 80, 70}, {"x 3", 372.7283f, 70}, {"100%", 368, 597}, {"1", 80, 597},
      {"Backspace Exit", 38.1753f, 54.4681f}}},
    {"Uranus's table", [](GameHarness& h) {
       Uranus& game = h.Start<Uranus>();
       game.state.selection = 1;
       EXPECT_TRUE(h.Press(&GameInput::fire));
       EXPECT_TRUE(h.Step());
     },
     {}, {{"HI-SCORE", 240.4137f, 170.2432f}, {"250000", 365.225f, 200.9168f}, {"T", 105.225f, 200.9168f}}},
    {"Space Monkey's menu", [](GameHarness& h) {
       h.Start<SpaceMonkey>();
       EXPECT_TRUE(h.Step());
     },
     {"bstars", "splsh", "hi_a", "un_b", "un_c"}, {}},
    {"Space Monkey's play", [](GameHarness& h) {
       h.Start<SpaceMonkey>();
       EXPECT_TRUE(h.Press(&GameInput::fire));
       EXPECT_TRUE(h.Step());
     },
     {"bstars", "ship"},
     {{"LIVES 2", 432, 12}, {"1UP 0", 16, 12}, {"HI-SCORE 1000", 224, 12}, {"Backspace Exit", 38.1753f, 54.4681f}}},
    {"Space Monkey's table", [](GameHarness& h) {
       SpaceMonkey& game = h.Start<SpaceMonkey>();
       game.state.screen = SpaceMonkeyState::MenuHighScore;
       EXPECT_TRUE(h.Press(&GameInput::fire));
       EXPECT_TRUE(h.Step());
     },
     {"bstars"}, {{"HI-SCORE", 224, 176}, {"1000", 368, 208}, {"O", 80, 208}, {"Backspace Back", 40, 20}}},
};

class ArcadeScreens : public ::testing::TestWithParam<ArcadeSessionScreen> {};

TEST_P(ArcadeScreens, DrawTheirLayersInOrderAndTheirTextsInPlaceInsideThePhonesScreen) {
  const ArcadeSessionScreen c = GetParam();
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([c] {
    GameHarness h;
    c.reach(h);
    EXPECT_EQ(PhoneDraw::ClipDepth(), 0u) << "every clip the step pushed is popped";
    const sim::DisplayList& list = h.Last();
    const auto first = [&list](const std::string& name) {
      for (size_t i = 0; i < list.items.size(); ++i) {
        if (name == list.items[i].textureName) return static_cast<long>(i);
      }
      return -1L;
    };
    const auto last = [&list](const std::string& name) {
      for (size_t i = list.items.size(); i-- > 0;) {
        if (name == list.items[i].textureName) return static_cast<long>(i);
      }
      return -1L;
    };
    for (size_t i = 0; i < c.layers.size(); ++i) {
      ASSERT_GE(first(c.layers[i]), 0) << c.layers[i];
      if (i > 0) {
        EXPECT_LT(last(c.layers[i - 1]), first(c.layers[i])) << c.layers[i - 1] << " before " << c.layers[i];
      }
    }
    for (const Placed& placed : c.texts) {
      const sim::DrawItem* found = nullptr;
      for (const sim::DrawItem& item : list.items) {
        if (item.op == sim::DrawOp::Text && list.Text(item) == placed.text && !found) found = &item;
      }
      ASSERT_NE(found, nullptr) << placed.text;
      EXPECT_NEAR(found->x[0], testsupport::ScreenX(placed.x), 0.01f) << placed.text;
      EXPECT_NEAR(found->y[0], testsupport::ScreenY(placed.y), 0.01f) << placed.text;
    }
    for (const sim::DrawItem& item : list.items) {
      EXPECT_TRUE(item.scissorOn);
      EXPECT_EQ(item.scissor.left, 0);
      EXPECT_EQ(item.scissor.top, 0);
      EXPECT_EQ(item.scissor.right, 320);
      EXPECT_EQ(item.scissor.bottom, 480);
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Table, ArcadeScreens, ::testing::ValuesIn(kArcadeSessionScreens), testsupport::RowName<ArcadeSessionScreen>);

}  // namespace
