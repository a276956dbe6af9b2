// What the trainer calls of its parts that are still to come: each does nothing until its
// part lands and takes its place (README). The pages draw nothing below their tab's title
// until then.
#include "trainer/Clothes.h"
#include "trainer/Menu.h"
#include "trainer/ModelPreview.h"
#include "trainer/TeleportPage.h"
#include "trainer/TravelState.h"
#include "trainer/VehicleSpawn.h"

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
