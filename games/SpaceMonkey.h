// "Space Monkey", a horizontal shoot-'em-up. The ship flies over a scrolling star ground in
// a world 640 wide and 448 high, seen through a camera 298.67 wide that follows it, and
// shoots to the right at waves of eight UFOs that come in from the right on a sine path;
// UFOs in the world's right half fire back, one shot at a time. A wave shot down whole
// releases a power-up that bounces about until caught; the power-ups come in a fixed chain
// that raises the rate of fire and the shots per volley, and losing a ship restarts it.
//
// Screens: the menu of three picture buttons, play, and the score screen ("GAME OVER!",
// the entry of a qualifying score with three initials, the table). A world point (x, y) is
// drawn at playfield ((x - camera) times 1.5, y times 1.5).
//
// Its whole state is one plain record that a test may set between steps; the camera is one
// value of the process, as only one game runs at a time. Every entity lives in a fixed
// pool; a frame allocates nothing (the HUD's texts go into buffers of the record), and only
// the game's creation (a store without the table) and the end of an initials entry write
// the table.
#pragma once

#include <array>
#include <cstdint>

#include "games/Game.h"
#include "games/HighScoreTable.h"

namespace games {

constexpr const char* kSpaceMonkeyDictionary = "ld_shtr";
constexpr float kSpaceMonkeyWorldScale = 1.5f;  // playfield units per world unit
constexpr float kSpaceMonkeyCameraMax = 341.33334f;

// The camera's left edge in world units: one for the process, 0 at load and at each new
// game.
float& SpaceMonkeyCamera();

struct SpaceMonkeyShot {
  bool active;
  float x, y;  // world units
};
// One pull of the trigger: the straight shot, the upper (10 degrees up) and the lower.
struct SpaceMonkeyVolley {
  std::array<SpaceMonkeyShot, 3> shots;
};
struct SpaceMonkeyUfo {
  int32_t state;  // 0 free, 1 flying, 2 exploding
  float x, y, speed;
  uint32_t explosionStart;
};

struct SpaceMonkeySprites {
  HostAddr splsh, bstars, hiA, hiB, hiC, unA, unB, unC, ship, fire, ufo, nmef;
  std::array<HostAddr, 4> ex;
  std::array<HostAddr, 6> powerUps;  // by kind, from kPowerUpFirst: pa, pm2, pm3, ps1, ps2, ps3
};

struct SpaceMonkeyState {
  enum Screen : int32_t { Play, MenuPlay, MenuHighScore, MenuQuit, Scores };
  enum Player : int32_t { Hit, Flying, Exploding, Returning };
  enum ScoreMode : int32_t { FromPlay, GameOver, Placing, Typing, Table };
  enum PowerUpState : int32_t { OnScreen, Waiting, AllCollected };
  static constexpr int32_t kPowerUpFirst = 28;  // the kinds are 28 to 33
  // The spawn clock stops here (about 17 minutes): weeks in the menu would otherwise carry
  // it past the largest int32 to below zero, where no wave would ever start again.
  static constexpr int32_t kSpawnClockCap = 1 << 20;

  Random random;  // seeded with the tick count when the game is made
  SpaceMonkeySprites sprites{};
  uint32_t now = 0;
  // Milliseconds since the last UFO came out, added on every screen; held at a cap, since it
  // runs on in the menu as long as the phone shows it.
  int32_t spawnClock = 0;
  float step = 1.0f;  // elapsed / 20
  float scroll = 0.0f;  // the ground's, 0 to 256
  GameInput previous{};
  int32_t screen = MenuPlay;
  int32_t scoreMode = Table;
  bool menuKeyHeld = true;  // up or down acted and has not been released
  int32_t player = Flying;
  int32_t score = 0;
  int32_t lives = 2;  // ships left besides the one in play
  int32_t hiScore = 1000;
  float shipX = 80.0f, shipY = 224.0f;
  float speedLow = 1.0f, speedHigh = 3.0f;  // a wave's UFO speed is drawn in this range
  bool triggerLatched = true;
  bool rapidFire = false;
  bool ufoShotOut = false;  // at most one UFO shot flies
  bool wavePlanned = false;
  uint32_t lastVolley = 0;
  uint32_t shipTime = 0;  // start of the ship's explosion or return
  uint32_t playStart = 0;
  int32_t volleyInterval = 250;  // ms
  int32_t spread = 0;            // 0 one shot, 1 two, 2 three a volley
  int32_t nextVolley = 1;        // 1 to 15
  std::array<SpaceMonkeyVolley, 16> volleys{};  // 0 is never used
  std::array<SpaceMonkeyUfo, 8> ufos{};
  std::array<SpaceMonkeyShot, 8> ufoShots{};  // shot i is UFO i's
  float ufoShotSpeed = 0.0f;
  int32_t kills = 0;  // of the current wave
  int32_t powerUp = Waiting;
  int32_t powerUpKind = 31;
  int32_t powerUpDirection = 0;  // 0 down-left, 1 up-left, 2 up-right, 3 down-right
  float powerUpX = 0.0f, powerUpY = 0.0f;
  float amplitude = 0.0f;
  float waveStartX = 660.0f;
  float wavelength = 400.0f;
  float centreY = 224.0f;
  float waveSpeed = 1.0f;
  int32_t membersOut = 0;  // 0 to 8
  int32_t memberInterval = 500;  // ms
  HighScoreTable table;
  uint32_t gameOverStart = 0, tableShownSince = 0;
  InitialsEntry entry;  // Latch keys; its latch is the one latch of every key
  bool entryMade = false;  // a score was placed since the last new game
  // The HUD's texts, written each play step.
  char livesText[24] = {}, scoreText[24] = {}, hiScoreText[32] = {};
};

class SpaceMonkey : public Game {
 public:
  SpaceMonkey();
  bool Frame(const GameInput& input, uint32_t nowMs, float elapsedMs) override;

  void Reset();
  void Play(const GameInput& input);
  void MoveShots();
  void HitUfos();
  void UfoFire();
  bool Menu(const GameInput& input);
  void HighScores(const GameInput& input);

  SpaceMonkeyState state;
};

}  // namespace games
