// What the tick, the hooks and the disable path call of the parts of the trainer that are
// still to come: each does nothing until its part lands and takes its place (README).
#include "trainer/AnimationHotkeys.h"
#include "trainer/Autowalk.h"
#include "trainer/KeyBindings.h"
#include "trainer/Menu.h"
#include "trainer/ModelPreview.h"
#include "trainer/PersistentEffects.h"
#include "trainer/TrainerIcons.h"
#include "trainer/TrainerMenu.h"
#include "trainer/TravelState.h"

void AnimationHotkeys::Load() {}
void AnimationHotkeys::Poll() {}
void Autowalk::Tick() {}
void Autowalk::Off() {}
void KeyBindings::Poll() {}
void Menu::InitActions() {}
void ModelPreview::Tick() {}
void ModelPreview::BeginFrame() {}
void ModelPreview::EndFrame() {}
void ModelPreview::ReleaseDeviceObjects() {}
void PersistentEffects() {}
void TrainerIcons::Load() {}
bool TrainerMenu::IsOpen() { return false; }
void TrainerMenu::Close() {}
void TrainerMenu::Draw() {}
void TravelState::Tick() {}
