// "Red'e Dad Ivude De Rirori" (Bumble on the Games screen), a vertical flying game. A bee
// flaps its way up a garden 4096 units tall, resting on leaves, taking every flower of a
// level built at random against a two-minute clock and keeping off the thorns. A level with
// all its flowers taken adds a time bonus and starts the next, larger one (10, 20, 30, 40
// and then 50 flowers). A lost bee comes back as a ghost at the cost of a spare life; the
// game ends when a life is needed and none is left, or on a fresh Backspace in play.
//
// Three screens over the sky: the menu of three picture buttons, play, and the high-score
// screen ("GAME OVER!", the initials when the score made the table, the table).
//
// Its whole state is one plain record that a test may set between steps. The level's lists
// have fixed room and the numbers shown are written into fixed buffers: a frame allocates
// nothing.
#pragma once

#include <array>
#include <cstdint>

#include "games/Game.h"
#include "games/HighScoreTable.h"

namespace games {

constexpr const char* kBumbleDictionary = "ld_grav";
constexpr float kBumbleGardenHeight = 4096.0f;
constexpr int32_t kBumbleMostFlowers = 50;
// A collected flower's x.
constexpr float kBumbleCollected = -999.0f;

struct BumblePoint {
  float x, y;
};

// A list of the level's things with room for the largest level (and the eight border thorns).
struct BumbleList {
  std::array<BumblePoint, kBumbleMostFlowers + 8> items{};
  int32_t count = 0;
  BumblePoint* begin() { return items.data(); }
  BumblePoint* end() { return items.data() + count; }
  const BumblePoint* begin() const { return items.data(); }
  const BumblePoint* end() const { return items.data() + count; }
  void Add(float x, float y) { items[static_cast<size_t>(count++)] = {x, y}; }
};

struct BumbleSprites {
  HostAddr sky, beea, flwra, ghost, leaf, flwr, thorn, bee2, bee1, hive, timer, bumble, playw, playy, hiscorew, hiscorey,
      exitw, exity;
};

struct BumbleState {
  enum class Screen : int32_t { Menu, Play, HighScores };
  enum Bee : int32_t { Lost = 0, Flying = 1, Ghost = 2 };
  enum Phase : int32_t { GameOver = 0, Placing = 1, Typing = 2, Table = 3 };
  Random random;  // seeded with the tick count when the game is made
  int32_t slot = -1;
  BumbleSprites sprites{};
  uint32_t now = 0;
  float step = 1.0f;  // elapsed / 20
  GameInput previous{};
  Screen screen = Screen::Menu;
  int32_t selection = 1;  // 1 PLAY, 2 HI-SCORE, 3 EXIT
  bool menuLatch = true;  // up or down acted and both have not been up since
  bool startLevel = true;
  int32_t score = 0;
  int32_t level = 0;  // 0 the first
  int32_t lives = 2;  // spare bees
  int32_t bonusBase = 0;
  int32_t bee = Flying;
  float tilt = 180.0f;  // degrees, 180 upright
  float cameraTop = 3424.0f;
  float x = 224.0f, y = kBumbleGardenHeight;
  float vx = 0.0f;         // units per step
  float riseSpeed = 0.0f;  // units per step upwards; a ghost's y speed, downwards
  float returnX = 0.0f, returnY = 0.0f;
  bool landed = false;
  bool wing = false;
  uint32_t wingTime = 0;
  uint32_t returnStart = 0;
  int32_t collected = 0;
  int32_t flowerCount = 0;
  int32_t remaining = 0;
  int32_t timeLeft = 120000;  // ms
  uint32_t levelStart = 0;
  uint32_t introUntil = 0;
  BumbleList thorns, flowers, leaves;
  HighScoreTable table;
  int32_t phase = Table;
  uint32_t gameOverTime = 0;
  uint32_t shownTime = 0;
  InitialsEntry entry;  // its latch is the one latch of every key
  bool editing = false;  // the table shows a row entered in this visit
  // The numbers of the panel and the title, written when drawn.
  char livesText[16] = {}, remainingText[16] = {}, timeText[24] = {}, scoreText[16] = {}, levelText[24] = {};
};

class Bumble : public Game {
 public:
  Bumble();
  bool Frame(const GameInput& input, uint32_t nowMs, float elapsedMs) override;

  void ResetSession();
  void BuildLevel();
  void Play(const GameInput& input);
  void Collide(const GameInput& input);
  void DrawWorld(const GameInput& input);
  bool Menu(const GameInput& input);
  void HighScores(const GameInput& input);
  HighScoreTable DefaultHighScores();

  BumbleState state;
};

}  // namespace games
