#include "radar3d/NavigationExports.h"

#include <algorithm>
#include <vector>

#include "host/GameState.h"
#include "host/Log.h"
#include "radar3d/Navigation.h"
#include "radar3d/RadarConfig.h"
#include "radar3d/RouteProgress.h"

namespace {

// Checks the caller's list and queues only what navigation reads of it: its last point, or
// nothing for a cancel. Nothing is sized by the caller's count, so a wild count costs no
// allocation, and nothing thrown here reaches the caller.
void QueueRoute(int32_t kind, const float* xyz, int32_t count) {
  if (count < 0 || count % 3 != 0 || (count > 0 && !xyz)) return;
  for (int32_t i = 0; i < count; ++i) {
    if (!IsFiniteFloat(xyz[i])) return;
  }
  try {
    std::vector<float> list;
    if (count > 0) list.assign(xyz + count - 3, xyz + count);
    radar3d::PendingRoutes::Push(kind, std::move(list));
  } catch (...) {
    // Out of memory: the list is lost, as an invalid one would be.
  }
}

}  // namespace

extern "C" {

void HoltmereRadar3DSetGpsRoute(const float* xyz, int32_t count) { QueueRoute(radar3d::RouteKindGps, xyz, count); }

void HoltmereRadar3DSetMissionRoute(const float* xyz, int32_t count) {
  QueueRoute(radar3d::RouteKindMission, xyz, count);
}

void HoltmereRadar3DTickNavigation() {
  try {
    RadarConfig::Current();  // looks at the file when due
    if (radar3d::DropRouteOfOtherSettings(RadarConfig::Generation())) {
      Log::Print("radar3d: settings changed; rebuilding the route ribbon");
    }
    radar3d::TakePendingRoutes();
    radar3d::TrackObjectiveBlip();
    radar3d::TrackMapMarker();
    float x = 0, y = 0;
    if (radar3d::PlayerPosition(x, y)) radar3d::ArrivalTick(x, y);
  } catch (...) {
    Log::Print("radar3d: navigation tick failed (out of memory?) - trying again next tick");
  }
}

float HoltmereRadar3DGetRouteRemaining() {
  radar3d::RouteGeometryRef route;
  {
    radar3d::NavigationGuard guard;
    route = radar3d::NavigationState::Get().route;
  }
  if (!route) return -1.0f;
  const radar3d::RouteProgress& progress = radar3d::RouteProgress::Get();
  const float travelled = progress.valid && progress.serial == route->serial ? progress.arc : 0.0f;
  return std::max(route->length - travelled + route->gap, 0.0f);
}

int32_t HoltmereRadar3DHasGpsRoute() {
  radar3d::NavigationGuard guard;
  const radar3d::NavigationState& s = radar3d::NavigationState::Get();
  return s.route || s.ribbon.active ? 1 : 0;
}

int32_t HoltmereRadar3DOwnsNavigation() { return radar3d::NavigationState::Get().ownsNavigation.load() ? 1 : 0; }

}  // extern "C"
