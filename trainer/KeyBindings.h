// The trainer's key bindings: keys that run named actions.
#pragma once

namespace KeyBindings {

// The tick's stage "action binding": runs the action of each bound key just pressed.
void Poll();

}  // namespace KeyBindings
