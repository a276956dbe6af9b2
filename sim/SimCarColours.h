// The game's vehicle colour table in the simulated game: the load instruction whose operand
// names the table, and the table itself.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "sim/SimGame.h"

namespace sim {

// Where the game keeps its table (CVehicleModelInfo's colour table).
constexpr HostAddr VehicleColourTable = 0xB4E480;

// Writes the load at HostAddress::VehicleColourLoad naming table, and the first entries
// of the table (red, green, blue, alpha each); the rest of the table stays as it was.
void PlaceVehicleColourTable(SimGame& game, const std::vector<std::array<uint8_t, 4>>& entries,
                             HostAddr table = VehicleColourTable);

}  // namespace sim
