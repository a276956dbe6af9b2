// The game device's hooks on a real Direct3D 9 device (wine's d3d9.dll, whose table lies
// above 4 GiB in this 64-bit program). Patching the table is for good and touches every
// device of the process, so the story plays in a child process of its own.
#include <gtest/gtest.h>

#include <string>

#include "host/DeviceHooks.h"
#include "render/DefaultPool.h"
#include "render/GameDevice.h"
#include "render/RenderDevice.h"
#include "tests/win/ChildProcess.h"

namespace {

using render::Device;
using render::Format;
using render::Pool;
using render::PoolHeld;
using render::Texture;
namespace Usage = render::Usage;

std::string g_steps;
void LostStep(HostWord) { g_steps += "lost "; }
void RestoredStep(HostWord) { g_steps += "restored "; }

HostWord WordOf(const Device& device) { return reinterpret_cast<HostWord>(device.native); }

}  // namespace

// Each failure has its own exit code, which the test below names.
int wintest::DeviceHooksChild() {
  Device game;
  if (!RenderDevice::CreateOwn(game, 64, 64)) return 2;
  if (!GameDevice::Attach() || !DeviceHooks::Add(DeviceHooks::Moment::Lost, LostStep) ||
      !DeviceHooks::Add(DeviceHooks::Moment::Restored, RestoredStep)) {
    return 3;
  }
  if (DeviceHooks::Install(WordOf(game)) != DeviceHooks::Status::Installed) return 4;

  // A frame's end of scene through the patched table binds and judges the game's device.
  if (!render::BeginScene(game) || !render::EndScene(game)) return 5;
  Device& wrapper = GameDevice::Get();
  if (wrapper.native != game.native || !RenderDevice::CanDraw(wrapper)) return 6;
  PoolHeld<Texture> target;
  target.Adopt(wrapper, render::CreateTexture(wrapper, 64, 64, 1, Usage::RenderTarget, Format::A8R8G8B8,
                                              Pool::Default));
  if (!target) return 7;

  // The device's own Reset, straight through its table as the game calls it: the lost step
  // drops our render target first, so Direct3D accepts the reset.
  if (!render::ResetOwnDevice(game, 32, 32)) return 8;
  if (target || g_steps != "lost restored ") return 9;
  if (!RenderDevice::CanDraw(wrapper)) return 10;

  // Another device shares the table: its calls pass straight through, no step runs.
  Device other;
  if (!RenderDevice::CreateOwn(other, 16, 16)) return 11;
  if (!render::BeginScene(other) || !render::EndScene(other) || !render::ResetOwnDevice(other, 8, 8)) return 12;
  if (g_steps != "lost restored " || GameDevice::Get().native != game.native) return 13;
  RenderDevice::DestroyOwn(other);
  RenderDevice::DestroyOwn(game);
  return 0;
}

TEST(DeviceHooksOnWindows, ARealResetRunsTheLostAndRestoredStepsForTheGamesDeviceOnly) {
  // 2-4: no device or no hooks; 5-6: no end of scene through the hook; 7: no target;
  // 8: the reset failed; 9: steps out of order or the target kept; 10: not usable after;
  // 11-13: another device did not pass straight through.
  EXPECT_EQ(wintest::RunChild(wintest::kDeviceHooksChild), 0);
}
