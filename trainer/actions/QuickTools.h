// The quick tools: thirteen small commands known by name (repair and flip the vehicle, go
// back, save and recall a location, a loadout and a ride, a random ride, three weather
// presets). Reached from the "Quick tools" actions, the Extras page, and the Vehicles and
// Teleport pages' buttons. Refusals are short messages on the screen.
#pragma once

namespace QuickTools {

// Every tool, in the order of their actions.
constexpr const char* Names[] = {"Repair",       "Flip Upright",   "Save Location", "Recall Location", "Save Loadout",
                                 "Recall Loadout", "Save Ride",    "Recall Ride",   "Random Ride",     "Sunshine",
                                 "Stormy Night", "Beach Day",      "Go Back"};

// Performs the tool of that name; nothing without a player ped or for another name.
void Run(const char* name);

}  // namespace QuickTools

// The trainer's short on-screen notes: text for 1800 ms. The game keeps the pointer: text
// must live for the whole run.
void ShowTrainerMessage(const char* text);
