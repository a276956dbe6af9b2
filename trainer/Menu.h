// The trainer's menu contents: its actions and pages.
#pragma once

namespace Menu {

// The tick's stage "action initialization": builds the action table once a player exists.
void InitActions();

}  // namespace Menu
