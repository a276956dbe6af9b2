// What the trainer calls of its parts that are still to come: each does nothing until its
// part lands and takes its place (README). The pages draw nothing below their tab's title
// until then.
#include "trainer/Clothes.h"
#include "trainer/ClothesPage.h"
#include "trainer/TeleportPage.h"
#include "trainer/TravelState.h"

void Clothes::ApplyPending(HostAddr) {}
void ClothesPage::Draw(HostAddr) {}
void TeleportPage::Draw() {}
bool TravelState::Start(HostAddr, const GameVector&, bool, const ZoneRecord*) { return false; }
void TravelState::ToWaypoint() {}
void TravelState::Tick() {}
