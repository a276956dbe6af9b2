// The menu's fonts and style, set once when the menu's ImGui context is made: the system's
// Trebuchet (regular and bold, 17 px) or ImGui's own font in its place, the title face from
// the plug-in's resource 101 (or the game's pricedown.ttf, or the regular font), and the
// menu's colours and sizes over ImGui's dark style. Fonts are read through the platform, so
// the library itself touches no file.
#pragma once

#include <cstdint>
#include <string>

namespace TrainerAssets {

// The title face embedded in the plug-in (an RT_RCDATA resource).
constexpr uint16_t kTitleFontResource = 101;
constexpr float kTextSize = 17;

// Needs the current ImGui context; gameFolder has no trailing separator. Nothing logs: a
// font that is missing or unreadable falls back as said above.
void Load(const std::string& gameFolder);

// The game executable's folder without its trailing separator.
std::string GameFolder();
// Where the About page's pictures may be read from: "ostrelle-trainer-assets" in it.
std::string PictureFolder();

}  // namespace TrainerAssets
