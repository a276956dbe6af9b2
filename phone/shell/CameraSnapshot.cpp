#include "phone/shell/CameraSnapshot.h"

#include "render/DefaultPool.h"

namespace CameraSnapshot {
namespace {

// Never destroyed: at the game's exit Direct3D may be gone before our globals, and a
// release then would fault. The process's end takes everything.
render::PoolHeld<render::Texture>& Held() {
  static auto& texture = *new render::PoolHeld<render::Texture>;
  return texture;
}

}  // namespace

bool Capture(render::Device& device) {
  render::Com<render::Surface> target(render::GetRenderTarget(device, 0));
  render::SurfaceDesc desc;
  if (!target || !render::Desc(target.Get(), desc)) return false;
  render::PoolHeld<render::Texture>& held = Held();
  render::SurfaceDesc kept;
  if (!held || !render::LevelDesc(held.Get(), 0, kept) || kept.width != desc.width || kept.height != desc.height) {
    held.Adopt(device, render::CreateTexture(device, desc.width, desc.height, 1, render::Usage::RenderTarget,
                                             render::Format::A8R8G8B8, render::Pool::Default));
  }
  render::Com<render::Surface> level(render::SurfaceLevel(held.Get(), 0));
  return level && render::StretchRect(device, target.Get(), nullptr, level.Get(), nullptr, false);
}

render::Texture* Texture() { return Held().Get(); }

void Release() { Held().Reset(); }

}  // namespace CameraSnapshot
