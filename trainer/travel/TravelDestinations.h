// Every named place of the installed map as a travel destination: the cities ("City: "
// and the city's name) and the districts and landmarks under their in-game names, prefixed
// with their city. Built from the game's own zone files, so maps that other modifications
// change are offered too.
#pragma once

#include <string>
#include <vector>

#include "trainer/travel/ZoneFiles.h"

struct TravelDestination {
  std::string name;  // what the player sees, and the label of its travel action
  float x, y, z;     // the travel target
  ZoneRecord zone;   // where the ground search may look for another spot
};

namespace TravelDestinations {

// Builds the list once, from the game's files; later calls change nothing. Main thread
// only, once the game has its texts (the trainer's first tick with a player).
void Build();

// The list, sorted by name; empty until Build has run, or when the game lists no zones.
const std::vector<TravelDestination>& List();

// The destinations the zones make, named through the game's text table and sorted by name
// (equal names keep the order the zones gave them).
std::vector<TravelDestination> FromZones(const std::vector<ZoneRecord>& zones);

}  // namespace TravelDestinations
