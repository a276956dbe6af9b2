/*
 * Pokes a seven-byte load into the simulated code, three opcode bytes and then the table's
 * address, and copies the colours in from the table's start.
 */
#include "sim/SimCarColours.h"

#include <cstring>

namespace sim {

void PlaceVehicleColourTable(SimGame& game, const std::vector<std::array<uint8_t, 4>>& entries, HostAddr table) {
  uint8_t load[7];
  std::memcpy(load, HostAddress::VehicleColourLoadOpcode, 3);
  std::memcpy(load + 3, &table, 4);
  game.PokeBytes(HostAddress::VehicleColourLoad, load, sizeof load);
  for (size_t i = 0; i < entries.size(); ++i) {
    game.PokeBytes(table + static_cast<HostAddr>(4 * i), entries[i].data(), 4);
  }
}

}  // namespace sim
