// The Maps app: a moving 3D map of the world around CJ, drawn by a map provider (the
// standalone radar plug-in when it exports the phone map, else the radar built into this
// module), with CJ's arrow, panning, zoom, "Me" and a 2D/3D switch.
#pragma once

#include "phone/shell/PhoneState.h"

// The map's view: centre, heading, distance and tilt.
struct MapViewState {
  bool operator==(const MapViewState&) const = default;
  bool mapViewReady = false;
  float mapCentre[3] = {};
  float mapHeading = 0.0f;
  float mapDistance = 360.0f;
  bool mapTilted = false;
  bool mapFollow = true;
  float mapTilt = 0.0f;
};
extern MapViewState g_mapView;

namespace MapsApp {

// Every value of the app back to its start, as at load.
void ResetState();

// Screen 17.
void Screen();

}  // namespace MapsApp
