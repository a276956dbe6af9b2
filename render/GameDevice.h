// The wrapper of the game's own Direct3D 9 device: the one render::Device that the phone,
// the radar's composite and the trainer draw on. The device hooks hand the game's device
// over at each of its moments (Bind); the wrapper holds no reference of its own, since the
// game owns the device, and it keeps the list of default-pool objects made on it, which the
// lost step drops before every Reset of the game's device.
//
// Threads: the game's main thread only, inside the frame or the device hooks.
#pragma once

#include "host/HostMemory.h"
#include "render/Render.h"

namespace GameDevice {

// Registers the wrapper's steps with the game device's hooks (host/DeviceHooks.h): at each
// end of scene the device is bound and judged (RenderDevice::Judge: the one judgement of
// the game's device per frame), at the lost step everything of ours in the default pool is
// dropped, at the restored step the device may be drawn on again. Start-up calls it before
// installing the hooks.
bool Attach();
// The wrapper; not bound (no native device) until the first Bind.
render::Device& Get();
// Binds the wrapper to the game's device as the hooks see it (a pointer of the game's
// process). Another device than before (the game made a new one) first drops everything
// made on the old one.
render::Device& Bind(HostWord device);
// Not bound, as at loading: for a game that ended, whose device went with it (the objects made
// on it are forgotten, not released). The next game's device is bound afresh even where it
// sits at the same address.
void Reset();
// The steps themselves.
void OnEndScene(HostWord device);
void OnLost(HostWord device);
void OnRestored(HostWord device);

}  // namespace GameDevice
