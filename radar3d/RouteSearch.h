// The road route from the player to the ribbon target. The capture asks at every look
// whether a search is due; settle times, a back-off after failures and a memory of "no
// road goes there" keep the searches few. A search runs on a thread of its own, one at a
// time, and publishes its route only when the ribbon target is still the one it searched
// for.
//
// Without road data (nothing fills the road graph) no search ever starts.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "radar3d/RouteGeometry.h"

namespace radar3d {

// Handed to the search thread, which owns it.
struct RouteRequest {
  float fromX = 0, fromY = 0;
  float toX = 0, toY = 0;
  int32_t kind = RouteKindGps;
  uint32_t routeGeneration = 0;  // when the search started; a later one makes the result stale
};

// How a search thread is started: Platform::RunThread in the product. The procedure takes
// the request over; a starter that returns false must not run it. Tests hold the procedure
// and run it when they choose.
using ThreadStarter = bool (*)(uint32_t (*procedure)());
// What turns a road path into a route: BuildRouteGeometry in the product.
using RouteBuilder = RouteGeometryRef (*)(const std::vector<float>& path, float toX, float toY, int32_t kind,
                                          uint32_t objectiveColour);
// Null restores the product's own.
void SetRouteSearchStarter(ThreadStarter starter);
void SetRouteBuilder(RouteBuilder builder);

// On the game's thread, at every capture: starts a search when one is due.
void StartRouteSearch(float px, float py);

// The search thread's body: finds a road path, builds its route and publishes it.
void RouteSearchThread(std::unique_ptr<RouteRequest> request);

}  // namespace radar3d
