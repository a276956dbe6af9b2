#include "render/GameDevice.h"

#include "host/DeviceHooks.h"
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
  g_device.native = device ? render::NativeFromHost(device) : nullptr;
  // Nothing draws on it before RenderDevice::Judge has seen it at the frame's device step.
  g_device.state = render::DeviceState::Lost;
  return g_device;
}

void Reset() {
  DefaultPool::ForgetAll(g_device);
  g_bound = 0;
  g_device.native = nullptr;
  g_device.state = render::DeviceState::Lost;
}

bool Attach() {
  return DeviceHooks::Add(DeviceHooks::Moment::EndScene, OnEndScene) &&
         DeviceHooks::Add(DeviceHooks::Moment::Lost, OnLost) &&
         DeviceHooks::Add(DeviceHooks::Moment::Restored, OnRestored);
}

void OnEndScene(HostWord device) { RenderDevice::Judge(Bind(device)); }

void OnLost(HostWord device) { RenderDevice::OnLost(Bind(device)); }

// Only a successful Reset restores; the device is judged again at the next end of scene.
void OnRestored(HostWord device) { RenderDevice::OnRestored(Bind(device), true); }

}  // namespace GameDevice
