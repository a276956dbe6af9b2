// The city services: police, fire and medical units and food deliveries sent to CJ.
//
// Emergency calls queue requests, and the dispatcher's update takes the oldest, one a
// frame. At most four wait: a call beyond them is told that every unit is busy rather than
// promised help that would never come. A unit is a vehicle with its crew made by the
// game's script commands near a road, sent driving to CJ, and followed every frame from
// arrival through the work at the scene to its leaving; units live for the run only.
// Game's main thread only.
//
// Index
//   [SECTION] Records
//   [SECTION] Requests
//   [SECTION] Units
//   [SECTION] Crews at the scene
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/HostTable.h"

// [SECTION] Records
// The vehicle and crew a service sends.
struct ServiceCrew {
  int32_t vehicleModel;
  int32_t pedModel;
  int32_t pedType;
};

// One of the fire crew at work (the crews' work at the scene).
struct FirefighterSlot {
  int32_t ped = 0;
  int32_t phase = 0;  // 0 idle, 1 walking to the fire, 2 spraying
  float targetX = 0.0f, targetY = 0.0f, targetZ = 0.0f;
  uint64_t phaseTick = 0;
};

// One dispatched vehicle. Handles are the game's script handles, 0 for none; stamps are
// tick-count milliseconds.
struct ServiceUnit {
  int32_t kind = 0;  // 0 police, 1 fire, 2 medical, 3 delivery
  int32_t vehicle = 0;
  int32_t driver = 0;     // the courier of a delivery
  int32_t passenger = 0;  // none for a delivery
  int32_t blip = 0;
  int32_t vehicleModel = 0;
  int32_t stage = 0;  // 0 driving to the caller, 1 arrived, 2 at work, 3 leaving
  uint64_t dispatchTick = 0;
  uint64_t stageTick = 0;
  uint64_t retargetTick = 0;
  uint64_t distanceLogTick = 0;
  uint64_t followTick = 0;  // the last walk-to-CJ order
  bool inGroup = false;     // the officers are in the player's group
  uint64_t playerInCarTick = 0;
  FirefighterSlot firefighters[2];
  uint64_t noFiresTick = 0;
  int32_t busy = 0;  // the paramedic treating, the courier handing over
  uint64_t busyTick = 0;
  float startHealth = 0.0f;
  // A delivery's order.
  int32_t restaurant = 0;
  int32_t item = 0;
  int32_t paid = 0;  // dollars taken; 0 once refunded
  bool delivered = false;
};

// A point in the game's world.
struct ServicePoint {
  float x = 0.0f, y = 0.0f, z = 0.0f;
};

// The burning fires near a point, as many as the game's fire array holds: listing them
// allocates nothing.
struct FireList {
  ServicePoint fires[HostOffset::FireCount];
  uint32_t count = 0;
};

namespace ServiceDispatcher {

// [SECTION] Requests

// What a request asks for.
enum RequestKind : int32_t {
  kPolice = 0,
  kFire = 1,
  kMedical = 2,
  kDelivery = 3,
};

constexpr size_t kMaxPending = 4;

// Queues a request of kind (0 police, 1 fire, anything else medical), with its log line.
// False when four requests are waiting already: the request is dropped.
bool Request(int32_t kind);
// The caller can be found: CJ is outdoors and has a position.
bool CanTraceCaller();
// The requests waiting, oldest first.
size_t PendingCount();
int32_t PendingKind(size_t index);
// Takes the oldest waiting request; false when none waits.
bool TakeRequest(int32_t& kind);

// Where the dispatcher's texts (refunds of deliveries) go: a sender number and a text.
using TextSink = void (*)(const std::string& sender, const std::string& text);

void SetTextSink(TextSink sink);
// No request pending, no unit out, no sink and no numbers, as at load.
void ResetState();
// The restaurants' numbers; null reads as empty.
void SetRestaurantNumbers(const char* pizza, const char* burger, const char* chicken);
// Once per frame: the units under way, then at most one waiting request.
void Update();

// [SECTION] Units
// The crew of kind (0 to 2) for the area the zone's police car model names: 597, 598 and 599
// are areas 1 to 3, anything else area 0.
const ServiceCrew& CrewFor(int32_t kind, int32_t policeCarModel);
// A road node between 60 and 260 units from the caller and off screen, probing eight
// directions 140 units out from startAngle (radians); failing that the best scored one.
// False when no probe found a node fit to use.
bool FindRoadNode(const ServicePoint& caller, float startAngle, ServicePoint& node);
// Degrees that turn a vehicle at node to face the caller.
float HeadingToward(const ServicePoint& node, const ServicePoint& caller);
// Makes and sends one unit of kind with the crew row to the caller. prototype (a delivery's
// order) or a zeroed unit is where its fields start. False, with its log line, when none
// was sent.
bool Dispatch(int32_t kind, const ServiceCrew& crew, const ServicePoint& caller, const ServiceUnit* prototype);
// Every frame while units exist: each unit one step further along its life.
void UpdateUnits();
// The crew is told back into the vehicle, its blip goes; the unit leaves the scene.
void Leave(ServiceUnit& unit);
// The units under way, in dispatch order.
const std::vector<ServiceUnit>& Units();
// The text sink and a restaurant's number (0 to 2; empty when not set).
TextSink Sink();
const std::string& RestaurantNumber(int32_t restaurant);

// Small reads every step uses. A living character: it exists and is not dead.
bool IsAlive(int32_t character);
bool PedPosition(int32_t character, ServicePoint& out);
bool VehiclePosition(int32_t vehicle, ServicePoint& out);
// The player's group, which officers join to follow CJ.
int32_t PlayerGroup();
// Distance on the ground, height left out.
float HorizontalDistance(const ServicePoint& a, const ServicePoint& b);

// [SECTION] Crews at the scene
// Made in ServiceCrews.cpp. The work of a unit at stage 2, once a frame; each ends with Leave.
// caller is where CJ is this frame, now the tick count the frame read.
// The officers follow CJ as members of his group until they are down, their time is up, he
// drives off or he leaves them behind.
void PoliceGuard(ServiceUnit& unit, const ServicePoint& caller, uint64_t now);
// Each firefighter walks up to the nearest fire nobody else works, sprays it and puts it out;
// the crew goes when no fire is left near the scene or after its time.
void FireCrew(ServiceUnit& unit, uint64_t now);
// The game's own count of the fires within radius of centre, and into out the burning fires of
// its fire array within radius (distance in three dimensions). The two can disagree: the
// count is what decides whether there is work at all.
int32_t FiresNear(const ServicePoint& centre, float radius, FireList& out);
// The paramedic walks up to a hurt CJ and treats him back to full health over a few seconds;
// a CJ in good health sends the ambulance away.
void Paramedic(ServiceUnit& unit, const ServicePoint& caller, uint64_t now);
// What the crews remember for the run (that the game's fire array showed no fire it counted)
// forgotten, as at load: part of ResetState.
void ResetCrews();

}  // namespace ServiceDispatcher
