// What the phone shell knows of the mini-games: the base every game derives from, the
// input record a game reads each frame, and the playfield every game draws into. The
// router steps the running game from the HUD draw; the shell owns it and destroys it.
#pragma once

#include <cstdint>

namespace games {

// One frame's keys and buttons, as a game sees them.
struct GameInput {
  bool left, right, up, down, fire, click, back, shift, q, e;
};

// The base of the four games. The phone calls Frame once per HUD frame while the game runs,
// after clearing the phone's screen to black, clipping to it and fitting the playfield into
// it; a game that returns false is destroyed. The phone also destroys a running game when a
// call starts or the home button, Escape, locking or putting the phone away ends it, and
// never touches the object afterwards.
class Game {
 public:
  virtual ~Game() = default;
  // nowMs: the low 32 bits of the millisecond tick count; elapsedMs: since the last call,
  // at most 100, and 20 on the first.
  virtual bool Frame(const GameInput& input, uint32_t nowMs, float elapsedMs) = 0;
};

// Sets each field from the keys held now (only while the game's window is in front): the
// arrows or WASD, Space or Enter to fire, the left button or Ctrl to click, Backspace, Shift,
// Q and E. Returns out.
GameInput& ReadInput(GameInput& out);

// The 448 by 672 playfield, centred in the rectangle (screen pixels) with one scale.
constexpr float kPlayfieldWidth = 448.0f;
constexpr float kPlayfieldHeight = 672.0f;
struct Playfield {
  float scale = 1.0f;
  float originX = 0.0f;
  float originY = 0.0f;
};
void FitPlayfield(float x, float y, float width, float height);
const Playfield& CurrentPlayfield();

}  // namespace games
