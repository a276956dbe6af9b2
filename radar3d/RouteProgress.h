// Where the player is along the current route: the arc length travelled, the nearest route
// point, the route's direction there and how far off it the player is. Matched once per
// capture on the game's render thread, read there by the ribbon drawing and the
// remaining-distance export and by the route search when it decides whether the player
// still follows the route. One record, no lock: the game's render thread only.
#pragma once

#include <cstdint>

#include "radar3d/RouteGeometry.h"

namespace radar3d {

struct RouteProgress {
  uint32_t serial = 0;  // the geometry matched last
  bool valid = false;   // the fields below belong to that geometry
  float arc = 0;        // along the route to the nearest point: the distance travelled
  float pointX = 0, pointY = 0;
  float tangentX = 0, tangentY = 1;  // unit direction of the route there
  float offRoute = 0;   // from the player to that point
  float lastX = 0, lastY = 0;  // the player at the last successful match

  static RouteProgress& Get();
};

// Follows the player along route. A new route is matched fresh within its first 60 units;
// after that the search window runs from 6 units behind the last match to 12 units beyond
// it plus the distance moved since, so a player is never matched onto a later pass of a
// route that loops back near itself. False, the record kept, when nothing was found or the
// route is degenerate.
bool MatchRoute(const RouteGeometry& route, float x, float y);

}  // namespace radar3d
