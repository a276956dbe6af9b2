// The Animations page's playback panel: how a played animation ends (once, looping, holding
// its last frame), Play, Pause or Resume, Restart, Stop, the clip's position with its first
// and last frame, and the speed. It only reports what the player did; the page acts on it.
#pragma once

// What the panel shows and what its controls change.
struct PlaybackPanelState {
  int playMode = 0;  // 0 "Play once", 1 "Loop full clip", 2 "Hold last frame"
  bool active = false;
  bool paused = false;
  float currentTime = 0.0f;  // seconds
  float totalTime = 0.0f;    // seconds
  float speed = 1.0f;        // written by the speed slider
  float position = 0.0f;     // 0 to 1: written by the position slider and the frame buttons
};

enum class PlaybackAction : int { None = 0, Play = 1, Stop = 2, PauseOrResume = 3, Restart = 4, Seek = 5, Speed = 6 };

namespace PlaybackPanel {

// Draws the panel; the last control used in this frame wins.
PlaybackAction Draw(PlaybackPanelState& state);

}  // namespace PlaybackPanel
