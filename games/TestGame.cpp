// Index
//   [SECTION] Rules
//   [SECTION] Play
//   [SECTION] Drawing
//   [SECTION] The frame
#include "games/TestGame.h"

#include <algorithm>
#include <cstdio>

#include "host/Platform.h"
#include "phone/kit/Palette.h"

namespace games {

// [SECTION] Rules

const HighScoreRules kTestTable{"testgame",
                                false,
                                false,
                                false,
                                "...",
                                '.',
                                InitialsKeys::Repeat,
                                {90, 80, 70, 60, 50, 40, 30, 20, 10, 0},
                                false,
                                3};

const GameEntry kTestGameEntry{"Test Game", "Test", "app_games", MakeTestGame};

namespace {

constexpr uint32_t kBackground = 0xFF101828;
constexpr uint32_t kTimerColour = 0xFF40C060;
constexpr uint32_t kCoinTint = 0xFFFFD040;
using Palette::kWhite;
constexpr uint32_t kTableColour = 0xFFB4B4B4;
constexpr GameTextStyle kScoreStyle{.font = 3, .width = 1.0f, .height = 3.0f, .colour = kWhite, .align = 2};
constexpr GameTextStyle kTitleStyle{.font = 2, .width = 1.0f, .height = 3.0f, .colour = kTableColour, .align = 0};

// The draw scales into a box inside the playfield: a draw of 0.5 for both puts the coin at (224,
// 336).
void PlaceCoin(TestGameState& s) {
  s.coinX = 32.0f + RandomUnit(s.random) * 384.0f;
  s.coinY = 96.0f + RandomUnit(s.random) * 480.0f;
}

// Runs from the constructor too, where no frame time is at hand, so it only marks the clock as not
// started and Play takes the time on the round's first step.
void NewRound(TestGameState& s) {
  s.screen = TestGameState::Screen::Play;
  s.score = 0;
  s.roundStarted = false;
  s.x = s.coinX = kTestStartX;
  s.y = kTestStartY;
  s.coinY = kTestFirstCoinY;
  std::snprintf(s.scoreText, sizeof s.scoreText, "%d", s.score);
}

// [SECTION] Play

void Play(TestGameState& s, const GameInput& input, uint32_t now, float step) {
  if (!s.roundStarted) {
    s.roundStart = now;
    s.roundStarted = true;
  }
  const float speed = kTestShipSpeed * step;
  // Opposite keys held together cancel out, since each flag counts as 0 or 1.
  s.x += (static_cast<float>(input.right) - static_cast<float>(input.left)) * speed;
  s.y += (static_cast<float>(input.down) - static_cast<float>(input.up)) * speed;
  // Clamping the centre to half a ship, 24 units, from each edge keeps the whole sprite inside the
  // playfield.
  s.x = std::clamp(s.x, kTestShipSize / 2, kPlayfieldWidth - kTestShipSize / 2);
  s.y = std::clamp(s.y, kTestShipSize / 2, kPlayfieldHeight - kTestShipSize / 2);
  s.coinAngle += kTestCoinTurn * step;
  const float dx = s.coinX - s.x, dy = s.coinY - s.y;
  // Squared distances spare the root: offsets of 20 and 29 give 1241, under 36 squared = 1296, so
  // the coin is taken; exactly 36 apart it is not.
  if (dx * dx + dy * dy < kTestReach * kTestReach) {
    s.score += kTestCoinScore;
    std::snprintf(s.scoreText, sizeof s.scoreText, "%d", s.score);
    // The coin moves in the same step, so one catch scores once.
    PlaceCoin(s);
  }
  // Tested after the catch, so a coin reached on the round's last step still counts towards the
  // placing.
  if (!Reached(now, s.roundStart + kTestRoundMs)) return;
  const int32_t row = HighScores::Place(s.table, kTestTable, s.score);
  if (row >= 0) {
    HighScores::BeginInitials(s.entry, row);
    s.screen = TestGameState::Screen::Initials;
  } else {
    s.screen = TestGameState::Screen::Table;
  }
}

// [SECTION] Drawing

void DrawPlay(const TestGameState& s, uint32_t now) {
  // The step that ends the round is still drawn, and its time may be past the end; the cap keeps
  // the unsigned subtraction below from wrapping. With 1500 ms gone the bar is 4500/6000, three
  // quarters, of the width.
  const uint32_t gone = std::min(now - s.roundStart, kTestRoundMs);
  const float left = kPlayfieldWidth * static_cast<float>(kTestRoundMs - gone) / static_cast<float>(kTestRoundMs);
  // The rectangle is placed by its centre, so half the remaining length as x keeps the bar's left
  // end at 0 while it shrinks.
  FillRectCentred(left / 2, 664.0f, left, 8.0f, kTimerColour);
  DrawSpriteRotated(s.coin, s.coinX, s.coinY, kTestCoinSize, kTestCoinSize, s.coinAngle, kCoinTint);
  DrawSprite(s.ship, s.x, s.y, kTestShipSize, kTestShipSize, kWhite);
  DrawText(440.0f, 16.0f, s.scoreText, kScoreStyle);
  if (now - s.roundStart < kTestHelpMs) DrawTextLines("Arrows Move~n~Backspace Quit");
}

void DrawTable(const TestGameState& s) {
  DrawText(224.0f, 170.0f, "HI-SCORE", kTitleStyle);
  for (size_t i = 0; i < kHighScoreRows; ++i) {
    const float y = 200.0f + 28.5713f * static_cast<float>(i);
    GameTextStyle style{.font = 1, .width = 1.0f, .height = 3.0f, .colour = kTableColour, .align = 1};
    // Serves the typing screen and the plain table alike: a negative editRow matches no row, so
    // nothing is highlighted.
    if (static_cast<int32_t>(i) == s.entry.editRow) style.colour = kEditColour;
    const std::array<char, 3> name = HighScores::ShownName(s.table[i]);
    for (size_t j = 0; j < name.size(); ++j) {
      // Letters are drawn singly to stand in fixed columns at x 105, 134.78 and 164.56. The view
      // carries the length 1 because no terminator follows a letter in the array.
      DrawText(105.0f + 29.78f * static_cast<float>(j), y, std::string_view(&name[j], 1), style);
    }
    char score[16];
    const int length = std::snprintf(score, sizeof score, "%d", static_cast<int>(s.table[i].score));
    style.align = 2;
    DrawText(365.0f, y, std::string_view(score, static_cast<size_t>(length)), style);
  }
  DrawTextLines(s.entry.editRow >= 0 ? "Up Down Letter~n~Space Select" : "Space Again~n~Backspace Quit");
}

}  // namespace

// [SECTION] The frame

TestGame::TestGame() {
  TestGameState& s = state;
  // Seeded first, because loading the table is handed this generator.
  s.random.seed(Platform::TickCount());
  s.slot = LoadGameTextures(kTestDictionary);
  s.ship = FindTexture(s.slot, kTestShip);
  s.coin = FindTexture(s.slot, kTestCoin);
  s.table = HighScores::Load(kTestTable, s.random);
  NewRound(s);
  ++Counts().made;
}

TestGame::~TestGame() { ++Counts().destroyed; }

TestGame::Census& TestGame::Counts() {
  static Census census;
  return census;
}

bool TestGame::Frame(const GameInput& input, uint32_t nowMs, float elapsedMs) {
  TestGameState& s = state;
  ++Counts().steps;
  // Leaves before previous is stored or anything is drawn, but the step has already been counted.
  if (input.back) return false;
  FillRectCentred(kPlayfieldWidth / 2, kPlayfieldHeight / 2, kPlayfieldWidth, kPlayfieldHeight, kBackground);
  switch (s.screen) {
    case TestGameState::Screen::Play:
      // Speeds are per 20 ms, so a 40 ms frame passes a step of 2 and moves the ship 12 units.
      Play(s, input, nowMs, elapsedMs / 20.0f);
      DrawPlay(s, nowMs);
      break;
    case TestGameState::Screen::Initials:
      if (HighScores::TypeInitials(s.entry, s.table, kTestTable, input, nowMs)) s.screen = TestGameState::Screen::Table;
      DrawTable(s);
      break;
    case TestGameState::Screen::Table:
      // The comparison with the last frame's input keeps a fire held since the initials from
      // starting a round. The table is still drawn on this frame; play begins on the next.
      if (Pressed(input.fire, s.previous.fire)) NewRound(s);
      DrawTable(s);
      break;
  }
  s.previous = input;
  return true;
}

std::unique_ptr<Game> MakeTestGame() { return std::make_unique<TestGame>(); }

}  // namespace games
