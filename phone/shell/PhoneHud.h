// Everything the phone shows on the game's screen, drawn by the HUD hook right after the
// game has flushed its own HUD text: the handset (flat and lit, or 3D) raised by its
// spring, the screen painted on its display, the glass, the hardware buttons, the cursor and
// the camera's flash and frozen picture; and what happens between the frame's input and
// its picture (the pointer, typed keys, auto-lock and dimming).
//
// Game's main thread only, inside the HUD hook, while the game's device is in its scene.
#pragma once

#include <cstdint>

#include "render/Render.h"

namespace PhoneHud {

// The light the handset is lit by this frame, built from the game's sun, ambient light and
// camera; handed to the flat handset's shader and, copied, to the 3D handset. Four groups of
// four floats, in the order the shader's constants take them.
struct LightRecord {
  float direction[4] = {0, 0, 1, 0};  // towards the sun in the viewer's frame: x right, y up, z to the viewer
  float sun[4] = {1, 1, 1, 1};        // its colour and a strength multiplied into it
  float ambient[4] = {};              // red, green, blue, and 0
  float environment[4] = {};          // the studio picture's shift x and y, the reflections' strength, and 0
  bool valid = false;
};

// The HUD callback.
void Draw();
// The HUD draw's memory of its last frame, as at load.
void Reset();
// The width in pixels the last frame placed the handset at; 0 before the first.
float HandsetWidth();

// The texture over the rectangle (screen pixels) with its own device state: no shaders,
// transformed vertices, no depth test, blending or fog, the texture's colour and alpha as
// they are, filtered linearly and clamped; every state is put back after. Nothing without a
// device or a texture.
void DrawTextureQuad(render::Device& device, render::Texture* texture, float x0, float y0, float x1, float y1);

// A rectangle of the handset, as fractions of its width and of its body picture's height.
struct HandsetRect {
  float x0, y0, x1, y1;
};
// The press highlight of a hardware button: the "white" sprite darkened over the rectangle
// of this frame's handset, through the projected display when the 3D handset was drawn.
void ScreenQuadSprite(const HandsetRect& rect);
// The "disc" sprite tinted with colour, centred on a point of the handset (fractions as
// above) with a radius of that fraction of its width, through the projected display likewise.
void ScreenQuadDisc(float fx, float fy, float radius, uint32_t colour);

}  // namespace PhoneHud
