// The phone's signal where CJ stands: every frame the grid's loss at his position, made worse
// indoors and in a vehicle, better high up, and disturbed by slowly drifting noise with the
// odd dip, becomes a level (lower is better) and 0 to 5 bars. The bars change only once the
// level is 1.5 past a threshold, so a level hovering on one does not make them flicker.
// The status bar shows the bars; calls, texts and the browser ask HasSignal and Quality.
//
// Levels:   <= 115 | <= 123 | <= 131 | <= 140 | <= 150 | above
// bars:        5   |    4   |    3   |    2   |    1   |   0
#pragma once

#include <cstdint>
#include <random>

struct SignalModel {
  // Where the model reads the time and CJ's position: the game's by default. Tests hand in
  // their own; the random generator below is theirs to seed.
  struct Sources {
    uint64_t (*now)();                               // milliseconds
    bool (*position)(float& x, float& y, float& z);  // false when there is no player to ask
  };

  float level = 100.0f;
  int32_t bars = 5;
  float noise = 0.0f;        // smoothed towards noiseTarget
  float noiseTarget = 0.0f;  // drawn anew at nextNoiseTick
  uint64_t nextNoiseTick = 0;
  uint64_t previousTick = 0;  // of the previous update; 0 before the first
  std::mt19937 random;        // seeded from the tick count when the module loads
  Sources sources;

  SignalModel();

  // The one model; full signal (level 100, 5 bars) until an enabled update with a grid.
  static SignalModel& Get();
  // Full signal, the game's sources, a generator seeded anew: as at load.
  static void Reset();

  // Once per frame on the game's thread; enabled is [Features] Signal. Allocates nothing.
  static void Update(bool enabled);
  static int32_t Bars();
  static bool HasSignal();
  // 0 without bars; else 1 at level 115 and below, falling to 0.05 at 148.25 and beyond.
  static float Quality();

  // The bars a level gives by the thresholds alone, and the bars that follow current when
  // the level moves to level (the thresholds with 1.5 of hysteresis).
  static int32_t BarsForLevel(float level);
  static int32_t NextBars(int32_t current, float level);
};
