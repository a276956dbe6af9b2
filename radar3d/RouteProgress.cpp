/*
 * Projects the player onto a stretch of the route's centreline and stores the result in one shared
 * record, whose arc length and position bound the stretch searched on the next call.
 */
#include "radar3d/RouteProgress.h"

#include <algorithm>
#include <cmath>

namespace radar3d {
namespace {

constexpr float kFreshWindow = 60.0f;
constexpr float kWindowBehind = 6.0f;
constexpr float kWindowAhead = 12.0f;

}  // namespace

RouteProgress& RouteProgress::Get() {
  static RouteProgress progress;
  return progress;
}

bool MatchRoute(const RouteGeometry& route, float x, float y) {
  const size_t n = route.points.size();
  if (n < 2 || route.arc.size() != n) return false;
  RouteProgress& p = RouteProgress::Get();

  float windowStart = 0, windowEnd = kFreshWindow;
  const bool fresh = !(p.valid && p.serial == route.serial);
  if (fresh) {
    p.serial = route.serial;
    // Stays false if this match fails, so the next call starts fresh again.
    p.valid = false;
    p.arc = 0;
    p.lastX = x;
    p.lastY = y;
  } else {
    const float moved = std::hypot(x - p.lastX, y - p.lastY);
    windowStart = p.arc - kWindowBehind;
    windowEnd = p.arc + moved + kWindowAhead;
  }

  size_t first = ArcIndex(route.arc, std::max(0.0f, windowStart));
  // Back to the segment holding the window's start: with arcs 0, 5 and 10, a start of 7 gives
  // index 2, then 1.
  if (first > 0) --first;
  size_t last = std::min(ArcIndex(route.arc, std::min(route.length, windowEnd)), n - 1);
  if (last <= first) last = first + 1 < n ? first + 1 : n - 1;

  RouteProjection best;
  NearestOnRoute(route, x, y, first, last, best);
  // Reached when the window's segments are too short to project onto, not because the player is
  // far away.
  if (!best.found && fresh) NearestOnRoute(route, x, y, 0, n - 1, best);
  if (!best.found) return false;

  p.arc = best.arc;
  p.pointX = best.x;
  p.pointY = best.y;
  p.tangentX = best.dirX;
  p.tangentY = best.dirY;
  p.offRoute = std::sqrt(best.distanceSq);
  p.valid = true;
  p.lastX = x;
  p.lastY = y;
  return true;
}

}  // namespace radar3d
