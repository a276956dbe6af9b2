// What the tick, the hooks, the menu and the disable path call of the parts of the trainer
// that are still to come: each does nothing until its part lands and takes its place
// (README). The pages draw nothing below their tab's title until then.
#include "trainer/AboutPage.h"
#include "trainer/AnimationHotkeys.h"
#include "trainer/AnimationsPage.h"
#include "trainer/Autowalk.h"
#include "trainer/ControlsPage.h"
#include "trainer/ExtrasPage.h"
#include "trainer/KeyBindings.h"
#include "trainer/Menu.h"
#include "trainer/ModelPreview.h"
#include "trainer/PersistentEffects.h"
#include "trainer/TeleportPage.h"
#include "trainer/TravelState.h"

void AboutPage::Draw() {}
void AboutPage::SetAssetFolder(const std::string&) {}
void AboutPage::SetDevice(HostWord) {}
void AnimationHotkeys::Load() {}
void AnimationHotkeys::Poll() {}
void AnimationsPage::Draw() {}
void Autowalk::Tick() {}
void Autowalk::Off() {}
void ControlsPage::Draw() {}
void ControlsPage::DrawBindPopup() {}
void ExtrasPage::Draw() {}
void KeyBindings::Poll() {}
void Menu::InitActions() {}
void Menu::PlayerPage() {}
void Menu::WeaponsPage() {}
void Menu::VehiclesPage() {}
void Menu::WorldPage() {}
void Menu::SkinPage() {}
void ModelPreview::Tick() {}
void ModelPreview::BeginFrame() {}
void ModelPreview::EndFrame() {}
void ModelPreview::ReleaseDeviceObjects() {}
void PersistentEffects() {}
void TeleportPage::Draw() {}
void TravelState::Tick() {}
