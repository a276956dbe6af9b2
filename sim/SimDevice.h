// The game's Direct3D 9 device in the simulated game, beside the plug-in's device hooks: a
// device object whose virtual table lies in d3d9.dll's read-only data, as Direct3D keeps
// it, so a hook must replace entries the way it would in the real process. EndScene,
// Present and Reset are played and counted; any other method is a fault. The device can be
// lost and restored as the game's is on alt-tab: while lost, Present answers
// D3DERR_DEVICELOST and a Reset is refused until the device may be reset. Reset is refused, as Direct3D refuses it, while the plug-in keeps objects of
// the default pool or state blocks alive on the device's recording device (a fault too). The game reaches them through
// whatever the table holds now, so a patched entry is what runs.
//
// Index
//   [SECTION] The device and its table
//   [SECTION] What the game does with it
#pragma once

#include <cstdint>
#include <memory>

#include "host/HostTable.h"
#include "sim/SimRender.h"

namespace sim {

class SimGame;

class SimDevice {
 public:
  explicit SimDevice(SimGame& game) : game_(game) {}
  SimDevice(const SimDevice&) = delete;
  SimDevice& operator=(const SimDevice&) = delete;

  // Maps d3d9.dll, fills the table and places the device where the game keeps its pointer.
  void Create();

  // [SECTION] The device and its table
  // The device object; 0 when the game has none (Options::device false).
  HostAddr Address() const { return device_; }
  // The entry of the device's virtual table as it stands now (patched or not).
  HostAddr Method(uint32_t index);
  // The recording device behind the object: what the plug-in drew on the game's device.
  SimRender& Render() { return *render_; }

  // [SECTION] What the game does with it
  // The end of each frame: EndScene, then Present, through the table.
  void EndScene();
  void Present();
  // What the game does on a resolution change or alt-tab: Reset through the table.
  void Reset();
  // The device is lost (TestCooperativeLevel: D3DERR_DEVICELOST), then ready to be reset
  // (D3DERR_DEVICENOTRESET); a successful Reset makes it usable again.
  void Lose();
  void AllowReset();
  int PresentCount() const { return presentCount_; }
  int ResetCount() const { return resetCount_; }
  int EndSceneCount() const { return endSceneCount_; }

 private:
  SimGame& game_;
  HostAddr device_ = 0;
  std::unique_ptr<SimRender> render_;
  int presentCount_ = 0;
  int resetCount_ = 0;
  int endSceneCount_ = 0;
};

}  // namespace sim
