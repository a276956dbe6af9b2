// "Zarozir", a free-flight space game. The ship stays at the playfield's centre while the
// world scrolls round it over three parallax layers. Ten rocks pull (dark) or push (light)
// the ship; resting on a dark rock wears the ship's health away until it is destroyed,
// resting on a light one heals it. Twenty orbs float about, ten light and ten dark. Shooting
// dark rocks and taking light orbs score; shooting light rocks and taking dark orbs cost,
// below zero if need be: a high score enters the light table, a low negative one the dark.
//
// Three screens: the menu (a black half and a white half, in one of three layouts drawn
// when the game is made), play, and the high-score screen over the drifting background.
//
// Its whole state is one plain record that a test may set between steps. A frame allocates
// nothing; the end of a game and the high-score screen load their tables (once each).
#pragma once

#include <array>
#include <cstdint>

#include "games/Game.h"
#include "games/HighScoreTable.h"

namespace games {

constexpr const char* kZarozirDictionary = "LD_SPAC";
// The rocks' mass; a rock with a positive mass is dark and pulls, a negative one light.
constexpr float kZarozirMass = 2.0e11f;

struct ZarozirRock {
  float x, y, mass;
};
struct ZarozirOrb {  // orbs 0 to 9 light, 10 to 19 dark
  float x, y;
};
struct ZarozirExplosion {
  float x, y;
  int32_t frame;        // 0: free; 9 to 12 the pictures ex1 to ex4
  uint32_t nextChange;  // 0: at the next step
};
struct ZarozirBullet {
  float x, y, vx, vy;
  uint32_t expiry;  // flies while the clock is before it; 0: free
};

struct ZarozirSprites {
  HostAddr backgnd, layer, rockshp, thrustG, dark, light, white, shoot, health, power, duality, black;
  std::array<HostAddr, 4> ex;
};

struct ZarozirState {
  enum class Screen : int32_t { Menu, Play, HighScores };
  Random random;  // seeded with the tick count when the game is made
  int32_t slot = -1;
  ZarozirSprites sprites{};
  Screen screen = Screen::Menu;
  int32_t layout = 0;     // the menu layout's row, drawn when the game is made
  int32_t selection = 0;  // 0 PLAY, 1 QUIT, 2 light HI-SCORE, 3 dark HI-SCORE
  GameInput previous{};   // the menu's and the high-score screen's last input
  uint32_t now = 0;
  float step = 1.0f;  // elapsed / 20: one step is a 50 Hz tick
  float dt = 0.0f;    // elapsed / 1500
  std::array<float, 3> offsetX{}, offsetY{};  // the parallax layers'
  float x = 0, y = 0;                 // the ship in the world
  float previousX = 0, previousY = 0;  // before its last move
  float vx = 0, vy = 0;               // world units per dt
  float angle = 0.1f;                 // heading in degrees, 0 <= angle < 360
  int32_t thrustGlow = 0;             // 0 to 200
  std::array<ZarozirRock, 10> rocks{};
  std::array<ZarozirOrb, 20> orbs{};
  std::array<ZarozirExplosion, 10> explosions{};
  std::array<ZarozirBullet, 10> bullets{};
  int32_t score = 0;
  float power = 100, health = 100;
  bool gameOver = false;
  bool backReleased = false;  // Backspace has been seen up in this game
  // Set only when the ship is destroyed, and never cleared in a game: a wreck stays a wreck
  // however late the next step comes.
  bool destroyed = false;
  uint32_t helpUntil = 0;
  uint32_t deadUntil = 0;  // the last destruction plus 3 s; the game ends a second before
  uint32_t nextShot = 0;
  bool lightTable = true;  // which table the high-score screen shows
  HighScoreTable table;
  InitialsEntry entry;
  char scoreText[24] = {};  // "SCORE n", written each play step
};

class Zarozir : public Game {
 public:
  Zarozir();
  bool Frame(const GameInput& input, uint32_t nowMs, float elapsedMs) override;

  void NewGame();
  void Play(const GameInput& input);
  void DrawBackground();
  bool Menu(const GameInput& input);
  void ShowHighScores(bool light, bool withScore, int32_t score);
  void HighScores(const GameInput& input);

  ZarozirState state;
};

}  // namespace games
