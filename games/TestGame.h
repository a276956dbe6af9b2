// A small game that exercises the kit the way the phone's games do, for the tests, the
// benchmarks and the runner: it is built only into the plug-in's native library and is no
// part of the phone. A ship flies about the playfield after a turning coin for a timed
// round; each coin scores 10, and each round's first coin lies straight ahead of the ship,
// so that a scripted session scores without knowing the draws; a score that makes its table takes three initials (the
// repeating keys), and the table shows until fire starts a new round. Backspace closes it.
// It draws every kind of thing the kit draws: a filled and a shaded rectangle, a sprite and
// a turned one from a tiny dictionary of ours (models\txd\arcade_test.txd, which the
// simulated game lays beside itself), a help box and lines of text.
//
// Its whole state is one plain record that a test may set between steps. It also counts,
// for the whole process, the games made and destroyed and the steps they were given.
#pragma once

#include <cstdint>
#include <memory>

#include "games/Game.h"
#include "games/HighScoreTable.h"

namespace games {

constexpr const char* kTestDictionary = "arcade_test";
constexpr const char* kTestShip = "ship";
constexpr const char* kTestCoin = "coin";
constexpr uint32_t kTestRoundMs = 6000;
constexpr uint32_t kTestHelpMs = 3000;    // the help box shows this long into a round
constexpr float kTestShipSpeed = 6.0f;    // playfield units per 20 ms step
constexpr float kTestShipSize = 48.0f;
constexpr float kTestCoinSize = 32.0f;
constexpr float kTestReach = 36.0f;       // ship and coin centres this near: collected
constexpr float kTestCoinTurn = 4.5f;     // degrees per step
constexpr int32_t kTestCoinScore = 10;
constexpr float kTestStartX = 224.0f, kTestStartY = 520.0f;
constexpr float kTestFirstCoinY = 300.0f;

// "testgame": fixed names, 90 down to 0, initials typed with the repeating keys.
extern const HighScoreRules kTestTable;

struct TestGameState {
  enum class Screen : int32_t { Play, Initials, Table };
  Screen screen = Screen::Play;
  Random random;        // seeded with the tick count when the game is made
  int32_t slot = -1;    // the dictionary's texture-store slot
  HostAddr ship = 0, coin = 0;
  float x = kTestStartX, y = kTestStartY;  // the ship's centre
  float coinX = kTestStartX, coinY = kTestFirstCoinY;
  float coinAngle = 0.0f;
  int32_t score = 0;
  uint32_t roundStart = 0;
  bool roundStarted = false;  // the round's clock starts at its first step
  GameInput previous{};
  HighScoreTable table;
  InitialsEntry entry;
  char scoreText[16] = "0";
};

class TestGame : public Game {
 public:
  TestGame();
  ~TestGame() override;
  bool Frame(const GameInput& input, uint32_t nowMs, float elapsedMs) override;

  TestGameState state;

  struct Census {
    int made = 0, destroyed = 0, steps = 0;
  };
  static Census& Counts();
};

std::unique_ptr<Game> MakeTestGame();
// Its row, as the Games screen would show it.
extern const GameEntry kTestGameEntry;

}  // namespace games
