// The kit every mini-game stands on: a fixed 448 by 672 playfield fitted into the phone's
// screen, the input record the phone hands a game, rectangles, sprites and text drawn in
// playfield units through the phone's draw kit, the host game's arcade texture dictionaries
// loaded once a run, the games' random numbers, their millisecond deadlines and their angles
// in degrees. It holds no game rules. Outside the games only the phone's screen router calls
// it: it reads the input and fits the playfield before each step.
//
// Game's main thread only: the mapping and the dictionary cache are unguarded globals.
// Nothing here allocates once a dictionary has been loaded.
//
// Index
//   [SECTION] Input
//   [SECTION] The playfield
//   [SECTION] Angles
//   [SECTION] Rectangles and sprites
//   [SECTION] Text
//   [SECTION] Texture dictionaries
//   [SECTION] Random numbers
//   [SECTION] Deadlines
#pragma once

#include <cmath>
#include <cstdint>
#include <random>
#include <string_view>

#include "host/HostTable.h"
#include "phone/kit/PhoneDraw.h"

namespace games {

// [SECTION] Input
// One frame's keys and buttons, as a game sees them: held states, not presses (a game keeps
// the last frame's record and finds its presses itself).
struct GameInput {
  bool left, right, up, down, fire, click, back, shift, q, e;
};

// Sets each field from the keys held now (only while the game's window is in front): the
// arrows or WASD, Space or Enter to fire, the left button or Ctrl to click, Backspace, Shift,
// Q and E. The second key of a pair is asked only while the first is up. Returns out.
GameInput& ReadInput(GameInput& out);

// A key or button that went down since the frame whose record before is.
inline bool Pressed(bool now, bool before) { return now && !before; }

// [SECTION] The playfield
constexpr float kPlayfieldWidth = 448.0f;
constexpr float kPlayfieldHeight = 672.0f;

// Screen pixels per playfield unit and where the playfield's top-left corner lies. Before
// the first fit: scale 1 at (0, 0).
struct Playfield {
  float scale = 1.0f;
  float originX = 0.0f;
  float originY = 0.0f;
};

// Centres the playfield in the rectangle (screen pixels) with one scale; the last fit holds
// between frames and between games.
void FitPlayfield(float x, float y, float width, float height);
const Playfield& CurrentPlayfield();
// The playfield and the loaded dictionaries forgotten, as at load.
void ResetKit();
float ToScreenX(float x);
float ToScreenY(float y);

// [SECTION] Angles
// The games turn things in degrees, as the originals did.
constexpr float kPi = 3.1415927f;
inline float Sin(float degrees) { return std::sin(degrees * kPi / 180.0f); }
inline float Cos(float degrees) { return std::cos(degrees * kPi / 180.0f); }

// [SECTION] Rectangles and sprites
// Translucent black, the games' shade under help texts.
constexpr uint32_t kShade = 0xB4000000;
// The grey the arcade games tint their sprites with.
constexpr uint32_t kSpriteGrey = 0xFF969696;

void FillRectCentred(float cx, float cy, float w, float h, uint32_t colour);
// The rectangle between two corners, shaded.
void ShadeRect(float x0, float y0, float x1, float y1);
// The texture stretched over a rectangle given by its centre and size, tinted (white leaves
// it as it is); nothing for a null texture.
void DrawSprite(HostAddr texture, float cx, float cy, float w, float h, uint32_t colour);
// The same, turned about its centre; y grows downwards, so a positive angle turns the sprite
// clockwise on the screen.
void DrawSpriteRotated(HostAddr texture, float cx, float cy, float w, float h, float angleDegrees, uint32_t colour);

// [SECTION] Text
// The games' own text style, in playfield units.
struct GameTextStyle {
  uint16_t font = 1;       // the game font's style number
  float width = 0.5f;      // character width factor
  float height = 1.0f;     // character height factor
  uint32_t colour = 0xFFFFFFFF;
  uint8_t align = 1;       // 0 centred on x, 1 starts at x, 2 ends at x
  int32_t edge = 0;        // outline width, 0 for none
  bool shadow = false;     // honoured only without an edge
};

// The phone's text style in pixels, at the current scale. The edge is cut to the phone
// style's 16 bits.
TextStyle MakeTextStyle(const GameTextStyle& style);
// One line at (x, y), shrunk with its proportions kept when it would not fit the room the
// playfield leaves it on the side(s) it grows to.
void DrawText(float x, float y, std::string_view text, const GameTextStyle& style);
// A help box at the top left: one line per piece of the text between "~n~", on a shade as
// tall as the lines.
void DrawTextLines(std::string_view text);

// [SECTION] Texture dictionaries
// The host game's dictionary "models\txd\<name>.txd" of the game folder in the texture
// store's slot "ostrelle_phone_<name>", loaded at the first ask and never unloaded: later
// asks get the slot at once, and a failed load (-1) is not tried again.
int32_t LoadGameTextures(std::string_view name);
// A texture of the slot's dictionary by name; 0 for a negative or empty slot or a name the
// dictionary lacks.
HostAddr FindTexture(int32_t slot, std::string_view spriteName);

// [SECTION] Random numbers
// Every game owns one standard 32-bit Mersenne twister, seeded with the tick count when the
// game is made. The draws below are fixed algorithms of ours, so a seed gives the same game
// in every build; callers make one draw per statement, so the order of draws is the order
// of the code.
using Random = std::mt19937;

// A uniform integer with lo <= n < hi, by rejection over one 32-bit draw at a time; lo
// itself, without a draw, when lo >= hi.
int32_t RandomInt(Random& random, int32_t lo, int32_t hi);
// One draw as a float in [0, 1): its top 24 bits times 2 to the -24th.
float RandomUnit(Random& random);

// [SECTION] Deadlines
// Whether the millisecond clock has reached the deadline: compared by the signed difference,
// so a deadline set just before the 32-bit clock wraps (every 49.7 days) still comes.
inline bool Reached(uint32_t nowMs, uint32_t deadlineMs) { return static_cast<int32_t>(nowMs - deadlineMs) >= 0; }
// Strictly later than the deadline.
inline bool Passed(uint32_t nowMs, uint32_t deadlineMs) { return static_cast<int32_t>(nowMs - deadlineMs) > 0; }

}  // namespace games
