// A frame of drawing through the kit allocates nothing once the simulated game's display list
// and the kit's text buffer have grown to a frame: rectangles, gradients, textured quads,
// texts printed and measured, texts ellipsized and wrapped into strings kept from frame to
// frame, the flush. No other thread runs meanwhile: every allocation the program counts is
// the frame's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "benchmarks/AllocationCounter.h"
#include "phone/kit/PhoneCanvas.h"
#include "phone/kit/PhoneDraw.h"
#include "tests/native/GameFixtures.h"
#include "tests/native/ProcessState.h"

namespace {

void DrawFrame(HostAddr texture) {
  TextStyle style;
  style.size = 14;
  PhoneCanvas::SetTransform(700, 200, 1.25f);
  PhoneCanvas::SetClipBand(40, 400);
  for (int i = 0; i < 40; ++i) {
    const float y = static_cast<float>(i) * 12.0f;
    PhoneCanvas::FillRect(0, y, 320, 11, 0x40FFFFFF);
    PhoneCanvas::GradientRect(0, y, 40, 11, 0xFF000000, 0xFFFFFFFF);
    PhoneCanvas::Text(8, y, "A row of a list that is long enough not to fit a small string", style);
    PhoneCanvas::TextWidth("A row of a list that is long enough not to fit a small string", style);
  }
  PhoneCanvas::ClearClip();
  for (int i = 0; i < 10; ++i) PhoneDraw::TexturedQuad(texture, 0, 10, 10, 10, 0, 0, 10, 0, 0xFFFFFFFF);
  // Texts laid out every frame into strings the screen keeps.
  static std::string title;
  static std::vector<std::string> lines;
  PhoneCanvas::Ellipsize("A title far too long for the bar it is shown in, cut with dots", 150, style, title);
  PhoneCanvas::Text(10, 440, title, style);
  PhoneDraw::WrapLines("A paragraph of a message, broken into the lines of its bubble at every blank it has", 200,
                       style, lines);
  for (const std::string& line : lines) PhoneCanvas::Text(10, 450, line, style);
  PhoneCanvas::FlushText();
}

TEST(DrawKit, AFrameAllocatesNothingOnceTheListsHaveGrown) {
  OSTRELLE_IN_RESET_PROCESS([] {
    testsupport::CheckedGame g;
    const std::vector<uint32_t> pixels(16, 0xFFFFFFFF);
    const HostAddr texture = PhoneDraw::TextureFromPixels(4, 4, pixels.data(), 4);
    g.game.Draw().BeginFrame();
    DrawFrame(texture);
    for (int frame = 0; frame < 3; ++frame) {
      g.game.Draw().BeginFrame();
      const uint64_t before = AllocationCounter::Count();
      DrawFrame(texture);
      EXPECT_EQ(AllocationCounter::Count() - before, 0u) << "frame " << frame;
    }
    EXPECT_GT(g.game.Draw().List().items.size(), 200u);
  });
}

}  // namespace
