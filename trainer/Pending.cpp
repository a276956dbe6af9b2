// What the trainer calls of its parts that are still to come: each does nothing until its
// part lands and takes its place (README). The pages draw nothing below their tab's title
// until then.
#include <string>
#include <vector>

#include "trainer/AnimationHotkeys.h"
#include "trainer/AnimationSequencer.h"
#include "trainer/AnimationsPage.h"
#include "trainer/Autowalk.h"
#include "trainer/Clothes.h"
#include "trainer/Menu.h"
#include "trainer/ModelPreview.h"
#include "trainer/TeleportPage.h"
#include "trainer/TravelState.h"
#include "trainer/VehicleSpawn.h"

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
const char* Autowalk::StatusText() { return ""; }
void Clothes::ApplyPending(HostAddr) {}
void Menu::VehiclesPage() {}
void Menu::SkinPage() {}
void ModelPreview::Tick() {}
void ModelPreview::BeginFrame() {}
void ModelPreview::EndFrame() {}
void ModelPreview::ReleaseDeviceObjects() {}
void ModelPreview::Invalidate() {}
HostAddr SpawnVehicle(int32_t) { return 0; }
void TeleportPage::Draw() {}
bool TravelState::Start(HostAddr, const GameVector&, bool, const ZoneRecord*) { return false; }
void TravelState::ToWaypoint() {}
void TravelState::Tick() {}
