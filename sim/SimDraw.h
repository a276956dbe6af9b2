// The simulated game's 2D drawing, beside the plug-in's drawing vocabulary (host/Draw2D.h):
// the screen's size, the game's rectangle fill (CSprite2d::DrawRect), its textured sprites
// (CSprite2d::Draw over a rectangle and over a quad), its font - the setters' state, strings
// queued by CFont::PrintString with the state they were queued with and drawn when
// CFont::DrawFonts flushes them, widths from the simulated font table (sim/SimFonts.h) -
// and the subtitles it shows. Nothing is drawn here: every call lands, in order, in the
// frame's display list, with the scissor the game's device has in force (a text: the one in
// force when it is flushed), so that a test can assert on what the plug-in put on the
// screen and sim/SimPicture.h can make a picture of it. It also shows the messages the game
// is asked for (the plug-in's subtitles and the trainer's messages, through one routine).
//
// The message routine keeps the text's pointer, not the text, and the game reads it every
// frame the message is up: a text gone by then (a HostText given back) is a fault, and a
// shown message is recorded with the text found the first frame it was up. A new message
// replaces the one up.
//
// Recording allocates nothing once the lists have grown to a frame's size: the list and its
// texts keep their room from frame to frame.
//
// Index
//   [SECTION] The display list
//   [SECTION] The screen
//   [SECTION] What the plug-in drew
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "host/HostMemory.h"
#include "host/HostTable.h"
#include "render/Render.h"
#include "sim/SimLock.h"

namespace sim {

class SimGame;

// [SECTION] The display list

// The game's font state, as its setters leave it; colours 0xAARRGGBB.
struct FontState {
  uint16_t style = 1;
  float scaleX = 1.0f, scaleY = 1.0f;
  bool proportional = true;
  bool background = false, backgroundWrap = false;
  bool justify = false;
  uint8_t orientation = 1;  // 0 centred on x, 1 left edge at x, 2 right edge at x
  int16_t dropShadow = 0;   // pixels, 0 for none
  int16_t edge = 0;         // outline thickness, 0 for none
  uint32_t dropColour = 0xFF000000;
  uint32_t colour = 0xFFFFFFFF;
  float wrapx = 640.0f, centreSize = 640.0f, rightWrap = 0.0f;
};

enum class DrawOp : uint8_t {
  Rect,    // CSprite2d::DrawRect
  Sprite,  // CSprite2d::Draw over a rectangle
  Quad,    // CSprite2d::Draw on four corners
  Text,    // a string CFont::DrawFonts drew
  // A textured quad the plug-in drew on the game's device itself (transformed vertices into
  // the back buffer, as the lit handset and the frozen camera picture are): its texture at
  // stage 0, blended over what is there or copied. A shader's light is not in the picture.
  DeviceQuad,
  // Triangles the plug-in drew on the game's device with a colour at each corner (the
  // trainer menu's, as Dear ImGui makes them), a texture (its font or an icon) or none, cut
  // to their own clip rectangle.
  Triangles,
};

// A corner of a triangle drawn on the game's device: screen pixels, texture coordinates and
// its colour (0xAARRGGBB).
struct TriangleCorner {
  float x = 0, y = 0, u = 0, v = 0;
  uint32_t colour = 0;
};

struct DrawItem {
  DrawOp op = DrawOp::Rect;
  // Rect and Sprite: (x[0], y[0]) the left top corner, (x[1], y[1]) the right bottom one.
  // Quad: the four corners as the call gave them, the texture's bottom-left, bottom-right,
  // top-left and top-right. Text: (x[0], y[0]) the point it was queued at. DeviceQuad: the
  // corners in that order too, with their texture coordinates in u and v.
  float x[4] = {}, y[4] = {};
  float u[4] = {0, 1, 0, 1}, v[4] = {1, 1, 0, 0};
  uint32_t colour = 0;  // 0xAARRGGBB; a text's is its font state's
  HostAddr texture = 0;
  char textureName[32] = {};  // as the texture record says at the draw
  bool scissorOn = false;
  render::Rect scissor{};  // in force when drawn (a text: when flushed)
  FontState font;          // a text's, as it was queued
  uint32_t textAt = 0, textLength = 0;
  const render::Texture* deviceTexture = nullptr;  // a DeviceQuad's, the Triangles' (null: none)
  uint32_t cornersAt = 0, cornerCount = 0;         // the Triangles' corners in the list, three a triangle
  bool opaque = false;                             // a DeviceQuad copied without blending
};

struct ShownMessage {
  std::string text;     // as read the first frame it was up
  uint32_t durationMs;  // as asked
  uint16_t flag;
  bool previousBrief;
  uint64_t frame;       // the frame it was first up in
};

struct DisplayList {
  std::vector<DrawItem> items;
  std::string texts;  // every text's characters, one after another
  std::vector<TriangleCorner> corners;  // every Triangles item's, one after another
  std::string_view Text(const DrawItem& item) const { return std::string_view(texts).substr(item.textAt, item.textLength); }
};

class SimDraw {
 public:
  explicit SimDraw(SimGame& game) : game_(game) {}
  SimDraw(const SimDraw&) = delete;
  SimDraw& operator=(const SimDraw&) = delete;

  // Defines the game's drawing routines and sets the screen to 1920 by 1080.
  void Install();

  // [SECTION] The screen
  void SetScreenSize(int32_t width, int32_t height);
  int32_t Width();
  int32_t Height();

  // [SECTION] What the plug-in drew
  // What was drawn since the frame began (or since Clear).
  DisplayList List();
  // The font state as the setters left it now.
  FontState Font();
  // The width CFont::GetStringWidth gives a text with a font state.
  static float StringWidth(const FontState& font, std::string_view text);
  // Texts printed and not flushed yet.
  size_t QueuedTexts();
  // The most characters one call has handed CFont::PrintString or CFont::GetStringWidth
  // since the game began: what the game copies of a text grows with it.
  uint32_t LongestText() const { return longestText_.load(std::memory_order_relaxed); }
  int DrawFontsCount();
  // Subtitles as the game was asked to show them.
  std::vector<std::string> Subtitles();
  // Once per frame, while the HUD is drawn: the message up now reads its text.
  void ShowMessages();
  // Every message that was up, in order.
  std::vector<ShownMessage> ShownMessages();
  // Where the text of the message asked for last lies in the game's memory (the game keeps
  // the address and reads it while the message is up); 0 before any.
  HostAddr MessageTextAddress();
  // The game's recording device saw a textured quad drawn into its back buffer: vertices
  // are four of x, y, z, rhw, u, v in a triangle strip's order (top-left, top-right,
  // bottom-left, bottom-right).
  void DeviceQuad(const float* vertices, const render::Texture* texture, bool opaque);
  // Triangles drawn on the game's device into its back buffer, three corners each, with the
  // texture (null: plain colours) and cut to clip.
  void DeviceTriangles(const TriangleCorner* corners, uint32_t count, const render::Texture* texture,
                       const render::Rect& clip);
  // A new frame: the list starts empty (SimGame::RunFrame). Queued texts wait on.
  void BeginFrame();
  void Clear();

 private:
  // The scissor the game's device has in force now.
  void StampScissor(DrawItem& item);
  // A new item at the list's end, with the scissor in force. It takes the lock's holder, so
  // that no item is recorded, or filled in after, without it.
  DrawItem& Push(const std::lock_guard<SimLock>& held, DrawOp op);
  void Sprite(DrawOp op, HostAddr sprite, const float* x, const float* y, HostAddr colour);
  uint32_t PeekColour(HostAddr record);
  // Hands the game's string at address over a piece at a time, as it lies in its memory.
  template <class Take>
  void ReadString(HostAddr address, Take take);
  // Appends the game's string at address to out; its length.
  uint32_t AppendString(HostAddr address, std::string& out);

  SimGame& game_;
  // The font state as the setters left it, kept as each setter's last words: a setter is
  // one store and takes no lock, as the game's setters are plain stores to its globals.
  // The state is put together from them when a text is queued or measured.
  static constexpr uint32_t kFontSetters = 13;
  std::array<std::atomic<uint64_t>, kFontSetters> fontSetters_{};
  std::atomic<uint32_t> fontSettersCalled_{0};  // a bit for each setter called at least once
  std::atomic<uint32_t> longestText_{0};
  void NoteTextLength(uint32_t length) {
    if (length > longestText_.load(std::memory_order_relaxed)) longestText_.store(length, std::memory_order_relaxed);
  }
  FontState CurrentFont() const;

  SimLock mutex_;  // everything below; never held across a call
  DisplayList list_;
  std::vector<DrawItem> queued_;
  std::string queuedTexts_;
  int drawFontsCount_ = 0;
  std::vector<std::string> subtitles_;
  struct Message {
    HostAddr text;
    uint32_t durationMs;
    uint16_t flag;
    bool previousBrief;
    uint64_t since;  // the clock when it was asked for
    bool shown;
  };
  bool messageUp_ = false;
  Message message_{};
  std::vector<ShownMessage> shownMessages_;
};

}  // namespace sim
