// The game's four fonts as the simulated game has them. The game measures a string by
// adding up the widths its font table gives each character (times the font's x scale); the
// simulated table below is made from the faces the pictures draw the fonts in, so that a
// string measured by the plug-in takes exactly the room its picture shows. Faces come from
// Debian's fonts-dejavu-core:
//   0  the game's title font   DejaVu Serif Bold
//   1  its subtitle font       DejaVu Sans       (the phone's texts)
//   2  its menu font           DejaVu Sans Bold
//   3  its big-number font     DejaVu Sans Bold  (the phone's clock)
#pragma once

#include <cstdint>

namespace sim::SimFonts {

constexpr uint16_t kCount = 4;
// A line at y scale 1 is this many pixels high: a text of size s pixels is drawn at scale
// s / 18, as the phone's draw kit scales it.
constexpr float kLineHeight = 18.0f;
// The width every character takes when the font is not proportional.
constexpr float kFixedWidth = 26.0f;

// The width of a character at x scale 1, in pixels. The game's fonts have glyphs for 0x20
// to 0x7D; any other byte takes no room. A font number past the four is drawn as font 1.
float CharWidth(uint16_t font, unsigned char c, bool proportional);
// The face a font is drawn in: a TrueType file.
const char* FacePath(uint16_t font);

}  // namespace sim::SimFonts
