// What the trainer calls of its parts that are still to come: each does nothing until its
// part lands and takes its place (README). The pages draw nothing below their tab's title
// until then.
#include <string>
#include <vector>

#include "trainer/AboutPage.h"
#include "trainer/AnimationHotkeys.h"
#include "trainer/AnimationSequencer.h"
#include "trainer/AnimationsPage.h"
#include "trainer/Autowalk.h"
#include "trainer/Menu.h"
#include "trainer/ModelPreview.h"
#include "trainer/PersistentEffects.h"
#include "trainer/TeleportPage.h"
#include "trainer/TravelState.h"
#include "trainer/VehicleSpawn.h"

void AboutPage::Draw() {}
void AboutPage::SetAssetFolder(const std::string&) {}
void AboutPage::SetDevice(HostWord) {}
void AnimationHotkeys::Load() {}
void AnimationHotkeys::Poll() {}
void AnimationSequencer::PlayStep(const SequenceStep&, bool) {}
void AnimationSequencer::PlaySequence(std::vector<SequenceStep>, bool) {}
void AnimationSequencer::Stop() {}
void AnimationSequencer::SetPaused(bool) {}
bool AnimationSequencer::IsPaused() { return false; }
void AnimationSequencer::Restart() {}
void AnimationSequencer::SetPosition(float) {}
void AnimationSequencer::Tick() {}
void AnimationsPage::Draw() {}
void Autowalk::Tick() {}
void Autowalk::Off() {}
bool Autowalk::Toggle() { return false; }
bool Autowalk::IsOn() { return false; }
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
HostAddr SpawnVehicle(int32_t) { return 0; }
void TeleportPage::Draw() {}
bool TravelState::Start(HostAddr, const GameVector&, bool, const ZoneRecord*) { return false; }
void TravelState::ToWaypoint() {}
void TravelState::Tick() {}
