#include "phone/shell/Handset.h"

#include <algorithm>
#include <string>

#include "data/AssetBundle.h"
#include "data/PhoneSettings.h"
#include "host/DeviceHooks.h"
#include "host/Draw2D.h"
#include "host/GameState.h"
#include "host/Log.h"
#include "phone/kit/SpriteSlots.h"
#include "phone/shell/CameraSnapshot.h"
#include "phone/shell/PhoneApps.h"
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

// The 3D handset of the run: not tried, failed for the run, or ready; and its textures.
enum class Outcome : uint8_t { NotTried, Failed, Ready };
struct Handset3D {
  Outcome outcome = Outcome::NotTried;
  Phone3DRenderer::SlotTextures textures = {};
};

Handset3D& The3D() {
  static Handset3D& handset = *new Handset3D;
  return handset;
}

// The asset bundle's copy of a file, else the game folder's.
std::string Resolve(const std::string& name) {
  const std::string bundled = AssetBundle::ResolveFile(name);
  return bundled.empty() ? GameFolder() + name : bundled;
}

bool Set3DUp(HostWord native) {
  if (!PhoneSettings::Get().model3D) return false;
  render::Device& device = GameDevice::Bind(native);
  // The 3D phone's programs are vs_3_0 and ps_3_0: a card of an earlier shader model would
  // refuse them after the screen had been painted into a target every frame for nothing.
  render::DeviceCaps caps;
  if (render::GetCaps(device, caps) && (caps.vertexShaderModel < 3 || caps.pixelShaderModel < 3)) {
    Log::Print("phone: the graphics card runs shader model %u - the 3D phone needs 3, the flat one is drawn",
               std::min(caps.vertexShaderModel, caps.pixelShaderModel));
    return false;
  }
  std::string reason;
  if (!Phone3DRenderer::LoadModel(device, Resolve(std::string(k3DModelFile)), reason)) {
    Log::Print("phone: the 3D phone could not be loaded - the flat one is drawn (%s)", reason.c_str());
    return false;
  }
  const int32_t slot = SpriteSlots::Load(std::string(k3DSlot), Resolve(std::string(k3DTextureFile)));
  Handset3D& handset = The3D();
  for (uint32_t index = 0; index < Phone3DRenderer::kSlotCount; ++index) {
    if (index == Phone3DRenderer::kScreen) continue;
    const std::string_view name = Phone3DRenderer::kSlotTextures[index];
    const HostAddr texture = slot >= 0 ? SpriteSlots::FindTexture(slot, name) : 0;
    handset.textures[index] = texture ? RasterTexture::ForTexture(texture, "3d:" + std::string(name)) : nullptr;
    if (!handset.textures[index]) {
      Log::Print("phone: the 3D phone has no %.*s - the flat one is drawn", static_cast<int>(name.size()), name.data());
      return false;
    }
  }
  // What the 3D phone holds in the default pool goes before the game's device resets; the
  // device's hooks call it there, so the device's table is patched in one place only.
  if (!DeviceHooks::Add(DeviceHooks::Moment::Lost, OnDeviceReset)) return false;
  Log::Print("phone: the 3D phone is ready");
  return true;
}

}  // namespace

bool Load3D(HostWord device) {
  Handset3D& handset = The3D();
  // Without a device nothing is tried yet: the game makes its device after our start.
  if (handset.outcome == Outcome::NotTried && device) {
    handset.outcome = Outcome::Failed;
    if (Set3DUp(device)) handset.outcome = Outcome::Ready;
  }
  if (handset.outcome != Outcome::Ready || !device) return false;
  return render::TestCooperativeLevel(GameDevice::Bind(device)) == render::DeviceState::Usable;
}

const Phone3DRenderer::SlotTextures& Textures3D() { return The3D().textures; }

void OnDeviceReset(HostWord) {
  Phone3DRenderer::ReleaseTargets();
  CameraSnapshot::Release();
  Shell().snapshotValid = false;
}

render::Com<render::Texture> GameTextureOf(render::Device& device, HostAddr texture) {
  render::Com<render::Texture> found;
  if (!texture) return found;
  HostCall::Cdecl<bool>(HostAddress::D3D9SetTexture, texture, kBorrowStage);
  found.Reset(render::GetPlainTexture(device, kBorrowStage));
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
  const HostAddr liveFrame = Shell().mirrorWanted ? Apps().mirrorTexture() : 0;
  return DrawLitMirroring(displayPass, left, top, width, height, light, liveFrame);
}

}  // namespace Handset
