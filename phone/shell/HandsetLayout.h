// Where the handset lies on the game's screen and how it moves there, as plain numbers: its
// measures from the screen's size, the canvas laid over its display, the glass, the spring
// that raises it, the vibration's shake, the swing of the 3D handset, and the way back from
// a projected display to canvas points. The HUD draw (PhoneHud::Draw) uses these each
// frame; nothing here reads the game or draws.
//
// Every measure derives from the screen's height H: the phone is [Phone] Height x H tall,
// its body picture is w wide and 2w tall (the handset itself is 1.79458 w tall; the rest of
// the picture is its shadow's room), and the display sits at fixed fractions of the picture.
//
// Index
//   [SECTION] The placement
//   [SECTION] The raise spring
//   [SECTION] The 3D handset's swing and its projected display
#pragma once

#include <cstdint>

namespace HandsetLayout {

// [SECTION] The placement
constexpr float kAspect = 1.79458f;        // the handset's height over its width
constexpr float kMargin = 0.03f;           // of the screen's height, round the phone
constexpr float kScreenLeft = 0.0814f;     // the display's left edge, of the width
constexpr float kScreenTop = 0.12791f;     // its top edge, of the body picture's height
constexpr float kScreenWidth = 0.8372f;    // of the width: 320 points across
constexpr float kScreenHeight = 1.2558f;   // of the width: 480 points down
constexpr float kGlassLeft = 0.02713f;     // the glass's left edge, of the width
constexpr float kGlassWidth = 0.94574f;    // of the width
constexpr float kGlassHeight = 0.89729f;   // of the body picture's height, from its top
constexpr float kHomeX = 0.5f, kHomeY = 0.82171f, kHomeRadius = 0.0814f;

struct Placement {
  float phoneHeight = 0;  // P, pixels
  float margin = 0;       // m, pixels
  float width = 0;        // w: the handset's and the body picture's width
  float body = 0;         // B = 2w: the body picture's height
  float x = 0, y = 0;     // the body picture's top-left corner
  float screenX = 0, screenY = 0;  // the canvas's origin: the display's top-left corner
  float scale = 1;                  // screen pixels per canvas point
  float canvasWidth = 0, canvasHeight = 0;  // the display in pixels
  // The glass in canvas points from the canvas origin: left, top, right, bottom.
  float glass[4] = {};
};

// The handset on a screen of width x height pixels, [Phone] Height heightShare, on the right
// or the left; moved down by slide pixels (the flat handset's slide out of view) and to the
// right by shiftX (the vibration's shake).
Placement Place(float screenWidth, float screenHeight, float heightShare, bool onRight, float slide = 0.0f,
                float shiftX = 0.0f);
// How far below its place the flat handset lies at raise 0..1: 2m + P when hidden.
float Slide(const Placement& placement, float raise);
// The vibration's sideways shake in pixels at now (ms) while before vibrateUntil, else 0.
float Shake(uint64_t now, uint64_t vibrateUntil, float width);

// [SECTION] The raise spring
// 0 away, 0.42 out but lowered, 1 focused.
float RaiseTarget(bool out, bool focused);
// The spring after seconds (at most 0.1), integrated in steps of at most 1/240 s, snapped
// to the target once close and still; a raise below 0 stops it at 0.
void StepRaise(float& raise, float& velocity, float target, float seconds);
// The frame's time in seconds since the last draw (0 for the first one), at most 0.1.
float FrameDelta(uint64_t now, uint64_t lastDraw);

// [SECTION] The 3D handset's swing and its projected display
struct Swing {
  float shiftX = 0, shiftY = 0;      // pixels
  float turn = 0, tilt = 0, roll = 0;  // radians
};
// The 3D handset swings in from the side it lives on as it rises; handOffset is the hand's
// own turn, tilt and roll.
Swing SwingFor(float raise, bool onRight, const Placement& placement, float shake, const float handOffset[3]);
// A screen point mapped back through the projected display (top-left p0, top-right p1,
// bottom-left p2: six floats) to u, v of 0..1 across and down; false when the display is
// seen edge-on (the parallelogram's determinant within 1 pixel squared).
bool Unproject(const float corners[6], float px, float py, float& u, float& v);
// The other way: u, v of the display to the screen point on the projected display.
void Project(const float corners[6], float u, float v, float& px, float& py);

}  // namespace HandsetLayout
