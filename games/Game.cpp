#include "games/Game.h"

#include <algorithm>

#include "host/InputCapture.h"

namespace games {
namespace {

// Windows' virtual-key codes of the keys the games read.
constexpr int kVkBack = 0x08;
constexpr int kVkReturn = 0x0D;
constexpr int kVkShift = 0x10;
constexpr int kVkControl = 0x11;
constexpr int kVkSpace = 0x20;
constexpr int kVkLeft = 0x25;
constexpr int kVkUp = 0x26;
constexpr int kVkRight = 0x27;
constexpr int kVkDown = 0x28;

bool Down(int key) { return InputCapture::IsKeyDown(key); }

Playfield g_playfield;

}  // namespace

GameInput& ReadInput(GameInput& out) {
  out.left = Down(kVkLeft) || Down('A');
  out.right = Down(kVkRight) || Down('D');
  out.up = Down(kVkUp) || Down('W');
  out.down = Down(kVkDown) || Down('S');
  out.fire = Down(kVkSpace) || Down(kVkReturn);
  out.click = InputCapture::IsLeftDown() || Down(kVkControl);
  out.back = Down(kVkBack);
  out.shift = Down(kVkShift);
  out.q = Down('Q');
  out.e = Down('E');
  return out;
}

void FitPlayfield(float x, float y, float width, float height) {
  g_playfield.scale = std::min(width / kPlayfieldWidth, height / kPlayfieldHeight);
  g_playfield.originX = x + (width - kPlayfieldWidth * g_playfield.scale) / 2.0f;
  g_playfield.originY = y + (height - kPlayfieldHeight * g_playfield.scale) / 2.0f;
}

const Playfield& CurrentPlayfield() { return g_playfield; }

}  // namespace games
