#include "trainer/DeviceStateGuard.h"

#include <algorithm>

DeviceStateGuard::DeviceStateGuard(render::Device& device) : device_(device) {
  render::DeviceCaps caps;
  if (Render::GetCaps(device, caps)) targets_ = std::clamp(caps.simultaneousTargets, 1u, kMaxTargets);
  for (uint32_t i = 0; i < targets_; ++i) target_[i].Reset(Render::GetRenderTarget(device, i));
  depth_.Reset(Render::GetDepthStencil(device));
  viewportSaved_ = Render::GetViewport(device, viewport_);
  transformSaved_[0] = Render::GetTransform(device, render::TransformKind::World, world_);
  transformSaved_[1] = Render::GetTransform(device, render::TransformKind::View, view_);
  transformSaved_[2] = Render::GetTransform(device, render::TransformKind::Projection, projection_);
  block_.Reset(Render::CreateStateBlock(device));
  saved_ = block_ && Render::CaptureStateBlock(block_.Get());
}

DeviceStateGuard::~DeviceStateGuard() {
  // A target that is still bound elsewhere cannot be set twice, and target 0 can never be
  // none: the others are unset first and target 0 is put back before them.
  Render::SetDepthStencil(device_, nullptr);
  for (uint32_t i = 1; i < targets_; ++i) Render::SetRenderTarget(device_, i, nullptr);
  if (target_[0]) Render::SetRenderTarget(device_, 0, target_[0].Get());
  for (uint32_t i = 1; i < targets_; ++i) {
    if (target_[i]) Render::SetRenderTarget(device_, i, target_[i].Get());
  }
  Render::SetDepthStencil(device_, depth_.Get());
  if (saved_) Render::ApplyStateBlock(block_.Get());
  // Setting target 0 moved the viewport; the one the game had goes back after.
  if (viewportSaved_) Render::SetViewport(device_, viewport_);
  if (transformSaved_[0]) Render::SetTransform(device_, render::TransformKind::World, world_);
  if (transformSaved_[1]) Render::SetTransform(device_, render::TransformKind::View, view_);
  if (transformSaved_[2]) Render::SetTransform(device_, render::TransformKind::Projection, projection_);
}
