// The colours the phone's screens and the games share, as the game's 0xAARRGGBB. A colour
// one screen alone uses, named for what it means there, stays in that screen's file.
#pragma once

#include <cstdint>

namespace Palette {

// White is also the tint that leaves a sprite as it is.
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kBlack = 0xFF000000;
// The apps' dark push buttons.
constexpr uint32_t kButtonGrey = 0xFF3A3A3E;
// An icon or a picture while the pointer holds it.
constexpr uint32_t kPressedTint = 0xFF909090;

}  // namespace Palette

// The [Look] colours every screen draws with (Text and Ink stay in the settings): the shell
// takes them from the settings at start-up (ThemeFrom, ShellGlobals.h).
struct ThemeColours {
  uint32_t accent, accentBar, grey, dimGrey, panel, panelDark, separator, band, bandTop, green, red;
};
