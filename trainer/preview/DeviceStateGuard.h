// Everything of the game's device the preview's off-screen render changes, kept from the
// guard's making to its end: up to four render targets, the depth surface, the viewport,
// the world, view and projection transforms and a state block of all states. The end puts
// them back in the order Direct3D accepts (targets unset from the top, target 0 first when
// set again, the depth surface once the targets stand), then lets every reference go, on
// every way out of the render.
//
// Threads: the device's thread only (see render/Render.h).
#pragma once

#include <cstdint>

#include "render/Render.h"

class DeviceStateGuard {
 public:
  static constexpr uint32_t kMaxTargets = 4;

  explicit DeviceStateGuard(render::Device& device);
  ~DeviceStateGuard();
  DeviceStateGuard(const DeviceStateGuard&) = delete;
  DeviceStateGuard& operator=(const DeviceStateGuard&) = delete;

  // False when the state block could not be made and captured: render nothing then.
  bool Saved() const { return saved_; }
  // How many render targets are kept: min(4, the device's simultaneous targets), 1 when its
  // capabilities cannot be read.
  uint32_t Targets() const { return targets_; }

 private:
  render::Device& device_;
  uint32_t targets_ = 1;
  render::Com<render::Surface> target_[kMaxTargets];
  render::Com<render::Surface> depth_;
  render::Viewport viewport_{};
  bool viewportSaved_ = false;
  render::Matrix world_{}, view_{}, projection_{};
  bool transformSaved_[3] = {false, false, false};
  render::Com<render::StateBlock> block_;
  bool saved_ = false;
};
