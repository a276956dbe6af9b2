// The simulated game's 2D drawing, beside the plug-in's drawing vocabulary: the screen's
// size, the game's rectangle fill (CSprite2d::DrawRect) and its font printing, queued by
// CFont::PrintString until CFont::DrawFonts flushes it, and the messages it shows (the
// plug-in's subtitles and the trainer's messages, through one routine). Nothing is drawn;
// every call is recorded, in order, so a test can assert on what the plug-in put on the
// screen.
//
// The message routine keeps the text's pointer, not the text, and the game reads it every
// frame the message is up: a text gone by then (a HostText given back) is a fault, and a
// shown message is recorded with the text found the first frame it was up. A new message
// replaces the one up.
//
// Index
//   [SECTION] The screen
//   [SECTION] What the plug-in drew
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "host/HostTable.h"

namespace sim {

class SimGame;

struct DrawRectCall {
  float left, top, right, bottom;
  uint8_t red, green, blue, alpha;
};

struct PrintedText {
  float x, y;
  std::string text;
};

struct ShownMessage {
  std::string text;     // as read the first frame it was up
  uint32_t durationMs;  // as asked
  uint16_t flag;
  bool previousBrief;
  uint64_t frame;       // the frame it was first up in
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

  // [SECTION] What the plug-in drew
  const std::vector<DrawRectCall>& DrawRects() const { return drawRects_; }
  // Subtitles as the game was asked to show them.
  std::vector<std::string> Subtitles();
  // Once per frame, while the HUD is drawn: the message up now reads its text.
  void ShowMessages();
  // Every message that was up, in order.
  std::vector<ShownMessage> ShownMessages();
  // Texts as CFont::DrawFonts flushed them; those printed since the last flush wait.
  const std::vector<PrintedText>& DrawnTexts() const { return drawnTexts_; }
  int DrawFontsCount() const { return drawFontsCount_; }
  void Clear();

 private:
  SimGame& game_;
  std::mutex mutex_;  // the records; never held across a call
  std::vector<DrawRectCall> drawRects_;
  std::vector<PrintedText> queuedTexts_;
  std::vector<PrintedText> drawnTexts_;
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
