// The trainer menu's items as Dear ImGui's test-engine hooks report them, natively: every
// item the last frame added, with its rectangle on the screen and the ID stack it was made
// under, so a test finds an item by the label it was made with (a button, a tab) and can
// move the simulated cursor onto it. Built into the plug-in's native library beside its copy
// of ImGui (see sim/SimMenuBackend.h).
#pragma once

#include <cstdint>

namespace sim::SimMenuItems {

struct Item {
  uint32_t id = 0;
  float left = 0, top = 0, right = 0, bottom = 0;  // screen pixels
  float CentreX() const { return (left + right) / 2; }
  float CentreY() const { return (top + bottom) / 2; }
};

// The item of the last frame made with this label: its own (an invisible button "Player"),
// or the one its ID was pushed for (a button "##action" made under the ID "Save"). False
// when no item of the last frame has it.
bool Find(const char* label, Item& out);
// An item of the last frame made with label (as Find has it; any item for a null label)
// somewhere under the ID pushed for scope: the items of a list's rows, each row made under
// its own name.
bool FindIn(const char* scope, const char* label, Item& out);
// Items the last frame added (0 when it added none).
int Count();

}  // namespace sim::SimMenuItems
