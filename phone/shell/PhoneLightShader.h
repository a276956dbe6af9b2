// The flat handset's lighting: a pixel shader that lights the handset's picture per pixel
// with the game's sun, its ambient light and mirrored surroundings (a studio picture, or the
// camera's live mirror view), in two passes. The body pass draws the handset itself; the
// display pass, laid over the painted screen, adds the glass's faint reflection, the shadow
// of the black print round the display (which moves with the viewing angle, as if the
// display lay under a thin gap) and, once a display point covers a few pixels, the dark
// lines between its pixels.
//
// This is the drawing alone, on any device: the shader made from its text, the states, the
// constants and the one quad. Handset::DrawLit (phone/shell/Handset.h) finds the game's
// device, the shader of the run and the textures, and calls it.
//
// The device's thread only (see render/Render.h).
#pragma once

#include <cstdint>

#include "phone/shell/PhoneHud.h"
#include "render/Render.h"

namespace PhoneLightShader {

// The HLSL text, its source name and the profiles tried in order: written for pixel shader
// 2.0, with the extended 2.0 profiles for compilers that count its instructions over 2.0's
// limit.
extern const char* const kText;
constexpr const char* kSourceName = "phone-light";
constexpr const char* kProfiles[] = {"ps_2_0", "ps_2_a", "ps_2_b"};

// The display within the handset's picture, fractions of it: left, top, right, bottom. The
// canvas is laid on the same window.
constexpr float kDisplayWindow[4] = {0.0814f, 0.12791f, 0.9186f, 0.75581f};

// The same formula in the device's instructions (ps_3_0 assembly), assembled when no profile
// compiles.
extern const char* const kAssembly;

// Compiled with the first profile that compiles, else assembled from kAssembly, and made on
// the device, with one log line for what happened; null when there is no compiler, neither
// way makes it or the device refuses it.
render::PixelShader* Create(render::Device& device);

struct Textures {
  render::Texture* albedo = nullptr;       // the body picture; its alpha is the handset's outline
  render::Texture* normals = nullptr;      // tangent-space normals in red and green
  render::Texture* material = nullptr;     // gloss, smoothness, metal, how much it mirrors
  render::Texture* environment = nullptr;  // the studio picture, or the live mirror view
  bool liveMirror = false;                 // the environment is the live mirror view
};

// The handset's rectangle on the target, in pixels.
struct Rect {
  float left, top, width, height;
};

// Draws one pass of the lit handset over the rectangle onto the device's render target, on
// a target of targetWidth x targetHeight (the eye sits 1.2 of its height before its middle).
// Every state is captured before and put back after. False, with the device untouched, when
// the shader or a texture is missing or the states cannot be captured.
bool Draw(render::Device& device, render::PixelShader* shader, const Textures& textures, bool displayPass,
          const Rect& rect, const PhoneHud::LightRecord& light, float targetWidth, float targetHeight);

}  // namespace PhoneLightShader
