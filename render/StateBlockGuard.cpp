/*
 * Takes the state in the constructor and puts it back in the destructor; captured_ is set last, so
 * an early return leaves the destructor nothing to do.
 */
#include "render/StateBlockGuard.h"

#include "render/RenderDevice.h"

StateBlockGuard::StateBlockGuard(render::Device& device, Keep keep) : device_(device) {
  if (!RenderDevice::CanDraw(device)) return;
  block_.Reset(render::CreateStateBlock(device));
  if (!block_ || !render::CaptureStateBlock(block_.Get())) {
    block_.Reset();
    return;
  }
  if (keep == Keep::StatesAndTargets) {
    target_.Reset(render::GetRenderTarget(device, 0));
    depth_.Reset(render::GetDepthStencil(device));  // none is a state to restore as well
    keptTargets_ = target_ && render::GetViewport(device, viewport_);
    // Without target 0 or its viewport the block is dropped too, so no partial restore happens.
    if (!keptTargets_) {
      target_.Reset();
      depth_.Reset();
      block_.Reset();
      return;
    }
  }
  captured_ = true;
}

StateBlockGuard::~StateBlockGuard() {
  if (!captured_) return;
  if (keptTargets_) {
    render::SetRenderTarget(device_, 0, target_.Get());
    render::SetDepthStencil(device_, depth_.Get());
    // Must follow SetRenderTarget: Direct3D 9 resets the viewport to the whole surface when target
    // 0 is set.
    render::SetViewport(device_, viewport_);
  }
  render::ApplyStateBlock(block_.Get());
}
