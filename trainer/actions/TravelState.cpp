// Index
//   [SECTION] Requests
//   [SECTION] The ground search
//   [SECTION] Arrival
//   [SECTION] The tick
#include "trainer/actions/TravelState.h"

#include <cmath>
#include <utility>

#include "host/GameTravel.h"
#include "trainer/actions/PersistentEffects.h"
#include "trainer/animation/AnimationSequencer.h"
#include "trainer/animation/Autowalk.h"
#include "trainer/travel/PauseMapWaypoint.h"

namespace TravelState {
namespace {

constexpr const char* kPlaceWaypoint = "Place a waypoint on the pause map, then travel here.";
constexpr const char* kLeaveInterior = "Leave the interior before travelling to the map.";
constexpr const char* kNoWaypoint = "Place a waypoint on the pause map first.";
constexpr const char* kCancelled = "Travel cancelled: player changed.";
constexpr const char* kNoGround = "No dry ground found. Choose another spot on the map.";
constexpr const char* kLoading = "Loading destination...";
constexpr const char* kArrived = "Arrived. Go Back returns to your previous location.";

TravelRequest g_request;
const char* g_message = kPlaceWaypoint;

// [SECTION] The ground search

// Where in a zone's box the search looks, in this order: the centre, the four quarter
// points, then the middles of the quarters' edges.
constexpr float kSamples[9][2] = {{0.5f, 0.5f},   {0.25f, 0.25f}, {0.75f, 0.25f}, {0.25f, 0.75f}, {0.75f, 0.75f},
                                  {0.5f, 0.25f},  {0.5f, 0.75f},  {0.25f, 0.5f},  {0.75f, 0.5f}};

GameVector SamplePoint(const TravelRequest& request, int sample) {
  if (!request.hasZone) return request.target;
  const ZoneRecord& zone = request.zone;
  return {zone.minX + (zone.maxX - zone.minX) * kSamples[sample][0],
          zone.minY + (zone.maxY - zone.minY) * kSamples[sample][1], request.target.z};
}

// Dry ground a ped can stand on below point: a surface no steeper than the limit, not
// under water, at a height the game can hold.
bool GroundBelow(const GameVector& point, GameVector& arrival) {
  Host::GroundHit hit{};
  if (!Host::VerticalLineHit(point, kLineEndZ, hit)) return false;
  if (!std::isfinite(hit.height) || !(hit.normalZ >= kMinNormalZ)) return false;
  float level = 0.0f;
  if (Host::WaterLevel(point.x, point.y, hit.height, level) && level > hit.height + kWaterMargin) return false;
  if (!(std::fabs(hit.height) < kHeightLimit)) return false;
  arrival = {point.x, point.y, hit.height};
  return true;
}

// The arrival point: the first sample that gives one, each with its world loaded first.
bool Search(const TravelRequest& request, GameVector& arrival) {
  const int samples = request.hasZone ? 9 : 1;
  for (int sample = 0; sample < samples; ++sample) {
    const GameVector point = SamplePoint(request, sample);
    Host::LoadScene(point);
    if (!request.ground) {
      arrival = point;
      return true;
    }
    if (GroundBelow(point, arrival)) return true;
  }
  return false;
}

// [SECTION] Arrival

// How far above the ground an entity is put down: a ped's feet, or a vehicle's wheels by
// its collision model's depth below its centre.
float Lift(HostAddr vehicle) {
  constexpr float kPedLift = 1.1f;
  if (!vehicle) return kPedLift;
  const HostAddr model = Host::ColModel(vehicle);
  if (!model) return kPedLift;
  constexpr float kClearance = 0.35f, kLeast = 0.5f, kMost = 20.0f;
  // fmin before fmax: a box of no number lands at the most, not at no height at all.
  return std::fmax(kLeast, std::fmin(kMost, kClearance - Host::ColModelMinZ(model)));
}

void Arrive(HostAddr ped, const TravelRequest& request, GameVector arrival) {
  const GameVector before = Host::EntityPosition(ped);
  const int32_t beforeInterior = Host::EntityInterior(ped);
  // Getting in or out, the in-vehicle bit may be set with no vehicle yet: the ped moves.
  const HostAddr vehicle = Host::VehicleOf(ped);
  const HostAddr mover = vehicle ? vehicle : ped;
  if (request.ground) {
    arrival.z += Lift(vehicle);
    if (vehicle) Host::SetOrientation(vehicle, 0.0f, 0.0f, Host::Heading(vehicle));
  }
  if (Autowalk::IsOn()) Autowalk::Toggle();
  AnimationSequencer::Stop();
  Host::Teleport(mover, arrival);
  Host::SetMoveSpeed(mover, {0.0f, 0.0f, 0.0f});
  Host::SetTurnSpeed(mover, {0.0f, 0.0f, 0.0f});
  PersistentFlags::Get().freezePosition = arrival;
  GoBack() = {true, before, beforeInterior};
  g_message = kArrived;
}

}  // namespace

// [SECTION] Requests

bool IsValidPosition(float x, float y, float z) {
  constexpr float kLimit = 200000.0f;
  for (const float value : {x, y, z}) {
    if (!std::isfinite(value) || std::fabs(value) >= kLimit) return false;
  }
  return true;
}

GoBackRecord& GoBack() {
  static GoBackRecord record;
  return record;
}

const TravelRequest& Request() { return g_request; }

bool IsPending() { return g_request.pending; }

const char* Message() { return g_message; }

bool Start(HostAddr ped, const GameVector& target, bool ground, const ZoneRecord* zone) {
  if (!ped || !IsValidPosition(target.x, target.y, target.z) || g_request.pending) return false;
  const int32_t interior = Host::EntityInterior(ped);
  if (ground && interior != 0) {
    g_message = kLeaveInterior;
    return false;
  }
  g_request.pending = true;
  g_request.ground = ground;
  g_request.target = target;
  g_request.ped = ped;
  g_request.interior = interior;
  g_request.zone = zone ? *zone : ZoneRecord{};
  g_request.hasZone = zone != nullptr;
  g_message = kLoading;
  return true;
}

void ToWaypoint() {
  float x = 0.0f, y = 0.0f;
  if (!PauseMapWaypoint::Find(x, y)) {
    g_message = kNoWaypoint;
    return;
  }
  Start(Host::FindPlayerPed(), {x, y, kFromAbove}, true, nullptr);
}

// [SECTION] The tick

void Tick() {
  if (!g_request.pending || Host::IsGamePaused()) return;
  // Moved out, not copied (no allocation), so that a request made during the trip is a new one.
  const TravelRequest request = std::move(g_request);
  g_request.pending = false;
  const HostAddr ped = Host::FindPlayerPed();
  if (!ped || ped != request.ped || Host::EntityInterior(ped) != request.interior) {
    g_message = kCancelled;
    return;
  }
  GameVector arrival{};
  if (!Search(request, arrival)) {
    // The search streamed in the world around its samples: the player's own is wanted.
    Host::LoadScene(Host::EntityPosition(ped));
    g_message = kNoGround;
    return;
  }
  Arrive(ped, request, arrival);
}

}  // namespace TravelState
