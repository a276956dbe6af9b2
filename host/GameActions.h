// What the phone asks of the game by calling its own routines: streaming a model in, the
// radio, and subtitles. Like the reads of host/GameState.h, each one does nothing (and
// answers false or 0) until the executable check has passed. Game's main thread only.
#pragma once

#include <cstdint>

namespace Host {

// Asks the streaming system for model, kept in memory, and loads it before returning.
void StreamModelNow(int32_t model);

// The game's own radio, through its audio engine.
void StartRadio(int32_t station);
// The radio of the vehicle CJ sits in tunes in to station.
void RetuneRadio(int32_t station);
void StopRadio();
bool IsRadioOn();
int32_t RadioStation();

// Shows text as a subtitle for ms milliseconds, in place of the one up. The game keeps the
// pointer, not a copy: text must stay as it is while the subtitle is shown.
void ShowSubtitle(const char* text, uint32_t ms);

}  // namespace Host
