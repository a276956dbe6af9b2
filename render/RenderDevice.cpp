/*
 * Keeps a device's state field in step with what Direct3D answers and with resets. Judge stores
 * the polled answer, while OnLost and OnRestored bracket a reset, as ResetOwn does for our own
 * devices. Default-pool objects go before both reset and destruction.
 */
#include "render/RenderDevice.h"

#include "render/DefaultPool.h"

namespace RenderDevice {

bool Judge(render::Device& device) {
  if (!device.native) return false;
  device.state = render::TestCooperativeLevel(device);
  return device.state == render::DeviceState::Usable;
}

void OnLost(render::Device& device) {
  DefaultPool::ReleaseAll(device);
  device.state = render::DeviceState::NeedsReset;
}

void OnRestored(render::Device& device, bool succeeded) {
  // A failed reset leaves the device waiting for another; the game tries again itself.
  device.state = succeeded ? render::DeviceState::Usable : render::DeviceState::NeedsReset;
}

bool CreateOwn(render::Device& device, uint32_t width, uint32_t height, const char* windowClass) {
  // CreateOwnDevice overwrites both pointers without releasing them, so a device still held here
  // goes first.
  if (device.native) DestroyOwn(device);
  if (!render::CreateOwnDevice(device, width, height, windowClass)) return false;
  device.state = render::DeviceState::Usable;
  return true;
}

bool ResetOwn(render::Device& device, uint32_t width, uint32_t height) {
  if (!device.own) return false;
  // Direct3D 9 refuses a Reset while default-pool objects are alive.
  OnLost(device);
  const bool reset = render::ResetOwnDevice(device, width, height);
  OnRestored(device, reset);
  return reset;
}

void DestroyOwn(render::Device& device) {
  DefaultPool::ReleaseAll(device);
  if (device.own) render::DestroyOwnDevice(device);
  device.native = nullptr;
  device.own = nullptr;
  device.state = render::DeviceState::Usable;
}

}  // namespace RenderDevice
