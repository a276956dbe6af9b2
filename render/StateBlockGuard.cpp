#include "render/StateBlockGuard.h"

#include "render/RenderDevice.h"

StateBlockGuard::StateBlockGuard(render::Device& device, Keep keep) : device_(device) {
  if (!RenderDevice::CanDraw(device)) return;
  block_.Reset(Render::CreateStateBlock(device));
  if (!block_ || !Render::CaptureStateBlock(block_.Get())) {
    block_.Reset();
    return;
  }
  if (keep == Keep::StatesAndTargets) {
    target_.Reset(Render::GetRenderTarget(device, 0));
    depth_.Reset(Render::GetDepthStencil(device));  // none is a state to restore as well
    keptTargets_ = target_ && Render::GetViewport(device, viewport_);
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
    Render::SetRenderTarget(device_, 0, target_.Get());
    Render::SetDepthStencil(device_, depth_.Get());
    Render::SetViewport(device_, viewport_);
  }
  Render::ApplyStateBlock(block_.Get());
}
