#include "trainer/preview/DeviceStateGuard.h"

#include <algorithm>

DeviceStateGuard::DeviceStateGuard(render::Device& device) : device_(device) {
  render::DeviceCaps caps;
  if (render::GetCaps(device, caps)) targets_ = std::clamp(caps.simultaneousTargets, 1u, kMaxTargets);
  for (uint32_t i = 0; i < targets_; ++i) target_[i].Reset(render::GetRenderTarget(device, i));
  depth_.Reset(render::GetDepthStencil(device));
  viewportSaved_ = render::GetViewport(device, viewport_);
  transformSaved_[0] = render::GetTransform(device, render::TransformKind::World, world_);
  transformSaved_[1] = render::GetTransform(device, render::TransformKind::View, view_);
  transformSaved_[2] = render::GetTransform(device, render::TransformKind::Projection, projection_);
  block_.Reset(render::CreateStateBlock(device));
  saved_ = block_ && render::CaptureStateBlock(block_.Get());
}

DeviceStateGuard::~DeviceStateGuard() {
  // A target that is still bound elsewhere cannot be set twice, and target 0 can never be
  // none: the others are unset first and target 0 is put back before them.
  render::SetDepthStencil(device_, nullptr);
  for (uint32_t i = 1; i < targets_; ++i) render::SetRenderTarget(device_, i, nullptr);
  if (target_[0]) render::SetRenderTarget(device_, 0, target_[0].Get());
  for (uint32_t i = 1; i < targets_; ++i) {
    if (target_[i]) render::SetRenderTarget(device_, i, target_[i].Get());
  }
  render::SetDepthStencil(device_, depth_.Get());
  if (saved_) render::ApplyStateBlock(block_.Get());
  // Setting target 0 moved the viewport; the one the game had goes back after.
  if (viewportSaved_) render::SetViewport(device_, viewport_);
  if (transformSaved_[0]) render::SetTransform(device_, render::TransformKind::World, world_);
  if (transformSaved_[1]) render::SetTransform(device_, render::TransformKind::View, view_);
  if (transformSaved_[2]) render::SetTransform(device_, render::TransformKind::Projection, projection_);
}
