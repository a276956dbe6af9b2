// The handset over the HUD: the flat one, its picture lit by the lighting shader
// (phone/shell/PhoneLightShader.h) on the game's device, and the 3D one, which the HUD draw
// takes instead whenever it can be drawn.
//
// Game's main thread only, inside the HUD hook (the shader is made on the first draw).
#pragma once

#include <string_view>

#include "host/HostMemory.h"
#include "phone/shell/Phone3DRenderer.h"
#include "phone/shell/PhoneHud.h"
#include "render/Render.h"

namespace Handset {

// The 3D handset's files (the asset bundle's, else the game folder's) and the slot of the
// game's texture store its textures are loaded into.
constexpr std::string_view k3DModelFile = "ostrelle-phone-model.dff";
constexpr std::string_view k3DTextureFile = "ostrelle-phone-model.txd";
constexpr std::string_view k3DSlot = "ostrelle_phone_3d";

// Sets the 3D handset up on the game's Direct3D 9 device (a pointer of the game's process,
// as render/GameDevice.h binds it) the first call with a device: its model, its textures
// copied for the shader, and its step before the device resets. One attempt for the run
// ([Phone] Model3D off: none), its failure one log line. Later calls: whether it is ready and
// the device can be drawn on now.
bool Load3D(HostWord device);
// The textures of the 3D handset's slots (the screen's slot empty: it shows the screen
// target); empty before Load3D set it up.
const Phone3DRenderer::SlotTextures& Textures3D();
// The lost step of the game's device (host/DeviceHooks.h): the 3D handset's targets and the
// camera's frozen picture let go before the game's Reset.
void OnDeviceReset(HostWord device);

// One pass of the flat handset over the rectangle (screen pixels), lit by the light: the
// body (displayPass false) or the display pass over the painted screen. The first call makes
// the shader of the run (one attempt, whatever its outcome). True when it was drawn with the
// shader; false, with nothing drawn, without a device, a shader or one of the four pictures
// ("body", "phone_normal", "phone_material", "phone_env"): the caller draws the plain body.
// With the shell's mirror wanted, the viewfinder's frame is mirrored instead of the studio.
bool DrawLit(bool displayPass, float left, float top, float width, float height, const PhoneHud::LightRecord& light);
// The same with the live frame given (a RenderWare texture; 0: the studio picture).
bool DrawLitMirroring(bool displayPass, float left, float top, float width, float height,
                      const PhoneHud::LightRecord& light, HostAddr liveFrame);

// The Direct3D texture of a game texture, as the game binds it: set on stage 7 through the
// game's own routine, read back (one reference, the caller's) when it is a plain texture,
// and the stage emptied again. Empty for no texture.
render::Com<render::Texture> GameTextureOf(render::Device& device, HostAddr texture);

}  // namespace Handset
