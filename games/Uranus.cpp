// Index
//   [SECTION] Constants and helpers
//   [SECTION] The game
//   [SECTION] Stars
//   [SECTION] Play
//   [SECTION] Menu
//   [SECTION] High scores
#include "games/Uranus.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "host/Platform.h"
#include "phone/kit/Palette.h"

namespace games {

// [SECTION] Constants and helpers

namespace {

// The ring the ship rides: its centre and its radius.
constexpr float kRingX = 224.0f, kRingY = 336.0f;
constexpr float kRing = 190.0f;
using Palette::kBlack;
using Palette::kWhite;
constexpr uint32_t kTint = 0xFFDCDCDC;
constexpr uint32_t kTextGrey = 0xFFB4B4B4;
// Counted from one wave's start to the next, so a wave does not wait for the one before it to be
// gone.
constexpr uint32_t kWaveMs = 8000;
constexpr uint32_t kWaveAfterWarpMs = 1000;
constexpr uint32_t kMemberMs = 200;
constexpr uint32_t kFirstPathRowMs = 500;
constexpr uint32_t kBonusMs = 1500;
constexpr uint32_t kInvulnerableMs = 2500;
constexpr uint32_t kUranusGameOverMs = 3000;
constexpr uint32_t kUranusHelpMs = 4000;
// Health starts at 100, so the fifth hit costs the ship.
constexpr int32_t kHitCost = 20;

constexpr GameTextStyle kBigStyle{.font = 2, .width = 1.0f, .height = 3.0f, .colour = kTextGrey, .align = 0};
constexpr GameTextStyle kUranusHudStyle{.font = 2, .width = 0.6f, .height = 2.6f, .colour = kTextGrey, .align = 0};
constexpr GameTextStyle kBonusStyle{.font = 2, .width = 0.5f, .height = 1.5f, .colour = 0xFF00B4B4, .align = 0};
constexpr GameTextStyle kUranusTableStyle{.font = 1, .width = 1.0f, .height = 3.0f, .colour = kTextGrey, .align = 1};

// A wave's path, by its kind and the row reached: radial speed, angular speed, and how
// long the row lasts. After the tenth row an alien keeps its last speeds.
struct PathRow {
  // Both speeds are halved when applied, per 20 ms step: a radial 3 moves 1.5 units outward and a
  // negative one moves inward.
  float radial, angular;
  uint32_t ms;
};
// The first row of the first path, for example, lasts 300 ms, or 15 steps of 20 ms: 22.5 units
// outward and 30 degrees round. The six-second last rows of the first two paths carry the alien
// inward until Play drops it near the centre.
constexpr PathRow kAlienPath[3][10] = {
    {{3, 4, 300}, {2, 3, 200}, {1, 2, 400}, {0, -2, 600}, {-1, -4, 400},
     {-2, -6, 500}, {-3, -3, 200}, {-2, -2, 300}, {-1, -7, 400}, {-4, -6, 6000}},
    {{2, 0, 100}, {3, 3, 400}, {1, 4, 300}, {0, 5, 500}, {1, 12, 400},
     {3, 6, 200}, {-3, 3, 400}, {-3, 0, 400}, {2, -4, 400}, {-5, -6, 6000}},
    {{5, 4, 300}, {-3, 4, 300}, {6, 4, 300}, {-6, 4, 300}, {3, 4, 300},
     {-3, 4, 300}, {3, 4, 300}, {-3, 4, 300}, {3, 4, 300}, {-6, 4, 300}},
};

// Where the ship's eight fragments fly, units per frame.
constexpr float kFragmentDirections[8][2] = {{0, 5}, {5, 5}, {5, 0}, {-5, 0}, {-5, -5}, {0, -5}, {5, -5}, {-5, 5}};

// Angles are in degrees and y grows downward, so 90 degrees on the ring is its lowest point, (224,
// 526).
float PolarX(float angle, float radius) { return kRingX + radius * Cos(angle); }
float PolarY(float angle, float radius) { return kRingY + radius * Sin(angle); }

// The clock is before the deadline.
bool Before(uint32_t now, uint32_t deadline) { return Passed(deadline, now); }

// An alpha swinging between 0 and 255: past the top it turns to fall by down, past the
// bottom to rise by up. Whether it hit the bottom.
bool Swing(int32_t& alpha, int32_t& delta, int32_t down, int32_t up) {
  // The value is clamped before it is returned to the caller, so it fits a colour's alpha byte.
  // From 255 with -50 it runs 205, 155, 105, 55, 5, then 0 and turns. The change is per call, not
  // scaled by the frame's time.
  alpha += delta;
  if (alpha > 255) {
    alpha = 255;
    delta = down;
  } else if (alpha < 0) {
    alpha = 0;
    delta = up;
    return true;
  }
  return false;
}

// Replaces the top byte of the colour; alpha must lie in 0 to 255, which Swing keeps, or its bits
// would be lost or misread.
uint32_t Alpha(int32_t alpha, uint32_t rgb) { return static_cast<uint32_t>(alpha) << 24 | (rgb & 0x00FFFFFF); }

// The blast picture "explmNN", 1 to 12.
HostAddr BlastPicture(const UranusSprites& sprites, int32_t number) {
  // The clamp keeps a number outside the range from indexing past the array; picture 2 is entry 1.
  return sprites.blast[static_cast<size_t>(std::clamp(number, 1, 12) - 1)];
}

// Frame 0 marks a free entry and 1 a blast not yet drawn. With the pool full the blast is simply
// not shown; nothing else depends on it.
void Blast(UranusState& s, float x, float y) {
  for (UranusBlast& blast : s.blasts) {
    if (blast.frame != 0) continue;
    blast = {1, x, y};
    return;
  }
}

const HighScoreRules& UranusRules() { return HighScores::kUranus; }

}  // namespace

float WrapDegrees(float degrees) {
  // fmod keeps the sign of its input, hence the correction: 725 gives 5, and -10 gives 350.
  const float w = std::fmod(degrees, 360.0f);
  return w < 0.0f ? w + 360.0f : w;
}

// [SECTION] The game

Uranus::Uranus() {
  UranusState& s = state;
  s.random.seed(Platform::TickCount());
  // Radii are spread from the centre outward so that the first frame already shows a full sky
  // instead of a burst from the middle.
  for (UranusStar& star : s.stars) {
    star.radius = 300.0f * RandomUnit(s.random);
    star.angle = 360.0f * RandomUnit(s.random);
  }
  const int32_t slot = LoadGameTextures(kUranusDictionary);
  const auto find = [slot](const char* name) { return FindTexture(slot, name); };
  // The names are matched to the record's fields by position alone, so a change of order here or
  // there swaps pictures. The last, empty member is the blast array, filled by the loop below.
  s.sprites = {find("ship"), find("ship2"), find("ship3"),   find("shoot"),   find("light"),
               find("force"), find("warp"), find("shpnorm"), find("shpwarp"), find("title"), {}};
  for (size_t i = 0; i < s.sprites.blast.size(); ++i) {
    char name[32];  // room for any int: the sanitizer build's truncation check cannot see i's range
    std::snprintf(name, sizeof name, "explm%02d", static_cast<int>(i + 1));
    s.sprites.blast[i] = find(name);
  }
  s.table = HighScores::Load(UranusRules(), s.random);
}

// Runs one screen per frame and hands it the frame's time through the state. Only the menu can
// close the game; play and the scores lead back to it. The input is stored last, because the menu
// compares against the previous frame to find fresh presses.
bool Uranus::Frame(const GameInput& input, uint32_t nowMs, float elapsedMs) {
  UranusState& s = state;
  s.now = nowMs;
  s.step = elapsedMs / 20.0f;
  FillRectCentred(kRingX, kRingY, kPlayfieldWidth, kPlayfieldHeight, kBlack);
  bool on = true;
  switch (s.screen) {
    case UranusState::Menu:
      on = Menu(input);
      break;
    case UranusState::Play:
      Play(input);
      break;
    default:
      HighScores(input);
      break;
  }
  s.previous = input;
  return on;
}

// Resets what belongs to one game and leaves the stars, the table and the menu's selection as they
// are. The frame's time must already be in the state, as the deadlines are set from it.
void Uranus::NewGame() {
  UranusState& s = state;
  s.screen = UranusState::Play;
  s.shipAngle = 90.0f;
  s.shots = {};
  s.aliens = {};
  s.blasts = {};
  s.fragments = {};
  s.alienShots = {};
  s.score = 0;
  s.player = UranusState::Alive;
  s.toSpawn = 0;
  s.shipAlpha = 255;
  s.alphaDelta = -50;
  s.tokenActive = false;
  s.finished = false;
  s.health = s.previousHealth = 100;
  s.flashCount = s.flashAlpha = 0;
  s.flashDelta = 100;
  s.lives = 3;
  s.kills = s.bonus = s.warpTokens = 0;
  s.warp = UranusState::NoWarp;
  s.level = 1;
  s.shipRadius = kRing;
  s.starSpeed = 8.0f;
  s.shotArmed = true;
  s.gameStart = s.now;
  // "Long ago" for every deadline is the game's start: compared by the signed difference, a
  // deadline of 0 would lie in the future for half of the clock's 49.7-day round.
  s.nextSpawn = s.invulnerableUntil = s.bonusUntil = s.nextWave = s.gameOverUntil = s.now;
}

// [SECTION] Stars

void Uranus::DrawStars(float speed, bool scaled) {
  UranusState& s = state;
  for (UranusStar& star : s.stars) {
    // Scaled, the speed is per two 20 ms steps: 8 moves a star 4 units on a 20 ms frame. Unscaled,
    // it is the whole distance for the frame.
    star.radius += scaled ? speed * 0.5f * s.step : speed;
    const float x = PolarX(star.angle, star.radius), y = PolarY(star.angle, star.radius);
    FillRectCentred(x, y, 1, 1, kWhite);
    // A star that has left is recycled near the centre at a new angle, so the count stays
    // constant; the new place is first drawn on the next frame.
    if (x > kPlayfieldWidth || x < 0.0f || y < 0.0f || y > kPlayfieldHeight) {
      star.radius = 10.0f;
      star.angle = 360.0f * RandomUnit(s.random);
    }
  }
}

// [SECTION] Play

void Uranus::Play(const GameInput& input) {
  // The order matters: the ship's position is settled first, then shots, aliens and the aliens'
  // shots move and are tested against it, and only then is the health judged. Damage taken in this
  // step therefore changes the player's state near the end, and the explosion starts on the next
  // step.
  UranusState& s = state;
  const UranusSprites& t = s.sprites;
  const float step = s.step;
  DrawStars(s.starSpeed, true);

  // The ship's half-extents for hits: it lies along the ring. Taken from the angle it has
  // now, so that the step on which a new ship appears has them too.
  float hx = std::fabs(Sin(s.shipAngle)) * 22.0f + 26.0f;
  // At 90 degrees this gives 48 across and 26 down. The hit tests double the distance between
  // centres and compare it with the sum of both sizes, so an 8-unit shot hits within 28 units
  // across and 17 down.
  float hy = std::fabs(Cos(s.shipAngle)) * 22.0f + 26.0f;
  switch (s.player) {
    case UranusState::Alive: {
      // The comparisons rely on the order of the warp states: before Diving, so also while the
      // warp is armed, the ship can steer and shoot. Right lowers the angle, which at the bottom
      // of the ring moves the ship to the right.
      if (s.warp < UranusState::Diving) {
        if (input.right) s.shipAngle = WrapDegrees(s.shipAngle - 1.325f * step);
        else if (input.left) s.shipAngle = WrapDegrees(s.shipAngle + 1.325f * step);
      }
      const float sn = Sin(s.shipAngle), c = Cos(s.shipAngle);
      hx = std::fabs(sn) * 22.0f + 26.0f;
      hy = std::fabs(c) * 22.0f + 26.0f;
      // The ship sinks one unit per 20 ms step, so from 190 to below 20 takes 171 steps, about 3.4
      // seconds. The climb leaves the star speed alone, so the fast stars last until the warp is
      // over.
      if (s.warp == UranusState::Diving) {
        s.starSpeed = 16.0f;
        s.shipRadius -= step;
        if (s.shipRadius < 20.0f) s.warp = UranusState::Climbing;
      } else if (s.warp == UranusState::Climbing) {
        s.shipRadius += step;
        if (s.shipRadius > kRing) {
          // The level counts only when the climb is complete, and clearing the tokens here also
          // discards those caught during the warp.
          ++s.level;
          s.warpTokens = 0;
          s.warp = UranusState::NoWarp;
          s.shipRadius = kRing;
        }
      } else {
        s.starSpeed = 8.0f;
        s.shipRadius = kRing;
      }
      const float x = kRingX + c * s.shipRadius, y = kRingY + sn * s.shipRadius;
      // The ship blinks for as long as hits cost it nothing.
      if (Before(s.now, s.invulnerableUntil)) Swing(s.shipAlpha, s.alphaDelta, -50, 50);
      else s.shipAlpha = 255;
      // On the ring this is 32, so the ship is drawn 64 by 32; it shrinks with the radius, to
      // about 7 by 3 at the bottom of the dive.
      const float d = s.shipRadius / 5.9375f;
      DrawSpriteRotated(s.warp < UranusState::Diving ? t.shpnorm : t.shpwarp, x, y, 2.0f * d, d, s.shipAngle + 90.0f - 180.0f,
                        Alpha(s.shipAlpha, kTint));
      if (s.warp < UranusState::Diving) {
        // One shot per press: the trigger is armed again only by a step with the button up.
        if (!input.click) {
          s.shotArmed = true;
        } else if (s.shotArmed) {
          // The press is spent even when all ten shots fly.
          for (UranusShot& shot : s.shots) {
            if (shot.active) continue;
            // It starts on the ring and moves inward at half its speed, 6 units a step, so one
            // that hits nothing lasts 31 steps, until its radius is under 10.
            shot = {true, s.shipAngle, kRing, -12.0f, s.shipAngle + 90.0f, 0.0f, 0.0f};
            break;
          }
          s.shotArmed = false;
        }
      }
      // Kept for the hit tests below. It is written only while the ship is alive, so the explosion
      // starts from the last place the ship had.
      s.shipX = x;
      s.shipY = y;
      break;
    }
    case UranusState::Hit:
      // This state lasts one step: it places the fragments, which begin to move on the next.
      for (UranusBlast& fragment : s.fragments) fragment = {1, s.shipX, s.shipY};
      s.player = UranusState::Exploding;
      break;
    case UranusState::Exploding: {
      bool drawn = false;
      for (size_t i = 0; i < s.fragments.size(); ++i) {
        UranusBlast& fragment = s.fragments[i];
        if (fragment.frame == 0) continue;
        fragment.x += kFragmentDirections[i][0];
        fragment.y += kFragmentDirections[i][1];
        // The first frame jumps to 5, so frames 5 to 15 show pictures 2 to 12. After these eleven
        // steps the fragment is freed.
        const int32_t frame = fragment.frame == 1 ? 5 : fragment.frame;
        if (frame + 1 > 16) {
          fragment.frame = 0;
          continue;
        }
        DrawSprite(BlastPicture(t, frame - 3), fragment.x, fragment.y, 32, 32, kTint);
        fragment.frame = frame + 1;
        drawn = true;
      }
      // The next ship waits until no fragment is left to draw.
      if (drawn) break;
      s.invulnerableUntil = s.now + kInvulnerableMs;
      --s.lives;
      s.shipAngle = 90.0f;
      s.flashCount = s.flashAlpha = 0;
      s.flashDelta = 100;
      // Set together with the health so that the refill is not taken for a change and no old loss
      // flashes on the new ship.
      s.previousHealth = 100;
      // Three lives include the ship in play: the third explosion brings the count to 0 and ends
      // the game.
      if (s.lives > 0) {
        s.player = UranusState::Alive;
        s.health = 100;
      } else {
        s.player = UranusState::Over;
        s.gameOverUntil = s.now + kUranusGameOverMs;
      }
      break;
    }
    default:
      if (Before(s.now, s.gameOverUntil)) DrawText(224.0f, 100.0f, "GAME OVER!", kBigStyle);
      else s.finished = true;
      break;
  }

  // Moved before the aliens are handled, so the hit tests use this step's positions.
  for (UranusShot& shot : s.shots) {
    if (!shot.active) continue;
    shot.radius += shot.speed * 0.5f * step;
    shot.x = PolarX(shot.angle, shot.radius);
    shot.y = PolarY(shot.angle, shot.radius);
    DrawSpriteRotated(t.shoot, shot.x, shot.y, 8, 8, shot.turn - 180.0f, 0xFF34B7C3);
    if (shot.radius < 10.0f) shot.active = false;
  }

  // Kills restart with the wave, though aliens of the last one may still fly; as the kind is
  // shared, they take the new wave's picture and go on along its path.
  if (s.warp == UranusState::NoWarp && Passed(s.now, s.nextWave)) {
    s.waveAngle = 360.0f * RandomUnit(s.random);
    s.waveKind = RandomInt(s.random, 0, 3);
    s.kills = 0;
    s.toSpawn = 10;
    s.nextWave = s.now + kWaveMs;
  }
  // Pushed ahead on each step of the warp, so the next wave starts about a second after it ends.
  if (s.warp != UranusState::NoWarp) s.nextWave = s.now + kWaveAfterWarpMs;

  // At most one alien comes out per step. With no free entry neither the count nor the time
  // changes, so the same alien is tried again on the next step.
  if (s.toSpawn > 0 && Passed(s.now, s.nextSpawn)) {
    for (UranusAlien& alien : s.aliens) {
      if (alien.active) continue;
      alien = {true, s.waveAngle, 5.0f, 3.0f, 10.0f, kRingX, kRingY, kRingX, kRingY, 0, s.now + kFirstPathRowMs};
      --s.toSpawn;
      s.nextSpawn = s.now + kMemberMs;
      break;
    }
  }

  bool anyAlien = false;
  const HostAddr alienPicture = s.waveKind == 0 ? t.ship : (s.waveKind == 1 ? t.ship2 : t.ship3);
  // The upper bound of the firing draw falls with the level, so aliens fire more often: 17 at
  // level 1, then 4 from level 14 on.
  const int32_t odds = std::max(18 - s.level, 4);
  for (UranusAlien& alien : s.aliens) {
    if (!alien.active) continue;
    // Noted before the alien moves or is hit, so one that goes in this step still holds back the
    // warp until the next.
    anyAlien = true;
    if (alien.pathStep < 10 && Passed(s.now, alien.nextPathStep)) {
      // The clamp keeps the index within the three paths whatever kind the state holds.
      const PathRow& row = kAlienPath[std::clamp(s.waveKind, 0, 2)][alien.pathStep];
      alien.radialSpeed = row.radial;
      alien.angularSpeed = row.angular;
      alien.nextPathStep = s.now + row.ms;
      ++alien.pathStep;
    }
    alien.radius += alien.radialSpeed * 0.5f * step;
    alien.angle = WrapDegrees(alien.angle + alien.angularSpeed * 0.5f * step);
    alien.previousX = alien.x;
    alien.previousY = alien.y;
    alien.x = PolarX(alien.angle, alien.radius);
    alien.y = PolarY(alien.angle, alien.radius);
    // Aliens grow as they come outward: 38 units at the ring's radius of 190.
    const float size = alien.radius / 5.0f;
    // The picture turns along the last movement: straight down is 0 degrees, straight left 90.
    const float heading = std::atan2(-(alien.x - alien.previousX), alien.y - alien.previousY) * 180.0f / kPi;
    DrawSpriteRotated(alienPicture, alien.x, alien.y, size, size, heading - 180.0f, kTint);
    // Facing the ship, whatever the ship is doing, the alien may fire outward.
    if (std::fabs(WrapDegrees(alien.angle - s.shipAngle + 180.0f) - 180.0f) < 10.0f && RandomInt(s.random, 0, odds) == 0) {
      // The test above adds 180 before wrapping and takes it off after, which gives the shorter
      // way round: an alien at 358 and a ship at 4 are 6 degrees apart, not 354.
      for (UranusAlienShot& shot : s.alienShots) {
        if (shot.active) continue;
        shot = {true, alien.angle, alien.radius, 6.0f, 0.0f, 0.0f};
        break;
      }
    }
    // An alien that flies out or back into the centre is no kill, so the wave may fall short of
    // ten and leave no bonus.
    if (alien.radius > 320.0f || alien.radius < 10.0f) alien.active = false;
    for (UranusShot& shot : s.shots) {
      // Once hit, or gone by itself, the alien must not use up further shots.
      if (!alien.active) break;
      if (!shot.active || std::fabs(shot.x - alien.x) * 2.0f >= size + 12.0f || std::fabs(shot.y - alien.y) * 2.0f >= size + 12.0f) {
        continue;
      }
      shot.active = alien.active = false;
      // The tenth kill pays 100 times the level instead of 10: at level 2, nine kills at 20 and
      // one at 200 make 380. The token starts where that alien was.
      if (++s.kills == 10) {
        s.score += 100 * s.level;
        s.bonus = 100 * s.level;
        s.bonusX = alien.x;
        s.bonusY = alien.y;
        s.bonusUntil = s.now + kBonusMs;
        s.tokenAngle = alien.angle;
        s.tokenRadius = alien.radius;
        s.tokenActive = true;
      } else {
        s.score += 10 * s.level;
      }
      Blast(s, alien.x, alien.y);
    }
  }
  // An armed warp waits for a step that began without aliens, as no new wave is planned meanwhile.
  if (s.warp == UranusState::Armed && !anyAlien) s.warp = UranusState::Diving;

  for (UranusAlienShot& shot : s.alienShots) {
    if (!shot.active) continue;
    shot.radius += shot.speed * 0.5f * step;
    shot.x = PolarX(shot.angle, shot.radius);
    shot.y = PolarY(shot.angle, shot.radius);
    DrawSprite(t.light, shot.x, shot.y, 8, 8, 0xFFF40000);
    // The negated comparison is also true for a coordinate that is not a number, so such a shot is
    // freed too.
    if (!(std::fabs(shot.x - kRingX) * 2.0f < 456.0f) || !(std::fabs(shot.y - kRingY) * 2.0f < 680.0f))
      shot.active = false;
    if (s.player != UranusState::Alive || !shot.active) continue;
    if (std::fabs(shot.x - s.shipX) * 2.0f < hx + 8.0f && std::fabs(shot.y - s.shipY) * 2.0f < hy + 8.0f) {
      shot.active = false;
      // An invulnerable ship still stops the shot and shows the blast; only the health is spared.
      if (Passed(s.now, s.invulnerableUntil)) s.health -= kHitCost;
      Blast(s, shot.x, shot.y);
    }
  }

  if (s.player == UranusState::Alive && s.flashCount > 0) {
    // A count above 1 means a new loss during a flash: the extra one is used up by making the
    // alpha rise again.
    if (s.flashCount > 1) {
      --s.flashCount;
      s.flashDelta = 100;
    }
    // A flash from zero takes 16 frames: 100, 200 and 255, then down by 20 until it is below zero.
    // Swing then leaves the rise set for the next flash.
    if (Swing(s.flashAlpha, s.flashDelta, -20, 100)) s.flashCount = 0;
    DrawSpriteRotated(t.force, s.shipX, s.shipY, 64, 32, s.shipAngle + 90.0f - 180.0f, Alpha(s.flashAlpha, kTint));
  }

  // A blast shows explm02 to explm12, one a frame.
  for (UranusBlast& blast : s.blasts) {
    if (blast.frame == 0) continue;
    // Frame 1 shows picture 2 and jumps to 6, from where the picture is the frame less 3, so 15
    // shows 12. The step after that frees the entry.
    int32_t picture = 2;
    if (blast.frame == 1) {
      blast.frame = 6;
    } else if (blast.frame + 1 > 16) {
      blast.frame = 0;
      continue;
    } else {
      picture = blast.frame - 3;
      ++blast.frame;
    }
    DrawSprite(BlastPicture(t, picture), blast.x, blast.y, 32, 32, kTint);
  }

  if (s.tokenActive) {
    // The token drifts straight out at one unit a step, so one released at radius 100 needs about
    // 90 steps to reach the ring.
    s.tokenRadius += step;
    s.tokenAngle = WrapDegrees(s.tokenAngle);
    const float x = PolarX(s.tokenAngle, s.tokenRadius), y = PolarY(s.tokenAngle, s.tokenRadius);
    DrawSprite(t.warp, x, y, 16, 16, kWhite);
    if (s.player == UranusState::Alive && std::fabs(x - s.shipX) * 2.0f < hx + 16.0f &&
        std::fabs(y - s.shipY) * 2.0f < hy + 16.0f) {
      // Only the token that makes three arms the warp: a fourth caught while diving would
      // otherwise start the dive over.
      if (++s.warpTokens == 3 && s.warp == UranusState::NoWarp) s.warp = UranusState::Armed;
      s.tokenActive = false;
    }
    // A token that passes the ship is lost once its whole picture is outside the playfield.
    if (!(std::fabs(x - kRingX) * 2.0f < 464.0f) || !(std::fabs(y - kRingY) * 2.0f < 688.0f)) s.tokenActive = false;
  }

  // Held at 0 for the display. The check for a living ship keeps an explosion under way from
  // starting over.
  if (s.health <= 0) {
    s.health = 0;
    if (s.player == UranusState::Alive) s.player = UranusState::Hit;
  }
  // Compares with the last health seen, so several hits within one step count as one flash.
  if (s.health < s.previousHealth) {
    ++s.flashCount;
    s.previousHealth = s.health;
  }

  std::snprintf(s.scoreText, sizeof s.scoreText, "%d", static_cast<int>(s.score));
  std::snprintf(s.livesText, sizeof s.livesText, "x %d", static_cast<int>(s.lives));
  std::snprintf(s.healthText, sizeof s.healthText, "%d%%", static_cast<int>(s.health));
  std::snprintf(s.levelText, sizeof s.levelText, "%d", static_cast<int>(s.level));
  DrawText(80, 45, "SCORE", kUranusHudStyle);
  DrawText(80, 70, s.scoreText, kUranusHudStyle);
  DrawText(368, 45, "LIVES", kUranusHudStyle);
  DrawSprite(t.shpnorm, 345.2529f, 84.2723f, 48, 24, kTint);
  GameTextStyle livesStyle = kUranusHudStyle;
  livesStyle.align = 1;
  DrawText(372.7283f, 70, s.livesText, livesStyle);
  DrawText(368, 572, "HEALTH", kUranusHudStyle);
  DrawText(368, 597, s.healthText, kUranusHudStyle);
  DrawText(80, 572, "LEVEL", kUranusHudStyle);
  DrawText(80, 597, s.levelText, kUranusHudStyle);
  if (Before(s.now, s.bonusUntil)) {
    std::snprintf(s.bonusText, sizeof s.bonusText, "%d", static_cast<int>(s.bonus));
    DrawText(s.bonusX, s.bonusY, s.bonusText, kBonusStyle);
  }
  if (s.player == UranusState::Alive && s.warp > UranusState::NoWarp) DrawText(224, 100, "WARPING", kBigStyle);
  // The unsigned difference stays right when the millisecond clock wraps during the game.
  if (s.now - s.gameStart < kUranusHelpMs) DrawTextLines("Left Right Move~n~Click Shoot~n~Backspace Exit");

  // Backspace ends the game while held, a key held from the menu included.
  if (input.back) s.finished = true;
  // Reached by the end of the last ship or by Backspace, so a game broken off can still enter the
  // table. A score equal to the last row's goes back to the menu.
  if (!s.finished) return;
  if (s.score > s.table.back().score) EndGame(true);
  else s.screen = UranusState::Menu;
}

// [SECTION] Menu

bool Uranus::Menu(const GameInput& input) {
  UranusState& s = state;
  const GameInput& was = s.previous;
  // Each press moves one row, and the selection stops at both ends instead of wrapping round.
  if (Pressed(input.up, was.up) && s.selection > 0) --s.selection;
  if (Pressed(input.down, was.down) && s.selection < 2) ++s.selection;
  static constexpr const char* kItems[] = {"PLAY", "HI-SCORE", "QUIT"};
  for (int32_t i = 0; i < 3; ++i) {
    GameTextStyle style = kBigStyle;
    style.colour = i == s.selection ? 0xFFFF0000 : kWhite;
    DrawText(224.0f, 380.0f + 50.0f * static_cast<float>(i), kItems[i], style);
  }
  DrawStars(8.0f, true);
  DrawSprite(s.sprites.title, 224, 230, 256, 128, kTint);
  if (!Pressed(input.fire, was.fire)) return true;
  switch (s.selection) {
    case 0:
      NewGame();
      return true;
    case 1:
      s.screen = UranusState::HighScores;
      s.entry.editRow = -1;
      // The fire that chose this row is still down on the next frame; latched, it does not close
      // the table at once.
      s.entry.latch = true;
      return true;
    default:
      return false;
  }
}

// [SECTION] High scores

void Uranus::EndGame(bool withScore) {
  UranusState& s = state;
  s.screen = UranusState::HighScores;
  // Cleared first, so that without a placed row the screen opens as a plain table.
  s.entry.editRow = -1;
  if (withScore) {
    const int32_t row = HighScores::Place(s.table, UranusRules(), s.score);
    if (row >= 0) HighScores::BeginInitials(s.entry, row);
  }
  // A fire still held when the screen opens does nothing until released.
  s.entry.latch = true;
}

void Uranus::HighScores(const GameInput& input) {
  UranusState& s = state;
  // The same screen serves typing and reading. While a row is being edited the keys that leave are
  // not looked at, since the return below comes first.
  if (s.entry.editRow >= 0) HighScores::TypeInitials(s.entry, s.table, UranusRules(), input, s.now);
  // Once a frame, whatever the frame's time.
  DrawStars(8.0f, false);
  DrawText(240.4137f, 170.2432f, "HI-SCORE", {.font = 1, .width = 1.0f, .height = 3.0f, .colour = kTextGrey, .align = 0});
  for (size_t i = 0; i < kHighScoreRows; ++i) {
    const float y = 200.9168f + 28.5713f * static_cast<float>(i);
    GameTextStyle style = kUranusTableStyle;
    if (static_cast<int32_t>(i) == s.entry.editRow) style.colour = kEditColour;
    HighScores::DrawName(s.table[i], 105.225f, 29.78f, y, style);
    char score[16];
    const int length = std::snprintf(score, sizeof score, "%d", static_cast<int>(s.table[i].score));
    style.align = 2;
    // snprintf reports an error as a negative length, which would turn into a huge size; the floor
    // of 0 draws nothing instead.
    DrawText(365.225f, y, std::string_view(score, static_cast<size_t>(std::max(length, 0))), style);
  }
  if (s.entry.editRow != -1) return;
  // Backspace, shift and click act even when held from before; fire must first be seen released,
  // which the next line notes after this test.
  if (input.back || input.shift || input.click || (input.fire && !s.entry.latch)) s.screen = UranusState::Menu;
  if (!input.fire) s.entry.latch = false;
}

std::unique_ptr<Game> MakeUranus() { return std::make_unique<Uranus>(); }

}  // namespace games
