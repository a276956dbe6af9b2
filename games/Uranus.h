// "Uranus", a circular shoot-'em-up. The ship runs round a ring of radius 190 about the
// playfield's centre and fires inward; aliens burst out of the centre in waves of ten along
// curling paths and shoot outward at it. Shooting a whole wave releases a warp token; the
// third token of a level lets the ship dive through the centre to the next level.
//
// Three screens over one star field: the menu (PLAY, HI-SCORE, QUIT under the title), play,
// and the high-score screen, which takes three initials after a game that made the table.
//
// Its whole state is one plain record that a test may set between steps. Every entity
// lives in a fixed pool; a frame allocates nothing (the HUD's numbers go into buffers of the
// record), and only the end of an initials entry writes the table.
#pragma once

#include <array>
#include <cstdint>

#include "games/Game.h"
#include "games/HighScoreTable.h"

namespace games {

constexpr const char* kUranusDictionary = "LD_NONE";

// The angle in 0 <= a < 360.
float WrapDegrees(float degrees);

struct UranusStar {
  float radius, angle;
};
struct UranusShot {
  bool active;
  float angle, radius, speed, turn, x, y;
};
struct UranusAlien {
  bool active;
  float angle, angularSpeed, radialSpeed, radius, x, y, previousX, previousY;
  int32_t pathStep;       // 0 to 10: the rows of the wave's path taken so far
  uint32_t nextPathStep;  // when the next row is taken
};
struct UranusAlienShot {
  bool active;
  float angle, radius, speed, x, y;
};
struct UranusBlast {
  int32_t frame;  // 0 free; 1 just made
  float x, y;
};

struct UranusSprites {
  HostAddr ship, ship2, ship3, shoot, light, force, warp, shpnorm, shpwarp, title;
  std::array<HostAddr, 12> blast;  // explm01 to explm12
};

struct UranusState {
  enum Screen : int32_t { Menu, Play, HighScores };
  enum Player : int32_t { Alive, Hit, Exploding, Over };
  enum Warp : int32_t { NoWarp, Armed, Diving, Climbing };

  Random random;  // seeded with the tick count when the game is made
  UranusSprites sprites{};
  std::array<UranusStar, 60> stars{};
  int32_t screen = Menu;
  int32_t selection = 0;  // 0 PLAY, 1 HI-SCORE, 2 QUIT
  GameInput previous{};
  uint32_t now = 0;
  float step = 1.0f;  // elapsed / 20: one step is a 50 Hz tick
  float shipAngle = 90.0f;
  float shipRadius = 190.0f;
  float starSpeed = 8.0f;
  float shipX = 224.0f, shipY = 526.0f;  // where the ship was last drawn alive
  std::array<UranusShot, 10> shots{};
  std::array<UranusAlien, 10> aliens{};
  std::array<UranusBlast, 10> blasts{};
  std::array<UranusBlast, 8> fragments{};
  std::array<UranusAlienShot, 10> alienShots{};
  int32_t score = 0;
  int32_t player = Alive;
  int32_t shipAlpha = 255, alphaDelta = -50;
  int32_t health = 100, previousHealth = 100;
  int32_t flashCount = 0, flashAlpha = 0, flashDelta = 100;
  int32_t lives = 3;
  int32_t kills = 0;  // of the current wave
  int32_t bonus = 0;  // the last wave bonus, shown
  int32_t warpTokens = 0;
  int32_t warp = NoWarp;
  int32_t level = 1;
  int32_t waveKind = 0;  // 0 to 2: the aliens' sprite and path
  int32_t toSpawn = 0;   // members of the wave not yet out
  // Deadlines, compared by the signed difference; a new game sets them to its start.
  uint32_t nextSpawn = 0, invulnerableUntil = 0, bonusUntil = 0, nextWave = 0, gameOverUntil = 0;
  uint32_t gameStart = 0;
  float waveAngle = 0.0f;
  float bonusX = 0.0f, bonusY = 0.0f;
  float tokenAngle = 0.0f, tokenRadius = 0.0f;
  bool tokenActive = false;
  bool finished = false;  // settled at the end of the step
  bool shotArmed = true;  // a click fires only when armed: one shot a press
  HighScoreTable table;
  InitialsEntry entry;  // Repeat keys; its latch is the fire latch
  // The HUD's numbers, written each play step.
  char scoreText[16] = {}, livesText[16] = {}, healthText[16] = {}, levelText[16] = {}, bonusText[16] = {};
};

class Uranus : public Game {
 public:
  Uranus();
  bool Frame(const GameInput& input, uint32_t nowMs, float elapsedMs) override;

  void DrawStars(float speed, bool scaled);
  void NewGame();
  void Play(const GameInput& input);
  bool Menu(const GameInput& input);
  void EndGame(bool withScore);
  void HighScores(const GameInput& input);

  UranusState state;
};

}  // namespace games
