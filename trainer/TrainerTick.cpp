// Index
//   [SECTION] The stages
//   [SECTION] Faults
//   [SECTION] The tick
//   [SECTION] The menu's guarded draw and the disable path
//   [SECTION] The frame at the end of the game's scene
#include "trainer/TrainerTick.h"

#include <cstdint>

#include "host/FaultGuard.h"
#include "host/GameOperations.h"
#include "host/Log.h"
#include "imgui.h"
#include "trainer/ActionTable.h"
#include "trainer/actions/AnimationHotkeys.h"
#include "trainer/actions/KeyBindings.h"
#include "trainer/actions/PersistentEffects.h"
#include "trainer/actions/TravelState.h"
#include "trainer/animation/Autowalk.h"
#include "trainer/menu/MenuBackend.h"
#include "trainer/menu/TrainerAssets.h"
#include "trainer/menu/TrainerIcons.h"
#include "trainer/menu/TrainerMenu.h"
#include "trainer/pages/AboutPage.h"
#include "trainer/preview/ModelPreview.h"

const char* TrainerStage = "initialization";

namespace {

// [SECTION] The stages

// The icons load once the menu is open; their step has a name of its own, so a fault
// there is not reported as the stage before it.
TrainerSections g_sections = {
    {
        {"action initialization", ActionTable::Build, false},
        {"action binding", KeyBindings::Poll, false},
        {"autowalk", Autowalk::Tick, false},
        {"menu icons", TrainerIcons::Load, true},
        {"model preview", ModelPreview::Tick, false},
        {"animation update", AnimationHotkeys::Poll, false},
        {"travel", TravelState::Tick, false},
        {"persistent effects and skin change", PersistentEffects, false},
    },
    TrainerMenu::Draw,
};

// Touched only on the game's main thread.
bool g_disabled = false;
bool g_welcomeShown = false;

constexpr const char* kWelcome = "Ostrelle Trainer loaded - press ALT+Z (F5-F8 play, F9 stop)";
constexpr const char* kBackgroundError =
    "Ostrelle Trainer: disabled after a background error. Please restart the game.";
constexpr const char* kInternalError = "Ostrelle Trainer: disabled after an internal error. Please restart the game.";
constexpr uint32_t kWelcomeMs = 1000;
constexpr uint32_t kFaultMessageMs = 4000;

void RunStages(void*) {
  for (const TrainerStageStep& stage : g_sections.stages) {
    if (stage.onlyWhileMenuOpen && !TrainerMenu::IsOpen()) continue;
    TrainerStage = stage.name;
    stage.run();
  }
}

// The whole of the menu's frame: its set-up, the new frame, the preview's bracket, the
// menu's draw and the render. A fault anywhere in it is one the game's EndScene must not
// see; it runs whatever happened here.
void RunMenuFrame(void* device) {
  TrainerStage = "menu draw";
  TrainerMenu::EndSceneFrame(*static_cast<const HostWord*>(device));
}

// [SECTION] Faults

// Runs one guarded section. The guard only notes the fault; everything said and done about
// it happens here, once the faulting code has been left.
bool RunGuarded(void (*section)(void*), void* context, const char* message) {
  const FaultGuard::Fault fault = FaultGuard::Run(section, context);
  if (!fault) return true;
  Log::Print("Runtime fault: stage=%s code=0x%08lX address=%p", TrainerStage, static_cast<unsigned long>(fault.code),
             reinterpret_cast<void*>(static_cast<uintptr_t>(fault.address)));
  TrainerMenu::Disable();
  Host::ShowHudMessage(message, kFaultMessageMs);
  return false;
}

}  // namespace

TrainerSections& TrainerSectionTable() { return g_sections; }

bool TrainerRunGuarded(const char* stage, void (*section)(void*), void* context) {
  TrainerStage = stage;
  return RunGuarded(section, context, kInternalError);
}

// [SECTION] The tick

void TrainerTick() {
  if (g_disabled) return;
  if (!g_welcomeShown) {
    Host::ShowHudMessage(kWelcome, kWelcomeMs);
    g_welcomeShown = true;
  }
  RunGuarded(RunStages, nullptr, kBackgroundError);
}

// [SECTION] The menu's guarded draw and the disable path

namespace TrainerMenu {

void DrawGuarded(HostWord device) { RunGuarded(RunMenuFrame, &device, kInternalError); }

bool IsDisabled() { return g_disabled; }

void Disable() {
  g_disabled = true;
  Close();
  Autowalk::Off();
  PutBackFireProof();
  Log::Print("Trainer disabled after runtime fault; restart required.");
}

}  // namespace TrainerMenu

// [SECTION] The frame at the end of the game's scene

namespace TrainerMenu {

void EndSceneFrame(HostWord device) {
  const bool settingUp = !IsReady();
  if (!PrepareFrame(device)) return;
  // The About page makes its textures on the game's device, and reads its pictures from the
  // trainer's assets beside the game.
  if (settingUp) {
    AboutPage::SetDevice(device);
    AboutPage::SetAssetFolder(TrainerAssets::PictureFolder());
  }
  ImGui::GetIO().MouseDrawCursor = IsOpen();
  MenuBackend::NewFrame();
  ModelPreview::TakeWheel();
  ImGui::NewFrame();
  ModelPreview::BeginFrame();
  if (IsOpen()) TrainerSectionTable().menuDraw();
  ModelPreview::EndFrame();
  ImGui::Render();
  MenuBackend::RenderDrawData(ImGui::GetDrawData());
}

void OnDeviceLost() {
  ModelPreview::ReleaseDeviceObjects();
  if (IsReady()) MenuBackend::InvalidateDeviceObjects();
}

}  // namespace TrainerMenu
