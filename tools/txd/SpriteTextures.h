// The phone's sprites as textures: each picture of phone/kit/PhoneSprites.h rendered from
// its SVG source with rsvg-convert at the size the list gives, then given a full mip chain.
//
// Pictures with alpha are drawn stretched and filtered, so the colour under a clear pixel
// shows at the edge of what is opaque: clear pixels take the colour of their nearest opaque
// neighbours, and smaller levels average colours weighted by their alpha. Data pictures
// (normals, materials) average each channel plainly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "phone/kit/PhoneSprites.h"
#include "tools/txd/TxdFormat.h"

namespace SpriteTextures {

// Renders an SVG file with rsvg-convert into png at width x height and reads the pixels
// back (0xAARRGGBB, rows top to bottom). False, with a reason, when either step fails or
// the picture is not that size.
bool RenderSvg(const std::string& svg, const std::string& png, uint32_t width, uint32_t height,
               std::vector<uint32_t>& pixels, std::string& error);

// A texture of the sprite from its level-0 pixels (0xAARRGGBB, width x height of the
// sprite), with every level down to 1 x 1, to be stored as the list says. False, with a
// reason, when the pixels are not the sprite's size, an opaque sprite's picture is not
// opaque or a sprite with alpha is listed as DXT1.
bool FromPixels(const PhoneSprites::Sprite& sprite, std::vector<uint32_t> pixels, Txd::Texture& out, std::string& error);

// Renders every sprite of the list from svgFolder/<name>.svg into workFolder/<name>.png and
// makes the dictionary of them, in the list's order; with names given, only those (each must
// be in the list). False, with a reason, at the first source missing or failing.
bool BuildAll(const std::string& svgFolder, const std::string& workFolder, Txd::Dictionary& out, std::string& error,
              const std::vector<std::string>& only = {});

}  // namespace SpriteTextures
