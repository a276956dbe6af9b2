// Index
//   [SECTION] The screen
//   [SECTION] Rectangles and sprites
//   [SECTION] The font
#include "host/Draw2D.h"


#include "host/ExecutableCheck.h"
#include "host/HostMemory.h"

namespace Host {

// [SECTION] The screen

ScreenDims ScreenSize() {
  // The game holds both sizes as 32-bit integers. They are read again on every call and kept
  // nowhere here, so a changed resolution shows at the next call.
  return {static_cast<float>(HostMem::ReadInt32(HostAddress::ScreenWidth)),
          static_cast<float>(HostMem::ReadInt32(HostAddress::ScreenHeight))};
}

// Only the height counts, so a wider screen does not enlarge what is scaled by this: 1920 x 1080
// gives 1080 / 448, about 2.41, and so does 2560 x 1080.
float HudScale() {
  const float height = ScreenSize().height;
  // A zero or negative height falls back to 1, so sizes multiplied by the scale neither vanish nor
  // turn negative.
  return height > 0.0f ? height / kHudSpace.height : 1.0f;
}

// [SECTION] Rectangles and sprites

void FillRect(float left, float top, float right, float bottom, uint32_t colour) {
  // The rectangle and its colour record side by side in one block, written at once.
  struct {
    float rect[4];
    uint32_t rgba;
  } record{{left, top, right, bottom}, GameColour(colour)};
  // The colour's address below is the block's plus RectSize, so the struct must have no padding
  // and match the game's sizes: four floats make 16 bytes, the colour 4 more.
  static_assert(sizeof record == HostOffset::RectSize + HostOffset::ColourSize);
  HostMem::HostBlock<sizeof record> block;
  HostMem::WriteBytes(block.Addr(), &record, sizeof record);
  HostCall::Cdecl<void>(HostAddress::SpriteDrawRect, block.Addr(), block.Addr() + HostOffset::RectSize);
}

namespace {

// The sprite record (its only field the texture) and the colour record, in one block. The
// game's sprite destructor is never run on it, so the texture stays its dictionary's.
struct SpriteBlock {
  HostMem::HostBlock<HostOffset::SpriteRecordSize + HostOffset::ColourSize> block;
  SpriteBlock(HostAddr texture, uint32_t colour) {
    // The texture goes in the first word and the converted colour in the next, 4 bytes on.
    // Colour() finds it there only as long as SpriteRecordSize is 4.
    const uint32_t words[2] = {texture, GameColour(colour)};
    HostMem::WriteBytes(block.Addr(), words, sizeof words);
  }
  HostAddr Sprite() const { return block.Addr(); }
  HostAddr Colour() const { return block.Addr() + HostOffset::SpriteRecordSize; }
};

}  // namespace

void DrawSprite(HostAddr texture, float x, float y, float width, float height, uint32_t colour) {
  // A named local, because the game is handed addresses inside its block, which must outlive the
  // call.
  const SpriteBlock sprite(texture, colour);
  HostCall::Thiscall<void>(HostAddress::SpriteDraw, sprite.Sprite(), x, y, width, height, sprite.Colour());
}

void DrawSpriteQuad(HostAddr texture, const float c[8], uint32_t colour) {
  const SpriteBlock sprite(texture, colour);
  // The routine takes the corners as eight separate floats, so the array's order is passed on
  // unchanged: c[0], c[1] are the first corner's x and y, c[6], c[7] the last one's.
  HostCall::Thiscall<void>(HostAddress::SpriteDrawQuad, sprite.Sprite(), c[0], c[1], c[2], c[3], c[4], c[5], c[6],
                           c[7], sprite.Colour());
}

// [SECTION] The font

void FontSetStyle(uint16_t font) { HostCall::Cdecl<void>(HostAddress::FontSetStyle, font); }
void FontSetScale(float x, float y) { HostCall::Cdecl<void>(HostAddress::FontSetScale, x, y); }
void FontSetProportional(bool on) { HostCall::Cdecl<void>(HostAddress::FontSetProportional, on); }
void FontSetBackground(bool on, bool includeWrap) {
  HostCall::Cdecl<void>(HostAddress::FontSetBackground, on, includeWrap);
}
void FontSetJustify(bool on) { HostCall::Cdecl<void>(HostAddress::FontSetJustify, on); }
void FontSetOrientation(uint8_t align) { HostCall::Cdecl<void>(HostAddress::FontSetOrientation, align); }
void FontSetDropShadow(int16_t pixels) { HostCall::Cdecl<void>(HostAddress::FontSetDropShadow, pixels); }
void FontSetEdge(int16_t edge) { HostCall::Cdecl<void>(HostAddress::FontSetEdge, edge); }
// Callers pass 0xAARRGGBB here as for the rectangles: 0xFF112233 reaches the game as 0xFF332211.
void FontSetDropColour(uint32_t colour) { HostCall::Cdecl<void>(HostAddress::FontSetDropColour, GameColour(colour)); }
void FontSetColour(uint32_t colour) { HostCall::Cdecl<void>(HostAddress::FontSetColour, GameColour(colour)); }
void FontSetWrapx(float x) { HostCall::Cdecl<void>(HostAddress::FontSetWrapx, x); }
void FontSetCentreSize(float width) { HostCall::Cdecl<void>(HostAddress::FontSetCentreSize, width); }
void FontSetRightWrap(float x) { HostCall::Cdecl<void>(HostAddress::FontSetRightWrap, x); }

void FontPrint(float x, float y, const char* text) {
  const HostMem::HostText hostText(text);
  HostCall::Cdecl<void>(HostAddress::FontPrintString, x, y, hostText.Addr());
}

float FontStringWidth(const char* text) {
  const HostMem::HostText hostText(text);
  return HostCall::Cdecl<float>(HostAddress::FontStringWidth, hostText.Addr(), true, false);
}

void DrawFonts() {
  // Without a passed check this returns quietly, so a caller outside the hooks needs no test of
  // its own.
  if (IsChecked()) HostCall::Cdecl<void>(HostAddress::FontDrawFonts);
}

}  // namespace Host
