// Every state of a device kept across a stretch of drawing that sets whatever it likes: a
// state block of all states is created and captured when the guard is made, applied back
// and released when it goes, so the game draws on from exactly where it was. A state block
// does not hold the render targets, the depth surface or the viewport; a guard asked to
// keep the targets holds references to render target 0 and the depth surface and a copy of
// the viewport too, and puts them back before the block is applied.
//
// Nothing is created while the device cannot be drawn on (RenderDevice::CanDraw): the
// caller sees Captured() false and draws nothing. Threads: the device's thread only.
#pragma once

#include "render/Render.h"

class StateBlockGuard {
 public:
  enum class Keep { States, StatesAndTargets };

  explicit StateBlockGuard(render::Device& device, Keep keep = Keep::States);
  ~StateBlockGuard();
  StateBlockGuard(const StateBlockGuard&) = delete;
  StateBlockGuard& operator=(const StateBlockGuard&) = delete;

  // False when the block could not be made or captured: draw nothing then.
  bool Captured() const { return captured_; }

 private:
  render::Device& device_;
  render::Com<render::StateBlock> block_;
  render::Com<render::Surface> target_;
  render::Com<render::Surface> depth_;
  render::Viewport viewport_{};
  bool keptTargets_ = false;
  bool captured_ = false;
};
