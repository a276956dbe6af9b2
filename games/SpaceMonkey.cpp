// Index
//   [SECTION] Constants and helpers
//   [SECTION] The game
//   [SECTION] Play
//   [SECTION] Shots and hits
//   [SECTION] Menu
//   [SECTION] Score screen
#include "games/SpaceMonkey.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "host/Platform.h"
#include "phone/kit/Palette.h"

namespace games {

// [SECTION] Constants and helpers

namespace {

constexpr uint32_t kGhost = 0x96969696;  // the returning ship
using Palette::kWhite;
constexpr uint32_t kLit = 0xFF00FF00;
constexpr float kLeft = 80.0f, kRight = 560.0f, kTop = 80.0f, kBottom = 368.0f;  // the ship's bounds
constexpr float kShipSpeed = 6.0f;
constexpr float kShotSpeed = 15.0f;
constexpr float kSlantX = 14.772116f, kSlantY = 2.6047228f;  // 15 at 10 degrees
constexpr float kShotsEnd = 639.0f;
constexpr int32_t kFirstMemberMs = 500;
constexpr uint32_t kExplosionShownMs = 400;
constexpr uint32_t kExplosionMs = 499;
constexpr uint32_t kReturnMs = 2000;
constexpr uint32_t kMonkeyHelpMs = 4000;
constexpr uint32_t kMonkeyGameOverMs = 5000;
constexpr uint32_t kBackBoxMs = 10000;
constexpr int32_t kEscapeCost = 25;

constexpr GameTextStyle kMonkeyHudStyle{.font = 2, .width = 0.6f, .height = 1.2f, .colour = kWhite};
constexpr GameTextStyle kMonkeyTableStyle{.font = 2, .width = 1.0f, .height = 2.0f, .colour = kWhite, .align = 0};

// The power-up chain: what catching a kind does and which kind comes next (0: the chain
// is done).
struct PowerUpLink {
  int32_t kind;
  int32_t interval;  // the volley interval it sets, 0 none
  int32_t spread;    // the spread it sets, -1 none
  bool rapid;
  int32_t next;
};
// Caught in order from kind 31, the links give interval 150, spread 1, interval 100, spread 2,
// interval 50 and then rapid fire. Play finds a link by its kind, so the order of the rows does
// not matter.
constexpr PowerUpLink kChain[] = {
    {31, 150, -1, false, 29}, {29, 0, 1, false, 32}, {32, 100, -1, false, 30},
    {30, 0, 2, false, 33},    {33, 50, -1, false, 28}, {28, 0, -1, true, 0},
};

// Where a power-up moves in each direction, and whether its way is open.
struct Bounce {
  float dx, dy;
};
// Indexed by direction, in step with the cases of Open: direction 0 goes left and down, and Open
// asks there for room at the left and the bottom. A change to one needs the same change to the
// other.
constexpr Bounce kBounces[4] = {{-1, 1}, {-1, -1}, {1, -1}, {1, 1}};
bool Open(int32_t direction, float x, float y) {
  switch (direction) {
    case 0: return y < kBottom && x > kLeft;
    case 1: return x > kLeft && y > kTop;
    case 2: return y > kTop && x < kRight;
    default: return x < kRight && y < kBottom;
  }
}

// From world to playfield units: the camera shifts the view along x and not along y.
float MonkeyViewX(float x) { return (x - SpaceMonkeyCamera()) * kSpaceMonkeyWorldScale; }
float MonkeyViewY(float y) { return y * kSpaceMonkeyWorldScale; }
void DrawAt(HostAddr texture, float x, float y, float size, uint32_t colour) {
  DrawSprite(texture, MonkeyViewX(x), MonkeyViewY(y), size, size, colour);
}

// Milliseconds since a time of the clock; 0 for one still ahead of it.
uint32_t Since(uint32_t now, uint32_t then) { return Reached(now, then) ? now - then : 0; }

// The blast picture for the time since its start, or 0 once it has burnt out.
HostAddr BlastAt(const SpaceMonkeySprites& sprites, uint32_t since) {
  // The limit of 400 keeps the index within 0 to 3: at 250 ms the picture is ex[2]. Callers hold a
  // blast until it is past 499 ms, so its last stretch draws nothing.
  return since < kExplosionShownMs ? sprites.ex[since / 100] : 0;
}

const HighScoreRules& MonkeyRules() { return HighScores::kSpaceMonkey; }

}  // namespace

float& SpaceMonkeyCamera() {
  static float camera = 0.0f;
  return camera;
}

// [SECTION] The game

SpaceMonkey::SpaceMonkey() {
  // Seeding comes before the table's Load, which may draw default names, and Load comes before
  // Reset, which takes hiScore from the table's first row.
  SpaceMonkeyState& s = state;
  s.random.seed(Platform::TickCount());
  const int32_t slot = LoadGameTextures(kSpaceMonkeyDictionary);
  const auto find = [slot](const char* name) { return FindTexture(slot, name); };
  s.sprites = {find("splsh"), find("bstars"), find("hi_a"), find("hi_b"), find("hi_c"), find("un_a"),
               find("un_b"),  find("un_c"),   find("ship"), find("fire"), find("ufo"),  find("nmef"),
               {find("ex1"), find("ex2"), find("ex3"), find("ex4")},
               {find("pa"), find("pm2"), find("pm3"), find("ps1"), find("ps2"), find("ps3")}};
  s.table = HighScores::Load(MonkeyRules(), s.random);
  // Drawn defaults stay from then on: a store without the table gets them at once.
  HighScores::SaveIfAbsent(MonkeyRules(), s.table);
  Reset();
}

// Sets the frame's clock, step and camera, draws the stars and hands over to the method of the
// current screen. A change of screen made there takes effect in the next frame. False comes from
// the menu's quit alone.
bool SpaceMonkey::Frame(const GameInput& input, uint32_t nowMs, float elapsedMs) {
  SpaceMonkeyState& s = state;
  s.now = nowMs;
  // Speeds are units per 20 ms: a 20 ms frame gives a step of 1, a 10 ms frame 0.5.
  s.step = elapsedMs / 20.0f;
  // Counts on in the menus too, so the cap keeps the sum from overflowing. The cast drops the
  // fraction of a millisecond.
  s.spawnClock = std::min(s.spawnClock + static_cast<int32_t>(elapsedMs), SpaceMonkeyState::kSpawnClockCap);

  float& camera = SpaceMonkeyCamera();
  const float target = std::clamp(s.shipX - 70.0f, 0.0f, kSpaceMonkeyCameraMax);
  // Closes a share of the gap that depends on time and not on the number of frames: about 10
  // percent in 16 ms, and for a resting target two 8 ms frames come to the same as one of 16.
  camera += (1.0f - std::exp(-elapsedMs / 160.0f)) * (target - camera);

  PhoneDraw::PushClip(ToScreenX(0), ToScreenY(0), ToScreenX(kPlayfieldWidth), ToScreenY(kPlayfieldHeight));
  for (const float rowY : {336.0f, 112.0f}) {
    for (int i = -1; i <= 3; ++i) {
      DrawSprite(s.sprites.bstars, (256.0f * static_cast<float>(i) + s.scroll - camera) * kSpaceMonkeyWorldScale,
                 rowY * kSpaceMonkeyWorldScale, 384, 384, kSpriteGrey);
    }
    s.scroll -= s.step;
    if (s.scroll < 0.0f) s.scroll += 256.0f;
  }

  bool on = true;
  if (s.screen == SpaceMonkeyState::Play) {
    Play(input);
    PhoneDraw::FlushText();
    PhoneDraw::PopClip();
  } else {
    PhoneDraw::FlushText();
    PhoneDraw::PopClip();
    if (s.screen == SpaceMonkeyState::Scores) HighScores(input);
    else on = Menu(input);
  }
  // Saved after the screen's method has run, since that compares it with input to find presses;
  // saved earlier, nothing would count as a press.
  s.previous = input;
  return on;
}

// Back to the menu with a fresh game; the sprites, the table and the random generator stay. The
// trigger and the menu keys start as held, so a key still down does nothing until it is released.
void SpaceMonkey::Reset() {
  SpaceMonkeyState& s = state;
  s.triggerLatched = true;
  s.rapidFire = false;
  s.player = SpaceMonkeyState::Flying;
  s.screen = SpaceMonkeyState::MenuPlay;
  s.score = 0;
  // Ships in reserve: with 2, the third hit ends the game.
  s.lives = 2;
  s.menuKeyHeld = true;
  SpaceMonkeyCamera() = 0.0f;
  s.shipX = 80.0f;
  s.shipY = 224.0f;
  s.speedLow = 1.0f;
  s.speedHigh = 3.0f;
  s.ufoShotOut = false;
  s.kills = 0;
  s.powerUp = SpaceMonkeyState::Waiting;
  s.powerUpKind = 31;
  s.powerUpDirection = 0;
  s.volleyInterval = 250;
  s.spread = 0;
  s.entryMade = false;
  s.ufos = {};
  s.ufoShots = {};
  s.volleys = {};
  // Slot 0 stays unused: volleys go into 1 to 15, and MoveShots and HitUfos start at 1.
  s.nextVolley = 1;
  s.amplitude = 0.0f;
  s.membersOut = 0;
  s.wavePlanned = false;
  s.hiScore = s.table.front().score;
}

// [SECTION] Play

void SpaceMonkey::Play(const GameInput& input) {
  SpaceMonkeyState& s = state;
  const SpaceMonkeySprites& t = s.sprites;
  const float step = s.step;

  // The collision tests just mark the ship as Hit; the life is taken here, one frame later. A hit
  // with no life left does not get this far, as the test at the end of Play moves to the score
  // screen in the same frame.
  if (s.player == SpaceMonkeyState::Hit) {
    s.shipTime = s.now;
    if (s.lives > 0) {
      --s.lives;
      s.speedLow = 2.0f;
      s.speedHigh = 4.0f;
      s.player = SpaceMonkeyState::Exploding;
    }
  }
  if (s.player == SpaceMonkeyState::Flying) DrawAt(t.ship, s.shipX, s.shipY, 48, kSpriteGrey);
  const bool steering = s.player == SpaceMonkeyState::Flying || s.player == SpaceMonkeyState::Returning;
  if (steering) {
    const float move = kShipSpeed * step;
    if (input.up) s.shipY -= move;
    if (input.down) s.shipY += move;
    if (input.left) s.shipX -= move;
    if (input.right) s.shipX += move;
  }
  s.shipX = std::clamp(s.shipX, kLeft, kRight);
  s.shipY = std::clamp(s.shipY, kTop, kBottom);

  // Without rapid fire a new volley needs both fire released and the interval passed, so holding
  // the key fires once. With rapid fire a held key fires again after the interval, and a release
  // frees the trigger at once.
  if (s.triggerLatched) {
    const bool rested = Passed(s.now, s.lastVolley + static_cast<uint32_t>(s.volleyInterval));
    if (!input.fire && (rested || s.rapidFire)) s.triggerLatched = false;
    else if (input.fire && rested && s.rapidFire) s.triggerLatched = false;
  }
  if (steering && !s.triggerLatched && input.fire) {
    // Shots of this slot still in flight fly on; only its free ones are refilled.
    SpaceMonkeyVolley& volley = s.volleys[static_cast<size_t>(std::clamp(s.nextVolley, 1, 15))];
    // Spread 0 gives the straight shot, 1 adds the one slanting up and 2 the one slanting down;
    // MoveShots takes the direction from k.
    for (int32_t k = 0; k <= std::min(s.spread, 2); ++k) {
      SpaceMonkeyShot& shot = volley.shots[static_cast<size_t>(k)];
      if (!shot.active) shot = {true, s.shipX + 16.0f, s.shipY};
    }
    s.nextVolley = s.nextVolley >= 15 ? 1 : s.nextVolley + 1;
    s.lastVolley = s.now;
    s.triggerLatched = true;
  }

  MoveShots();
  HitUfos();

  if (s.powerUp == SpaceMonkeyState::OnScreen) {
    const size_t sprite = static_cast<size_t>(std::clamp(s.powerUpKind - SpaceMonkeyState::kPowerUpFirst, 0, 5));
    DrawAt(t.powerUps[sprite], s.powerUpX, s.powerUpY, 48, kSpriteGrey);
    // One unit a frame on each axis, whatever the frame's time.
    if (Open(s.powerUpDirection, s.powerUpX, s.powerUpY)) {
      s.powerUpX += kBounces[s.powerUpDirection].dx;
      s.powerUpY += kBounces[s.powerUpDirection].dy;
    } else {
      // The new direction may be closed too; the power-up then stands still and draws again in the
      // next frame.
      s.powerUpDirection = RandomInt(s.random, 0, 4);
    }
    if (std::fabs(s.shipX - s.powerUpX) * 2.0f < 64.0f && std::fabs(s.shipY - s.powerUpY) * 2.0f < 64.0f) {
      // After a lost ship the range is 2 to 4: five catches bring it to 4.5 and 6.5, and a sixth
      // adds nothing.
      if (s.speedHigh < 6.5f) {
        s.speedLow += 0.5f;
        s.speedHigh += 0.5f;
      }
      s.powerUpX = s.powerUpY = 0.0f;
      s.powerUpDirection = 0;
      // Set before the chain is walked, because its last link replaces this with AllCollected.
      // HitUfos releases a power-up only while Waiting, so none comes after that until a ship is
      // lost or the game is reset.
      s.powerUp = SpaceMonkeyState::Waiting;
      for (const PowerUpLink& link : kChain) {
        if (link.kind != s.powerUpKind) continue;
        if (link.interval != 0) s.volleyInterval = link.interval;
        if (link.spread >= 0) s.spread = link.spread;
        if (link.rapid) s.rapidFire = true;
        if (link.next != 0) s.powerUpKind = link.next;
        else s.powerUp = SpaceMonkeyState::AllCollected;
        break;
      }
    }
  }

  // Waves: the first member when the last wave is over, then one every member interval.
  if (s.membersOut == 0 && s.spawnClock > kFirstMemberMs && s.ufos[0].state == 0) {
    // Reached once a wave, since membersOut goes to 1 below: the first wave swings by 5 units, the
    // twelfth and later ones by 60.
    if (s.amplitude < 60.0f) s.amplitude += 5.0f;
    if (!s.wavePlanned) {
      s.waveStartX = 640.0f + 80.0f * RandomUnit(s.random);
      s.ufos[0].x = s.waveStartX;
      s.wavelength = 240.0f + 400.0f * RandomUnit(s.random);
      s.centreY = kTop + (kBottom - kTop) * RandomUnit(s.random);
      // The path stays within the ship's reach: lifted off the top, and lowered off the
      // bottom, where the ship could not follow it.
      if (s.centreY - s.amplitude < kTop) s.centreY += s.amplitude;
      else if (s.centreY + s.amplitude > kBottom) s.centreY -= s.amplitude;
      s.waveSpeed = s.speedLow + (s.speedHigh - s.speedLow) * RandomUnit(s.random);
      s.ufos[0].speed = s.waveSpeed;
      // Faster waves follow closer: a speed of 2.5 gives n = 3 and so 425 ms between members. The
      // bound of 13 keeps the interval at 175 ms or more.
      const int32_t n = std::clamp(static_cast<int32_t>(2.0f * (s.waveSpeed - 1.0f)), 0, 13);
      s.memberInterval = 500 - 25 * n;
      s.ufos[0].state = 1;
      s.wavePlanned = true;
    }
    ++s.membersOut;
    s.spawnClock = 0;
  }
  // The count doubles as the index of the next member, 1 to 7; the last one brings it to 8, which
  // closes the wave to newcomers.
  if (s.membersOut >= 1 && s.membersOut <= 7 && s.spawnClock > s.memberInterval &&
      s.ufos[static_cast<size_t>(s.membersOut)].state == 0) {
    SpaceMonkeyUfo& ufo = s.ufos[static_cast<size_t>(s.membersOut)];
    ufo.x = s.waveStartX;
    ufo.speed = s.waveSpeed;
    ufo.state = 1;
    ++s.membersOut;
    s.spawnClock = 0;
  }
  // A wave is over when its eight members are out and gone, shot, rammed or escaped. Kills start
  // again at 0, so a power-up takes all eight of one wave.
  if (s.membersOut == 8 && std::none_of(s.ufos.begin(), s.ufos.end(), [](const SpaceMonkeyUfo& u) { return u.state != 0; })) {
    s.kills = 0;
    s.wavePlanned = false;
    s.membersOut = 0;
  }

  int32_t best = s.table.front().score;
  for (const HighScoreEntry& entry : s.table) best = std::max(best, entry.score);
  for (SpaceMonkeyUfo& ufo : s.ufos) {
    if (ufo.state != 1) continue;
    DrawAt(t.ufo, ufo.x, ufo.y, 48, kSpriteGrey);
    ufo.x -= step * ufo.speed;
    // Within a wave the height depends on x alone, so its members trace one curve whatever the
    // frame rate.
    ufo.y = s.centreY + s.amplitude * std::sin(2.0f * kPi * ufo.x / s.wavelength);
    if (ufo.x >= 0.0f) continue;
    // An escape costs only the record holder.
    if (s.score > 24 && s.score == s.hiScore && s.score > best) {
      // Both fall together, so score still equals hiScore at the next escape: 1100 over a table
      // best of 1000 becomes 1075. A shot that scored in this same frame has put score above
      // hiScore, and the escape then costs nothing.
      s.score -= kEscapeCost;
      s.hiScore -= kEscapeCost;
    }
    ufo = {};
  }
  for (SpaceMonkeyUfo& ufo : s.ufos) {
    if (ufo.state != 2) continue;
    const uint32_t since = Since(s.now, ufo.explosionStart);
    DrawAt(BlastAt(t, since), ufo.x, ufo.y, 48, kSpriteGrey);
    if (since > kExplosionMs) ufo = {};
  }

  UfoFire();

  if (s.player == SpaceMonkeyState::Exploding) {
    const uint32_t since = Since(s.now, s.shipTime);
    DrawAt(BlastAt(t, since), s.shipX, s.shipY, 48, kSpriteGrey);
    // The new ship starts with the first weapon and the chain at its beginning, while the score,
    // the wave and the shots in flight carry on. The time set here also starts the Returning block
    // below, which runs in this same frame.
    if (since > kExplosionMs) {
      s.shipTime = s.now;
      s.shipX = 80.0f;
      s.shipY = 224.0f;
      s.player = SpaceMonkeyState::Returning;
      s.kills = 0;
      s.powerUp = SpaceMonkeyState::Waiting;  // a power-up on screen is lost
      s.powerUpKind = 31;
      s.volleyInterval = 250;
      s.rapidFire = false;
      s.spread = 0;
      s.powerUpDirection = 0;
    }
  }
  if (s.player == SpaceMonkeyState::Returning) {
    const uint32_t since = Since(s.now, s.shipTime);
    // Blinks, 100 ms shown and 100 ms hidden, for two seconds. The ship can steer and fire
    // meanwhile, but the hit tests ask for Flying and so pass it over.
    if (since / 100 % 2 == 0 && since < kReturnMs) DrawAt(t.ship, s.shipX, s.shipY, 48, kGhost);
    if (since >= kReturnMs) s.player = SpaceMonkeyState::Flying;
  }

  if (s.score > s.hiScore) s.hiScore = s.score;
  std::snprintf(s.livesText, sizeof s.livesText, "LIVES %d", static_cast<int>(s.lives));
  std::snprintf(s.scoreText, sizeof s.scoreText, "1UP %d", static_cast<int>(s.score));
  std::snprintf(s.hiScoreText, sizeof s.hiScoreText, "HI-SCORE %d", static_cast<int>(s.hiScore));
  GameTextStyle style = kMonkeyHudStyle;
  style.align = 2;
  DrawText(432, 12, s.livesText, style);
  style.align = 1;
  DrawText(16, 12, s.scoreText, style);
  style.align = 0;
  DrawText(224, 12, s.hiScoreText, style);
  if (s.now - s.playStart < kMonkeyHelpMs) DrawTextLines("Arrows Move~n~Space Shoot~n~Backspace Exit");

  // Backspace ends the game with lives left. The score is placed in the table either way, but the
  // score screen lights its row only when lives is 0.
  if ((s.player == SpaceMonkeyState::Hit && s.lives == 0) || Pressed(input.back, s.previous.back)) {
    s.screen = SpaceMonkeyState::Scores;
    s.scoreMode = SpaceMonkeyState::FromPlay;
  }
}

// [SECTION] Shots and hits

void SpaceMonkey::MoveShots() {
  SpaceMonkeyState& s = state;
  // In the order of a volley's shots: straight, up, down. The y axis grows downwards, so the
  // negative slant climbs.
  static constexpr float kDx[3] = {kShotSpeed, kSlantX, kSlantX};
  static constexpr float kDy[3] = {0.0f, -kSlantY, kSlantY};
  for (size_t v = 1; v < s.volleys.size(); ++v) {
    for (size_t k = 0; k < 3; ++k) {
      SpaceMonkeyShot& shot = s.volleys[v].shots[k];
      if (!shot.active) continue;
      DrawAt(s.sprites.fire, shot.x, shot.y, 12, kSpriteGrey);
      shot.x += kDx[k] * s.step;
      shot.y += kDy[k] * s.step;
      // Shots leaving at the top or bottom fly on until they pass the right edge.
      if (shot.x > kShotsEnd) shot.active = false;
    }
  }
}

// A UFO falls to the first active shot in slot order that is near enough, and that shot is spent,
// so one shot scores for one UFO. A rammed UFO gives neither score nor kill.
void SpaceMonkey::HitUfos() {
  SpaceMonkeyState& s = state;
  for (SpaceMonkeyUfo& ufo : s.ufos) {
    if (ufo.state != 1) continue;
    for (size_t v = 1; v < s.volleys.size() && ufo.state == 1; ++v) {
      for (SpaceMonkeyShot& shot : s.volleys[v].shots) {
        if (!shot.active || std::fabs(shot.x - ufo.x) * 2.0f >= 40.0f || std::fabs(shot.y - ufo.y) * 2.0f >= 40.0f) continue;
        s.score += 100;
        ufo.state = 2;
        ufo.explosionStart = s.now;
        shot.active = false;
        if (++s.kills == 8 && s.powerUp == SpaceMonkeyState::Waiting) {
          s.powerUpX = ufo.x;
          s.powerUpY = ufo.y;
          s.powerUp = SpaceMonkeyState::OnScreen;
        }
        break;
      }
    }
    if (ufo.state == 1 && s.player == SpaceMonkeyState::Flying && std::fabs(s.shipX - ufo.x) * 2.0f < 64.0f &&
        std::fabs(s.shipY - ufo.y) * 2.0f < 64.0f) {
      ufo.state = 2;
      ufo.explosionStart = s.now;
      s.player = SpaceMonkeyState::Hit;
    }
  }
}

// One UFO shot is out at a time, guarded by ufoShotOut: while it is clear, the next flying UFO
// right of 320 fires. The shot has its own slot and flies on when its UFO is gone.
void SpaceMonkey::UfoFire() {
  SpaceMonkeyState& s = state;
  for (size_t i = 0; i < s.ufos.size(); ++i) {
    const SpaceMonkeyUfo& ufo = s.ufos[i];
    SpaceMonkeyShot& shot = s.ufoShots[i];
    if (ufo.x > 320.0f && !s.ufoShotOut && ufo.state == 1 && !shot.active) {
      shot = {true, ufo.x, ufo.y};
      s.ufoShotOut = true;
      s.ufoShotSpeed = ufo.speed * 1.5f;
    }
    if (!s.ufoShotOut || !shot.active) continue;
    if (s.player == SpaceMonkeyState::Flying && std::fabs(s.shipX - shot.x) * 2.0f < 40.0f &&
        std::fabs(s.shipY - shot.y) * 2.0f < 40.0f) {
      shot.active = false;
      s.ufoShotOut = false;
      s.player = SpaceMonkeyState::Hit;
      continue;
    }
    DrawAt(s.sprites.nmef, shot.x, shot.y, 12, kSpriteGrey);
    shot.x -= s.ufoShotSpeed * s.step;
    if (shot.x < 0.0f) {
      shot.active = false;
      s.ufoShotOut = false;
    }
  }
}

// [SECTION] Menu

bool SpaceMonkey::Menu(const GameInput& input) {
  SpaceMonkeyState& s = state;
  const SpaceMonkeySprites& t = s.sprites;
  if (s.menuKeyHeld && !input.up && !input.down) s.menuKeyHeld = false;
  DrawSprite(t.splsh, 224, 250, 386, 192, kSpriteGrey);
  DrawSprite(s.screen == SpaceMonkeyState::MenuPlay ? t.hiA : t.unA, 224, 416, 64, 32, kSpriteGrey);
  DrawSprite(s.screen == SpaceMonkeyState::MenuHighScore ? t.hiB : t.unB, 224, 448, 128, 32, kSpriteGrey);
  DrawSprite(s.screen == SpaceMonkeyState::MenuQuit ? t.hiC : t.unC, 224, 480, 64, 32, kSpriteGrey);
  if (Pressed(input.fire, s.previous.fire)) {
    switch (s.screen) {
      case SpaceMonkeyState::MenuPlay:
        // The game was reset when the menu came up.
        s.screen = SpaceMonkeyState::Play;
        // The volley interval counts from here. As Reset latched the trigger, the press that chose
        // Play fires nothing: the first volley needs a release and 250 ms.
        s.lastVolley = s.playStart = s.now;
        return true;
      case SpaceMonkeyState::MenuHighScore:
        s.screen = SpaceMonkeyState::Scores;
        s.scoreMode = SpaceMonkeyState::Table;
        s.tableShownSince = s.now;
        return true;
      default:
        return false;
    }
  }
  if (s.menuKeyHeld) return true;
  if (input.up) {
    // Steps through the screen's numbers, so the three menu values must stay consecutive, with
    // MenuPlay the lowest and MenuQuit the highest.
    s.screen = s.screen <= SpaceMonkeyState::MenuPlay ? SpaceMonkeyState::MenuQuit : s.screen - 1;
    s.menuKeyHeld = true;
  } else if (input.down) {
    s.screen = s.screen >= SpaceMonkeyState::MenuQuit ? SpaceMonkeyState::MenuPlay : s.screen + 1;
    s.menuKeyHeld = true;
  }
  return true;
}

// [SECTION] Score screen

void SpaceMonkey::HighScores(const GameInput& input) {
  // After a game scoreMode runs through FromPlay, GameOver and Placing, then Typing for a score
  // that entered or Table for one that did not; Typing ends in Table. From the menu it starts at
  // Table.
  SpaceMonkeyState& s = state;
  if (Pressed(input.back, s.previous.back) && s.scoreMode != SpaceMonkeyState::GameOver) {
    Reset();
    return;
  }
  if (s.scoreMode == SpaceMonkeyState::FromPlay) {
    s.gameOverStart = s.now;
    s.scoreMode = SpaceMonkeyState::GameOver;
  }
  if (s.scoreMode == SpaceMonkeyState::GameOver) {
    DrawText(224, 290, "GAME OVER!", {.font = 2, .width = 2.0f, .height = 4.0f, .colour = kWhite, .align = 0});
    if (Passed(s.now, s.gameOverStart + kMonkeyGameOverMs)) s.scoreMode = SpaceMonkeyState::Placing;
    return;
  }
  if (s.scoreMode == SpaceMonkeyState::Placing) {
    // Placing lasts one frame, as both branches below leave it, so a score enters the table once.
    const int32_t row = HighScores::Place(s.table, MonkeyRules(), s.score);
    if (row < 0) {
      s.tableShownSince = s.now;
      s.scoreMode = SpaceMonkeyState::Table;
    } else {
      HighScores::BeginInitials(s.entry, row);
      s.entryMade = true;
      s.scoreMode = SpaceMonkeyState::Typing;
    }
  }
  if (s.scoreMode == SpaceMonkeyState::Typing) {
    // The row stays the one typed into, lit, once the entry is over.
    const int32_t row = s.entry.editRow;
    if (HighScores::TypeInitials(s.entry, s.table, MonkeyRules(), input, s.now)) {
      // Undoes the -1 that TypeInitials has set; scoreMode leaves Typing below, so the row is not
      // typed into again.
      s.entry.editRow = row;
      s.tableShownSince = s.now;
      s.scoreMode = SpaceMonkeyState::Table;
    }
  }

  for (size_t i = 0; i < kHighScoreRows; ++i) {
    const float y = 208.0f + 32.0f * static_cast<float>(i);
    const bool lit = s.entryMade && s.lives == 0 && static_cast<int32_t>(i) == s.entry.editRow;
    GameTextStyle style = kMonkeyTableStyle;
    const std::array<char, 3> name = HighScores::ShownName(s.table[i]);
    for (size_t j = 0; j < name.size(); ++j) {
      const bool typed = s.scoreMode != SpaceMonkeyState::Typing || static_cast<int32_t>(j) == s.entry.position;
      style.colour = lit && typed ? kLit : kWhite;
      DrawText(80.0f + 48.0f * static_cast<float>(j), y, std::string_view(&name[j], 1), style);
    }
    char score[16];
    const int length = std::snprintf(score, sizeof score, "%d", static_cast<int>(s.table[i].score));
    style.colour = lit ? kLit : kWhite;
    style.align = 2;
    DrawText(368, y, std::string_view(score, static_cast<size_t>(std::max(length, 0))), style);
  }
  DrawText(224, 176, "HI-SCORE", kMonkeyTableStyle);
  // The unsigned difference holds across a wrap of the clock. The ten seconds start when the table
  // is opened from the menu, when a score fails to enter or when an entry ends.
  if (s.scoreMode == SpaceMonkeyState::Table && s.now - s.tableShownSince < kBackBoxMs) {
    ShadeRect(35, 15, 200, 45);
    DrawText(40, 20, "Backspace Back", {.font = 1, .width = 0.5f, .height = 1.8f, .colour = 0xFFE1E1E1, .align = 1});
  }
}

std::unique_ptr<Game> MakeSpaceMonkey() { return std::make_unique<SpaceMonkey>(); }

}  // namespace games
