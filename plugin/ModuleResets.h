// Resets of values the modules below the phone hold once a process (the executable's check,
// the tone player's track and folder), for a simulated game that ended: a test that runs in
// the test process puts them back with the phone's state. Each module defines its own.
#pragma once

namespace Host {
// Not checked, no build named: the next check runs as the first did.
void ForgetCheck();
}  // namespace Host

namespace ToneSynth {
// No wave-out device: the one opened went with the game that ended, and the next click opens
// its own.
void Reset();
}  // namespace ToneSynth

namespace TonePlayer {
// Nothing loaded or playing, full volume, no game folder.
void Reset();
}  // namespace TonePlayer
