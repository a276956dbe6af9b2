/*
 * Draws a sample page that exercises the canvas: gradients, sprites, fonts, alignment, wrapping,
 * clipping, scrolling and taps. Draw paints the background first and then the sections from top to
 * bottom, with one theme and one clock reading shared between them. Layout prepares the long texts
 * once per frame, and Paragraph and Footer draw them with the same styles they were measured in.
 * The list's scroll and the tap count are the input state that lasts between frames.
 */
#include "phone/shell/SampleScreen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "data/GameClock.h"
#include "phone/kit/PhoneCanvas.h"
#include "phone/shell/ShellGlobals.h"

namespace SampleScreen {
namespace {

constexpr float kPi = 3.14159265f;
constexpr float kRowHeight = 22.0f;
// Twelve rows of 22 make 264 points in a band of 72, so a little over three rows show at a time.
constexpr int kRows = 12;
constexpr float kListTop = 306.0f, kListBottom = 378.0f;

// The list's scroll, kept from frame to frame as a scrolling list keeps it.
float g_scroll = 0.0f;
int g_taps = 0;

// The align value says what x means: 0 is the text's centre, 1 its left edge, 2 its right edge.
TextStyle Style(uint16_t font, float size, uint8_t align = 1, uint32_t colour = 0xFFFFFFFF) {
  TextStyle style;
  style.font = font;
  style.size = size;
  style.align = align;
  style.colour = colour;
  return style;
}

void Header(const ThemeColours& theme, const ClockStamp& now) {
  PhoneCanvas::GradientRect(0, 0, 320, 24, theme.bandTop, theme.band);
  PhoneCanvas::Text(8, 5, "Draw kit", Style(1, 14));
  PhoneCanvas::Text(312, 5, GameClock::FormatTime(now).c_str(), Style(1, 14, 2));
  char clock[8];
  // Minutes are padded and hours are not, as in 9:05. The longest time, such as 23:59, takes six
  // bytes with its terminator.
  std::snprintf(clock, sizeof clock, "%d:%02d", now.hour, now.minute);
  TextStyle big = Style(3, 48, 0);
  big.edge = 1;
  PhoneCanvas::Text(160, 28, clock, big);
  PhoneCanvas::Text(160, 80, GameClock::WeekdayName(now.day), Style(1, 14, 0, theme.accent));
}

void Icons() {
  const char* const sprites[4] = {"app_phone", "app_text", "app_maps", "app_clock"};
  const char* const labels[4] = {"Phone", "Text", "Maps", "Clock"};
  for (int i = 0; i < 4; ++i) {
    // Icons 57 wide at steps of 76 leave gaps of 19; the fourth ends at 301 of the canvas's 320.
    const float x = 16.0f + 76.0f * static_cast<float>(i);
    PhoneCanvas::Sprite(sprites[i], x, 100, 57, 57, 0xFFFFFFFF);
    TextStyle label = Style(1, 11, 0);
    label.shadow = true;
    // 28.5 is half the icon's width, which centres the label under it.
    PhoneCanvas::Text(x + 28.5f, 159, labels[i], label);
  }
}

void Fonts(const ThemeColours& theme, const ClockStamp& now) {
  PhoneCanvas::Text(16, 178, "Font 0: Grove Street", Style(0, 15));
  PhoneCanvas::Text(16, 196, "Font 1: the phone's texts ~ 3*4", Style(1, 15));
  PhoneCanvas::Text(16, 214, "Font 2: Menu", Style(2, 15, 1, theme.accent));
  // An analog clock: the face and two bars as hands.
  PhoneCanvas::Sprite("clock_face", 248, 176, 60, 60, 0xFFFFFFFF);
  // The minutes move the hour hand between the numbers: 3:30 gives 3.5, which is 105 degrees of
  // the circle. The remainder puts 12 o'clock at 0.
  const float hour = static_cast<float>(now.hour % 12) + static_cast<float>(now.minute) / 60.0f;
  // The point 278, 206 is the middle of the 60 x 60 face drawn at 248, 176, so both hands must
  // move with it.
  PhoneCanvas::RotatedBar(278, 206, hour / 12.0f * 2 * kPi, 16, 3, 3, 0xFF202020);
  PhoneCanvas::RotatedBar(278, 206, static_cast<float>(now.minute) / 60.0f * 2 * kPi, 24, 4, 2, theme.red);
}

// Texts laid out every frame, as a screen lays them out, into strings kept from frame to
// frame: once they have their room, laying out again allocates nothing.
struct Laid {
  std::vector<std::string> lines;
  std::string ellipsized;
};

// The result refers to static storage that the next call overwrites, so it is good for the current
// frame's drawing.
const Laid& Layout(const TextStyle& paragraph, const TextStyle& footer) {
  static Laid laid;
  const float scale = PhoneCanvas::Scale();
  TextStyle scaled = paragraph;
  // WrapLines measures in screen pixels, so the text size and the box width are both scaled.
  // Ellipsize below takes canvas points and the unscaled style.
  scaled.size *= scale;
  PhoneDraw::WrapLines(
      "Wrapped: a sentence broken into lines no wider than its box, at blanks, as the messages app will break them.",
      300 * scale, scaled, laid.lines);
  PhoneCanvas::Ellipsize("Ellipsized: a line far too long to fit on the screen, cut where it must be", 300, footer,
                         laid.ellipsized);
  return laid;
}

void Paragraph(const Laid& laid, const TextStyle& style) {
  // At most three lines, at 238, 251 and 264, so a longer wrap does not run into the samples at
  // 280.
  for (size_t i = 0; i < laid.lines.size() && i < 3; ++i) {
    PhoneCanvas::Text(10, 238 + 13.0f * static_cast<float>(i), laid.lines[i], style);
  }
  // One point wide from 159.5, so its middle lies on 160, the x the centred text is given. The
  // other two samples end and begin 4 points to either side of it.
  PhoneCanvas::FillRect(159.5f, 280, 1, 22, 0x80FFFFFF);
  PhoneCanvas::Text(160, 280, "centred", Style(1, 11, 0));
  PhoneCanvas::Text(156, 291, "right edge", Style(1, 11, 2));
  PhoneCanvas::Text(164, 291, "left edge", Style(1, 11, 1));
}

// A list cut to a band of the canvas, scrolled by the wheel and by dragging.
void List(const ThemeColours& theme) {
  // 264 less 72 leaves 192 points of travel. At that scroll the last row starts at 356 and ends
  // exactly at the band's bottom, 378.
  const float travel = kRows * kRowHeight - (kListBottom - kListTop);
  g_scroll = std::clamp(g_scroll + PhoneCanvas::ScrollY(), 0.0f, travel);
  PhoneCanvas::SetClipBand(kListTop, kListBottom);
  for (int row = 0; row < kRows; ++row) {
    // Every row is drawn wherever it falls; the clip band hides those outside it.
    const float y = kListTop + static_cast<float>(row) * kRowHeight - g_scroll;
    PhoneCanvas::FillRect(8, y, 304, kRowHeight, row % 2 ? theme.separator : theme.accentBar);
    char text[32];
    std::snprintf(text, sizeof text, "Row %d of the list", row + 1);
    PhoneCanvas::Text(16, y + 4, text, Style(1, 13));
  }
  // The outline lies one point outside the band, so it would be cut away if the clip were still in
  // force.
  PhoneCanvas::ClearClip();
  PhoneCanvas::OutlineRect(7, kListTop - 1, 306, kListBottom - kListTop + 2, 1, theme.accent);
}

// Text cut by the game's device: what was queued before is flushed first (a flush draws
// every text queued so far, under the clip in force), then the clipped text is flushed
// inside the clip, before it is popped.
void Clipped(const ThemeColours& theme) {
  PhoneCanvas::GradientRect(8, 386, 150, 38, theme.accent, theme.panelDark);
  PhoneCanvas::FlushText();
  // The clip takes edges in screen pixels, not a size: 158 is 8 + 150 and 424 is 386 + 38, the
  // gradient's right and bottom.
  PhoneDraw::PushClip(PhoneCanvas::ToScreenX(8), PhoneCanvas::ToScreenY(386), PhoneCanvas::ToScreenX(158),
                      PhoneCanvas::ToScreenY(424));
  PhoneCanvas::Text(12, 398, "Cut by the device's scissor at the edge", Style(1, 13));
  PhoneCanvas::FlushText();
  PhoneDraw::PopClip();

  const CanvasRect button{166, 386, 146, 38};
  // Counted before the label is formatted, so a tap shows in the same frame.
  if (PhoneCanvas::Clicked(button)) ++g_taps;
  PhoneCanvas::FillRect(button.x, button.y, button.w, button.h, PhoneCanvas::IsPressed(button) ? theme.accentBar : theme.panel);
  PhoneCanvas::OutlineRect(button.x, button.y, button.w, button.h, 1, theme.accent);
  char text[32];
  std::snprintf(text, sizeof text, "Taps: %d", g_taps);
  PhoneCanvas::Text(button.x + button.w / 2, 397, text, Style(2, 14, 0));
}

void Footer(const ThemeColours& theme, const Laid& laid, const TextStyle& style) {
  // The style must be the one Layout gave to Ellipsize; a larger size would make the shortened
  // text overrun its 300 points.
  PhoneCanvas::Text(10, 432, laid.ellipsized, style);
  PhoneCanvas::GradientRect(0, 452, 320, 28, theme.green, theme.red);
  TextStyle shadowed = Style(2, 14, 0);
  shadowed.shadow = true;
  PhoneCanvas::Text(160, 458, "A gradient in bands", shadowed);
}

}  // namespace

void Draw() {
  const ThemeColours& theme = Shell().theme;
  // Read once, so the status time, the big clock and the hands agree even when the minute turns
  // during the frame.
  const ClockStamp now = GameClock::Now();
  PhoneCanvas::Sprite("wall_3", 0, 0, 320, 480, 0xFF6E6E6E);
  PhoneCanvas::FillRect(0, 0, 320, 480, 0x96000000);
  Header(theme, now);
  Icons();
  Fonts(theme, now);
  // These styles go both to the layout and to the drawing, which keeps the measured and the drawn
  // widths the same.
  const TextStyle paragraph = Style(1, 12), footer = Style(1, 13, 1, theme.grey);
  const Laid& laid = Layout(paragraph, footer);
  Paragraph(laid, paragraph);
  List(theme);
  Clipped(theme);
  Footer(theme, laid, footer);
}

}  // namespace SampleScreen
