// Pictures of the simulated game's screen: a frame's display list (sim/SimDraw.h) drawn into
// an RGBA picture, for people to look at (the runner's --pictures) and for tests of what a
// list shows. Every item is blended source-over, cut to the scissor it was drawn under:
// rectangles in their colour; sprites with their texture's pixels (the mip level nearest
// their size, sampled bilinearly, clamped at the edges) tinted by their colour, a quad's
// corners being the texture's bottom-left, bottom-right, top-left and top-right; texts in the
// font's face (sim/SimFonts.h), each character advanced by the simulated font's width, with
// their outline or drop shadow. A texture whose pixels the game does not have (gone since the
// draw, or never written) shows as a magenta and black checker that nothing else looks like.
#pragma once

#include <cstdint>
#include <string>

#include "tools/picture/Picture.h"

namespace sim {

class SimGame;
class SimTextures;
struct DisplayList;

namespace SimPicture {

// What the game's world would show behind the HUD: one plain colour.
constexpr uint32_t kBackdrop = 0xFF3B4252;
// The checker of a texture without pixels: squares of this many screen pixels.
constexpr int kCheckerCell = 8;
constexpr uint32_t kCheckerLight = 0xFFFF00FF;
constexpr uint32_t kCheckerDark = 0xFF000000;

// The list drawn over the backdrop on a screen of width x height.
Picture::Image Render(const DisplayList& list, SimTextures& textures, int width, int height,
                      uint32_t backdrop = kBackdrop);
// The display list of the game's frame so far, at the game's screen size, as a PNG file.
bool Write(SimGame& game, const std::string& path, std::string& error);

}  // namespace SimPicture
}  // namespace sim
