// The Maps app: a moving 3D map of the world around CJ, drawn by a map provider (the
// standalone radar plug-in when it exports the phone map, else the radar built into this
// module), with CJ's arrow, panning, zoom, "Me" and a 2D/3D switch.
#pragma once

namespace MapsApp {

// Screen 17.
void Screen();

}  // namespace MapsApp
