// Index
//   [SECTION] Styles and kept texts
//   [SECTION] Structure and navigation
//   [SECTION] Rows and buttons
//   [SECTION] Text field
//   [SECTION] Scrolling
//   [SECTION] Overlays and text
//   [SECTION] Icons and wallpaper
//   [SECTION] Status bar
#include "phone/kit/PhoneUi.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

#include "data/GameClock.h"
#include "data/PhoneStore.h"
#include "host/Platform.h"
#include "phone/kit/Palette.h"
#include "phone/kit/PhoneCanvas.h"
#include "phone/kit/PhoneDraw.h"
#include "phone/kit/SpriteCache.h"

namespace PhoneUi {
namespace {

// [SECTION] Styles and kept texts

using Palette::kBlack;
using Palette::kWhite;
// Values of TextStyle::align: they decide whether the x given with a text is its middle, its left
// edge or its right edge.
constexpr uint8_t kCentre = 0, kLeft = 1, kRight = 2;

// The phone's text: font 1, no shadow, the drop colour 0xC0000000.
TextStyle Style(float size, uint32_t colour, uint8_t align, uint16_t edge) {
  return TextStyle{.size = size, .colour = colour, .align = align, .edge = edge};
}

const ThemeColours& Theme() { return ShellState().theme; }

// Cubic ease-out: fast at first, slow at the end. Halfway through (t = 0.5) it gives 1 - 0.125 =
// 0.875. The clamp lets callers pass elapsed time over duration unchecked: past the end it stays
// 1.
float Ease(float t) {
  const float u = 1.0f - std::clamp(t, 0.0f, 1.0f);
  return 1.0f - u * u * u;
}

// Replaces whatever alpha the colour had. The alpha counts 0 to 255, not 0 to 1, and the clamp
// keeps the conversion to an integer defined for values outside that range.
uint32_t WithAlpha(uint32_t rgb, float alpha) {
  return (rgb & 0x00FFFFFFu) | static_cast<uint32_t>(std::clamp(alpha, 0.0f, 255.0f)) << 24;
}

// A text cut to a width is drawn at once (the game copies it into its own buffer), so one
// buffer serves every widget; it keeps its room from frame to frame.
void FittedText(float x, float y, std::string_view text, float width, const TextStyle& style) {
  static std::string cut;
  PhoneCanvas::Ellipsize(text, width, style, cut);
  PhoneCanvas::Text(x, y, cut, style);
}

// Wrapped texts (paragraphs, the toast, the alert's message) are laid out when first seen
// and kept, so a frame measures none of them again. The game's font measures in
// proportion to its scale, so lines are wrapped in points (at scale 1) and hold at any
// scale the canvas has. A screen showing more wrapped texts at once than there are entries
// would wrap some of them again every frame.
constexpr size_t kWrapEntries = 16;

// One laid-out text. The text, width and size are its key; colour, alignment and edge are not, as
// the callers draw the lines in a style of their own.
struct WrapEntry {
  std::string text;
  float width = 0.0f;
  float size = 0.0f;
  // The value of the call counter when the entry was last asked for, so the smallest is the one
  // longest unused.
  uint64_t used = 0;  // 0: empty
  std::vector<std::string> lines;
};

// Looks the text up among the kept ones and, on a miss, lays it out in the entry longest unused.
// The reference stays good only until that entry is reused, which takes misses on other texts;
// draw from it at once and don't store it.
const std::vector<std::string>& Wrapped(std::string_view text, float width, float size) {
  static WrapEntry entries[kWrapEntries];
  static uint64_t uses = 0;
  // Counted before use, so the first stamp is 1 and 0 stays free to mean an empty entry.
  ++uses;
  WrapEntry* oldest = &entries[0];
  for (WrapEntry& entry : entries) {
    if (entry.used && entry.width == width && entry.size == size && entry.text == text) {
      entry.used = uses;
      return entry.lines;
    }
    // An empty entry holds 0 and so wins over every used one: nothing is pushed out while there is
    // still room.
    if (entry.used < oldest->used) oldest = &entry;
  }
  oldest->text.assign(text);
  oldest->width = width;
  oldest->size = size;
  oldest->used = uses;
  PhoneDraw::WrapLines(text, width, Style(size, kWhite, kLeft, 0), oldest->lines);
  return oldest->lines;
}

}  // namespace

// [SECTION] Structure and navigation

int NavBar(std::string_view title, const char* left, const char* right) {
  // Returns -1 for a click on the left button, 1 for the right and 0 for neither. A null or empty
  // label means no button on that side.
  const ThemeColours& theme = Theme();
  PhoneCanvas::GradientRect(0, 20, 320, 44, theme.bandTop, theme.band);
  PhoneCanvas::FillRect(0, 62, 320, 2, kBlack);
  const bool hasLeft = left && *left, hasRight = right && *right;
  int result = 0;
  if (hasLeft) {
    const std::string_view label(left);
    // Only these three words get a flat left button; any other left label is taken for the place
    // to go back to and gets the arrow shape.
    const bool plain = label == "Edit" || label == "Done" || label == "Cancel";
    if (ToolbarButton(label, false, !plain)) result = -1;
  }
  // ToolbarButton stands before the test of result because it also draws: the other way round, the
  // right button would vanish in the frame the left one is clicked.
  if (hasRight && ToolbarButton(right, true, false) && result == 0) result = 1;
  // The title is centred on 160, so 290 points leave 15 free at each side, and 150 points (85 to
  // 235) leave space for the buttons.
  const float room = hasLeft || hasRight ? 150.0f : 290.0f;
  FittedText(160, 31, title, room, Style(20, kWhite, kCentre, 1));
  return result;
}

// Draws one button of the bar, sized by its label, and tells whether it was clicked. A 30-point
// label without the arrow gives a width of 50, so on the right it starts at 320 - 50 - 6 = 264.
// Past 110 points the width stops growing and FittedText cuts the label.
bool ToolbarButton(std::string_view label, bool right, bool backArrow) {
  // A label that begins with "g_" is the name of a glyph sprite and is drawn as a picture, at a
  // fixed width.
  const bool glyph = label.substr(0, 2) == "g_";
  const TextStyle style = Style(13, kWhite, kCentre, 1);
  float width = 40.0f;
  if (!glyph) width = std::min(PhoneCanvas::TextWidth(label, style) + (backArrow ? 26.0f : 20.0f), 110.0f);
  const float x = right ? 320.0f - width - 6.0f : 6.0f;
  // The touch area is larger than the face: 4 points more at each side and the bar's full 44
  // points of height.
  const CanvasRect hit{x - 4, 20, width + 8, 44};
  const uint32_t face = PhoneCanvas::IsPressed(hit) ? 0xFF1E3A66 : 0xFF2F5E9E;
  const bool clicked = PhoneCanvas::Clicked(hit);
  if (backArrow) {
    // The point: columns narrowing towards the left edge, the outline one column wider.
    for (int c = 0; c < 12; ++c) {
      const float column = static_cast<float>(c);
      // How far the column is cut in at top and bottom: 15 at c = 0, which leaves no height at
      // all, down to 1.25 at c = 11, which leaves 27.5 of the 30 points.
      const float o = (12.0f - column) * 15.0f / 12.0f;
      PhoneCanvas::FillRect(x + column, 27 + o, 1, 30 - 2 * o, kBlack);
      // The face starts two columns in, where its height is 27 - 25 = 2 points, so black remains
      // in front of it as the outline of the tip.
      if (c >= 2) PhoneCanvas::FillRect(x + column, 28.5f + o, 1, std::max(27 - 2 * o, 0.0f), face);
    }
    PhoneCanvas::FillRect(x + 12, 27, width - 12, 30, kBlack);
    // No outline on the left, where the body joins the point; the 1.5 points taken off the right
    // leave the black edge there.
    PhoneCanvas::FillRect(x + 12, 28.5f, width - 13.5f, 27, face);
  } else {
    PhoneCanvas::FillRect(x, 27, width, 30, kBlack);
    PhoneCanvas::FillRect(x + 1.5f, 28.5f, width - 3, 27, face);
  }
  if (glyph) {
    PhoneCanvas::Sprite(label, (width - 24) / 2 + x, 30, 24, 24, kWhite);
  } else if (backArrow) {
    // The label is centred on the body alone, which runs from x + 12 to x + width, hence the shift
    // by 6.
    FittedText(x + 6 + width / 2, 35, label, width - 18, style);
  } else {
    FittedText(x + width / 2, 35, label, width - 8, style);
  }
  return clicked;
}

// Returns the index of the tab tapped in this frame, or -1. A tap on the tab already selected also
// gives -1, so callers see only changes.
int TabBar(const Tab* tabs, int count, int selected) {
  PhoneCanvas::FillRect(0, 431, 320, 49, 0xF0101012);
  PhoneCanvas::FillRect(0, 431, 320, 1.5f, kBlack);
  // Tested after the background is drawn, so a bar without tabs still shows its band, and before
  // the division by count.
  if (count <= 0 || !tabs) return -1;
  // The tabs share the width evenly: four get 80 points each, five get 64.
  const float w = 320.0f / static_cast<float>(count);
  int tapped = -1;
  for (int i = 0; i < count; ++i) {
    const float left = static_cast<float>(i) * w;
    const CanvasRect cell{left, 431, w, 49};
    const bool chosen = i == selected;
    uint32_t iconColour = kWhite;
    if (chosen) PhoneCanvas::FillRect(left + 3, 434, w - 6, 43, 0x40FFFFFF);
    else iconColour = PhoneCanvas::IsPressed(cell) ? 0xFFB0B0B0 : 0xFF808080;
    // Icon and label may each be null; the tab then shows the other one and still takes taps over
    // its whole cell.
    if (tabs[i].icon) PhoneCanvas::Sprite(tabs[i].icon, left + (w - 28) / 2, 434, 28, 28, iconColour);
    if (tabs[i].label) {
      PhoneCanvas::Text(left + w / 2, 463, tabs[i].label, Style(11, chosen ? kWhite : Theme().dimGrey, kCentre, 1));
    }
    if (PhoneCanvas::Clicked(cell) && !chosen) tapped = i;
  }
  return tapped;
}

// [SECTION] Rows and buttons

namespace {

// Where the two grouped rows differ.
struct GroupRowLayout {
  float iconTop;     // below the row's top
  float iconSize;
  float titleX;
  float titleRoom;   // before the detail's width is taken off
  float separatorX;  // the separator runs from here to 310
};

// The common body of IconRow and SwitchRow: one 44-point row of a group whose rows touch. The
// first and last flags draw the group's top and bottom borders, so a group of a single row sets
// both. A row that is not interactive neither lights up nor reports a click.
bool GroupRow(float y, const char* icon, std::string_view title, std::string_view detail, bool first, bool last,
              bool interactive, const GroupRowLayout& layout) {
  const ThemeColours& theme = Theme();
  const CanvasRect row{10, y, 300, 44};
  const bool pressed = interactive && PhoneCanvas::IsPressed(row);
  PhoneCanvas::FillRect(10, y, 300, 44, pressed ? theme.accentBar : 0xC8101012);
  if (first) PhoneCanvas::FillRect(10, y, 300, 2, kBlack);
  // The closing row ends in the 2-point border; the others end in a 1-point line that starts at
  // the layout's separatorX.
  if (last) PhoneCanvas::FillRect(10, y + 42, 300, 2, kBlack);
  else PhoneCanvas::FillRect(layout.separatorX, y + 43, 310 - layout.separatorX, 1, theme.separator);
  // The side borders come after the fill and the separator, which runs to 310 and would otherwise
  // show across the right border.
  PhoneCanvas::FillRect(10, y, 2, 44, kBlack);
  PhoneCanvas::FillRect(308, y, 2, 44, kBlack);
  if (icon && *icon) PhoneCanvas::Sprite(icon, 18, y + layout.iconTop, layout.iconSize, layout.iconSize, kWhite);
  float room = layout.titleRoom;
  if (!detail.empty()) {
    const TextStyle style = Style(14, theme.accent, kRight, 1);
    PhoneCanvas::Text(298, y + 15, detail, style);
    // The detail is drawn whole and the title gives way: with a title room of 240 and a detail 60
    // points wide, 240 - 60 - 10 = 170 points are left.
    room -= PhoneCanvas::TextWidth(detail, style) + 10;
  }
  FittedText(layout.titleX, y + 13, title, room, Style(16, kWhite, kLeft, 1));
  return interactive && PhoneCanvas::Clicked(row);
}

}  // namespace

bool IconRow(float y, const char* icon, std::string_view title, std::string_view detail, bool first, bool last,
             bool interactive) {
  // With an icon the title starts 8 points after it (18 + 32 + 8 = 58); without one it moves left
  // to 22 and gains that room.
  const float titleX = icon && *icon ? 58.0f : 22.0f;
  return GroupRow(y, icon, title, detail, first, last, interactive, {6, 32, titleX, 298 - titleX, 22});
}

bool SwitchRow(float y, const char* icon, std::string_view title, std::string_view value, bool first, bool last) {
  // The value takes the detail's place at the right. The row changes nothing itself: it reports
  // the click, and the caller switches the setting.
  return GroupRow(y, icon, title, value, first, last, true, {8, 28, 54, 240, 54});
}

// Title and detail share one line, each centred in the height by its own text size: in a row of 44
// points the detail stands at y + 15 and the title at y + 12.
bool TwoLineRow(float y, float height, std::string_view title, std::string_view detail, uint32_t titleColour) {
  const ThemeColours& theme = Theme();
  const CanvasRect row{0, y, 320, height};
  if (PhoneCanvas::IsPressed(row)) PhoneCanvas::FillRect(0, y, 320, height, theme.accentBar);
  float room = 286;
  if (!detail.empty()) {
    const TextStyle style = Style(14, theme.accent, kRight, 1);
    PhoneCanvas::Text(308, (height - 14) / 2 + y, detail, style);
    room -= PhoneCanvas::TextWidth(detail, style) + 8;
  }
  FittedText(14, (height - 18) / 2 + y - 1, title, room, Style(18, titleColour, kLeft, 1));
  PhoneCanvas::FillRect(10, y + height - 1, 300, 1, theme.separator);
  return PhoneCanvas::Clicked(row);
}

bool SelectRow(float y, std::string_view text) {
  const ThemeColours& theme = Theme();
  const CanvasRect row{10, y, 300, 40};
  const bool pressed = PhoneCanvas::IsPressed(row);
  if (pressed) PhoneCanvas::FillRect(10, y, 300, 40, theme.accentBar);
  PhoneCanvas::Text(160, y + 9, text, Style(22, pressed ? kWhite : theme.accent, kCentre, 1));
  return PhoneCanvas::Clicked(row);
}

// While pressed the colours swap: a white face with black text, and no edge on the text. The label
// is not cut to the width, so the caller has to make the button wide enough.
bool PushButton(float x, float y, float w, float h, uint32_t colour, std::string_view label, float textSize) {
  const CanvasRect rect{x, y, w, h};
  const bool pressed = PhoneCanvas::IsPressed(rect);
  PhoneCanvas::FillRect(x, y, w, h, pressed ? kWhite : colour);
  PhoneCanvas::OutlineRect(x, y, w, h, 2, kBlack);
  PhoneCanvas::Text(x + w / 2, y + (h - textSize) / 2 - 1, label,
                    Style(textSize, pressed ? kBlack : kWhite, kCentre, pressed ? 0 : 1));
  return PhoneCanvas::Clicked(rect);
}

// Icon and label are centred as one group with 6 points between them. At w = 200, with a 32-point
// icon and an 80-point label, the icon starts at (200 - 32 - 6 - 80) / 2 = 41 and the label at 79.
// A disabled button is drawn dimmed and never reports a click.
bool Button(float x, float y, float w, float h, uint32_t colour, const char* icon, const char* label, bool enabled) {
  const CanvasRect rect{x, y, w, h};
  const bool pressed = enabled && PhoneCanvas::IsPressed(rect);
  PhoneCanvas::FillRect(x, y, w, h, pressed ? kWhite : colour);
  PhoneCanvas::OutlineRect(x, y, w, h, 2, kBlack);
  // The icon keeps 5 points free above and below, up to 32 points: a height of 36 gives 26, a
  // height of 44 gives 32.
  const float s = std::min(h - 10, 32.0f);
  float iconX = (w - s) / 2 + x;
  if (label && *label) {
    const uint32_t textColour = pressed ? kBlack : enabled ? kWhite : Theme().dimGrey;
    const TextStyle style = Style(18, textColour, kLeft, pressed ? 0 : 1);
    iconX = (w - s - 6 - PhoneCanvas::TextWidth(label, style)) / 2 + x;
    PhoneCanvas::Text(iconX + s + 6, (h - 18) / 2 + y - 1, label, style);
  }
  if (icon && *icon) PhoneCanvas::Sprite(icon, iconX, (h - s) / 2 + y, s, s, enabled ? kWhite : 0x70FFFFFF);
  return enabled && PhoneCanvas::Clicked(rect);
}

// [SECTION] Text field

void TextField(float x, float y, float w, float h, std::string& text, std::string_view placeholder, bool focused,
               int32_t maxLength, bool digitsOnly, bool* clicked) {
  // The field only shows the text; typing is done through the KeyboardTarget it registers while
  // focused. That target points at the caller's string, so the string must stay alive and in place
  // as long as the target is in use. Which field has the focus is for the caller to decide, from
  // the click reported in clicked (which may be null).
  const ThemeColours& theme = Theme();
  PhoneCanvas::FillRect(x, y, w, h, 0xC8000000);
  PhoneCanvas::OutlineRect(x, y, w, h, 1.5f, focused ? theme.accent : 0xFF5A5A5A);
  const float textY = y + (h - 15) / 2;
  if (text.empty() && !focused) {
    PhoneCanvas::Text(x + 10, textY, placeholder, Style(15, theme.dimGrey, kLeft, 0));
  } else {
    // The end of the text is what is being typed: the start gives way. A text from the data
    // file may be of any length, so only the end that any field could show is copied.
    static std::string shown;  // keeps its room
    shown.assign(PhoneDraw::MeasuredEnd(text));
    if (focused) {
      ShellState().keyboardTarget = KeyboardTarget{&text, maxLength, digitsOnly};
      // The cursor blinks, half a second on and half a second off. It goes into the copy, never
      // into the caller's text, and before the measuring, so it fits too.
      if ((Platform::TickCount64() / 500) % 2 == 0) shown.push_back('_');
    }
    // The longest end that fits, as dropping its bytes one at a time from its start finds it:
    // each byte dropped leaves it no wider, so the ends that fit are all those past the first.
    const TextStyle style = Style(15, kWhite, kLeft, 0);
    // Binary search over the start of the shown end. Ends starting before failing are too wide;
    // the one at fitting fits, at worst the empty one. With 10 bytes of which the last 7 fit,
    // middle goes 5 (fits), 2 (too wide), 4 (fits), 3 (fits), and the search stops at 3.
    size_t failing = 0, fitting = shown.size();
    while (failing < fitting) {
      const size_t middle = failing + (fitting - failing) / 2;
      if (PhoneCanvas::TextWidth(std::string_view(shown).substr(middle), style) > w - 20) failing = middle + 1;
      else fitting = middle;
    }
    PhoneCanvas::Text(x + 10, textY, std::string_view(shown).substr(fitting), style);
  }
  if (clicked) *clicked = PhoneCanvas::ClickedIn(x, y, w, h);
}

// [SECTION] Scrolling

namespace {

constexpr float kDragResistance = 0.45f;  // of the pointer's move, past either end
constexpr float kWheelThrow = 7.0f;       // a wheel step's points become this many per second
constexpr float kFriction = 7.0f;         // per second, exponential
constexpr float kRestSpeed = 4.0f;        // points per second
// Per second, exponential: how quickly a speed that leads further out dies once the list is past
// an end.
constexpr float kOverscrollBrake = 30.0f;
// Per second: the share of the way back to the end that is covered, at most all of it in one
// frame.
constexpr float kSpringRate = 14.0f;
// Points from the end at which the spring back stops and the offset is set exactly.
constexpr float kSnap = 0.3f;
constexpr float kRubberBand = 90.0f;  // the most emptiness ever shown past an end
// After the last movement the bar stays solid this long, then fades for kBarFadeMs, so it is gone
// after 900 ms.
constexpr uint64_t kBarSolidMs = 500;
constexpr uint64_t kBarFadeMs = 400;

// The scroll bar's memory per screen: the offset it last saw and when it changed (0 never).
struct ScrollSeen {
  float offset = 0.0f;
  uint64_t changed = 0;
};
// Entries appear when a screen is first looked up. ShiftScroll moves the offsets here along with
// the list's.
std::map<ScreenId, ScrollSeen> g_scrollSeen;

}  // namespace

// Moves the current screen's list by this frame's input and returns the y at which its content
// begins. Call it before drawing the content and ScrollArea after it: ScrollArea sets the limit
// used here, so this works with the limit from the last time the screen was drawn, and it also
// lifts the clip band set here.
float KineticScroll(float top, float bottom) {
  const ShellView& p = ShellState();
  float& o = p.scrollOffset[p.screen];
  float& v = p.scrollVelocity[p.screen];
  const float limit = p.scrollLimit[p.screen];
  // The floor keeps d / dt finite in a frame that took no time.
  const float dt = std::max(p.frameDelta, 0.001f);
  const float d = PhoneCanvas::ScrollY();
  if (PhoneCanvas::IsDragging()) {
    o += o < 0 || o > limit ? kDragResistance * d : d;
    // Half the new speed and half the old, so one uneven frame does not decide the throw on
    // release. A steady 8 points per 16 ms (500 a second) gives 250, then 375, and so on towards
    // 500.
    v = 0.5f * (d / dt) + 0.5f * v;
  } else {
    // Since the throw and the friction are both 7, a wheel step glides about as far in all as its
    // own points: a starting speed of 7d decaying at 7 per second covers roughly d.
    if (d != 0) v += kWheelThrow * d;
    o += v * dt;
    // An exponential of the elapsed time, so the glide feels the same at any frame rate.
    v *= std::exp(-kFriction * dt);
    if (std::fabs(v) < kRestSpeed) v = 0;
    const float target = std::clamp(o, 0.0f, limit);
    if (o != target) {
      // Only a speed leading further out is braked; one that already leads back is left alone.
      if ((o < 0 && v < 0) || (o > limit && v > 0)) v *= std::exp(-kOverscrollBrake * dt);
      // At 16 ms this covers 0.224 of the remaining way. The cap at 1 stops a long frame from
      // jumping past the end: at 100 ms the factor would be 1.4.
      o += (target - o) * std::min(kSpringRate * dt, 1.0f);
      if (std::fabs(target - o) < kSnap) o = target;
    }
  }
  // Holds for dragging as well as gliding: with a limit of 500 the offset stays between -90 and
  // 590.
  o = std::clamp(o, -kRubberBand, limit + kRubberBand);
  PhoneCanvas::SetClipBand(top, bottom);
  return top - o;
}

namespace {

// offset + by as a float, rounded toward the list's top where it is not one: past a float's
// whole numbers a list shifted again and again would otherwise drift from its top.
float Shifted(float offset, float by) {
  // The sum is checked in double, which shows whether the float was rounded up. 16777216 + 3 is no
  // float and rounds to 16777220; as that lies above the true sum, the next float below, 16777218,
  // is taken.
  const float shifted = offset + by;
  return static_cast<double>(shifted) > static_cast<double>(offset) + by ? std::nextafter(shifted, -INFINITY) : shifted;
}

}  // namespace

// Keeps the same rows in view when the content above them grows by this many points (or shrinks,
// if negative). The bar's remembered offset moves too, so the shift does not count as scrolling
// and does not wake the bar.
void ShiftScroll(float by) {
  const ShellView& p = ShellState();
  p.scrollOffset[p.screen] = Shifted(p.scrollOffset[p.screen], by);
  // The limit has to follow at once: KineticScroll reads it before ScrollArea measures the content
  // again, and with the old limit it could pull the shifted list back.
  p.scrollLimit[p.screen] = std::max(Shifted(p.scrollLimit[p.screen], by), 0.0f);
  g_scrollSeen[p.screen].offset = Shifted(g_scrollSeen[p.screen].offset, by);
}

// Closes what KineticScroll opened: stores how far the list can go, lifts the clip and draws the
// scroll bar. The first two come before the early returns, as they are needed even when no bar is
// shown.
void ScrollArea(float top, float bottom, float content) {
  const ShellView& p = ShellState();
  const float view = bottom - top;
  // Content of 600 points in a view of 400 can scroll by 200; content that fits gives 0.
  const float limit = std::max(content - view, 0.0f);
  p.scrollLimit[p.screen] = limit;
  PhoneCanvas::ClearClip();
  if (p.pictureOnly || content <= view + 1) return;

  const uint64_t now = Platform::TickCount64();
  const float o = p.scrollOffset[p.screen];
  ScrollSeen& bar = g_scrollSeen[p.screen];
  // Compared with the offset at the last noted change, not with the last frame's, so even a very
  // slow scroll adds up and shows the bar. A screen first seen at its top shows none until it
  // moves.
  if (std::fabs(o - bar.offset) > 0.25f) {
    bar.offset = o;
    bar.changed = now;
  }
  if (!bar.changed || now - bar.changed > kBarSolidMs + kBarFadeMs) return;
  const uint64_t elapsed = now - bar.changed;
  // Fully solid, then a straight fade: 700 ms after the last change it is 1 - 200 / 400 = 0.5.
  const float a =
      elapsed <= kBarSolidMs ? 1.0f : 1.0f - static_cast<float>(elapsed - kBarSolidMs) / static_cast<float>(kBarFadeMs);

  // How far the list is pulled past either end; the thumb shrinks by as much.
  const float over = o < 0 ? -o : o > limit ? o - limit : 0.0f;
  // The thumb takes the share of the view that the view takes of the content: 400 of 1600 points
  // gives 100, and 70 while pulled 30 past an end. It never gets shorter than 18.
  const float thumb = std::max(view * view / content - over, 18.0f);
  const float f = std::clamp(o / std::max(limit, 1.0f), 0.0f, 1.0f);
  const float thumbY = (view - 6 - thumb) * f + top + 3;
  const float alpha = std::floor(a * 150);
  // The dark bar lies half a point out on every side of the light one, so the thumb shows on any
  // background.
  PhoneCanvas::FillRect(314, thumbY, 3.5f, thumb, WithAlpha(0x101010, alpha));
  PhoneCanvas::FillRect(314.5f, thumbY + 0.5f, 2.5f, thumb - 1, WithAlpha(0xE8E8E8, alpha));
}

// [SECTION] Overlays and text

namespace {

constexpr uint64_t kToastMs = 3400;
constexpr float kToastInMs = 240.0f;
// The slide out begins here and takes kToastOutMs, ending exactly at kToastMs.
constexpr uint64_t kToastOutAfterMs = 3100;
constexpr float kToastOutMs = 300.0f;
// Further lines of a longer toast are not shown.
constexpr size_t kToastLines = 2;
constexpr float kAlertRiseMs = 240.0f;
constexpr uint32_t kAlertForgottenFrames = 2;  // undrawn longer than this, it rises again
constexpr float kSweepSeconds = 2.4f;
constexpr float kSweepBand = 46.0f;

}  // namespace

// There is one toast at a time: a new one replaces the text and starts the time again.
void ShowToast(std::string_view text) {
  ShellState().toastText.assign(text);
  ShellState().toastTick = Platform::TickCount64();
}

// Slides the toast out from under the status bar and back. It paints over what is already on the
// canvas, so it belongs after the screen's own drawing.
void DrawToast() {
  const ShellView& p = ShellState();
  if (p.toastText.empty() || !p.toastTick) return;
  const uint64_t now = Platform::TickCount64();
  const uint64_t e = now >= p.toastTick ? now - p.toastTick : 0;
  if (e >= kToastMs) return;
  const std::vector<std::string>& lines = Wrapped(p.toastText, 296, 14);
  const size_t shown = std::min(lines.size(), kToastLines);
  // 32 points for one line, 50 for two; a text that gave no lines still gets the height of one.
  const float height = static_cast<float>(std::max<size_t>(shown, 1)) * 18 + 14;
  const float in = Ease(static_cast<float>(e) / kToastInMs);
  const float out = e < kToastOutAfterMs ? 0.0f : Ease(static_cast<float>(e - kToastOutAfterMs) / kToastOutMs);
  // The status bar is 20 points high. At the start the box ends at 20, wholly behind it; once in,
  // it begins at 20. A box of 50 points thus travels from -30 to 20 and back.
  const float boxY = 20 - height + (in - out) * height;
  PhoneCanvas::FillRect(0, boxY, 320, height, 0xE8101012);
  PhoneCanvas::FillRect(0, boxY + height - 2, 320, 2, kBlack);
  const TextStyle style = Style(14, kWhite, kCentre, 1);
  for (size_t k = 0; k < shown; ++k) PhoneCanvas::Text(160, boxY + 7 + 18 * static_cast<float>(k), lines[k], style);
  // The toast's text has to be out before the bar is drawn again, so that the bar covers the part
  // still sliding beneath it.
  PhoneCanvas::FlushText();
  StatusBar();
}

// Draws the dimming, the box and its texts, and returns the y of the 56 points left free at the
// bottom. That y moves with the rise, so whatever the caller places by it rises along with the
// box.
float AlertBox(std::string_view title, std::string_view message) {
  struct Shown {
    std::string title;
    uint32_t frame = 0;
    uint64_t start = 0;
  };
  // One record serves all alerts, so only one should be drawn in a frame; two with different
  // titles would keep restarting each other's rise.
  static Shown shown;
  const ShellView& p = ShellState();
  const uint64_t now = Platform::TickCount64();
  const std::vector<std::string>& lines = Wrapped(message, 240, 15);
  // 143 points for a message of one line, and 19 more for each further line.
  const float height = 19 * static_cast<float>(lines.size()) + 124;
  // The rise starts for a new title, the first time, or after a gap in the drawing. A changed
  // message alone only resizes the box.
  if (shown.title != title || !shown.start || p.frameCounter - shown.frame > kAlertForgottenFrames) {
    shown.title.assign(title);
    shown.start = now;
  }
  shown.frame = p.frameCounter;
  const float e = Ease(static_cast<float>(now - shown.start) / kAlertRiseMs);
  // The box starts 36 points low: with one line it rises from 204.5 to its centred place at 168.5.
  const float boxY = (480 - height) / 2 + (1 - e) * 36;
  PhoneCanvas::FillRect(0, 0, 320, 480, WithAlpha(kBlack, std::floor(e * 128)));
  PhoneCanvas::FillRect(26, boxY, 268, height, kBlack);
  PhoneCanvas::GradientRect(28, boxY + 2, 264, height - 4, 0xF02A3A5A, 0xF0101828);
  PhoneCanvas::Text(160, boxY + 16, title, Style(19, kWhite, kCentre, 1));
  const TextStyle style = Style(15, kWhite, kCentre, 0);
  for (size_t k = 0; k < lines.size(); ++k) {
    PhoneCanvas::Text(160, boxY + 46 + 19 * static_cast<float>(k), lines[k], style);
  }
  return boxY + height - 56;
}

// Fills the whole canvas with the darkened wallpaper, so it has to come before anything else a
// screen draws.
void DimScreen() {
  Wallpaper(0xFF6E6E6E);
  PhoneCanvas::FillRect(0, 0, 320, 480, 0x96000000);
}

void EmptyLabel(std::string_view text) { PhoneCanvas::Text(160, 204, text, Style(20, Theme().dimGrey, kCentre, 1)); }

// Returns the height it used, 18 points a line, so that the caller can place what follows beneath
// it.
float Paragraph(float y, std::string_view text, uint32_t colour) {
  const std::vector<std::string>& lines = Wrapped(text, 284, 14);
  const TextStyle style = Style(14, colour, kLeft, 0);
  for (size_t k = 0; k < lines.size(); ++k) PhoneCanvas::Text(18, y + 18 * static_cast<float>(k), lines[k], style);
  return 18 * static_cast<float>(lines.size());
}

// Draws the text twice in the same place: once faint, then in white but clipped to a narrow band
// that travels from left to right, so that a gleam runs over it.
void FadingCaption(float x, float y, std::string_view text, float size, uint32_t colour, float alpha) {
  if (!(alpha > 0)) return;
  alpha = std::min(alpha, 1.0f);
  TextStyle style = Style(size, WithAlpha(colour, std::floor(alpha * 144)), kCentre, 0);
  PhoneCanvas::Text(x, y, text, style);
  // The faint text must be out before the clip is set, or it would be cut to the band as well.
  PhoneCanvas::FlushText();
  const float w = PhoneCanvas::TextWidth(text, style);
  // Taken in double: the tick count as a float would grow too coarse for a smooth sweep once the
  // machine has run for long.
  const float phase = static_cast<float>(std::fmod(static_cast<double>(Platform::TickCount64()) / 1000.0, kSweepSeconds));
  // The left edge of the band. For a 100-point text centred on 160 (110 to 210) it goes from 64,
  // where the band just touches the text, to 256, well past it, so there is a short pause between
  // two sweeps.
  const float band = x - w / 2 - kSweepBand + (w + 2 * kSweepBand) * phase / kSweepSeconds;
  PhoneDraw::PushClip(PhoneCanvas::ToScreenX(band), PhoneCanvas::ToScreenY(y - 2),
                      PhoneCanvas::ToScreenX(band + kSweepBand), PhoneCanvas::ToScreenY(y + size + 6));
  style.colour = WithAlpha(0xFFFFFF, std::floor(alpha * 255));
  PhoneCanvas::Text(x, y, text, style);
  // Flushed while the clip still holds; after PopClip the white text would show in full.
  PhoneCanvas::FlushText();
  PhoneDraw::PopClip();
}

void DegreesText(float x, float y, int32_t value, const TextStyle& style) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
  const float mark = std::max(style.size * 0.16f, 3.0f);
  const float width = PhoneCanvas::TextWidth(text, style);
  // The mark belongs to the number: the pair is aligned as one.
  if (style.align == kRight) x -= 1.6f * mark + width;
  if (style.align == kCentre) x -= (1.6f * mark + width) / 2;
  TextStyle left = style;
  // By now x is the left edge of the pair, whatever alignment was asked for.
  left.align = kLeft;
  // Where the band drops the number, its mark goes with it.
  if (!PhoneCanvas::TextShown(y, left)) return;
  PhoneCanvas::Text(x, y, text, left);
  PhoneCanvas::Sprite("disc", x + width + 0.5f * mark, y + 0.08f * style.size, mark, mark, style.colour);
}

// [SECTION] Icons and wallpaper

namespace {

constexpr int32_t kIconPictureSize = 128;

// What PictureFor loads files with. SetPictureLoader can put another in its place.
PictureLoader g_pictureLoader = Pictures::LoadSquareTexture;

// The transparent comparison lets a string_view be looked up without making a string. References
// to entries stay valid while others are added, which PictureFor's callers rely on.
std::map<std::string, PictureTexture, std::less<>>& IconPictures() {
  static std::map<std::string, PictureTexture, std::less<>> pictures;
  return pictures;
}

// The picture of that name, loaded on first use and kept for the run, failures too.
const PictureTexture& PictureFor(std::string_view name) {
  // Since failures are kept, a missing file is not looked for again in each frame; ForgetPicture
  // is what makes a name load anew.
  auto& pictures = IconPictures();
  const auto found = pictures.find(name);
  if (found != pictures.end()) return found->second;
  // A name with a colon is taken for a full path with its drive. Any other is added straight onto
  // the game folder, with no separator put in between.
  const std::string path = name.find(':') != std::string_view::npos ? std::string(name) : ShellState().gameFolder + std::string(name);
  return pictures.emplace(std::string(name), g_pictureLoader(path, kIconPictureSize)).first->second;
}

}  // namespace

// The form of the name picks the source, in this order: "hud:" for a texture of the HUD's slot, a
// dot for a picture file, anything else for a sprite of the phone. If the source has nothing, a
// grey framed square stands in, so the place never stays blank.
void Icon(std::string_view name, float x, float y, float size, uint32_t colour) {
  bool drawn = false;
  if (name.substr(0, 4) == "hud:") {
    drawn = PhoneCanvas::SlotSprite(ShellState().hudSlot, name.substr(4), x, y, size, size, colour);
  } else if (name.find('.') != std::string_view::npos) {
    const PictureTexture& picture = PictureFor(name);
    if (picture.texture) {
      CoverPicture(picture, x, y, size, y, colour);
      drawn = true;
    }
  } else if (SpriteCache::Get(name)) {
    PhoneCanvas::Sprite(name, x, y, size, size, colour);
    drawn = true;
  }
  if (drawn) return;
  PhoneCanvas::FillRect(x, y, size, size, 0xFF3A3A3E);
  PhoneCanvas::OutlineRect(x, y, size, size, 2, kBlack);
}

// Scales the picture until its shorter side fills the square, centres it and clips off the rest.
// No part above clipTop is drawn, which lets a caller keep the picture out from under something
// above it.
void CoverPicture(const PictureTexture& picture, float x, float y, float size, float clipTop, uint32_t colour) {
  float top = std::max(y, clipTop), bottom = y + size;
  float bandTop, bandBottom;
  // The picture goes to PhoneDraw directly, so the canvas's scroll band has to be worked into the
  // clip here.
  if (PhoneCanvas::ClipBand(bandTop, bandBottom)) {
    top = std::max(top, bandTop);
    bottom = std::min(bottom, bandBottom);
  }
  // Nothing of it is visible; this also keeps an upside-down clip from being set.
  if (top >= bottom) return;
  // A picture of unknown proportions is taken for a square (a texture always comes with its
  // picture's size).
  const float r = picture.width < 1 ? 1.0f : static_cast<float>(picture.height) / static_cast<float>(picture.width);
  // For a square of 60, a picture of 200 x 100 (r = 0.5) is drawn 120 x 60 and loses 30 points at
  // each side; one of 100 x 200 is drawn 60 x 120.
  const float w = r < 1 ? size / r : size, h = r < 1 ? size : r * size;
  const float cx = x + size / 2, cy = y + size / 2;
  // Texts written so far must be drawn before the clip is set, or they would be cut by it and land
  // over the picture.
  PhoneCanvas::FlushText();
  PhoneDraw::PushClip(PhoneCanvas::ToScreenX(x), PhoneCanvas::ToScreenY(top), PhoneCanvas::ToScreenX(x + size),
                      PhoneCanvas::ToScreenY(bottom));
  PhoneDraw::TexturedRect(picture.texture, PhoneCanvas::ToScreenX(cx - w / 2), PhoneCanvas::ToScreenY(cy - h / 2),
                          PhoneCanvas::ToScreenX(cx + w / 2), PhoneCanvas::ToScreenY(cy + h / 2), colour);
  PhoneCanvas::FlushText();
  PhoneDraw::PopClip();
}

// For a picture whose file has changed or gone: the next Icon of that name loads it again. A name
// never loaded is ignored.
void ForgetPicture(std::string_view name) {
  auto& pictures = IconPictures();
  const auto found = pictures.find(name);
  if (found == pictures.end()) return;
  Pictures::ReleaseTexture(found->second);
  pictures.erase(found);
}

// Null brings back the usual loader. Pictures already loaded stay as they are.
void SetPictureLoader(PictureLoader loader) { g_pictureLoader = loader ? loader : Pictures::LoadSquareTexture; }

// The sprite's name is built from the stored number, so that number has to be one of the "wall_"
// sprites in the dictionary.
void Wallpaper(uint32_t tint) {
  char name[24];
  std::snprintf(name, sizeof name, "wall_%d", static_cast<int>(PhoneStore::Get().wallpaper));
  PhoneCanvas::Sprite(name, 0, 0, 320, 480, tint);
}

// [SECTION] Status bar

namespace {

constexpr uint64_t kBatteryReadMs = 5000;
constexpr uint8_t kNoSystemBattery = 0x80;
constexpr uint8_t kOnMains = 1;
constexpr int kLowBattery = 20;
constexpr const char* kCarrier = "iFruit";
// Serves both marks: plain for the alarm, grey and struck through for silent.
constexpr const char* kMarkSprite = "g_alarm";

// The machine's battery as last read; full and not charging until then.
struct Battery {
  int percent = 100;
  bool charging = false;
  uint64_t readTick = 0;
  bool read = false;
};

Battery g_battery;

// Asks the system at most once in five seconds, though the bar is drawn every frame. The time is
// noted before the asking, so a failed read waits as long as a good one.
void RefreshBattery(Battery& battery) {
  const uint64_t now = Platform::TickCount64();
  if (battery.read && now - battery.readTick <= kBatteryReadMs) return;
  battery.read = true;
  battery.readTick = now;
  Platform::PowerStatus status;
  // An unknown level (255), or a machine without a battery, shows as a full one.
  if (Platform::ReadPowerStatus(status) && status.batteryLifePercent <= 100 &&
      !(status.batteryFlag & kNoSystemBattery)) {
    battery.percent = status.batteryLifePercent;
    // A full battery on mains does not count as charging, so the bolt goes away at 100.
    battery.charging = status.acLineStatus == kOnMains && battery.percent < 100;
  } else {
    battery.percent = 100;
    battery.charging = false;
  }
}

void SignalAndCarrier(ScreenId screen) {
  const int32_t bars = ShellState().signalBars();
  const TextStyle style = Style(13, kWhite, kLeft, 1);
  if (bars <= 0) {
    PhoneCanvas::Text(5, 3, "No Service", style);
    return;
  }
  for (int i = 0; i < 5; ++i) {
    // The columns grow from 4 to 14 points in steps of 2.5 and all stand on y = 16; those beyond
    // the signal stay, in dark grey.
    const float column = static_cast<float>(i), h = 4 + 2.5f * column;
    PhoneCanvas::FillRect(5 * column + 5, 16 - h, 4, h, kBlack);
    PhoneCanvas::FillRect(5 * column + 6, 17 - h, 2, h - 2, i < bars ? kWhite : 0xFF505050);
  }
  PhoneCanvas::Text(32, 3, kCarrier, style);
  // The screens that use data show it is there: an "E" after the carrier.
  if (screen == ScreenId::Maps || screen == ScreenId::BrowserPage || screen == ScreenId::BrowserSites) {
    const float x = PhoneCanvas::TextWidth(kCarrier, style) + 37;
    PhoneCanvas::FillRect(x, 4, 11, 12, kWhite);
    PhoneCanvas::Text(x + 5.5f, 3.5f, "E", Style(11, kBlack, kCentre, 0));
  }
}

// On the lock screens a padlock takes the clock's place. Its body is drawn after the shackle, to
// cover the shackle's lower part.
void ClockOrPadlock(ScreenId screen) {
  if (IsLockScreen(screen)) {
    PhoneCanvas::OutlineRect(155.5f, 2.5f, 9, 9, 1.8f, kWhite);  // the shackle
    PhoneCanvas::FillRect(153.5f, 8.5f, 13, 9.5f, kBlack);
    PhoneCanvas::FillRect(154.5f, 9.5f, 11, 7.5f, kWhite);
    return;
  }
  PhoneCanvas::Text(160, 3, GameClock::FormatTime(GameClock::Now()).c_str(), Style(14, kWhite, kCentre, 1));
}

void AlarmAndSilent() {
  const bool alarm = ShellState().alarmOn();
  if (alarm) PhoneCanvas::Sprite(kMarkSprite, 262, 2, 16, 16, kWhite);
  if (!PhoneStore::Get().silent) return;
  // The silent mark stands to the left of the alarm's, or in its place when no alarm is set.
  const float x = alarm ? 242.0f : 262.0f;
  PhoneCanvas::Sprite(kMarkSprite, x, 2, 16, 16, 0xFFB0B0B0);
  // A red bar at 45 degrees (0.785 radians) across the mark's middle.
  PhoneCanvas::RotatedBar(x + 8, 10, 0.785f, 9, 9, 2, 0xFFE03030);
}

void DrawBattery(const Battery& battery) {
  PhoneCanvas::FillRect(282, 4, 28, 13, kBlack);
  PhoneCanvas::FillRect(310, 7, 3.5f, 6, kBlack);
  PhoneCanvas::FillRect(284, 6, 24, 9, 0xFF2A2A2A);
  // Never less than 8 percent, so an almost empty battery still shows a sliver: 22 x 0.08 = 1.76
  // points. At 50 percent the fill is 11 points.
  const float level = std::clamp(static_cast<float>(battery.percent) / 100.0f, 0.08f, 1.0f);
  // On the charger a low battery stays green.
  const bool low = battery.percent <= kLowBattery && !battery.charging;
  PhoneCanvas::FillRect(285, 7, 22 * level, 7, low ? Theme().red : 0xFF5CB84A);
  PhoneCanvas::FillRect(285, 7, 22 * level, 2, low ? 0xFFE06060 : 0xFF9BE08A);
  if (battery.charging) {
    // The two bars form the bolt: the second has the same slant turned by half a circle (0.45 +
    // 3.14 = 3.59), with its centre 3 points to the left.
    PhoneCanvas::RotatedBar(297.5f, 10.5f, 0.45f, 5.5f, 1, 2.2f, kWhite);
    PhoneCanvas::RotatedBar(294.5f, 10.5f, 3.59f, 5.5f, 1, 2.2f, kWhite);
  }
}

}  // namespace

// Fills its band first and so covers whatever reached into the top 20 points. DrawToast relies on
// that and calls it a second time in the frame.
void StatusBar() {
  const ScreenId screen = ShellState().screen;
  PhoneCanvas::FillRect(0, 0, 320, 20, Theme().panelDark);
  SignalAndCarrier(screen);
  ClockOrPadlock(screen);
  AlarmAndSilent();
  RefreshBattery(g_battery);
  DrawBattery(g_battery);
}

// Puts the kit's memory back to its starting state: no scroll bar showing, the battery read anew
// with the next status bar, no pictures kept, and the usual loader.
void Reset() {
  g_scrollSeen.clear();
  g_battery = Battery{};
  IconPictures().clear();
  g_pictureLoader = Pictures::LoadSquareTexture;
}

// Counts the names that failed to load as well, since they are kept too.
size_t PictureCount() { return IconPictures().size(); }

}  // namespace PhoneUi
