// The 3D handset the plug-in draws, made here rather than taken from anywhere: a slab with
// rounded corners and rounded sides, a sheet of glass over the front with the display under
// it, a chamfered bright rim and a dark gasket round the glass, a camera lens standing out of
// the back, the silent switch and the two volume buttons on the viewer's left and the power
// button on the right. Its textures are drawn as SVG under resources/model.
//
// Model space: +x is the viewer's left, +z up, +y toward the viewer (the display's side); a
// unit is a millimetre of a handset 70 mm wide. The display has the flat handset's
// proportions (320 x 480 points) and lies where the flat handset's does within the glass,
// so the glass's texture space and the display's agree with the canvas and the glass layer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tools/model/DffWriter.h"
#include "tools/txd/TxdFormat.h"

namespace HandsetModel {

// The outline: half its width and height, its corners' radius, and how far the rounded
// side draws in at the front and the back; half the thickness.
constexpr float kHalfWidth = 35.1f;
constexpr float kHalfHeight = 64.81f;
constexpr float kCorner = 10.0f;
constexpr float kRim = 2.0f;
constexpr float kHalfThickness = 4.25f;
// The display, in the glass's texture space (fractions of the glass across and down): the
// flat handset's, so the canvas lands on it.
constexpr float kDisplay[4] = {0.0573836f, 0.1425515f, 0.9426164f, 0.8423253f};
// How far the display stands in front of the glass: a hair, so that it is drawn over it.
constexpr float kDisplayLift = 0.05f;

// The model: its materials in the renderer's slot order, then vertices and triangles.
Dff::Model Build();

struct TextureSpec {
  const char* name;
  uint16_t width, height;
};
// The textures of every slot but the display (which shows the phone's screen), all opaque
// and 32 bits a pixel: the renderer copies them into textures of its own.
constexpr TextureSpec kTextures[] = {{"op_front", 256, 512}, {"op_back", 256, 512}, {"op_chrome", 64, 64},
                                     {"op_black", 16, 16},   {"op_lens", 128, 128}, {"op_button", 64, 16}};
constexpr std::string_view kTextureFile = "ostrelle-phone-model.txd";
constexpr std::string_view kModelFile = "ostrelle-phone-model.dff";

// The textures rendered from svgFolder/<name>.svg through workFolder, each with its full
// mip chain. False, with a reason, at the first that fails.
bool BuildTextures(const std::string& svgFolder, const std::string& workFolder, Txd::Dictionary& out,
                   std::string& error);

}  // namespace HandsetModel
