// The calls app's engine: the one active call and its states.
#pragma once

#include "phone/shell/PhoneState.h"

namespace CallsApp {

// Answers the dialled call once it has rung long enough.
void Connect();
// Moves the call to state, with its log line, and restarts the state's timing.
void SetState(CallState state);
// Ends the active call and stops its tone.
void EndCall();

}  // namespace CallsApp
