// The trainer's table of named actions (trainer/actions/ActionRegistry.h), filled once.
#pragma once

namespace ActionTable {

// The tick's stage "action initialization": builds the action table once a player exists,
// in a trainer that started.
void Build();

}  // namespace ActionTable
