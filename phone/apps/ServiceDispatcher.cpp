// Index
//   [SECTION] The request queue
//   [SECTION] Units: tables and small reads
//   [SECTION] Units: the road and the dispatch
//   [SECTION] Units: their life
// The crews' work at the scene is ServiceCrews.cpp's.
#include "phone/apps/ServiceDispatcher.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

#include "host/GameOperations.h"
#include "host/GameScript.h"
#include "host/GameState.h"
#include "host/Log.h"
#include "host/Platform.h"
#include "host/ScriptCommand.h"
#include "phone/apps/DeliveryOrder.h"

namespace ServiceDispatcher {
namespace {

// A ring of the waiting kinds: queueing allocates nothing.
struct RequestQueue {
  int32_t kinds[kMaxPending] = {};
  size_t first = 0;
  size_t count = 0;
};

RequestQueue g_queue;

// The rows are police, fire and medical, the columns the four areas; CrewFor picks both. Police
// cars differ by area, while the other rows keep one vehicle and change only the crew.
constexpr ServiceCrew kCrews[3][4] = {
    {{596, 280, 6}, {597, 281, 6}, {598, 282, 6}, {599, 283, 6}},
    {{407, 277, 19}, {407, 279, 19}, {407, 278, 19}, {407, 277, 19}},
    {{416, 274, 18}, {416, 276, 18}, {416, 275, 18}, {416, 274, 18}},
};

// Road nodes are looked for this far out, and taken at once between these distances when
// the game is not showing the spot: far enough to drive in, near enough to come soon.
constexpr float kProbeDistance = 140.0f;
constexpr float kNearestNode = 60.0f;
constexpr float kFarthestNode = 260.0f;
constexpr float kTooClose = 30.0f;
constexpr float kOnScreenPenalty = 1000.0f;
// Also the limit at the end of FindRoadNode: it has to stay above what a far or visible node
// scores, or usable nodes would be refused.
constexpr float kTooClosePenalty = 5000.0f;
constexpr float kOnScreenRadius = 5.0f;

constexpr int32_t kDrivingStyle = 2;
constexpr int32_t kBlipColour = 2;
constexpr float kCruiseSpeed = 30.0f;
constexpr float kLeavingSpeed = 25.0f;
constexpr float kDeliverySpeed = 24.0f;
constexpr float kArrivalRadius = 20.0f;
constexpr float kDeliveryArrivalRadius = 14.0f;
// Both deadlines count from dispatchTick, not from the start of a stage.
constexpr uint64_t kDriveDeadlineMs = 180000;
constexpr uint64_t kDeliveryDeadlineMs = 240000;
constexpr uint64_t kRetargetMs = 4000;
constexpr uint64_t kDistanceLogMs = 5000;
constexpr uint64_t kGettingOutMs = 5000;
constexpr uint64_t kBoardingMs = 25000;
// Shorter than kBoardingMs, so the walk back to the vehicle can run its full time before Step
// gives up on it.
constexpr int32_t kEnterCarMs = 20000;
constexpr int32_t kExtinguisher = 42;
constexpr int32_t kExtinguisherRounds = 10000;

struct UnitsState {
  std::vector<ServiceUnit> units;
  TextSink sink = nullptr;
  std::string restaurants[DeliveryOrder::kRestaurantCount];
};

// Built on first use, so it is ready whichever caller comes first.
UnitsState& State() {
  static UnitsState state = [] {
    UnitsState s;
    // Room for more units than a player calls at once: a dispatch then allocates nothing.
    s.units.reserve(16);
    return s;
  }();
  return state;
}

std::mt19937& Dice() {
  static std::mt19937 dice(Platform::TickCount());
  return dice;
}

const char* KindName(int32_t kind) {
  switch (kind) {
    case kPolice:
      return "police";
    case kFire:
      return "fire";
    default:
      return "medical";
  }
}

}  // namespace

// [SECTION] The request queue

bool Request(int32_t kind) {
  RequestQueue& q = g_queue;
  if (q.count == kMaxPending) {
    Log::Print("services: %s dropped - four requests pending", KindName(kind));
    return false;
  }
  // The next free place, wrapping round the ring. With four places, first 3 and count 2, the new
  // kind goes to (3 + 2) % 4 = 1.
  q.kinds[(q.first + q.count) % kMaxPending] = kind;
  ++q.count;
  Log::Print("services: %s requested", KindName(kind));
  return true;
}

// Makes the same interior and position checks Update makes when it serves a request. CJ can go
// inside between the two, so a yes here does not promise a unit.
bool CanTraceCaller() {
  float x = 0.0f, y = 0.0f;
  return Host::CurrentInterior() == 0 && Host::PlayerXY(x, y);
}

size_t PendingCount() { return g_queue.count; }

// Index 0 is the oldest request, the next one TakeRequest hands out; an index past the end gives
// -1.
int32_t PendingKind(size_t index) {
  const RequestQueue& q = g_queue;
  return index < q.count ? q.kinds[(q.first + index) % kMaxPending] : -1;
}

// Leaves kind as it was when the queue is empty.
bool TakeRequest(int32_t& kind) {
  RequestQueue& q = g_queue;
  if (q.count == 0) return false;
  kind = q.kinds[q.first];
  q.first = (q.first + 1) % kMaxPending;
  --q.count;
  return true;
}

// [SECTION] Units: tables and small reads

void SetTextSink(TextSink sink) { State().sink = sink; }

// Forgets the units without any call to the game about their cars, crews or blips; Release is the
// way to let a live unit go. The text sink is dropped as well and has to be set again.
void ResetState() {
  g_queue = RequestQueue{};
  UnitsState& state = State();
  state.units.clear();  // its room stays
  state.sink = nullptr;
  for (std::string& number : state.restaurants) number.clear();
  ResetCrews();
}

void SetRestaurantNumbers(const char* pizza, const char* burger, const char* chicken) {
  const char* numbers[DeliveryOrder::kRestaurantCount] = {pizza, burger, chicken};
  // The texts are copied, so the caller's pointers need not outlive the call; a null one is stored
  // as empty.
  for (int i = 0; i < DeliveryOrder::kRestaurantCount; ++i) State().restaurants[i] = numbers[i] ? numbers[i] : "";
}

TextSink Sink() { return State().sink; }

const std::string& RestaurantNumber(int32_t restaurant) {
  // Something lasting to refer to when the restaurant number is out of range.
  static const std::string kNone;
  return restaurant >= 0 && restaurant < DeliveryOrder::kRestaurantCount ? State().restaurants[restaurant] : kNone;
}

const std::vector<ServiceUnit>& Units() { return State().units; }

const ServiceCrew& CrewFor(int32_t kind, int32_t policeCarModel) {
  // Models 597 to 599 give columns 1 to 3, and everything else, 596 included, gives 0. A police
  // call with 598 thus takes {598, 282, 6}. Any kind other than police or fire lands in the
  // medical row.
  const int32_t area = policeCarModel >= 597 && policeCarModel <= 599 ? policeCarModel - 596 : 0;
  const int32_t row = kind == kPolice ? 0 : kind == kFire ? 1 : 2;
  return kCrews[row][area];
}

// Existence is asked before death, so the death check is never made on a handle the game no longer
// knows. 0 stands for no character.
bool IsAlive(int32_t character) {
  return character != 0 && GameScript::DoesCharExist(character) && !GameScript::IsCharDead(character);
}

// False leaves out untouched, for a dead character as well as a missing one.
bool PedPosition(int32_t character, ServicePoint& out) {
  if (!IsAlive(character)) return false;
  GameScript::GetCharCoordinates(character, out.x, out.y, out.z);
  return true;
}

bool VehiclePosition(int32_t vehicle, ServicePoint& out) { return Host::VehiclePosition(vehicle, out.x, out.y, out.z); }

int32_t PlayerGroup() { return GameScript::GetPlayerGroup(); }

float HorizontalDistance(const ServicePoint& a, const ServicePoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// [SECTION] Units: the road and the dispatch

bool FindRoadNode(const ServicePoint& caller, float startAngle, ServicePoint& node) {
  bool found = false;
  float bestScore = 0.0f;
  for (int i = 0; i < 8; ++i) {
    const float angle = startAngle + static_cast<float>(i) * std::numbers::pi_v<float> / 4.0f;
    ServicePoint candidate;
    GameScript::GetClosestCarNode(caller.x + kProbeDistance * std::cos(angle), caller.y + kProbeDistance * std::sin(angle),
                                  caller.z, candidate.x, candidate.y, candidate.z);
    if (candidate.x == 0.0f && candidate.y == 0.0f) continue;  // the game found no road
    const float d = HorizontalDistance(candidate, caller);
    const bool onScreen = GameScript::IsPointOnScreen(candidate.x, candidate.y, candidate.z, kOnScreenRadius);
    if (d >= kNearestNode && d <= kFarthestNode && !onScreen) {
      node = candidate;
      return true;
    }
    // A node 100 away in plain view scores 40 + 1000 = 1040, an unseen one 300 away only 160, so
    // the far one wins. One 20 away scores at least 120 + 5000 = 5120, which the return below
    // refuses.
    const float score =
        std::fabs(d - kProbeDistance) + (onScreen ? kOnScreenPenalty : 0.0f) + (d < kTooClose ? kTooClosePenalty : 0.0f);
    if (!found || score < bestScore) {
      found = true;
      bestScore = score;
      node = candidate;
    }
  }
  return found && bestScore < kTooClosePenalty;
}

// Degrees from the node to the caller, 0 along positive y and growing anticlockwise. A caller
// straight up the y axis gives atan2(0, positive) = 0; one straight along positive x gives
// atan2(negative, 0) = -90.
float HeadingToward(const ServicePoint& node, const ServicePoint& caller) {
  return std::atan2(node.x - caller.x, caller.y - node.y) * 57.29578f;
}

// Puts a crewed vehicle on a road near the caller and sends it off. The unit joins the list only
// after everything has worked, so false means no unit was added. A prototype carries in fields the
// caller filled beforehand; the handles, ticks and stage set below overwrite its own.
bool Dispatch(int32_t kind, const ServiceCrew& crew, const ServicePoint& caller, const ServiceUnit* prototype) {
  // Dropping 8 of the 32 random bits leaves 24, which a float holds exactly. Divided by 2^24 they
  // lie from 0 to just under 1, then scale to a full turn.
  const float startAngle =
      static_cast<float>(Dice()() >> 8) * (1.0f / 16777216.0f) * 2.0f * std::numbers::pi_v<float>;
  ServicePoint node;
  if (!FindRoadNode(caller, startAngle, node)) {
    Log::Print("services: no road found near %.0f, %.0f for vehicle %d", caller.x, caller.y, crew.vehicleModel);
    return false;
  }
  auto releaseModels = [&] {
    GameScript::MarkModelAsNoLongerNeeded(crew.vehicleModel);
    GameScript::MarkModelAsNoLongerNeeded(crew.pedModel);
  };
  GameScript::RequestModel(crew.vehicleModel);
  GameScript::RequestModel(crew.pedModel);
  GameScript::LoadAllModelsNow();
  for (int32_t model : {crew.vehicleModel, crew.pedModel}) {
    if (!GameScript::HasModelLoaded(model)) {
      Log::Print("services: model %d did not load", model);
      // Both were requested: neither stays held by a dispatch that sent nothing.
      releaseModels();
      return false;
    }
  }
  ServiceUnit unit = prototype ? *prototype : ServiceUnit{};
  unit.kind = kind;
  unit.vehicle = GameScript::CreateCar(crew.vehicleModel, node.x, node.y, node.z + 0.5f);
  unit.vehicleModel = crew.vehicleModel;
  // A handle alone is not enough: the vehicle must also be found in the game before a crew is put
  // in it.
  if (unit.vehicle == 0 || Host::VehicleAt(unit.vehicle) == 0) {
    Log::Print("services: vehicle %d could not be created at %.0f, %.0f, %.0f", crew.vehicleModel, node.x, node.y, node.z);
    releaseModels();
    return false;
  }
  const bool delivery = kind == kDelivery;
  GameScript::SetCarHeading(unit.vehicle, HeadingToward(node, caller));
  unit.driver = GameScript::CreateCharInsideCar(unit.vehicle, crew.pedType, crew.pedModel);
  if (!delivery) unit.passenger = GameScript::CreateCharAsPassenger(unit.vehicle, crew.pedType, crew.pedModel, 0);
  // Only after the vehicle and crew exist: until then the models have to stay loaded.
  releaseModels();
  if (!delivery) GameScript::SwitchCarSiren(unit.vehicle, true);
  GameScript::SetCarDrivingStyle(unit.vehicle, kDrivingStyle);
  GameScript::SetCarCruiseSpeed(unit.vehicle, delivery ? kDeliverySpeed : kCruiseSpeed);
  GameScript::CarGotoCoordinates(unit.vehicle, caller.x, caller.y, caller.z);
  unit.blip = GameScript::AddBlipForCar(unit.vehicle);
  if (!delivery) GameScript::ChangeBlipColour(unit.blip, kBlipColour);
  const uint64_t now = Platform::TickCount64();
  // Step subtracts these from the current time, so they all start at now; a tick left at 0 would
  // make every interval look long past.
  unit.dispatchTick = unit.stageTick = unit.retargetTick = unit.distanceLogTick = now;
  unit.stage = 0;
  // Adding can move the whole list in memory, so no reference to a unit may be kept across a
  // dispatch.
  State().units.push_back(unit);
  Log::Print("services: vehicle %d with crew %d sent from %.0f, %.0f, %.0f - %.0f from the caller", crew.vehicleModel,
             crew.pedModel, node.x, node.y, node.z, HorizontalDistance(node, caller));
  return true;
}

// [SECTION] Units: their life
namespace {

// The subtraction is unsigned, so tick must not be later than now. 65900 ms gives 65.
uint64_t SecondsSince(uint64_t now, uint64_t tick) { return (now - tick) / 1000; }

void RemoveBlip(ServiceUnit& unit) {
  // The handle is zeroed after removal, so Leave and Release can both call this for one unit.
  if (unit.blip == 0) return;
  GameScript::RemoveBlip(unit.blip);
  unit.blip = 0;
}

// Hands the crew and vehicle back to the game without deleting them; they may stay in the world.
// The unit stays in the list, and the caller erases it. Leave clears inGroup, so members it
// already took out of the group are not taken out twice.
void Release(ServiceUnit& unit, const char* reason, uint64_t now) {
  RemoveBlip(unit);
  for (int32_t member : {unit.driver, unit.passenger}) {
    if (member == 0 || !GameScript::DoesCharExist(member)) continue;
    if (unit.inGroup) GameScript::RemoveCharFromGroup(member);
    GameScript::MarkCharAsNoLongerNeeded(member);
  }
  if (Host::VehicleAt(unit.vehicle) != 0) {
    GameScript::SwitchCarSiren(unit.vehicle, false);
    GameScript::MarkCarAsNoLongerNeeded(unit.vehicle);
  }
  Log::Print("services: vehicle %d %s after %llus", unit.vehicleModel, reason,
             static_cast<unsigned long long>(SecondsSince(now, unit.dispatchTick)));
}

// The unit is let go and forgotten; a delivery not handed over is refunded first.
void Remove(std::vector<ServiceUnit>& units, size_t index, const char* suffix, const char* reason, uint64_t now) {
  DeliveryOrder::RefundText(units[index], suffix);
  Release(units[index], reason, now);
  // Later units move down one place, so index now names the next unit and references into the list
  // no longer hold. Step returns false straight after for that reason.
  units.erase(units.begin() + static_cast<std::ptrdiff_t>(index));
}

// Read once per frame in UpdateUnits, so all units are judged by the same time and place.
struct Scene {
  uint64_t now;
  ServicePoint caller;
  int32_t player;  // CJ's script handle
};

// One step of unit's life. False when it was removed.
bool Step(std::vector<ServiceUnit>& units, size_t index, const Scene& scene, bool playerAlive) {
  ServiceUnit& unit = units[index];
  const uint64_t now = scene.now;
  ServicePoint at;
  const bool hasVehicle = VehiclePosition(unit.vehicle, at);
  const bool driverAlive = IsAlive(unit.driver);
  const bool passengerAlive = IsAlive(unit.passenger);
  const bool delivery = unit.kind == kDelivery;
  if (!playerAlive) {
    Remove(units, index, "", "released - CJ is down", now);
    return false;
  }
  if (!driverAlive && !passengerAlive) {
    Remove(units, index, "", "lost its crew", now);
    return false;
  }
  switch (unit.stage) {
    case 0: {
      // On the road a living passenger does not help: without the driver or the vehicle the unit
      // cannot arrive.
      if (!hasVehicle || !driverAlive) {
        Remove(units, index, "", "was stopped on the way", now);
        return false;
      }
      const float d = HorizontalDistance(at, scene.caller);
      bool arrived = d <= (delivery ? kDeliveryArrivalRadius : kArrivalRadius);
      // A delivery waits until CJ is out of any car, however near it is; meanwhile the deadline
      // below goes on running.
      if (arrived && delivery && GameScript::IsCharInAnyCar(scene.player)) arrived = false;
      if (!arrived) {
        if (now - unit.dispatchTick > (delivery ? kDeliveryDeadlineMs : kDriveDeadlineMs)) {
          Remove(units, index, " in time", "did not arrive and was released", now);
          return false;
        }
        // CJ may move, so the drive is aimed at his present position again, though only every 4
        // seconds.
        if (now - unit.retargetTick > kRetargetMs) {
          GameScript::CarGotoCoordinates(unit.vehicle, scene.caller.x, scene.caller.y, scene.caller.z);
          unit.retargetTick = now;
        }
        if (now - unit.distanceLogTick > kDistanceLogMs) {
          Log::Print("services: vehicle %d is %.0f from the caller", unit.vehicleModel, d);
          unit.distanceLogTick = now;
        }
        return true;
      }
      if (driverAlive) GameScript::TaskLeaveAnyCar(unit.driver);
      if (passengerAlive) GameScript::TaskLeaveAnyCar(unit.passenger);
      // The vehicle's blip goes on arrival; a delivery then marks the driver, who comes on foot.
      RemoveBlip(unit);
      if (delivery) unit.blip = GameScript::AddBlipForChar(unit.driver);
      unit.stage = 1;
      unit.stageTick = now;
      Log::Print("services: vehicle %d arrived after %llus", unit.vehicleModel,
                 static_cast<unsigned long long>(SecondsSince(now, unit.dispatchTick)));
      return true;
    }
    case 1: {
      // A dead member counts as out, so he cannot hold the others back. After 5 seconds the work
      // starts even if someone is still inside.
      const bool out = (!driverAlive || GameScript::IsCharOnFoot(unit.driver)) &&
                       (!passengerAlive || GameScript::IsCharOnFoot(unit.passenger));
      if (!out && now - unit.stageTick <= kGettingOutMs) return true;
      if (unit.kind == kPolice && GameScript::StoreWantedLevel() > 0) {
        Log::Print("services: CJ is wanted - the officers are left to the police's own work");
        // Nothing is owed for a police call: the hand-over skips the refund step.
        Release(unit, "handed to the police", now);
        units.erase(units.begin() + static_cast<std::ptrdiff_t>(index));
        return false;
      }
      if (unit.kind == kFire) {
        const int32_t crew[2] = {unit.driver, unit.passenger};
        for (int i = 0; i < 2; ++i) {
          unit.firefighters[i].ped = crew[i];
          if (!IsAlive(crew[i])) continue;
          GameScript::GiveWeaponToChar(crew[i], kExtinguisher, kExtinguisherRounds);
          GameScript::SetCurrentCharWeapon(crew[i], kExtinguisher);
        }
      }
      unit.stage = 2;
      // Started anew here: the crews' time limits count from the start of the work, not from the
      // arrival.
      unit.stageTick = now;
      return true;
    }
    case 2:
      if (unit.kind == kPolice) {
        PoliceGuard(unit, scene.caller, now);
      } else if (unit.kind == kFire) {
        FireCrew(unit, now);
      } else if (!delivery) {
        Paramedic(unit, scene.caller, now);
      } else if (now - unit.dispatchTick <= kDeliveryDeadlineMs) {
        DeliveryOrder::HandOver(unit, scene.caller, now);
      } else {
        DeliveryOrder::RefundText(unit, " - we couldn't find you");
        Leave(unit);
      }
      // The crew's step may have called Leave, which only changes the stage. The unit is still
      // listed, and the next frame continues with stage 3.
      return true;
    default: {
      // Dead members are not waited for. With the vehicle gone this can never be true, and the
      // unit ends by the 25-second limit below.
      const bool aboard = hasVehicle && (!driverAlive || GameScript::IsCharInCar(unit.driver, unit.vehicle)) &&
                          (!passengerAlive || GameScript::IsCharInCar(unit.passenger, unit.vehicle));
      if (aboard) {
        const float speed = delivery ? kDeliverySpeed : kLeavingSpeed;
        GameScript::SetCarCruiseSpeed(unit.vehicle, speed);
        GameScript::CarWanderRandomly(unit.vehicle);
        if (driverAlive) {
          GameScript::TaskCarDriveWander(unit.driver, unit.vehicle, speed, kDrivingStyle);
          // The driver gets his task before Remove, since after that the unit and its handles are
          // forgotten.
          GameScript::KeepTask(unit.driver);
        }
        Remove(units, index, "", "left the scene", now);
        return false;
      }
      if (now - unit.stageTick > kBoardingMs) {
        Remove(units, index, "", "was released at the scene", now);
        return false;
      }
      return true;
    }
  }
}

}  // namespace

// Ends the work and sends the living crew back to the vehicle if it still exists. The unit is not
// removed, so the caller's reference stays good; Step finishes it in stage 3.
void Leave(ServiceUnit& unit) {
  const bool hasVehicle = Host::VehicleAt(unit.vehicle) != 0;
  for (int32_t member : {unit.driver, unit.passenger}) {
    if (unit.inGroup && member != 0 && GameScript::DoesCharExist(member)) GameScript::RemoveCharFromGroup(member);
  }
  unit.inGroup = false;
  if (IsAlive(unit.driver)) {
    GameScript::ClearCharTasks(unit.driver);
    if (hasVehicle) GameScript::TaskEnterCarAsDriver(unit.driver, unit.vehicle, kEnterCarMs);
  }
  if (IsAlive(unit.passenger)) {
    GameScript::ClearCharTasks(unit.passenger);
    if (hasVehicle) GameScript::TaskEnterCarAsPassenger(unit.passenger, unit.vehicle, kEnterCarMs, 0);
  }
  RemoveBlip(unit);
  unit.stage = 3;
  // Read afresh, so it can be later than the now of the running frame. Subtracting it from that
  // now would wrap round; the crews' steps therefore do no more timing after Leave.
  unit.stageTick = Platform::TickCount64();
}

void UpdateUnits() {
  std::vector<ServiceUnit>& units = State().units;
  if (units.empty()) return;
  Scene scene{};
  scene.now = Platform::TickCount64();
  Host::PlayerPosition(scene.caller.x, scene.caller.y, scene.caller.z);
  const HostAddr ped = Host::PlayerPed();
  // No player ped counts as down, which releases every unit this frame.
  const bool playerAlive = ped != 0 && Host::PedHealth(ped) > 0.0f;
  scene.player = ped ? ScriptCommand::PedHandle(ped) : 0;
  size_t i = 0;
  while (i < units.size()) {
    // After a removal the next unit already stands at i, so i moves on only when the unit stayed.
    if (Step(units, i, scene, playerAlive)) ++i;
  }
}

// Steps the units first, then serves at most one request, so a new unit takes its first step on a
// later call. The request is spent even when nothing can be sent.
void Update() {
  UpdateUnits();
  int32_t kind = 0;
  if (!TakeRequest(kind)) return;
  ServicePoint caller;
  float x = 0.0f, y = 0.0f;
  if (Host::CurrentInterior() != 0 || !Host::PlayerXY(x, y) ||
      !Host::PlayerPosition(caller.x, caller.y, caller.z)) {
    Log::Print("services: the caller is indoors - nothing sent");
    return;
  }
  Dispatch(kind, CrewFor(kind, Host::ZonePoliceCarModel()), caller, nullptr);
}

}  // namespace ServiceDispatcher
