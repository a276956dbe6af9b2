// Where the radar navigates to: one GPS and one mission destination, the ribbon target
// chosen between them (the mission wins), the current route towards it, and the sources
// that set them: route lists other modules hand over (the log calls them the server's), the
// player's waypoint on the pause map, and a stamped objective point.
//
// Everything here runs on the game's thread when another module ticks navigation through
// the exports, except the route lists, which any thread may push, and the route search,
// which publishes from its own thread. One lock (NavigationLock, made ready by the DLL
// entry) guards the records; it is held for short copies only, never nested and never
// while logging or reading the game.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "radar3d/RouteGeometry.h"

namespace radar3d {

enum DestinationSource : int32_t {
  SourceNone = 0,
  SourceMapMarker = 1,  // the player's waypoint on the pause map
  SourceRouteList = 2,  // a list from the route exports
  SourceObjective = 3,  // the stamped objective point
};

struct Destination {
  float x = 0, y = 0;
  bool active = false;
  int32_t source = SourceNone;
  int32_t kind = RouteKindGps;  // RouteKind
};

// A destination just reached: a list or waypoint that keeps naming it is refused until
// nothing has asked for it for a while.
struct Refusal {
  float x = 0, y = 0;
  bool refused = false;
  uint32_t stamp = 0;  // tick of the last time it was asked for
};

// The player's waypoint as last seen.
struct MapMarker {
  float x = 0, y = 0;
  int32_t lastSeen = 0;  // the game's waypoint handle at the last look
  int32_t ours = 0;      // the handle taken as the player's waypoint
  bool noted = false;
};

struct NavigationState {
  // Under NavigationLock.
  Destination gps;      // kind 0
  Destination mission{0, 0, false, SourceNone, RouteKindMission};
  Destination ribbon;   // a copy of mission when it is active, else of gps
  RouteGeometryRef route;
  bool ribbonDrawn = false;  // the ribbon drawing's flag; down whenever the route is dropped
  // Raised (inside the lock) whenever the current route becomes stale; a search started
  // under an older value publishes nothing.
  std::atomic<uint32_t> routeGeneration{1};
  // ARGB of the objective point's ribbon, 0 when none; read by the route-search thread.
  std::atomic<uint32_t> objectiveColour{0};

  // The game's thread only.
  Refusal refusal[2];  // by kind
  MapMarker marker;

  // The route search's, under NavigationLock except the atomics.
  uint32_t lastStart = 0;  // tick of the last start; 0: none
  float lastX = 0, lastY = 0;  // the player at that start
  uint32_t settle = 0;     // start of the wait after leaving the route; 0: not waiting
  std::atomic<int32_t> failures{0};  // searches in a row that published nothing
  std::atomic<bool> running{false};
  bool noRoad = false;     // the last search found that no road leads towards the destination

  // Set by nothing in this plug-in: other modules drive navigation themselves.
  std::atomic<bool> ownsNavigation{false};

  static NavigationState& Get();
};

// Holds NavigationLock for a scope.
class NavigationGuard {
 public:
  NavigationGuard();
  ~NavigationGuard();
  NavigationGuard(const NavigationGuard&) = delete;
  NavigationGuard& operator=(const NavigationGuard&) = delete;
};

// Route lists waiting for the next navigation tick, x, y, z per point, by kind, oldest
// first. At most 8 per kind: a ninth drops the oldest. A mutex of their own, so any thread
// may push.
struct PendingRoutes {
  static constexpr size_t kMaxLists = 8;
  std::mutex lock;
  std::vector<std::vector<float>> gps;
  std::vector<std::vector<float>> mission;

  static PendingRoutes& Get();
  static void Push(int32_t kind, std::vector<float> list);
};

// The ticks and time stamps of navigation and route search: GetTickCount in the product.
using TickSource = uint32_t (*)();
void SetNavigationClock(TickSource clock);
uint32_t NavigationNow();

// Where the objective point comes from: the game's stamped point in the product (which no
// code stores, so it never gives one). A point, its age in ms and its ARGB colour.
using ObjectiveSource = bool (*)(float point[2], uint32_t& ageMs, int32_t& colour);
void SetObjectiveSource(ObjectiveSource source);

// [SECTION] The steps of a navigation tick, in this order
// Takes every queued GPS list, then every mission list, oldest first.
void TakePendingRoutes();
void TakeGpsRoute(const float* list, size_t count);
void TrackObjectiveBlip();
void TrackMapMarker();
// Ends navigation to a destination the player has reached, and lets refusals expire.
void ArrivalTick(float px, float py);

// [SECTION] Destinations and the route
// Recomputes the ribbon target; a new one drops the route and restarts the route search.
void ChooseRibbonTarget();
// Resets the destination of that kind whole (source 0 included), then chooses the target.
void ClearDestination(int32_t kind);
// The route goes: empty, ribbon not drawn, search free to start again, generation raised.
void DropRoute();
// Drops the route when it was built under other settings than these; true when it did.
bool DropRouteOfOtherSettings(uint32_t settingsGeneration);

// The player's vehicle, else the player, from its matrix or, without one, its placement.
// False, with 0 or the unusable values written, when there is none, the executable was
// not recognised or a coordinate is not finite.
bool PlayerPosition(float& x, float& y);

}  // namespace radar3d
