#include "render/GameDevice.h"

#include "render/DefaultPool.h"
#include "render/RenderDevice.h"

namespace GameDevice {
namespace {

render::Device g_device;
HostWord g_bound = 0;

}  // namespace

render::Device& Get() { return g_device; }

render::Device& Bind(HostWord device) {
  if (device == g_bound) return g_device;
  DefaultPool::ReleaseAll(g_device);
  g_bound = device;
  g_device.native = device ? Render::NativeFromHost(device) : nullptr;
  // Nothing draws on it before RenderDevice::Judge has seen it at the frame's device step.
  g_device.state = render::DeviceState::Lost;
  return g_device;
}

void OnLost() { RenderDevice::OnLost(g_device); }

void OnRestored(bool succeeded) { RenderDevice::OnRestored(g_device, succeeded); }

}  // namespace GameDevice
