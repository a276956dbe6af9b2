#include "phone/shell/Handset.h"

#include "host/Draw2D.h"
#include "host/GameState.h"
#include "phone/apps/Viewfinder.h"
#include "phone/shell/PhoneLightShader.h"
#include "phone/shell/RasterTexture.h"
#include "phone/shell/ShellGlobals.h"
#include "render/GameDevice.h"

namespace Handset {
namespace {

// The stage the game's texture is bound to for a moment to learn its Direct3D texture: one
// the game's own drawing leaves empty.
constexpr uint32_t kBorrowStage = 7;

// The shader of the run: tried once, at the first draw, and kept whatever came of it.
struct Shader {
  bool tried = false;
  render::Com<render::PixelShader> shader;
};

// Never destroyed: the shader lives for the run, and at the game's exit Direct3D may be
// gone before our globals.
Shader& TheShader() {
  static Shader& shader = *new Shader;
  return shader;
}

}  // namespace

// Waiting for the 3D handset's own issue: the flat handset is drawn meanwhile.
bool Load3D(HostWord) { return false; }

render::Com<render::Texture> GameTextureOf(render::Device& device, HostAddr texture) {
  render::Com<render::Texture> found;
  if (!texture) return found;
  HostCall::Cdecl<bool>(HostAddress::D3D9SetTexture, texture, kBorrowStage);
  found.Reset(Render::GetPlainTexture(device, kBorrowStage));
  HostCall::Cdecl<bool>(HostAddress::D3D9SetTexture, HostAddr{0}, kBorrowStage);
  return found;
}

bool DrawLitMirroring(bool displayPass, float left, float top, float width, float height,
                      const PhoneHud::LightRecord& light, HostAddr liveFrame) {
  const HostWord native = Host::GameDevice();
  render::Device* device = native ? &GameDevice::Bind(native) : nullptr;
  Shader& shader = TheShader();
  if (!shader.tried) {
    shader.tried = true;
    render::Device none;
    shader.shader.Reset(PhoneLightShader::Create(device ? *device : none));
  }
  if (!device) return false;

  PhoneLightShader::Textures textures;
  textures.albedo = RasterTexture::Get("body");
  textures.normals = RasterTexture::Get("phone_normal");
  textures.material = RasterTexture::Get("phone_material");
  textures.environment = RasterTexture::Get("phone_env");
  // The mirror's reference is ours until the pass is drawn, whichever way this ends.
  const render::Com<render::Texture> mirror = GameTextureOf(*device, liveFrame);
  if (mirror) {
    textures.environment = mirror.Get();
    textures.liveMirror = true;
  }
  const Host::ScreenDims screen = Host::ScreenSize();
  return PhoneLightShader::Draw(*device, shader.shader.Get(), textures, displayPass, {left, top, width, height}, light,
                                screen.width, screen.height);
}

bool DrawLit(bool displayPass, float left, float top, float width, float height, const PhoneHud::LightRecord& light) {
  const HostAddr liveFrame = Shell().mirrorWanted ? Viewfinder::FrameTexture() : 0;
  return DrawLitMirroring(displayPass, left, top, width, height, light, liveFrame);
}

}  // namespace Handset
