// The simulated game's 2D drawing, beside the plug-in's drawing vocabulary: the screen's
// size, the game's rectangle fill (CSprite2d::DrawRect) and its font printing, queued by
// CFont::PrintString until CFont::DrawFonts flushes it, and the subtitles it shows. Nothing
// is drawn; every call is recorded, in order, so a test can assert on what the plug-in put
// on the screen.
//
// Index
//   [SECTION] The screen
//   [SECTION] What the plug-in drew
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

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
};

}  // namespace sim
