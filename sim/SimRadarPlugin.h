// The standalone radar plug-in "ostrelle-radar.asi" as another module of the simulated
// process: loaded with both phone-map exports, with the map one only, or with neither. Its
// map is a texture of the game's recording device holding a generated map picture
// (sim/SimMapPicture.h) of the view asked for, kept and handed out again while the size
// stays the same, as the real plug-in does; it remembers every request. While its own set-up
// runs (the time given at loading) it answers no map, as the real one does. Its projection
// places a world point on the last picture (north up, the heading and tilt left aside).
// One per process, like the module; the game's main thread only.
#pragma once

#include <cstdint>
#include <vector>

namespace sim {

class SimGame;

namespace SimRadarPlugin {

enum class Exports { None, MapOnly, Both };

struct Request {
  float x, y, z, heading, tilt, distance;
  int32_t width, height;
};

// Loads the module into game's process with those exports; its map comes once the game's
// clock has run setupMs past now.
void Load(SimGame& game, Exports exports, uint32_t setupMs = 0);
// Every call of the map export, in order: remembered unless told otherwise (a world played
// for minutes remembers none, which would grow with every frame as the plug-in's memory does
// not).
std::vector<Request> Requests();
void KeepRecords(bool keep);
// The map export answers null from now on (the radar's device is lost), or a map again.
void SetAnswersNull(bool answersNull);
// How often the picture was drawn anew (a call with the last request and size is not).
int Renders();

}  // namespace SimRadarPlugin
}  // namespace sim
