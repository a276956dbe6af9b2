// Index
//   [SECTION] What a search runs on
//   [SECTION] Deciding to search
//   [SECTION] The search thread
#include "radar3d/RouteSearch.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <new>

#include "host/Log.h"
#include "host/Platform.h"
#include "radar3d/Navigation.h"
#include "radar3d/RoadGraph.h"
#include "radar3d/RouteProgress.h"

namespace radar3d {
namespace {

// [SECTION] What a search runs on

constexpr float kFollowDistance = 30.0f;     // off the route by no more than this: following it
constexpr uint32_t kSettleMs = 900;          // off the route this long before searching again
constexpr float kNoRoadMoveSq = 250000.0f;   // 500 units from the last start lift a no-road verdict
constexpr float kFailureResetSq = 2500.0f;   // 50 units from the last start forgive the failures
constexpr uint32_t kBackOffBaseMs = 400;
constexpr int32_t kBackOffDoublings = 5;
constexpr int32_t kLoggedFailures = 3;       // the no-path line, then silence
constexpr float kShortGapKept = 150.0f;

std::atomic<ThreadStarter> g_starter{nullptr};
std::atomic<RouteBuilder> g_builder{nullptr};

// The request on its way to the thread that runs it. One search at a time (running), so
// one place is enough; the platform's threads take no argument.
std::mutex g_handoffLock;
std::unique_ptr<RouteRequest> g_handoff;

uint32_t RunHandedOverSearch() {
  std::unique_ptr<RouteRequest> request;
  {
    std::lock_guard<std::mutex> guard(g_handoffLock);
    request = std::move(g_handoff);
  }
  if (request) RouteSearchThread(std::move(request));
  return 0;
}

RouteGeometryRef Build(const std::vector<float>& path, const RouteRequest& r) {
  const RouteBuilder builder = g_builder.load();
  const uint32_t colour = NavigationState::Get().objectiveColour.load();
  if (builder) return builder(path, r.toX, r.toY, r.kind, colour);
  return BuildRouteGeometry(path, r.toX, r.toY, r.kind, colour);
}

}  // namespace

void SetRouteSearchStarter(ThreadStarter starter) { g_starter.store(starter); }

void SetRouteBuilder(RouteBuilder builder) { g_builder.store(builder); }

// [SECTION] Deciding to search

void StartRouteSearch(float px, float py) {
  NavigationState& s = NavigationState::Get();
  RouteGeometryRef route;
  bool noRoad = false;
  float lastX = 0, lastY = 0;
  {
    NavigationGuard guard;
    if (!s.ribbon.active) return;
    route = s.route;
    noRoad = s.noRoad;
    lastX = s.lastX;
    lastY = s.lastY;
  }
  if (!RoadGraph::Get().IsReady() || s.running.load()) return;

  if (noRoad) {
    if (DistanceSq(px, py, lastX, lastY) < kNoRoadMoveSq) return;
    NavigationGuard guard;
    s.noRoad = false;
  }
  if (route) {
    const RouteProgress& progress = RouteProgress::Get();
    if (progress.serial != route->serial) return;  // not matched yet
    if (progress.valid && !(progress.offRoute > kFollowDistance)) {
      NavigationGuard guard;
      s.settle = 0;
      return;
    }
  }

  const uint32_t now = NavigationNow();
  auto request = std::unique_ptr<RouteRequest>(new (std::nothrow) RouteRequest);
  {
    NavigationGuard guard;
    if (route) {
      // Off the route: a moment's wait, for a player who only cut a corner.
      if (s.settle == 0) {
        s.settle = now;
        return;
      }
      if (now - s.settle < kSettleMs) return;
    }
    s.settle = 0;
    if (s.failures.load() != 0 && DistanceSq(px, py, s.lastX, s.lastY) > kFailureResetSq) s.failures.store(0);
    const int32_t doublings = std::min(s.failures.load(), kBackOffDoublings);
    const uint32_t wait = kBackOffBaseMs << doublings;
    if (s.lastStart != 0 && now - s.lastStart < wait) return;
    s.lastStart = now;
    s.lastX = px;
    s.lastY = py;
    if (request) *request = RouteRequest{px, py, s.ribbon.x, s.ribbon.y, s.ribbon.kind, s.routeGeneration.load()};
  }

  s.running.store(true);
  bool started = false;
  if (request) {
    {
      std::lock_guard<std::mutex> guard(g_handoffLock);
      g_handoff = std::move(request);
    }
    const ThreadStarter starter = g_starter.load();
    started = starter ? starter(RunHandedOverSearch) : Platform::RunThread(RunHandedOverSearch);
  }
  if (!started) {
    {
      std::lock_guard<std::mutex> guard(g_handoffLock);
      g_handoff.reset();
    }
    s.running.store(false);
    Log::Print("radar3d: could not start the route search thread");
  }
}

// [SECTION] The search thread

void RouteSearchThread(std::unique_ptr<RouteRequest> request) {
  const RouteRequest& r = *request;
  NavigationState& s = NavigationState::Get();
  std::vector<float> path;
  RouteGeometryRef geometry;
  bool noRoadVerdict = false;
  try {
    if (RoadGraph::Get().FindPath(r.fromX, r.fromY, r.toX, r.toY, path)) geometry = Build(path, r);
    if (!geometry) {
      if (s.failures.load() < kLoggedFailures) {
        Log::Print("radar3d: no road path from %.1f,%.1f to %.1f,%.1f - still looking", static_cast<double>(r.fromX),
                   static_cast<double>(r.fromY), static_cast<double>(r.toX), static_cast<double>(r.toY));
      }
    } else if (!geometry->reaches) {
      // Roads that end short of the destination still help when they cover most of the
      // way; a ribbon to the road nearest a far destination would lead nowhere.
      const float direct = std::sqrt(DistanceSq(r.fromX, r.fromY, r.toX, r.toY));
      if (geometry->gap <= kShortGapKept || geometry->gap < direct * 0.5f) {
        Log::Print("radar3d: roads stop %.0f short of %.1f,%.1f - drawing the drivable part of the trip",
                   static_cast<double>(geometry->gap), static_cast<double>(r.toX), static_cast<double>(r.toY));
      } else {
        geometry.reset();
        noRoadVerdict = true;
        Log::Print("radar3d: no road goes towards %.1f,%.1f - the destination stands and the dot points at it, but "
                   "a ribbon to the nearest road would not be taking anyone there",
                   static_cast<double>(r.toX), static_cast<double>(r.toY));
      }
    }
  } catch (...) {
    geometry.reset();
    noRoadVerdict = false;
    Log::Print("radar3d: route construction failed; retaining the previous route");
  }

  bool published = false;
  {
    NavigationGuard guard;
    if (r.routeGeneration == s.routeGeneration.load()) {
      if (geometry) {
        s.route = geometry;
        s.noRoad = false;
        s.failures.store(0);
        published = true;
      } else {
        if (noRoadVerdict) s.noRoad = true;
        s.failures.fetch_add(1);
      }
    }
  }
  if (published) {
    Log::Print("radar3d: route ready to %.1f,%.1f (%u points, %.0fm)", static_cast<double>(r.toX),
               static_cast<double>(r.toY), static_cast<unsigned>(geometry->points.size()),
               static_cast<double>(geometry->length));
  }
  s.running.store(false);
}

}  // namespace radar3d
