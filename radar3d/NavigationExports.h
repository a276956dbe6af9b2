// The navigation exports other modules call: they hand over GPS and mission routes, tick
// navigation on the game's render thread and ask about the route. Plain C, cdecl, names
// undecorated (the .def file lists them). No exception leaves them.
#pragma once

#include <cstdint>

extern "C" {

// xyz: count floats, x, y, z per point; only the last point is the destination, and a
// count of 0 cancels the destination an earlier list set. Invalid lists are ignored. Any
// thread: the lists wait for the next tick.
void HoltmereRadar3DSetGpsRoute(const float* xyz, int32_t count);
void HoltmereRadar3DSetMissionRoute(const float* xyz, int32_t count);
// Takes the waiting lists, follows the objective point and the player's waypoint and ends
// navigation where the player arrived; drops a route drawn under settings since edited.
void HoltmereRadar3DTickNavigation();
// World units left: along the road from the player's place on the route, plus the straight
// gap from the road's end to the destination; -1 without a route.
float HoltmereRadar3DGetRouteRemaining();
// 1 when a route or an active ribbon target exists.
int32_t HoltmereRadar3DHasGpsRoute();
// 1 when the radar drives navigation itself, which it never does here: callers tick it.
int32_t HoltmereRadar3DOwnsNavigation();

}
