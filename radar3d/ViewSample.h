// Where the radar looks this frame: the game's own radar centre, the player's height, the
// range (never beyond 195) and the heading - the player's vehicle's, or on foot the game's
// radar turn. No sample, no capture: without a player, on foot unless the settings' ShowOnFoot
// asks for the radar there, or when something read makes no sense.
//
// Threads: the game's render thread (the radar's exports).
#pragma once

namespace radar3d {

struct ViewSample {
  float x = 0, y = 0;  // the game's radar centre
  float z = 0;         // the player's height
  float range = 0;     // the game's radar range, at most 195
  float heading = 0;   // radians; 0 faces north, positive turns west
};

// Samples the view through the game's reads; false when there is none to capture.
bool SampleView(ViewSample& out);

}  // namespace radar3d
