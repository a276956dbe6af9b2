// The animation hotkeys: F5 to F8 play a stored animation or sequence, F9 stops.
#pragma once

namespace AnimationHotkeys {

// Reads "ostrelle-hotkeys.cfg" once, at the trainer's start-up.
void Load();
// The tick's stage "animation update": the keys' edges, then the sequencer's step.
void Poll();

}  // namespace AnimationHotkeys
