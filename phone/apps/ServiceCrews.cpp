// The crews' work at the scene (ServiceDispatcher.h, its last section): officers guarding
// CJ, firefighters putting out the fires near the scene, a paramedic treating him. The
// dispatch, the road and the units' life are ServiceDispatcher.cpp's.
#include "phone/apps/ServiceDispatcher.h"

#include <algorithm>
#include <cmath>

#include "host/GameOperations.h"
#include "host/GameScript.h"
#include "host/GameState.h"
#include "host/Log.h"
#include "host/ScriptCommand.h"

namespace ServiceDispatcher {
namespace {

// The game can count fires its fire array does not show: said once a run, not every frame.
bool g_sceneModeLogged = false;

constexpr uint64_t kGuardMs = 180000;
constexpr uint64_t kDroveOffMs = 4000;
constexpr float kGuardReach = 120.0f;

constexpr float kFireSearchRadius = 45.0f;
// Measured in three dimensions, so a fire on another floor above or below the colleague's target
// stays free to pick.
constexpr float kSharedFireRadius = 3.0f;  // a fire this near a busy colleague's target is theirs
constexpr float kSprayDistance = 3.5f;     // firefighters stop this far short of a fire
constexpr float kNearestSide = 0.1f;
// Larger than kSprayDistance: a firefighter who ends his walk at the 3.5 spray point counts as in
// reach, with 2 units to spare for stopping short.
constexpr float kSprayReach = 5.5f;
constexpr float kSprayAbove = 0.3f;
constexpr float kPutOutRadius = 3.0f;
constexpr int32_t kMoveMode = 6;
constexpr int32_t kWalkMs = 20000;
// Shorter than the walk task's own 20 seconds, so someone stuck on the way starts spraying from
// where he is before that task runs out.
constexpr uint64_t kWalkGiveUpMs = 12000;
constexpr int32_t kSprayMs = 3500;
constexpr int32_t kLookAboutMs = 5000;
constexpr uint64_t kNoFiresLeaveMs = 6000;
constexpr uint64_t kFireCrewMs = 150000;

constexpr float kHealthyMargin = 0.5f;
constexpr uint64_t kHealthyLeaveMs = 6000;
constexpr float kTreatReach = 2.2f;
constexpr float kTreatBreak = 4.0f;
constexpr float kMedicStop = 1.5f;
constexpr int32_t kMedicWalkMs = 20000;
constexpr uint64_t kMedicFollowMs = 3000;
constexpr int32_t kLookAtMs = 4500;
constexpr uint64_t kTreatMs = 4500;
constexpr uint64_t kMedicMs = 120000;
constexpr float kTreatBlend = 4.0f;


float Distance3(const ServicePoint& a, const ServicePoint& b) { return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z); }

int32_t HandleOf(HostAddr ped) { return ped ? ScriptCommand::PedHandle(ped) : 0; }

// Phase 0 of a firefighter at from: the nearest listed fire that a busy colleague is not
// working. False when there is none.
bool PickFire(const FireList& list, const ServicePoint& from, const FirefighterSlot& other, ServicePoint& target) {
  // A slot keeps its last target after its phase returns to 0, so this point reserves a fire only
  // while the colleague's phase is not 0.
  const ServicePoint taken{other.targetX, other.targetY, other.targetZ};
  bool found = false;
  float best = 0.0f;
  for (uint32_t i = 0; i < list.count; ++i) {
    const ServicePoint& fire = list.fires[i];
    if (other.phase != 0 && Distance3(fire, taken) <= kSharedFireRadius) continue;
    const float d = Distance3(fire, from);
    if (!found || d < best) {
      found = true;
      best = d;
      target = fire;
    }
  }
  return found;
}

// Where a firefighter at from stops to spray target: short of it on his own side. Standing
// right over it he has no side; he steps back east rather than into the flames.
ServicePoint SprayPoint(const ServicePoint& from, const ServicePoint& target) {
  // The vector from the fire to the man, cut to length 1 and stretched to 3.5. From (10, 0) with
  // the fire at (0, 0), it becomes (1, 0) and the stop is (3.5, 0).
  float dx = from.x - target.x;
  float dy = from.y - target.y;
  const float length = std::hypot(dx, dy);
  // Also keeps the division below away from a length of zero.
  if (length < kNearestSide) {
    dx = 1.0f;
    dy = 0.0f;
  } else {
    dx /= length;
    dy /= length;
  }
  return {target.x + dx * kSprayDistance, target.y + dy * kSprayDistance, target.z};
}

// Moves one firefighter through a loop, at most one phase a frame: 0 picks a fire and starts the
// walk, 1 waits until he is in reach or has walked too long and then sprays, 2 waits out the
// spray, puts the fire out and returns to 0. The target is stored in the slot because the fire
// list is rebuilt each frame.
void StepFirefighter(FirefighterSlot& slot, const FirefighterSlot& other, const FireList& list, bool sceneMode,
                     const ServicePoint& centre, uint64_t now) {
  ServicePoint at;
  if (!PedPosition(slot.ped, at)) return;
  const ServicePoint target{slot.targetX, slot.targetY, slot.targetZ};
  switch (slot.phase) {
    case 0: {
      ServicePoint fire;
      if (!PickFire(list, at, other, fire)) {
        // With no listed fire there is nothing to aim at, so in scene mode he works the centre
        // itself; otherwise he stays idle in phase 0.
        if (!sceneMode) return;
        fire = centre;
      }
      const ServicePoint stop = SprayPoint(at, fire);
      GameScript::TaskGoStraightToCoord(slot.ped, stop.x, stop.y, stop.z, kMoveMode, kWalkMs);
      slot.targetX = fire.x;
      slot.targetY = fire.y;
      slot.targetZ = fire.z;
      slot.phase = 1;
      slot.phaseTick = now;
      return;
    }
    case 1:
      if (HorizontalDistance(at, target) > kSprayReach && now - slot.phaseTick <= kWalkGiveUpMs) return;
      GameScript::TaskShootAtCoord(slot.ped, target.x, target.y, target.z + kSprayAbove, kSprayMs);
      slot.phase = 2;
      slot.phaseTick = now;
      return;
    default:
      if (now - slot.phaseTick <= static_cast<uint64_t>(kSprayMs)) return;
      // The spray is only the show; this call puts the fire out. In scene mode the fire's place is
      // unknown, so the whole 45-unit search area is cleared instead of 3 units round the target.
      GameScript::ExtinguishFiresNear(target.x, target.y, target.z, sceneMode ? kFireSearchRadius : kPutOutRadius);
      slot.phase = 0;
      slot.phaseTick = now;
      return;
  }
}

}  // namespace

void ResetCrews() { g_sceneModeLogged = false; }

// Called each frame while the unit is in its working stage. The first call puts the living
// officers in CJ's group; every call then looks for a reason to end, and Leave takes them out of
// the group again.
void PoliceGuard(ServiceUnit& unit, const ServicePoint& caller, uint64_t now) {
  const int32_t officers[2] = {unit.driver, unit.passenger};
  if (!unit.inGroup) {
    const int32_t group = PlayerGroup();
    for (int32_t officer : officers) {
      if (IsAlive(officer)) GameScript::SetGroupMember(group, officer);
    }
    unit.inGroup = true;
    Log::Print("services: the officers are guarding CJ");
  }
  const int32_t player = HandleOf(Host::PlayerPed());
  // Holds the time CJ got into a car, 0 while he is in none. Getting out clears it, so a ride has
  // to last over 4 seconds without a break to end the guard.
  if (player != 0 && GameScript::IsCharInAnyCar(player)) {
    if (unit.playerInCarTick == 0) unit.playerInCarTick = now;
  } else {
    unit.playerInCarTick = 0;
  }
  bool anyAlive = false;
  bool anyNear = false;
  for (int32_t officer : officers) {
    ServicePoint at;
    if (!PedPosition(officer, at)) continue;
    anyAlive = true;
    // One living officer in reach is enough to go on; a dead one is skipped and counts for neither
    // flag.
    anyNear = anyNear || HorizontalDistance(at, caller) <= kGuardReach;
  }
  const char* reason = nullptr;
  // The first match gives the logged reason. With both officers dead anyNear is false too, so this
  // test has to come before the last one.
  if (!anyAlive) {
    reason = "both officers down";
  } else if (now - unit.stageTick > kGuardMs) {
    reason = "time up";
  } else if (unit.playerInCarTick != 0 && now - unit.playerInCarTick > kDroveOffMs) {
    reason = "CJ drove off";
  } else if (!anyNear) {
    reason = "CJ left them behind";
  }
  if (!reason) return;
  Log::Print("services: the officers stop guarding CJ - %s", reason);
  Leave(unit);
}

// Gives two answers that can differ: out holds the fires read one by one from the fire array, at
// most FireCount of them, while the return value is the game's own count for the same sphere.
// FireCrew compares the two.
int32_t FiresNear(const ServicePoint& centre, float radius, FireList& out) {
  out.count = 0;
  for (uint32_t i = 0; i < HostOffset::FireCount; ++i) {
    ServicePoint fire;
    if (!Host::BurningFire(i, fire.x, fire.y, fire.z) || Distance3(fire, centre) > radius) continue;
    out.fires[out.count++] = fire;
  }
  return GameScript::CountFiresNear(centre.x, centre.y, centre.z, radius);
}

// The scene is centred on the unit's vehicle, or on the driver when the vehicle is gone, and not
// on CJ, who may walk away. With neither position left the crew is sent off.
void FireCrew(ServiceUnit& unit, uint64_t now) {
  ServicePoint centre;
  if (!VehiclePosition(unit.vehicle, centre) && !PedPosition(unit.driver, centre)) {
    Leave(unit);
    return;
  }
  // Room for the whole fire array on the stack rather than the heap: this runs every frame.
  FireList list;
  const int32_t counted = FiresNear(centre, kFireSearchRadius, list);
  const bool sceneMode = list.count == 0 && counted > 0;
  if (sceneMode && !g_sceneModeLogged) {
    g_sceneModeLogged = true;
    Log::Print("services: the game counts %d fires but its fire list shows none - working the scene", counted);
  }
  // Stepped one after the other on purpose: the second sees the target the first took in this same
  // frame, so PickFire keeps them off the same fire.
  for (int i = 0; i < 2; ++i) {
    FirefighterSlot& slot = unit.firefighters[i];
    if (IsAlive(slot.ped)) StepFirefighter(slot, unit.firefighters[1 - i], list, sceneMode, centre, now);
  }
  // A fire can vanish from the list while someone is still walking or spraying, so the scene
  // counts as finished only once both slots are back in phase 0.
  const bool busy = unit.firefighters[0].phase != 0 || unit.firefighters[1].phase != 0;
  if (!busy && list.count == 0 && !sceneMode) {
    if (unit.noFiresTick == 0) {
      unit.noFiresTick = now;
      for (const FirefighterSlot& slot : unit.firefighters) {
        if (IsAlive(slot.ped)) GameScript::TaskLookAbout(slot.ped, kLookAboutMs);
      }
      Log::Print("services: no fires left near the scene");
    }
  } else {
    // A fire seen again (or still being fought) starts the wait over once it is out.
    unit.noFiresTick = 0;
  }
  if ((unit.noFiresTick != 0 && now - unit.noFiresTick > kNoFiresLeaveMs) || now - unit.stageTick > kFireCrewMs) {
    Leave(unit);
  }
}

// Heals CJ over 4.5 seconds while he stays near. The driver is the medic, or the passenger once
// the driver is dead. Until treatment starts the medic follows CJ; a CJ already within half a
// point of full health is left after 6 seconds.
void Paramedic(ServiceUnit& unit, const ServicePoint& caller, uint64_t now) {
  const HostAddr ped = Host::PlayerPed();
  const int32_t player = HandleOf(ped);
  const bool driverAlive = IsAlive(unit.driver);
  const int32_t medic = driverAlive ? unit.driver : unit.passenger;
  const int32_t second = driverAlive ? unit.passenger : unit.driver;
  ServicePoint at;
  if (player == 0 || !PedPosition(medic, at)) {
    Leave(unit);
    return;
  }
  const float d = HorizontalDistance(at, caller);
  const float health = Host::PedHealth(ped);
  const float most = Host::PedMaxHealth(ped);
  if (!unit.busy) {
    if (health >= most - kHealthyMargin) {
      // busyTick has two uses, told apart by busy: here it marks when CJ was first found healthy,
      // and during treatment it marks the start. It is therefore set to 0 whenever one use ends
      // without the other beginning.
      if (unit.busyTick == 0) {
        unit.busyTick = now;
        GameScript::TaskLookAbout(medic, kLookAboutMs);
        Log::Print("services: CJ needs no treatment");
      } else if (now - unit.busyTick > kHealthyLeaveMs) {
        Leave(unit);
      }
      return;
    }
    unit.busyTick = 0;
    // Treatment starts within 2.2 units but breaks only beyond 4, so a small step by CJ does not
    // switch it on and off.
    if (d <= kTreatReach && GameScript::IsCharOnFoot(player)) {
      GameScript::TaskTurnCharToFaceChar(medic, player);
      GameScript::TaskPlayAnim(medic, "IDLE_chat", "ped", kTreatBlend, true);
      if (IsAlive(second)) GameScript::TaskLookAtChar(second, player, kLookAtMs);
      unit.busy = 1;
      unit.busyTick = now;
      unit.startHealth = health;
      Log::Print("services: the paramedic is treating CJ (%.0f of %.0f)", health, most);
    } else if (now - unit.followTick > kMedicFollowMs) {
      GameScript::TaskGotoChar(medic, player, kMedicWalkMs, kMedicStop);
      unit.followTick = now;
    }
  } else if (d > kTreatBreak) {
    // Health already given stays. Coming back in reach starts a full new 4.5 seconds from the
    // health CJ has then.
    GameScript::ClearCharTasks(medic);
    unit.busy = 0;
    unit.busyTick = 0;
  } else {
    // Share of the treatment done, capped at 1. From 40 of 100 health, 2250 ms in, p is 0.5 and
    // healed is 40 + 60 * 0.5 = 70.
    const float p = std::min(static_cast<float>(now - unit.busyTick) / static_cast<float>(kTreatMs), 1.0f);
    if (p >= 1.0f) {
      Host::SetHealth(ped, most);
      GameScript::ClearCharTasks(medic);
      Log::Print("services: CJ treated");
      Leave(unit);
      return;
    }
    // Health that rose by itself meanwhile is kept.
    const float healed = unit.startHealth + (most - unit.startHealth) * p;
    if (healed > health) Host::SetHealth(ped, healed);
  }
  if (unit.stage == 2 && now - unit.stageTick > kMedicMs) Leave(unit);
}

}  // namespace ServiceDispatcher
