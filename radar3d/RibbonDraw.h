// The route ribbon in a capture picture: a short curved connector from the player to the
// route some way ahead (leaving along the player's heading, arriving along the route, fading
// in over its first 20 units), then the route's own outline and ribbon strips up to 600
// units of arc beyond the player. Drawn on the radar's own device inside the capture's
// scene, between the opaque and the translucent map geometry, from where MatchRoute last
// put the player (radar3d/RouteProgress.h).
//
// Threads: the game's render thread only.
#pragma once

#include <cstdint>

#include "radar3d/RouteGeometry.h"

namespace radar3d {

constexpr int kConnectorPoints = 41;
constexpr float kLookAheadShortest = 60.0f, kLookAheadLongest = 220.0f;
constexpr float kRouteDrawn = 600.0f;  // units of arc drawn beyond the player
constexpr float kConnectorFade = 20.0f;

// How far along the route the connector joins it for a player that far off the route:
// 1.5 times the distance, within 60..220.
float LookAhead(float offRoute);

// The connector's points, from the player (0.5 above his z) to the route point at arc +
// delta: a cubic Hermite curve whose offset from the route shrinks to nothing.
struct ConnectorCurve {
  Point3 points[kConnectorPoints];
};
ConnectorCurve Connector(const RouteGeometry& route, float x, float y, float z, float heading, float delta);

// Draws the connector and the strips; sets the navigation state's ribbon-drawn flag when a
// strip was drawn, clears it otherwise.
void DrawRibbon(const RouteGeometry* route, float x, float y, float z, float heading);

}  // namespace radar3d
