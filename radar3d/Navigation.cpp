// Index
//   [SECTION] The state, its lock and its clock
//   [SECTION] Route lists
//   [SECTION] The ribbon target and the route
//   [SECTION] Arrival
//   [SECTION] The objective point
//   [SECTION] The player's waypoint
//   [SECTION] The player
#include "radar3d/Navigation.h"

#include <cmath>

#include "host/GameState.h"
#include "host/Log.h"
#include "host/Platform.h"
#include "radar3d/MapsSetup.h"

namespace radar3d {
namespace {

// Squared 2D distances the destinations are compared against.
constexpr float kNearSq = 625.0f;       // 25 units: the same destination sent again
constexpr float kMarkerNearSq = 14400;  // 120 units: a waypoint left on a destination
constexpr float kArrivalBase = 25.0f;
constexpr float kArrivalGapLimit = 150.0f;
constexpr uint32_t kRefusalExpiryMs = 5000;
constexpr uint32_t kObjectiveFreshMs = 4000;

std::atomic<TickSource> g_clock{nullptr};
std::atomic<ObjectiveSource> g_objectiveSource{nullptr};

// Two positions within 2 units in x and in y are one destination.
bool SamePosition(float ax, float ay, float bx, float by) {
  return std::fabs(ax - bx) < 2.0f && std::fabs(ay - by) < 2.0f;
}

const char* KindName(int32_t kind) { return kind == RouteKindMission ? "mission" : "gps"; }

int32_t KindIndex(int32_t kind) { return kind == RouteKindMission ? 1 : 0; }

// Caller holds the lock.
void DropRouteLocked(NavigationState& s) {
  s.route.reset();
  s.ribbonDrawn = false;
  s.lastStart = 0;
  s.routeGeneration.fetch_add(1);
}

Destination ReadDestination(const Destination NavigationState::*which) {
  NavigationGuard guard;
  return NavigationState::Get().*which;
}

void SetDestination(int32_t kind, float x, float y, int32_t source) {
  {
    NavigationGuard guard;
    NavigationState& s = NavigationState::Get();
    (kind == RouteKindMission ? s.mission : s.gps) = Destination{x, y, true, source, kind};
  }
  ChooseRibbonTarget();
}

// A list or waypoint naming a destination reached a moment ago keeps it refused.
bool RefreshRefusalNear(int32_t kind, float x, float y) {
  Refusal& refusal = NavigationState::Get().refusal[KindIndex(kind)];
  if (!refusal.refused || DistanceSq(x, y, refusal.x, refusal.y) > kNearSq) return false;
  refusal.stamp = NavigationNow();
  return true;
}

void Refuse(int32_t kind, float x, float y) {
  NavigationState::Get().refusal[KindIndex(kind)] = Refusal{x, y, true, NavigationNow()};
}

void ClearRefusal(int32_t kind) { NavigationState::Get().refusal[KindIndex(kind)] = Refusal{}; }

}  // namespace

// [SECTION] The state, its lock and its clock

NavigationState& NavigationState::Get() {
  static NavigationState state;
  return state;
}

NavigationGuard::NavigationGuard() { Platform::EnterCriticalSection(NavigationLock()); }

NavigationGuard::~NavigationGuard() { Platform::LeaveCriticalSection(NavigationLock()); }

void SetNavigationClock(TickSource clock) { g_clock.store(clock); }

uint32_t NavigationNow() {
  const TickSource clock = g_clock.load();
  return clock ? clock() : Platform::TickCount();
}

void SetObjectiveSource(ObjectiveSource source) { g_objectiveSource.store(source); }

// [SECTION] Route lists

PendingRoutes& PendingRoutes::Get() {
  static PendingRoutes queues;
  return queues;
}

void PendingRoutes::Push(int32_t kind, std::vector<float> list) {
  PendingRoutes& q = Get();
  std::lock_guard<std::mutex> guard(q.lock);
  std::vector<std::vector<float>>& queue = kind == RouteKindMission ? q.mission : q.gps;
  if (queue.size() >= kMaxLists) queue.erase(queue.begin(), queue.end() - (kMaxLists - 1));
  queue.push_back(std::move(list));
}

void TakePendingRoutes() {
  // Empty vectors: a tick with nothing queued allocates nothing.
  std::vector<std::vector<float>> gps, mission;
  {
    PendingRoutes& q = PendingRoutes::Get();
    std::lock_guard<std::mutex> guard(q.lock);
    gps.swap(q.gps);
    mission.swap(q.mission);
  }
  for (const std::vector<float>& list : gps) TakeGpsRoute(list.data(), list.size());
  for (const std::vector<float>& list : mission) {
    const size_t n = list.size();
    if (n >= 3) {
      const float x = list[n - 3], y = list[n - 2];
      if (RefreshRefusalNear(RouteKindMission, x, y)) continue;
      ClearRefusal(RouteKindMission);
      const Destination current = ReadDestination(&NavigationState::mission);
      if (current.active && SamePosition(current.x, current.y, x, y)) continue;
      SetDestination(RouteKindMission, x, y, SourceRouteList);
      Log::Print("radar3d: mission objective %.1f, %.1f from server", static_cast<double>(x), static_cast<double>(y));
    } else {
      ClearRefusal(RouteKindMission);
      const Destination current = ReadDestination(&NavigationState::mission);
      if (!current.active || current.source != SourceRouteList) continue;
      ClearDestination(RouteKindMission);
      Log::Print("radar3d: mission objective cleared");
    }
  }
}

void TakeGpsRoute(const float* list, size_t count) {
  NavigationState& s = NavigationState::Get();
  if (list && count >= 3) {
    const float x = list[count - 3], y = list[count - 2];
    if (RefreshRefusalNear(RouteKindGps, x, y)) return;
    ClearRefusal(RouteKindGps);
    const Destination gps = ReadDestination(&NavigationState::gps);
    if (gps.active && gps.source == SourceRouteList && SamePosition(gps.x, gps.y, x, y)) return;
    SetDestination(RouteKindGps, x, y, SourceRouteList);
    Log::Print("radar3d: gps destination %.1f, %.1f from server", static_cast<double>(x), static_cast<double>(y));
    return;
  }

  // A cancel only withdraws what a list set.
  ClearRefusal(RouteKindGps);
  if (ReadDestination(&NavigationState::gps).source != SourceRouteList) return;
  const int32_t handle = Host::MapWaypointHandle();
  MapMarker& marker = s.marker;
  const bool waypointStands = marker.noted && handle != 0 && handle == marker.ours;
  if (!waypointStands) {
    marker.noted = false;
    marker.ours = 0;
  }
  marker.lastSeen = handle;
  // The next look at the waypoint finds the record empty and restores the waypoint.
  ClearDestination(RouteKindGps);
  Log::Print("radar3d: gps destination cancelled; %s",
             waypointStands ? "the player's own waypoint stands" : "marker and route cleared");
}

// [SECTION] The ribbon target and the route

void ChooseRibbonTarget() {
  Destination target;
  {
    NavigationGuard guard;
    NavigationState& s = NavigationState::Get();
    const Destination& src = s.mission.active ? s.mission : s.gps;
    if (src.active == s.ribbon.active && src.kind == s.ribbon.kind &&
        SamePosition(src.x, src.y, s.ribbon.x, s.ribbon.y)) {
      s.ribbon.source = src.source;
      return;
    }
    s.ribbon = src;
    s.failures.store(0);
    s.settle = 0;
    s.noRoad = false;
    DropRouteLocked(s);
    target = s.ribbon;
  }
  if (target.active) {
    Log::Print("radar3d: the ribbon now leads to the %s destination %.1f, %.1f", KindName(target.kind),
               static_cast<double>(target.x), static_cast<double>(target.y));
  } else {
    Log::Print("radar3d: no destination left; the ribbon is down");
  }
}

void ClearDestination(int32_t kind) {
  {
    NavigationGuard guard;
    NavigationState& s = NavigationState::Get();
    // Whole, source included: a waypoint that stood under a list's destination is restored
    // only into a record nothing holds.
    Destination& record = kind == RouteKindMission ? s.mission : s.gps;
    record = Destination{};
    record.kind = kind == RouteKindMission ? RouteKindMission : RouteKindGps;
  }
  ChooseRibbonTarget();
}

void DropRoute() {
  NavigationGuard guard;
  DropRouteLocked(NavigationState::Get());
}

bool DropRouteOfOtherSettings(uint32_t settingsGeneration) {
  NavigationGuard guard;
  NavigationState& s = NavigationState::Get();
  if (!s.route || s.route->settingsGeneration == settingsGeneration) return false;
  DropRouteLocked(s);
  return true;
}

// [SECTION] Arrival

void ArrivalTick(float px, float py) {
  NavigationState& s = NavigationState::Get();
  const uint32_t now = NavigationNow();
  for (int32_t kind : {RouteKindGps, RouteKindMission}) {
    Refusal& refusal = s.refusal[KindIndex(kind)];
    if (refusal.refused && now - refusal.stamp >= kRefusalExpiryMs) {
      refusal = Refusal{};
      Log::Print("radar3d: nothing has asked for the last %s destination in %u seconds; it may be set again",
                 KindName(kind), kRefusalExpiryMs / 1000);
    }
  }

  Destination destinations[2];
  float gaps[2] = {0, 0};
  {
    NavigationGuard guard;
    destinations[0] = s.gps;
    destinations[1] = s.mission;
    for (int i = 0; i < 2; ++i) {
      if (s.route && s.ribbon.active && s.ribbon.kind == destinations[i].kind) gaps[i] = s.route->gap;
    }
  }
  for (int i = 0; i < 2; ++i) {
    const Destination& d = destinations[i];
    if (!d.active) continue;
    // Off the road the route ends short of the destination: the player has arrived once
    // at the road's end, up to 150 units away.
    const float radius = std::min(kArrivalGapLimit, gaps[i]) + kArrivalBase;
    if (radius * radius < DistanceSq(d.x, d.y, px, py)) continue;
    Refuse(d.kind, d.x, d.y);
    ClearDestination(d.kind);
    Log::Print("radar3d: %s destination reached, navigation ended", KindName(d.kind));
  }
}

// [SECTION] The objective point

void TrackObjectiveBlip() {
  NavigationState& s = NavigationState::Get();
  float point[2] = {0, 0};
  uint32_t age = 0;
  int32_t colour = 0;
  const ObjectiveSource source = g_objectiveSource.load();
  const bool read = source ? source(point, age, colour) : Host::ReadStampedPoint(point, age, colour);
  const bool fresh = read && age <= kObjectiveFreshMs;
  if (fresh && colour != 0) {
    const uint32_t opaque = static_cast<uint32_t>(colour) | 0xFF000000u;
    // The ribbon is built in the objective's colour: a new colour builds it again.
    if (s.objectiveColour.exchange(opaque) != opaque) DropRoute();
  }

  const Destination mission = ReadDestination(&NavigationState::mission);
  if (mission.active && mission.source == SourceRouteList) return;  // a list's mission wins
  const bool ours = mission.active && mission.source == SourceObjective;
  if (!fresh) {
    if (ours) {
      ClearDestination(RouteKindMission);
      Log::Print("radar3d: objective marker gone; the mission ribbon is down");
    }
    return;
  }
  const float x = point[0], y = point[1];
  if (!IsFiniteFloat(x) || !IsFiniteFloat(y)) return;
  if (RefreshRefusalNear(RouteKindMission, x, y)) return;
  if (mission.active && SamePosition(mission.x, mission.y, x, y)) return;
  SetDestination(RouteKindMission, x, y, SourceObjective);
  Log::Print("radar3d: objective marker at %.1f, %.1f taken as the mission destination", static_cast<double>(x),
             static_cast<double>(y));
}

// [SECTION] The player's waypoint

void TrackMapMarker() {
  NavigationState& s = NavigationState::Get();
  MapMarker& marker = s.marker;
  Refusal& refusal = s.refusal[0];
  const int32_t handle = Host::MapWaypointHandle();
  const Destination gps = ReadDestination(&NavigationState::gps);

  // A waypoint left on a reached destination keeps it refused.
  if (refusal.refused && marker.noted && DistanceSq(marker.x, marker.y, refusal.x, refusal.y) <= kMarkerNearSq) {
    refusal.stamp = NavigationNow();
  }

  if (handle != marker.lastSeen) {
    const bool seenBefore = marker.lastSeen != 0;
    if (handle == 0) {
      marker.lastSeen = 0;
      const bool near =
          gps.active && marker.noted && DistanceSq(gps.x, gps.y, marker.x, marker.y) <= kMarkerNearSq;
      const bool own = gps.active && gps.source == SourceMapMarker;
      marker.noted = false;
      marker.ours = 0;
      if (seenBefore && (own || near)) {
        Refuse(RouteKindGps, gps.x, gps.y);
        ClearDestination(RouteKindGps);
        Log::Print("radar3d: map marker cleared at %.1f, %.1f - navigation ended and re-sends of it refused",
                   static_cast<double>(gps.x), static_cast<double>(gps.y));
      } else {
        Log::Print("radar3d: map marker cleared; navigation is elsewhere and stands");
      }
      return;
    }
    float x = 0, y = 0;
    // Not seen until it reads whole: the game may be half-way through placing it, and a
    // handle taken with no position would lose the waypoint until the player set another.
    if (!Host::MapWaypointXY(x, y)) return;
    marker.lastSeen = handle;
    marker.x = x;
    marker.y = y;
    marker.noted = true;
    marker.ours = handle;
    ClearRefusal(RouteKindGps);
    if (gps.active && gps.source == SourceRouteList && DistanceSq(gps.x, gps.y, x, y) > kNearSq) {
      Log::Print("radar3d: map marker at %.1f, %.1f noted; the server's destination keeps navigation",
                 static_cast<double>(x), static_cast<double>(y));
      return;
    }
    SetDestination(RouteKindGps, x, y, SourceMapMarker);
    Log::Print("radar3d: map marker set at %.1f, %.1f", static_cast<double>(x), static_cast<double>(y));
    return;
  }

  // The same waypoint still stands: take it again once nothing else holds the GPS record.
  if (handle == 0 || handle != marker.ours || !marker.noted) return;
  if (refusal.refused && DistanceSq(marker.x, marker.y, refusal.x, refusal.y) <= kNearSq) return;
  if (gps.source != SourceNone) return;
  SetDestination(RouteKindGps, marker.x, marker.y, SourceMapMarker);
  Log::Print("radar3d: restoring the map marker at %.1f, %.1f", static_cast<double>(marker.x),
             static_cast<double>(marker.y));
}

// [SECTION] The player

bool PlayerPosition(float& x, float& y) { return Host::PlayerEntityXY(x, y); }

}  // namespace radar3d
