// Index
//   [SECTION] State and requests
//   [SECTION] The panel
//   [SECTION] The tick: streaming and the clump
//   [SECTION] The frame bracket and releases
#include "trainer/preview/ModelPreview.h"

#include <algorithm>
#include <cstring>

#include "host/GameOperations.h"
#include "host/HostMemory.h"
#include "host/Platform.h"
#include "host/TextureStore.h"
#include "imgui.h"
#include "trainer/catalogues/GameModels.h"
#include "trainer/menu/TrainerMenu.h"
#include "trainer/menu/TrainerUi.h"
#include "trainer/preview/ModelPreviewScene.h"

namespace ModelPreview {
namespace {

// [SECTION] State and requests

ModelPreviewState g;

constexpr const char* kLoading = "Loading game model...";

bool IsVehicleKind(const char* kind) { return std::strcmp(kind, "vehicle") == 0; }

void TakeCameraDefaults() {
  g.yaw = g.isVehicle ? 0.6f : 0.0f;
  g.pitch = g.isVehicle ? 0.35f : 0.0f;
  g.zoom = 1.0f;
}

// The request starts again from now: Retry, a click on the shown row.
void Reload() {
  g.retry = true;
  g.failed = false;
  g.requestTime = Platform::TickCount64();
  g.status = kLoading;
}

void Fail(const char* status) {
  g.status = status;
  g.failed = true;
}

}  // namespace

ModelPreviewState& State() { return g; }

void Request(const char* kind, int32_t id) {
  if (id != g.requestedId || IsVehicleKind(kind) != g.isVehicle) return;
  Reload();
}

// [SECTION] The panel

void Panel(const char* kind, int32_t id, float width, float height) {
  g.panelShown = true;
  const bool vehicle = IsVehicleKind(kind);
  if (id != g.requestedId || vehicle != g.isVehicle) {
    g.requestedId = id;
    g.isVehicle = vehicle;
    g.requestTime = Platform::TickCount64();
    g.failed = false;
    g.status = kLoading;
    TakeCameraDefaults();
  }
  const float side = std::max(80.0f, std::min(width, height));
  const ImGuiIO& io = ImGui::GetIO();
  if (g.autoRotate) g.yaw += std::min(io.DeltaTime, 0.05f) * 0.45f;

  const HostAddr device = HostMem::Read32(HostAddress::D3DDevicePtr);
  const bool ready = g.builtId == g.requestedId && g.clump && !g.failed && device && RenderFrame(device);

  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const ImVec2 corner(origin.x + side, origin.y + side);
  ImGui::InvisibleButton("##model-orbit", ImVec2(side, side));
  ImDrawList* draw = ImGui::GetWindowDrawList();
  if (ready) {
    draw->AddImage(reinterpret_cast<ImTextureID>(static_cast<uintptr_t>(OutputTexture())), origin, corner,
                   ImVec2(0, 0), ImVec2(1, 1), IM_COL32_WHITE);
  }
  if (ImGui::IsItemActive() && ImGui::IsMouseDragging(ImGuiMouseButton_Left, 0.0f)) {
    g.autoRotate = false;
    g.yaw += io.MouseDelta.x * 0.012f;
    g.pitch = std::clamp(g.pitch + io.MouseDelta.y * 0.009f, -1.3f, 1.3f);
  }
  const bool hovered = ImGui::IsItemHovered();
  g.hoveredLastFrame = hovered;
  if (hovered) g.zoom = std::clamp(g.zoom - g.wheel * 0.12f, 0.65f, 2.5f);
  if (!ready) {
    draw->PushClipRect(origin, corner, true);
    draw->AddText(ImGui::GetFont(), ImGui::GetFontSize(), ImVec2(origin.x + 10, origin.y + 0.4f * side),
                  IM_COL32(217, 209, 191, 255), g.status, nullptr, std::max(20.0f, side - 20));
    draw->PopClipRect();
  }

  TrainerUi::Checkbox("Rotate", &g.autoRotate);
  TrainerUi::SameLineIfRoom(100);
  if (TrainerUi::SmallButton("Reset view")) {
    TakeCameraDefaults();
    g.autoRotate = true;
  }
  TrainerUi::SameLineIfRoom(70);
  ImGui::BeginDisabled(!g.failed);
  if (TrainerUi::SmallButton("Retry")) Reload();
  ImGui::EndDisabled();
  if (hovered) ImGui::SetTooltip("Drag to turn / scroll to zoom");
}

// [SECTION] The tick: streaming and the clump

namespace {

// The clump for the held record: an instance of the model, or for CJ the portrait rig of
// the player as he is dressed now (of the model's own clump when the player is not CJ).
HostAddr MakeClump(HostAddr record) {
  if (g.isVehicle || g.requestedId != 0) return Host::CreateModelInstance(record);
  const HostAddr ped = Host::FindPlayerPed();
  const bool playerIsCj = ped && HostMem::Read16(ped + HostOffset::PedModelIndex) == 0;
  g.portraitRig = true;
  return PortraitRig::Build(playerIsCj ? Host::PedClump(ped) : Host::ModelClump(record));
}

}  // namespace

void Tick() {
  if (!TrainerMenu::IsOpen()) g.requestedId = -1;
  // The same id of the other kind is another model: a ped's scene is no vehicle's.
  if (g.builtId != g.requestedId || g.builtIsVehicle != g.isVehicle || g.retry) {
    ReleaseScene();
    ResetState();
    g.retry = false;
  }
  if (g.clump && !g.isVehicle && g.pedAnimReady) Animate(std::clamp(Host::TimeStep() * 0.02f, 0.0f, 0.06f));

  const uint64_t waited = Platform::TickCount64() - g.requestTime;
  if (g.requestedId < 0 || g.modelInfo || g.failed || waited < kDebounceMs) return;

  const HostAddr record = GameModels::ModelInfo(g.requestedId);
  const uint8_t wanted = g.isVehicle ? HostAddress::ModelTypeVehicle : HostAddress::ModelTypePed;
  if (!record || Host::ModelType(record) != wanted) return Fail("Choose a valid model from the list");
  if (!Host::ModelClump(record)) {
    if (waited > kStreamTimeoutMs) return Fail("Model did not stream. Select it again to retry.");
    // Asked again on every tick until it arrives: streaming may have dropped the request.
    Host::RequestModel(g.requestedId, HostAddress::StreamingFlagsNone);
    g.status = kLoading;
    return;
  }
  const int32_t slot = Host::ModelTxdSlot(record);
  if (slot >= 0) {
    Host::RequestTxd(slot, HostAddress::StreamingFlagsNone);
    if (!TextureStore::Dictionary(slot)) {
      if (waited > kStreamTimeoutMs) return Fail("Model textures did not stream. Select it again to retry.");
      g.status = "Loading model textures...";
      return;
    }
  }

  Host::ModelAddRef(record);
  g.modelInfo = record;
  g.builtId = g.requestedId;
  g.builtIsVehicle = g.isVehicle;
  if (slot >= 0) {
    TextureStore::PushCurrent();
    TextureStore::SetCurrent(slot);
  }
  const HostAddr made = MakeClump(record);
  if (slot >= 0) TextureStore::PopCurrent();

  if (!made || Host::RwObjectType(made) != HostOffset::RwObjectTypeClump) {
    // An instance of another kind (a lone atomic) goes with its own destroyer here: the
    // release below knows only clumps, and each retry would leak another.
    if (made && !g.portraitRig) Host::DestroyRwObject(made);
    Fail("Model cannot create a preview clump");
    ReleaseScene();
    return;
  }
  g.clump = made;
  if (g.isVehicle) return ChoosePaint();
  if (g.portraitRig) {
    PortraitRig::Update(0.0f);
    g.pedAnimReady = true;
    return;
  }
  SetUpIdle();
}

// [SECTION] The frame bracket and releases

void TakeWheel() {
  ImGuiIO& io = ImGui::GetIO();
  g.wheel = 0.0f;
  if (g.hoveredLastFrame) {
    g.wheel = io.MouseWheel;
    io.MouseWheel = 0.0f;
  }
  g.hoveredLastFrame = false;
}

void BeginFrame() { g.panelShown = false; }

void EndFrame() {
  if (g.panelShown) return;
  g.requestedId = -1;
  ResetState();
  ReleaseDeviceObjects();
}

void ReleaseDeviceObjects() { ReleaseRendererObjects(); }

void Invalidate() {
  ReleaseScene();
  ResetState();
  g.requestTime = Platform::TickCount64();
  g.failed = false;
  g.status = kLoading;
}

void ReleaseScene() {
  if (g.portraitRig) {
    PortraitRig::Release();
    g.portraitRig = false;
    g.clump = 0;
  }
  if (g.clump) {
    Host::DestroyRwObject(g.clump);
    g.clump = 0;
  }
  if (g.modelInfo) {
    Host::ModelRemoveRef(g.modelInfo);
    g.modelInfo = 0;
  }
  g.builtId = -1;
  g.pedAnimReady = false;
}

}  // namespace ModelPreview
