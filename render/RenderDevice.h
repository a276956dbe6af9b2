// What happens to a device as a whole: the one judgement of whether it can be drawn on,
// devices of our own made, reset and destroyed, and the default-pool objects dropped
// before every reset.
//
// Threads: the device's thread only (see render/Render.h).
#pragma once

#include "render/Render.h"

namespace RenderDevice {

// The one place where a device is judged lost or usable: its TestCooperativeLevel. The
// owner of a device asks once per frame before drawing (the game's device at the frame's
// device step, the radar's before a capture); every draw and copy of render/Render.h skips
// without touching the device while the answer is not Usable. True when usable.
bool Judge(render::Device& device);
// The last judgement, as the draw paths see it.
inline bool CanDraw(const render::Device& device) {
  return device.native && device.state == render::DeviceState::Usable;
}

// A reset of the device is coming (the game's, from the device hooks' lost step, or ours):
// every default-pool object made on it is released and the device counts as lost.
void OnLost(render::Device& device);
// The reset is over; a successful one lets the next judgement find the device usable.
void OnRestored(render::Device& device, bool succeeded);

// The hidden window's class of our own devices, unless a part names its own.
constexpr const char* kOffscreenWindowClass = "OstrelleRenderOffscreen";
// A device of our own on a hidden window (see render::CreateOwnDevice).
bool CreateOwn(render::Device& device, uint32_t width, uint32_t height,
               const char* windowClass = kOffscreenWindowClass);
// Resets a device of our own to a new size: the lost step, the reset, the restored step.
bool ResetOwn(render::Device& device, uint32_t width, uint32_t height);
// Drops the default-pool objects, then the device itself.
void DestroyOwn(render::Device& device);

}  // namespace RenderDevice
