// Index
//   [SECTION] Constants and helpers
//   [SECTION] The game
//   [SECTION] Play
//   [SECTION] Background
//   [SECTION] Menu
//   [SECTION] High scores
#include "games/Zarozir.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "host/Platform.h"
#include "phone/kit/Palette.h"

namespace games {

// [SECTION] Constants and helpers

namespace {

// Used only in Play, as mass * 100 * kGravity / distance squared, so every rock's pull scales with
// it.
constexpr float kGravity = 6.6726e-6f;
// The ship is drawn at this fixed point, and everything else is placed relative to it through
// ViewX and ViewY.
constexpr float kShipX = 224.0f, kShipY = 336.0f;
using Palette::kWhite;
constexpr uint32_t kScoreColour = 0xFFB4B4B4;
using Palette::kBlack;
constexpr uint32_t kZarozirHelpMs = 4000;
constexpr uint32_t kDeadMs = 3000;
constexpr uint32_t kGameOverBeforeDeadMs = 1000;  // the game ends 2 s after the destruction
constexpr uint32_t kShotMs = 250;
constexpr uint32_t kBulletMs = 1600;
constexpr uint32_t kExplosionFrameMs = 500;

constexpr GameTextStyle kScoreStyle{.font = 2, .width = 1.0f, .height = 3.0f, .colour = kScoreColour, .align = 0};
constexpr GameTextStyle kMenuStyle{.font = 2, .width = 0.75f, .height = 3.0f, .colour = kWhite, .align = 2};

// One menu layout: where the logo, the two rocks, the words and the cursor go.
struct MenuLayout {
  float logoY, darkX, darkY, lightX, lightY, leftTextX, topRowY, bottomRowY, leftCursorX, topCursorY, rightCursorX,
      bottomCursorY;
};
constexpr std::array<MenuLayout, 3> kLayouts = {{
    {220, 356, 120, 70, 330, 192, 440, 482, 208, 455, 240, 497},
    {330, 368, 330, 70, 330, 192, 100, 540, 208, 114, 240, 555},
    {470, 368, 560, 70, 330, 192, 100, 142, 208, 114, 240, 156},
}};

// World positions around the ship, which NewGame puts at 0, 0. The sign of the mass is the rock's
// kind: negative is light and pushes the ship away, positive is dark and pulls it in.
constexpr std::array<ZarozirRock, 10> kStartRocks = {{
    {200, 200, -kZarozirMass},
    {-300, -300, -kZarozirMass},
    {-300, 300, -kZarozirMass},
    {300, -300, -kZarozirMass},
    {0.1f, 300, -kZarozirMass},
    {0.1f, -300, kZarozirMass},
    {300, 0.1f, kZarozirMass},
    {-300, 0.1f, kZarozirMass},
    {0.1f, 500, kZarozirMass},
    {0.1f, -500, kZarozirMass},
}};

// Held to lo..hi; a value that is not a number becomes 0, so that one bad step cannot poison
// the ship's position for the rest of the game.
float Cut(float value, float lo, float hi) {
  if (!(value == value)) return 0.0f;
  return value < lo ? lo : (value > hi ? hi : value);
}

// The clock is before a set deadline (0 is never set).
bool Pending(uint32_t now, uint32_t deadline) { return deadline != 0 && !Reached(now, deadline); }
// The clock is past a deadline, or none is set.
bool After(uint32_t now, uint32_t deadline) { return deadline == 0 || Passed(now, deadline); }

// Somewhere 340 to 700 units off the ship on one axis and within 700 on the other.
void Respawn(ZarozirState& s, float& x, float& y) {
  // The far axis starts at 340, more than the 336 from the ship to the top edge, so the new centre
  // is outside the view. A draw such as 600, 600 lies about 849 away, beyond the callers' limits
  // of 700 and 600, and is simply drawn again on a later step.
  float ox, oy;
  if (RandomInt(s.random, 0, 2) == 0) {
    ox = 340.0f + 360.0f * RandomUnit(s.random);
    if (RandomInt(s.random, 0, 2) == 0) ox = -ox;
    oy = 1400.0f * RandomUnit(s.random) - 700.0f;
  } else {
    ox = 1400.0f * RandomUnit(s.random) - 700.0f;
    oy = 340.0f + 360.0f * RandomUnit(s.random);
    if (RandomInt(s.random, 0, 2) == 0) oy = -oy;
  }
  x = s.x + ox;
  y = s.y + oy;
}

// Takes the first free slot, one whose frame is 0; with none free the blast is dropped. Frame 1
// only marks it as new, and Play starts its clock when it draws the explosions.
void Explode(ZarozirState& s, float x, float y) {
  for (ZarozirExplosion& explosion : s.explosions) {
    if (explosion.frame != 0) continue;
    explosion = {x, y, 1, 0};
    return;
  }
}

// A world point on the playfield: the ship sits at its centre.
float ViewX(const ZarozirState& s, float x) { return x - s.x + kShipX; }
float ViewY(const ZarozirState& s, float y) { return y - s.y + kShipY; }

// Angle 0 pushes towards positive y, which is down the screen, and 90 pushes towards negative x.
// The ship's sprite and the bullets follow the same convention.
void Push(float& ax, float& ay, float angle, float force) {
  ax -= Sin(angle) * force;
  ay += Cos(angle) * force;
}

// The fill's centre moves with its height so that its bottom stays at 624: a value of 40 is
// centred on 604 and spans 584 to 624.
void DrawGauge(HostAddr white, HostAddr fill, float x, float value) {
  DrawSprite(white, x, 574.0f, 14.0f, 104.0f, kBlack);
  DrawSprite(fill, x, 624.0f - value / 2.0f, 10.0f, value, 0xFFC8C8C8);
}

// "n" without its sign: the tables and the score show magnitudes.
int Magnitude(char* out, size_t size, int32_t value) {
  // Widened first because the magnitude of the lowest int32_t does not fit in an int32_t. The
  // returned length lets HighScores draw the digits without measuring them.
  return std::snprintf(out, size, "%lld", std::llabs(static_cast<long long>(value)));
}

const HighScoreRules& ZarozirRules(bool light) { return light ? HighScores::kZarozirLight : HighScores::kZarozirDark; }

}  // namespace

// [SECTION] The game

Zarozir::Zarozir() {
  ZarozirState& s = state;
  s.random.seed(Platform::TickCount());
  s.slot = LoadGameTextures(kZarozirDictionary);
  const auto find = [&s](const char* name) { return FindTexture(s.slot, name); };
  // Filled by position, so the names must keep the order of the sprite record's fields.
  s.sprites = {find("backgnd"), find("layer"),  find("rockshp"), find("thrustG"), find("dark"),    find("light"),
               find("white"),   find("shoot"),  find("Health"),  find("power"),   find("DUALITY"), find("black"),
               {find("ex1"), find("ex2"), find("ex3"), find("ex4")}};
  s.layout = RandomInt(s.random, 0, 3);
}

bool Zarozir::Frame(const GameInput& input, uint32_t nowMs, float elapsedMs) {
  ZarozirState& s = state;
  s.now = nowMs;
  // Two time scales: step counts 20 ms ticks for rates such as turning and power, and dt drives
  // motion. At 20 ms step is 1 and dt is about 0.0133, so a speed of 300 covers 4 units.
  s.step = elapsedMs / 20.0f;
  s.dt = elapsedMs / 1500.0f;
  switch (s.screen) {
    case ZarozirState::Screen::Menu:
      // Only the menu can return false, when QUIT is chosen.
      return Menu(input);
    case ZarozirState::Screen::Play:
      Play(input);
      return true;
    case ZarozirState::Screen::HighScores:
      HighScores(input);
      return true;
  }
  return true;
}

void Zarozir::NewGame() {
  ZarozirState& s = state;
  s.screen = ZarozirState::Screen::Play;
  s.offsetX = {};
  s.offsetY = {};
  s.x = s.y = s.previousX = s.previousY = s.vx = s.vy = 0.0f;
  s.angle = 0.1f;
  s.thrustGlow = 0;
  s.rocks = kStartRocks;
  // Far enough off that the first step scatters them all round the ship.
  for (ZarozirOrb& orb : s.orbs) orb = {1000.0f, 1000.0f};
  s.explosions = {};
  s.bullets = {};
  s.score = 0;
  s.power = s.health = 100.0f;
  s.gameOver = s.backReleased = s.destroyed = false;
  s.helpUntil = s.now + kZarozirHelpMs;
  s.deadUntil = s.now;
  // Zero counts as no deadline in After, so the first shot need not wait.
  s.nextShot = 0;
}

// [SECTION] Play

void Zarozir::Play(const GameInput& input) {
  ZarozirState& s = state;
  const float step = s.step;
  // At 20 ms a frame this restores 3 points a second, against 10 a second spent by the main
  // thrust.
  s.power = std::fmin(s.power + 0.06f * step, 100.0f);

  // Backspace ends the game only once it has been seen up: a key held from the menu does not.
  if (!input.back) {
    s.backReleased = true;
  } else if (s.backReleased) {
    s.gameOver = true;
    s.backReleased = false;
  }

  if (input.right) s.angle += 5.0f * step;
  else if (input.left) s.angle -= 5.0f * step;
  // fmod keeps the sign of its argument, so 360 is added first: a left turn from 2 gives -3, then
  // 357.
  s.angle = std::fmod(s.angle + 360.0f, 360.0f);

  // Forces, contact and the rocks' bullets.
  float ax = 0.0f, ay = 0.0f;
  for (ZarozirRock& rock : s.rocks) {
    const float dx = rock.x - s.x, dy = rock.y - s.y;
    const float d = std::sqrt(dx * dx + dy * dy);
    const bool dark = rock.mass > 0.0f;
    if (d < 100.0f && std::fabs(dx) < 32.0f && std::fabs(dy) < 32.0f) {
      if (!dark) {
        // Contact with a light rock heals at the rate a dark one harms: one point a step, so full
        // health lasts about two seconds on one dark rock at 20 ms a frame.
        s.health = std::fmin(s.health + step, 100.0f);
      } else if ((s.health -= step) < 0.0f) {
        // Staying on the rock keeps destroying the wreck: the end waits for contact to end.
        s.health = 0.0f;
        Explode(s, s.x, s.y);
        s.destroyed = true;
        s.deadUntil = s.now + kDeadMs;
      }
    }
    bool shot = false;
    for (ZarozirBullet& bullet : s.bullets) {
      // Bullets move later in the step, so this tests where they stood at the end of the last one.
      // A spent bullet has expiry 0 and cannot hit a second rock.
      if (!Pending(s.now, bullet.expiry) || std::fabs(bullet.x - rock.x) >= 22.0f || std::fabs(bullet.y - rock.y) >= 22.0f) continue;
      bullet.expiry = 0;
      if (!s.destroyed) s.score += dark ? 10 : -10;
      // The blast must be placed before Respawn overwrites the rock's position.
      Explode(s, rock.x, rock.y);
      Respawn(s, rock.x, rock.y);
      shot = true;
      break;
    }
    // dx, dy and d still describe the place the rock has just left, so it exerts no pull this
    // step.
    if (shot) continue;
    if (d > 700.0f) {
      Respawn(s, rock.x, rock.y);
      continue;
    }
    // Nearer than a unit the pull would be unbounded (and at 0 not a number).
    if (d < 1.0f) continue;
    // The sign of the mass carries through: a positive force draws the ship along dx, dy towards
    // the rock, a negative one drives it away.
    const float force = rock.mass * 100.0f * kGravity / (d * d);
    ax += Cut(dx / d * force, -50000.0f, 50000.0f);
    ay += Cut(dy / d * force, -50000.0f, 50000.0f);
  }

  // A wreck takes no thrust, pull or drag and cannot fire, but the movement below still runs, so
  // it drifts on at its last velocity.
  if (!s.destroyed) {
    if (input.fire) {
      if (s.power >= 0.2f) {
        Push(ax, ay, s.angle, 20000.0f);
        // The glow changes per frame, not per step: four frames of thrust bring it from 0 to its
        // limit of 200.
        s.thrustGlow = std::min(s.thrustGlow + 50, 200);
        s.power -= 0.2f * step;
      }
    } else {
      s.thrustGlow = std::max(s.thrustGlow - 20, 0);
    }
    // The side jets push at right angles to the heading with 6000 against the main 20000, for half
    // the power. Holding both cancels the push but still pays twice.
    if (input.e && s.power >= 0.1f) {
      Push(ax, ay, s.angle + 90.0f, 6000.0f);
      s.power -= 0.1f * step;
    }
    if (input.q && s.power >= 0.1f) {
      Push(ax, ay, s.angle - 90.0f, 6000.0f);
      s.power -= 0.1f * step;
    }
    // The 40 is drag and the 100 the ship's inertia. Main thrust alone would settle at 20000 / 40
    // = 500, so the limit of 300 below sets the top speed; a side jet alone settles at 150.
    s.vx += s.dt * ((ax - 40.0f * s.vx) / 100.0f);
    s.vy += s.dt * ((ay - 40.0f * s.vy) / 100.0f);
    if (input.click && s.power >= 1.0f && After(s.now, s.nextShot)) {
      // With all ten in flight the shot still costs and waits: the trigger is not free.
      for (ZarozirBullet& bullet : s.bullets) {
        if (!After(s.now, bullet.expiry)) continue;
        // The bullet adds 300 along the heading to the ship's own velocity. Fired from rest it
        // travels 300 * 1600 / 1500 = 320 units before it expires.
        bullet = {s.x, s.y, s.vx - Sin(s.angle) * 300.0f, s.vy + Cos(s.angle) * 300.0f, s.now + kBulletMs};
        break;
      }
      s.nextShot = s.now + kShotMs;
      s.power -= step;
      // Only a positive score pays, so shooting alone never carries the player from light into
      // dark.
      if (s.score > 0) --s.score;
    }
  }

  // Saved before the move because DrawBackground scrolls by the difference between the old and new
  // positions.
  s.previousX = s.x;
  s.previousY = s.y;
  s.vx = Cut(s.vx, -300.0f, 300.0f);
  s.vy = Cut(s.vy, -300.0f, 300.0f);
  s.x += s.vx * s.dt;
  s.y += s.vy * s.dt;

  DrawBackground();
  const ZarozirSprites& t = s.sprites;
  for (const ZarozirRock& rock : s.rocks) {
    if (rock.mass > 0.0f) DrawSprite(t.dark, ViewX(s, rock.x), ViewY(s, rock.y), 32, 32, kSpriteGrey);
    else DrawSprite(t.light, ViewX(s, rock.x), ViewY(s, rock.y), 32, 32, kWhite);
  }

  for (size_t i = 0; i < s.orbs.size(); ++i) {
    ZarozirOrb& orb = s.orbs[i];
    // The orb's index is its kind: the first ten are light, the rest dark. Both give 25 power;
    // light raises the score by 5 and dark lowers it by 5.
    const bool light = i < 10;
    const float dx = orb.x - s.x, dy = orb.y - s.y;
    if (std::fabs(dx) < 25.0f && std::fabs(dy) < 25.0f) {
      // A wreck still sweeps orbs away but gains nothing from them.
      if (!s.destroyed) {
        s.power = std::fmin(s.power + 25.0f, 100.0f);
        s.score += light ? 5 : -5;
      }
      Respawn(s, orb.x, orb.y);
    } else if (std::sqrt(dx * dx + dy * dy) > 600.0f) {
      Respawn(s, orb.x, orb.y);
    }
    if (light) DrawSprite(t.light, ViewX(s, orb.x), ViewY(s, orb.y), 16, 16, kWhite);
    else DrawSprite(t.dark, ViewX(s, orb.x), ViewY(s, orb.y), 16, 16, kSpriteGrey);
  }

  for (ZarozirExplosion& explosion : s.explosions) {
    if (explosion.frame == 0) continue;
    if (explosion.frame == 1) {
      // Frames 9 to 12 select ex[0] to ex[3], each shown for about half a second, so a blast lasts
      // about two seconds.
      explosion.frame = 9;
      explosion.nextChange = s.now + kExplosionFrameMs;
    } else if (After(s.now, explosion.nextChange)) {
      explosion.nextChange = s.now + kExplosionFrameMs;
      if (++explosion.frame > 12) {
        explosion.frame = 0;
        // A freed slot must skip the draw, since frame 0 would index far outside the four
        // pictures.
        continue;
      }
    }
    DrawSprite(t.ex[static_cast<size_t>(explosion.frame - 9)], ViewX(s, explosion.x), ViewY(s, explosion.y), 32, 32, kSpriteGrey);
  }

  for (ZarozirBullet& bullet : s.bullets) {
    if (!Pending(s.now, bullet.expiry)) continue;
    bullet.x += bullet.vx * s.dt;
    bullet.y += bullet.vy * s.dt;
    DrawSprite(t.shoot, ViewX(s, bullet.x), ViewY(s, bullet.y), 8, 8, kSpriteGrey);
  }

  if (!s.destroyed) {
    DrawSpriteRotated(t.rockshp, kShipX, kShipY, 32, 32, s.angle + 180.0f, kSpriteGrey);
    DrawGauge(t.white, t.health, 50.0f, s.health);
    DrawGauge(t.white, t.power, 70.0f, s.power);
    if (s.thrustGlow > 0) {
      // The flame sits 24 units behind the push: at angle 0 the ship is driven down the screen and
      // the flame is drawn above it, at y 312.
      const float b = s.angle + 180.0f;
      const uint32_t glow = static_cast<uint32_t>(s.thrustGlow);
      // The glow fills all three colour channels under full alpha, so 200 gives 0xFFC8C8C8 and the
      // flame fades through grey to black.
      DrawSpriteRotated(t.thrustG, kShipX - Sin(b) * 24.0f, kShipY + Cos(b) * 24.0f, 16, 16, b,
                        0xFF000000u | glow << 16 | glow << 8 | glow);
    }
  } else {
    DrawText(224.0f, 160.0f, "GAME OVER!", kScoreStyle);
    // Two seconds after the last destruction, however late this step comes.
    if (Passed(s.now, s.deadUntil - kGameOverBeforeDeadMs)) s.gameOver = true;
  }

  GameTextStyle scoreStyle = kScoreStyle;
  // The sign is dropped from the digits, so black edged text is what tells a negative score from a
  // positive one.
  if (s.score < 0) {
    scoreStyle.colour = kBlack;
    scoreStyle.edge = 1;
  }
  char digits[16];
  Magnitude(digits, sizeof digits, s.score);
  std::snprintf(s.scoreText, sizeof s.scoreText, "SCORE %s", digits);
  DrawText(224.0f, 60.0f, s.scoreText, scoreStyle);
  if (Pending(s.now, s.helpUntil)) DrawTextLines("Left Right Rotate~n~Space Thrust~n~Click Shoot~n~Backspace Exit");

  // The game is settled only after the whole step has been drawn. The light table is tried first,
  // then the dark one.
  if (!s.gameOver) return;
  const HighScoreTable light = HighScores::Load(HighScores::kZarozirLight, s.random);
  const HighScoreTable dark = HighScores::Load(HighScores::kZarozirDark, s.random);
  if (HighScores::Beats(HighScores::kZarozirLight, s.score, light.back().score)) {
    ShowHighScores(true, true, s.score);
  } else if (HighScores::Beats(HighScores::kZarozirDark, s.score, dark.back().score)) {
    ShowHighScores(false, true, s.score);
  } else {
    s.screen = ZarozirState::Screen::Menu;
    // Carries the held keys over, so that Space still down from thrusting does not choose a menu
    // entry.
    s.previous = input;
  }
}

// [SECTION] Background

void Zarozir::DrawBackground() {
  ZarozirState& s = state;
  for (size_t i = 0; i < 3; ++i) {
    const float f = 0.3f * static_cast<float>(i + 1);
    // The layers scroll at 0.09, 0.36 and 0.54 of the ship's movement, so later ones, drawn on
    // top, seem nearer. Moving 10 right shifts them left by 0.9, 3.6 and 5.4.
    const float scroll = i == 0 ? 0.3f * f : 0.6f * f;
    s.offsetX[i] += (s.previousX - s.x) * scroll;
    s.offsetY[i] += (s.previousY - s.y) * scroll;
    const float tile = 512.0f * f;
    // Shifting by a whole tile does not show, as the picture repeats. The upper limit is half a
    // tile because tiles are placed by their centres: at that offset the first one's left edge is
    // just at 0.
    for (float* offset : {&s.offsetX[i], &s.offsetY[i]}) {
      if (*offset > tile / 2.0f) *offset -= tile;
      else if (*offset < -tile) *offset += tile;
    }
    // The extra tiles cover the far edge when the offset is lowest. For a width of 448 and a tile
    // of 153.6 this gives 5 columns, which at an offset of -153.6 still reach 537.6.
    const int nx = static_cast<int>(std::ceil((tile + kPlayfieldWidth) / tile)) + 1;
    const int ny = static_cast<int>(std::ceil((tile + kPlayfieldHeight) / tile)) + 1;
    const HostAddr texture = i == 0 ? s.sprites.backgnd : s.sprites.layer;
    for (int j = 0; j < ny; ++j) {
      for (int k = 0; k < nx; ++k) {
        DrawSprite(texture, static_cast<float>(k) * tile + s.offsetX[i], static_cast<float>(j) * tile + s.offsetY[i], tile,
                   tile, kSpriteGrey);
      }
    }
  }
}

// [SECTION] Menu

bool Zarozir::Menu(const GameInput& input) {
  ZarozirState& s = state;
  const MenuLayout& l = kLayouts[static_cast<size_t>(s.layout)];
  const GameInput& was = s.previous;
  // The 2 by 2 grid: PLAY QUIT over light HI-SCORE, dark HI-SCORE.
  if (Pressed(input.right, was.right) && s.selection % 2 == 0) ++s.selection;
  // An odd selection is the right column and 2 or more the bottom row, so from 3, left gives 2 and
  // up gives 1. Moves stop at the edges.
  if (Pressed(input.left, was.left) && s.selection % 2 == 1) --s.selection;
  if (Pressed(input.up, was.up) && s.selection >= 2) s.selection -= 2;
  if (Pressed(input.down, was.down) && s.selection < 2) s.selection += 2;

  const ZarozirSprites& t = s.sprites;
  DrawSprite(t.black, 112, 336, 224, 722, kWhite);
  DrawSprite(t.white, 336, 336, 224, 722, kWhite);
  DrawSprite(t.duality, 224, l.logoY, 256, 128, kWhite);
  DrawSprite(t.dark, l.darkX, l.darkY, 32, 32, kSpriteGrey);
  DrawSprite(t.light, l.lightX, l.lightY, 32, 32, kWhite);
  GameTextStyle right = kMenuStyle;  // ends 32 left of the middle, on the black half
  GameTextStyle left = kMenuStyle;   // starts 32 right of it, on the white half
  left.colour = kBlack;
  left.align = 1;
  DrawText(l.leftTextX, l.topRowY, "PLAY", right);
  DrawText(256, l.topRowY, "QUIT", left);
  DrawText(l.leftTextX, l.bottomRowY, "HI-SCORE", right);
  DrawText(256, l.bottomRowY, "HI-SCORE", left);
  const bool leftColumn = s.selection % 2 == 0;
  // The cursor takes the rock that contrasts with its half: light on black, dark on white.
  DrawSprite(leftColumn ? t.light : t.dark, leftColumn ? l.leftCursorX : l.rightCursorX,
             s.selection < 2 ? l.topCursorY : l.bottomCursorY, 16, 16, kWhite);
  DrawTextLines("Arrows Navigate~n~Space Select");

  // Must be worked out before the next line, because was refers to s.previous and changes with it.
  const bool fire = Pressed(input.fire, was.fire);
  s.previous = input;
  if (!fire) return true;
  switch (s.selection) {
    case 0:
      NewGame();
      break;
    case 1:
      return false;
    case 2:
      ShowHighScores(true, false, 0);
      break;
    default:
      ShowHighScores(false, false, 0);
      break;
  }
  return true;
}

// [SECTION] High scores

void Zarozir::ShowHighScores(bool light, bool withScore, int32_t score) {
  ZarozirState& s = state;
  s.lightTable = light;
  s.screen = ZarozirState::Screen::HighScores;
  s.table = HighScores::Load(ZarozirRules(light), s.random);
  // -1 means the table is only being viewed; BeginInitials below may replace it, so this comes
  // first.
  s.entry.editRow = -1;
  // HighScores never updates either position, so DrawBackground sees the same difference each
  // frame. A previousX of 10 moves the layers by 0.9, 3.6 and 5.4 a frame.
  s.x = s.y = 0.0f;
  // The background drifts at one random speed while the table shows.
  s.previousX = 30.0f * RandomUnit(s.random) - 15.0f;
  s.previousY = 30.0f * RandomUnit(s.random) - 15.0f;
  if (withScore) {
    const int32_t row = HighScores::Place(s.table, ZarozirRules(light), score);
    // A negative row means the score found no place, and the table is then just shown.
    if (row >= 0) HighScores::BeginInitials(s.entry, row);
  }
  // The fire press that led here does not count.
  s.entry.latch = true;
}

void Zarozir::HighScores(const GameInput& input) {
  ZarozirState& s = state;
  DrawBackground();
  // The rules must be those the table was loaded with, which is why lightTable is kept in the
  // state.
  if (s.entry.editRow >= 0) HighScores::TypeInitials(s.entry, s.table, ZarozirRules(s.lightTable), input, s.now);

  const uint32_t base = s.lightTable ? kScoreColour : kBlack;
  const int32_t edge = s.lightTable ? 0 : 1;
  DrawText(225.4137f, 170.24321f, "HI-SCORE",
           {.font = 2, .width = 1.0f, .height = 3.0f, .colour = base, .align = 0, .edge = edge});
  for (size_t i = 0; i < kHighScoreRows; ++i) {
    const float y = 200.91681f + 28.5713f * static_cast<float>(i);
    GameTextStyle style{.font = 1, .width = 1.0f, .height = 3.0f, .colour = base, .align = 1, .edge = edge};
    if (static_cast<int32_t>(i) == s.entry.editRow) style.colour = kEditColour;
    HighScores::DrawName(s.table[i], 105.225006f, 29.78f, y, style);
    char score[16];
    const int length = Magnitude(score, sizeof score, s.table[i].score);
    style.align = 2;
    DrawText(335.7546f, y, std::string_view(score, static_cast<size_t>(length)), style);
  }

  // While initials are being typed the keys that leave the screen are ignored, since fire and the
  // arrows belong to the entry.
  if (s.entry.editRow >= 0) {
    DrawTextLines("Up Down Navigate~n~Space Select");
  } else if (input.back || input.click || input.shift || (input.fire && !s.entry.latch)) {
    s.screen = ZarozirState::Screen::Menu;
    // The key that closed the table is remembered as held, so the menu does not take it as a new
    // press.
    s.previous = input;
  }
  // Fire can leave the screen only after it has been seen up once.
  if (!input.fire) s.entry.latch = false;
}

std::unique_ptr<Game> MakeDuality() { return std::make_unique<Zarozir>(); }

}  // namespace games
