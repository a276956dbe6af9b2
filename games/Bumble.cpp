// Index
//   [SECTION] Constants and helpers
//   [SECTION] The game
//   [SECTION] The level
//   [SECTION] Play
//   [SECTION] Collisions
//   [SECTION] Drawing
//   [SECTION] Menu
//   [SECTION] High scores
#include "games/Bumble.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "data/PhoneStore.h"
#include "host/Platform.h"

namespace games {

// [SECTION] Constants and helpers

namespace {

// All four bytes are equal, so the panel's icons are dimmed evenly and the numbers printed over
// them stay readable.
constexpr uint32_t kPanelTint = 0x96969696;
constexpr uint32_t kGold = 0xFFA88E33;
constexpr uint32_t kHighlight = 0xFFFF8000;
constexpr uint32_t kTyped = 0xFFFF4000;
constexpr int32_t kLevelMs = 120000;
constexpr uint32_t kTitleMs = 1000;
constexpr uint32_t kGhostMs = 15000;
constexpr uint32_t kBumbleGameOverMs = 5000;
constexpr uint32_t kBackHintMs = 10000;
constexpr float kUncollected = 999.0f;  // a flower's x that is never taken either
// Collide compares this with the points gained since the last reckoning, and only a larger gain
// earns a spare bee: 665 does not, 666 does.
constexpr int32_t kExtraLifeAbove = 665;

constexpr GameTextStyle kNumberStyle{.font = 2, .width = 1.0f, .height = 2.0f, .colour = kGold, .align = 0};

// Counts a point as visible from 64 units above the camera's top to 704 below it, both ends
// excluded. With cameraTop at 3424 that is a y between 3360 and 4128. Collide uses the same test
// as DrawWorld, so things outside this band cannot be touched either.
bool InView(const BumbleState& s, const BumblePoint& p) {
  const float off = p.y - s.cameraTop;
  return off > -64.0f && off < 704.0f;
}

// Compares centre with centre, so w and h are half sizes, and a distance of exactly w or h is no
// touch.
bool Touches(const BumbleState& s, const BumblePoint& p, float w, float h) {
  return std::fabs(p.x - s.x) < w && std::fabs(p.y - s.y) < h;
}

// The leaf nearest to the point in a straight line, the first in list order on ties; only
// leaves whose y passes the filter count. Null when none does.
template <class Filter>
const BumblePoint* NearestLeaf(const BumbleList& leaves, float x, float y, Filter filter) {
  // The pointer returned points into the list itself, so it must be used before BuildLevel fills
  // the list again.
  const BumblePoint* nearest = nullptr;
  float best = std::numeric_limits<float>::infinity();
  for (const BumblePoint& leaf : leaves) {
    if (!filter(leaf)) continue;
    const float d = std::hypot(leaf.x - x, leaf.y - y);
    if (d < best) {
      best = d;
      nearest = &leaf;
    }
  }
  return nearest;
}

// Leaves score and level as they are, because HighScores reads them later when it places the
// result. The change of screen takes effect at the next Frame.
void EndGame(BumbleState& s) {
  // A row entered after an earlier game of this session is lit no more.
  s.editing = false;
  s.gameOverTime = s.now;
  s.bee = BumbleState::Lost;
  s.phase = BumbleState::GameOver;
  s.screen = BumbleState::Screen::HighScores;
}

// A number over its icon (the text is drawn after every sprite of the step).
void Panel(HostAddr back, float backSize, HostAddr front, float frontSize, float x, float y, const char* text) {
  DrawSpriteRotated(back, x, y, backSize, backSize, 0.0f, kPanelTint);
  DrawSpriteRotated(front, x, y, frontSize, frontSize, 0.0f, kPanelTint);
  DrawText(x, y, text, kNumberStyle);
}

}  // namespace

// [SECTION] The game

Bumble::Bumble() {
  BumbleState& s = state;
  // The seed comes first because loading the high scores below draws from this generator.
  s.random.seed(Platform::TickCount());
  s.slot = LoadGameTextures(kBumbleDictionary);
  BumbleSprites& t = s.sprites;
  const auto find = [&s](const char* name) { return FindTexture(s.slot, name); };
  // Filled by position: the names must stay in the order in which BumbleSprites declares its
  // members, or sprites swap without an error.
  t = {find("sky"),    find("beea"),  find("flwra"), find("ghost"),    find("leaf"),     find("flwr"),
       find("thorn"),  find("bee2"),  find("bee1"),  find("hive"),     find("timer"),    find("bumble"),
       find("playw"),  find("playy"), find("hiscorew"), find("hiscorey"), find("exitw"), find("exity")};
  // Drawn names are written at once, so that they stay from then on.
  s.table = HighScores::Load(HighScores::kBumble, s.random);
  HighScores::SaveIfAbsent(HighScores::kBumble, s.table);
  ResetSession();
}

HighScoreTable Bumble::DefaultHighScores() { return HighScores::Defaults(HighScores::kBumble, state.random); }

// One step stands for 20 ms, so a frame of 40 ms moves things by two steps. The sky goes first
// because everything else is painted over it. The input is stored only after the screen has run,
// since Pressed needs the last frame's keys to tell a fresh press from a held one. Only Menu can
// end the game by returning false.
bool Bumble::Frame(const GameInput& input, uint32_t nowMs, float elapsedMs) {
  BumbleState& s = state;
  s.now = nowMs;
  s.step = elapsedMs / 20.0f;
  for (const float y : {128.0f, 384.0f, 640.0f}) {
    for (const float x : {128.0f, 384.0f}) DrawSprite(s.sprites.sky, x, y, 256, 256, kSpriteGrey);
  }
  bool on = true;
  switch (s.screen) {
    case BumbleState::Screen::Menu:
      on = Menu(input);
      break;
    case BumbleState::Screen::Play:
      Play(input);
      break;
    case BumbleState::Screen::HighScores:
      HighScores(input);
      break;
  }
  s.previous = input;
  return on;
}

// Puts back what one run changes, but not the table, the sprites or the generator, which last as
// long as the object. The bee's place and the clock are missing here because Play sets them when
// startLevel is true. The latch starts closed, so an up or down key still held does not move the
// selection.
void Bumble::ResetSession() {
  BumbleState& s = state;
  s.screen = BumbleState::Screen::Menu;
  s.selection = 1;
  s.menuLatch = true;
  s.startLevel = true;
  s.score = 0;
  s.level = 0;
  s.lives = 2;
  s.bonusBase = 0;
  s.bee = BumbleState::Flying;
  s.tilt = 180.0f;
  s.cameraTop = 3424.0f;
  s.collected = 0;
  s.vx = 0.0f;
  s.riseSpeed = 0.0f;
  s.landed = false;
}

// [SECTION] The level

void Bumble::BuildLevel() {
  BumbleState& s = state;
  const int32_t n = std::min(10 * std::min(s.level, 4) + 10, kBumbleMostFlowers);
  s.thorns.count = s.flowers.count = s.leaves.count = 0;
  for (int32_t i = 0; i < n; ++i) {
    // RandomInt leaves out its upper end, so there are five columns, x = 136 to 424, and thorn
    // rows from 0 to 3712, which keeps the lowest stretch above the floor free.
    const float x = 136.0f + 72.0f * static_cast<float>(RandomInt(s.random, 0, 5));
    s.thorns.Add(x, 128.0f * static_cast<float>(RandomInt(s.random, 0, 30)));
  }
  for (int32_t i = 0; i < n; ++i) {
    const float x = 136.0f + 72.0f * static_cast<float>(RandomInt(s.random, 0, 5));
    // Flowers sit halfway between the thorn rows, and each has a leaf 48 to its left and 32 below.
    // A bee set 32 above a leaf is thus level with the flower and 64 from the nearest thorn rows,
    // beyond the 42 at which a thorn kills.
    const float y = 64.0f + 128.0f * static_cast<float>(RandomInt(s.random, 0, 32));
    s.flowers.Add(x, y);
    s.leaves.Add(x - 48.0f, y + 32.0f);
  }
  // A floor and a ceiling of thorns.
  for (const float y : {kBumbleGardenHeight, 0.0f}) {
    for (const float x : {56.0f, 168.0f, 280.0f, 392.0f}) s.thorns.Add(x, y);
  }
  s.flowerCount = s.remaining = n;
}

// [SECTION] Play

void Bumble::Play(const GameInput& input) {
  BumbleState& s = state;
  const float step = s.step;
  // The help box names Backspace as the way out: a fresh press ends the game as the loss of
  // the last bee does.
  if (Pressed(input.back, s.previous.back)) {
    EndGame(s);
    return;
  }

  // The tilt is for show only; DrawWorld turns the sprite by it and the flight never reads it. It
  // changes per frame, not per step. Leaning against the current tilt moves 8 degrees a frame
  // until upright is passed, then 4. Released keys bring it back by 2, and since every change is
  // even it stops at exactly 180.
  if (s.bee == BumbleState::Flying) {
    if (!input.left && !input.right) {
      if (s.tilt > 180.0f) s.tilt -= 2.0f;
      if (s.tilt < 180.0f) s.tilt += 2.0f;
    }
    if (input.right && s.tilt < 210.0f) {
      s.tilt += 4.0f;
      if (s.tilt < 180.0f) s.tilt += 4.0f;
    }
    if (input.left && s.tilt > 150.0f) {
      s.tilt -= 4.0f;
      if (s.tilt > 180.0f) s.tilt -= 4.0f;
    }
  }

  // The level is built here, not where startLevel is set, so the first level, the next one and a
  // repeat after the time ran out share one path. The bee starts above the leaf nearest to the
  // middle of the floor.
  if (s.startLevel) {
    BuildLevel();
    const BumblePoint* leaf = NearestLeaf(s.leaves, 224.0f, kBumbleGardenHeight, [](const BumblePoint&) { return true; });
    s.x = leaf ? leaf->x : 224.0f;
    s.y = leaf ? leaf->y - 32.0f : kBumbleGardenHeight;
    s.startLevel = false;
    // The clock starts when the title ends, so the second of the title costs no playing time.
    s.levelStart = s.introUntil = s.now + kTitleMs;
    // The panel's first frame shows the new level's time, not the last one's.
    s.timeLeft = kLevelMs;
  }
  // Nothing moves, collides or counts down until the title is over.
  if (!Reached(s.now, s.introUntil)) {
    std::snprintf(s.levelText, sizeof s.levelText, "LEVEL %d", static_cast<int>(s.level) + 1);
    DrawText(224.0f, 336.0f, s.levelText, kNumberStyle);
    if (s.level == 0) DrawTextLines("Space Flap~n~Left Right Drift~n~Shift Brake~n~Backspace Exit");
    return;
  }

  // Keeps the bee between 312 and 412 units below the camera's top, and the camera moves only by
  // the excess: at d = 300 it goes up 12. A ghost is followed in the same way.
  const float d = s.y - s.cameraTop;
  if (d < 312.0f) s.cameraTop -= 312.0f - d;
  else if (d > 412.0f) s.cameraTop += d - 412.0f;

  if (s.bee == BumbleState::Flying) {
    Collide(input);
    // The last flower was just taken, so the lists are out of date; the next frame builds the new
    // level before anything is drawn from them.
    if (s.startLevel) return;
    s.x = std::clamp(s.x, 50.0f, 398.0f);
    // Flapping adds 0.1 a step against the 0.05 of gravity below, so the net climb grows by 0.05 a
    // step. Leaving a leaf adds one more push.
    if (input.fire) {
      if (s.landed) {
        s.landed = false;
        s.riseSpeed += step;
      }
      if (s.riseSpeed < 20.0f) s.riseSpeed += 0.1f * step;
    }
    if (input.shift && !s.landed && s.riseSpeed > 0.0f) s.riseSpeed -= 0.05f * step;
    // Drag takes a sixteenth of the speed each step while a held key adds about 0.248, so the
    // drift levels off near 0.248 * 16, about 3.97 units a step.
    s.vx -= s.vx * 0.0625f * step;
    if (input.right) s.vx += 127.0f / 512.0f * step;
    else if (input.left) s.vx -= 127.0f / 512.0f * step;
    s.x += s.vx * step;
    if (!s.landed && s.riseSpeed > -20.0f) s.riseSpeed -= 0.05f * step;
    // y grows downwards and riseSpeed upwards, hence the minus.
    s.y -= s.riseSpeed * step;
  }

  DrawWorld(input);

  // A hit with a spare bee left becomes a ghost in this same frame, so a bee still Lost further
  // down means that none was left. A leaf near the view is preferred, which keeps the flight back
  // short.
  if (s.bee == BumbleState::Lost && s.lives > 0) {
    --s.lives;
    s.bee = BumbleState::Ghost;
    const BumblePoint* leaf = NearestLeaf(s.leaves, s.x, s.y, [&s](const BumblePoint& p) {
      const float off = p.y - s.cameraTop;
      return off > -200.0f && off < 824.0f;
    });
    if (!leaf) leaf = NearestLeaf(s.leaves, s.x, s.y, [](const BumblePoint&) { return true; });
    s.returnX = leaf ? leaf->x : s.x;
    s.returnY = leaf ? leaf->y - 32.0f : s.y;
    s.returnStart = s.now;
    const float dx = s.returnX - s.x, dy = s.returnY - s.y;
    // The lower bound prevents a division by zero when the bee is already at its goal. Otherwise
    // the two speeds add up to 2.5 units a step along the straight line: a goal 300 right and 400
    // down gives 1.5 and 2.0.
    const float distance = std::max(std::hypot(dx, dy), 0.001f);
    s.vx = dx * 2.5f / distance;
    s.riseSpeed = dy * 2.5f / distance;
  }
  if (s.bee == BumbleState::Ghost) {
    // The margin is wider than one frame's travel, so the ghost cannot jump over its goal. At a
    // step of 5 it moves 12.5 units and the margin is 16.5. If it has still not arrived after
    // kGhostMs, it is put there.
    const float near = 2.5f * step + 4.0f;
    const bool arrived = std::fabs(s.x - s.returnX) <= near && std::fabs(s.y - s.returnY) <= near;
    if (arrived || s.now - s.returnStart > kGhostMs) {
      s.bee = BumbleState::Flying;
      s.tilt = 180.0f;
      s.x = s.returnX;
      s.y = s.returnY;
      // The ghost's y speed points down, the bee's up: the bee comes back still.
      s.vx = s.riseSpeed = 0.0f;
    }
  }
  if (s.bee == BumbleState::Lost) {
    EndGame(s);
    return;
  }

  const BumbleSprites& t = s.sprites;
  // Whole seconds, rounded down: 119980 ms shows as 1:59. The value is the one the previous frame
  // left, as timeLeft is only updated below.
  const int32_t shown = std::max(s.timeLeft, 0) / 1000;
  std::snprintf(s.livesText, sizeof s.livesText, "%d", static_cast<int>(s.lives));
  std::snprintf(s.remainingText, sizeof s.remainingText, "%d", static_cast<int>(s.remaining));
  std::snprintf(s.timeText, sizeof s.timeText, "%d:%02d", static_cast<int>(shown / 60), static_cast<int>(shown % 60));
  std::snprintf(s.scoreText, sizeof s.scoreText, "%d", static_cast<int>(s.score));
  Panel(t.beea, 44, t.bee1, 36, 376, 614, s.livesText);
  Panel(t.flwra, 40, t.flwr, 32, 72, 614, s.remainingText);
  DrawSpriteRotated(t.timer, 224, 614, 40, 40, 0.0f, kPanelTint);
  DrawText(224, 614, s.timeText, kNumberStyle);
  DrawSpriteRotated(t.hive, 224, 70, 40, 40, 0.0f, kPanelTint);
  DrawText(224, 70, s.scoreText, kNumberStyle);

  // The unsigned difference stays right when the tick count wraps round to zero.
  const int32_t elapsed = static_cast<int32_t>(s.now - s.levelStart);
  if (elapsed < kLevelMs) {
    s.timeLeft = kLevelMs - elapsed;
  } else if (s.bee == BumbleState::Flying) {
    // Out of time: the level again at the cost of a life; a ghost in flight waits.
    if (s.lives > 0) {
      s.startLevel = true;
      --s.lives;
    } else {
      EndGame(s);
    }
  }
}

// [SECTION] Collisions

void Bumble::Collide(const GameInput& input) {
  BumbleState& s = state;
  for (BumblePoint& flower : s.flowers) {
    if (flower.x == kUncollected || flower.x == kBumbleCollected || !InView(s, flower) || !Touches(s, flower, 32, 38)) {
      continue;
    }
    if (s.remaining != 1) {
      s.score += 10;
      ++s.collected;
      --s.remaining;
    } else {
      // The last flower scores the level's flowers and the time left instead of its 10.
      ++s.level;
      // On the first level nine flowers give 90 points. With 60000 ms left the tenth adds 9 + 600,
      // which makes 699, more than kExtraLifeAbove, so a spare bee is earned.
      s.score += s.collected + s.timeLeft / 100;
      s.collected = 0;
      s.bonusBase = s.score - s.bonusBase;
      if (s.bonusBase > kExtraLifeAbove) ++s.lives;
      s.startLevel = true;
    }
    // The entry stays in the list, since removing it would shift the array during the loop; this x
    // marks it as gone for Collide and DrawWorld.
    flower.x = kBumbleCollected;
    return;
  }
  for (const BumblePoint& leaf : s.leaves) {
    if (!InView(s, leaf)) continue;
    if (!Touches(s, leaf, 64, 38)) {
      s.landed = false;
    } else if (leaf.y <= s.y + 12.0f) {
      // Level with the bee or above it: the bee bounces off its underside.
      s.vx *= -0.5f;
      s.riseSpeed *= -0.5f;
      s.y += 4.0f;
    } else if (!s.landed && (!input.fire || s.riseSpeed < 0.0f) && std::fabs(s.x - leaf.x) <= 52.0f) {
      // A landing turns a tenth of the fall into a rise: a speed of -5 becomes 0.5.
      s.riseSpeed *= -0.1f;
      s.landed = true;
      s.y = leaf.y - 38.0f;
    }
  }
  for (const BumblePoint& thorn : s.thorns) {
    // Only marks the bee. Play decides after drawing whether it becomes a ghost or the game ends,
    // so no bee is drawn in the frame of the hit.
    if (InView(s, thorn) && Touches(s, thorn, 80, 42)) s.bee = BumbleState::Lost;
  }
}

// [SECTION] Drawing

void Bumble::DrawWorld(const GameInput& input) {
  BumbleState& s = state;
  const BumbleSprites& t = s.sprites;
  for (const BumblePoint& thorn : s.thorns) {
    if (InView(s, thorn)) DrawSprite(t.thorn, thorn.x, thorn.y - s.cameraTop, 128, 64, kSpriteGrey);
  }
  for (const BumblePoint& flower : s.flowers) {
    if (flower.x != kBumbleCollected && InView(s, flower)) DrawSprite(t.flwr, flower.x, flower.y - s.cameraTop, 32, 32, kSpriteGrey);
  }
  for (const BumblePoint& leaf : s.leaves) {
    if (InView(s, leaf)) DrawSprite(t.leaf, leaf.x, leaf.y - s.cameraTop, 128, 32, kSpriteGrey);
  }
  if (s.bee == BumbleState::Flying) {
    if (input.fire && s.now - s.wingTime > 10) {
      s.wing = !s.wing;
      s.wingTime = s.now;
    }
    DrawSpriteRotated(s.wing ? t.bee2 : t.bee1, s.x, s.y - s.cameraTop, 48, 48, s.tilt - 180.0f, kSpriteGrey);
  } else if (s.bee == BumbleState::Ghost) {
    DrawSprite(t.ghost, s.x, s.y - s.cameraTop, 48, 48, kSpriteGrey);
    // The ghost moves here, not with the flight code in Play, so neither the side limits nor
    // collisions apply to it. Calling DrawWorld twice in a frame would move it twice.
    s.x += s.vx * s.step;
    s.y += s.riseSpeed * s.step;
  }
}

// [SECTION] Menu

bool Bumble::Menu(const GameInput& input) {
  BumbleState& s = state;
  if (s.menuLatch && !input.up && !input.down) s.menuLatch = false;
  const BumbleSprites& t = s.sprites;
  DrawSprite(t.bumble, 224, 260, 256, 128, kSpriteGrey);
  DrawSprite(s.selection == 1 ? t.playy : t.playw, 224, 416, 64, 32, kSpriteGrey);
  DrawSprite(s.selection == 2 ? t.hiscorey : t.hiscorew, 224, 448, 128, 32, kSpriteGrey);
  DrawSprite(s.selection == 3 ? t.exity : t.exitw, 224, 480, 64, 32, kSpriteGrey);
  if (!s.menuLatch) {
    if (input.up) {
      s.selection = s.selection == 1 ? 3 : s.selection - 1;
      s.menuLatch = true;
    } else if (input.down) {
      s.selection = s.selection == 3 ? 1 : s.selection + 1;
      s.menuLatch = true;
    }
  }
  if (!Pressed(input.fire, s.previous.fire)) return true;
  switch (s.selection) {
    case 1:
      s.screen = BumbleState::Screen::Play;
      s.startLevel = true;
      return true;
    case 2:
      s.screen = BumbleState::Screen::HighScores;
      s.phase = BumbleState::Table;
      s.editing = false;
      s.shownTime = s.now;
      return true;
    default:
      return false;
  }
}

// [SECTION] High scores

void Bumble::HighScores(const GameInput& input) {
  BumbleState& s = state;
  if (input.back && s.phase != BumbleState::GameOver) {
    // An entry still being typed stays in memory only.
    ResetSession();
    return;
  }
  if (s.phase == BumbleState::GameOver) {
    DrawText(224, 290, "GAME OVER!", {.font = 2, .width = 2.0f, .height = 4.0f, .colour = kGold, .align = 0});
    if (s.now - s.gameOverTime > kBumbleGameOverMs) s.phase = BumbleState::Placing;
    return;
  }
  if (s.phase == BumbleState::Placing) {
    const int32_t row = HighScores::Place(s.table, HighScores::kBumble, s.score, s.level);
    if (row < 0) {
      s.shownTime = s.now;
      s.phase = BumbleState::Table;
    } else {
      HighScores::BeginInitials(s.entry, row);
      s.editing = true;
      s.phase = BumbleState::Typing;
    }
  }
  if (s.phase == BumbleState::Typing) {
    // Kept before the call so that the row can be put back once typing is finished.
    const int32_t row = s.entry.editRow;
    if (HighScores::TypeInitials(s.entry, s.table, HighScores::kBumble, input, s.now)) {
      // The row entered stays lit while the table shows.
      s.entry.editRow = row;
      s.shownTime = s.now;
      s.phase = BumbleState::Table;
    }
  }

  for (size_t i = 0; i < kHighScoreRows; ++i) {
    const float y = 208.0f + 32.0f * static_cast<float>(i);
    const bool lit = s.editing && static_cast<int32_t>(i) == s.entry.editRow;
    GameTextStyle style{.font = 2, .width = 1.0f, .height = 2.0f, .colour = lit ? kHighlight : kGold, .align = 0};
    const std::array<char, 3> name = HighScores::ShownName(s.table[i]);
    for (size_t j = 0; j < name.size(); ++j) {
      GameTextStyle character = style;
      // Inside the lit row the character being typed gets its own colour, which serves as the
      // cursor.
      if (lit && s.phase == BumbleState::Typing && static_cast<int32_t>(j) == s.entry.position) character.colour = kTyped;
      DrawText(80.0f + 48.0f * static_cast<float>(j), y, std::string_view(&name[j], 1), character);
    }
    char score[16];
    const int length = std::snprintf(score, sizeof score, "%d", static_cast<int>(s.table[i].score));
    // Alignment 2 makes the text end at x, so the scores line up on their last digit.
    style.align = 2;
    DrawText(368, y, std::string_view(score, static_cast<size_t>(length)), style);
  }
  DrawText(224, 176, "HI-SCORE", kNumberStyle);
  if (s.phase == BumbleState::Table && s.now - s.shownTime < kBackHintMs) {
    ShadeRect(35, 15, 200, 45);
    DrawText(40, 20, "Backspace Back", {.font = 1, .width = 0.5f, .height = 1.8f, .colour = 0xFFE1E1E1, .align = 1});
  }
}

std::unique_ptr<Game> MakeBumble() { return std::make_unique<Bumble>(); }

}  // namespace games
