// The game-process event: handlers that run once per game frame, after the game's world
// update (CGame::Process), in the order they were added. It is a cooperative call-site
// hook of its own on the main loop's call of CGame::Process, installed when the first
// handler is added. The phone's frame hook, installed later on the same call, chains onto
// it, so one frame runs: the phone's before-callback, CGame::Process, these handlers, the
// phone's after-callback.
//
// Add runs on the loader's thread (the trainer's start-up); the handlers on the game's.
#pragma once

#include <cstdint>

#include "host/CooperativeCallHook.h"

namespace GameProcessEvent {

constexpr uint32_t kMaxHandlers = 4;

// Adds a handler (the same one twice is kept once); the first installs the hook. False
// when the call site cannot be hooked (one log line, in the trainer's words) or no room
// is left; the handler is then not kept.
bool Add(HookCallback handler);

// What the rewritten call reaches.
void Trampoline();

// The site's record as installing left it: for diagnostics and tests, read only.
const CooperativeCallHook::Site& Site();

}  // namespace GameProcessEvent
