/*
 * Finds the waypoint's entry in the game's blip table without assuming where the table lies.
 * CounterAddress compares the machine code of the game's blip check with known bytes and takes the
 * table's address from its operands. Find then splits the waypoint's handle into an index (low 16
 * bits) and a counter (high 16 bits), reads that entry and accepts it only if counter, flag,
 * sprite and coordinates all fit. The caller's x and y stay untouched on failure.
 */
#include "trainer/travel/PauseMapWaypoint.h"

#include <cmath>
#include <cstring>

#include "data/LittleEndian.h"
#include "host/GameTravel.h"

namespace PauseMapWaypoint {
namespace {

constexpr float kWorldLimit = 200000.0f;

bool InWorld(float value) { return std::isfinite(value) && std::fabs(value) < kWorldLimit; }

// The counter of the table's first blip, from the check's code; false when the code is not
// the check we know.
bool CounterAddress(const uint8_t (&code)[HostAddress::WaypointBlipCheckSize], uint32_t& counters) {
  if (std::memcmp(code, HostAddress::WaypointBlipCheckHead, sizeof HostAddress::WaypointBlipCheckHead) != 0) return false;
  if (code[HostAddress::WaypointBlipCheckTestAt] != HostAddress::WaypointBlipCheckTest[0] ||
      code[HostAddress::WaypointBlipCheckTestAt + 1] != HostAddress::WaypointBlipCheckTest[1] ||
      code[HostAddress::WaypointBlipCheckMaskAt] != HostAddress::WaypointBlipCheckMask) {
    return false;
  }
  counters = LittleEndian::U32(code + HostAddress::WaypointBlipCheckCounters);
  const uint32_t flags = LittleEndian::U32(code + HostAddress::WaypointBlipCheckFlags);
  // The counter and the flags byte of one entry: 17 bytes apart.
  const uint32_t flagsFromCounter = HostOffset::BlipFlags - HostOffset::BlipCounter;
  // Two operands of the same code must agree on the table, a cross-check on the address. The
  // 64-bit sum cannot wrap into a false match.
  return counters >= HostAddress::WaypointBlipLowestTable && uint64_t{flags} == uint64_t{counters} + flagsFromCounter;
}

}  // namespace

bool Find(float& x, float& y, Reader read) {
  uint8_t code[HostAddress::WaypointBlipCheckSize];
  uint32_t counters = 0;
  if (!read(HostAddress::WaypointBlipCheck, code, sizeof code) || !CounterAddress(code, counters)) return false;

  uint8_t handleBytes[4];
  if (!read(HostAddress::MapWaypointHandle, handleBytes, sizeof handleBytes)) return false;
  const uint32_t handle = LittleEndian::U32(handleBytes);
  // Neither value names an entry; 0xFFFFFFFF would otherwise be looked up as index 65535.
  if (handle == 0 || handle == 0xFFFFFFFFu) return false;

  // 64-bit arithmetic: an entry beyond 4 GiB is no entry, not a wrapped address.
  const uint64_t entryAt = uint64_t{counters} - HostOffset::BlipCounter + uint64_t{handle & 0xFFFF} * HostOffset::BlipEntrySize;
  if (entryAt + HostOffset::BlipEntrySize > 0x100000000ull) return false;
  uint8_t entry[HostOffset::BlipEntrySize];
  if (!read(static_cast<HostAddr>(entryAt), entry, sizeof entry)) return false;
  // Handle 0x00030005 means entry 5 with counter 3; a different counter means the handle does not
  // belong to what the entry holds now.
  if (LittleEndian::U16(entry + HostOffset::BlipCounter) != handle >> 16) return false;
  if (!(entry[HostOffset::BlipFlags] & HostAddress::WaypointBlipCheckMask)) return false;
  if (entry[HostOffset::BlipSprite] != HostAddress::WaypointBlipSprite) return false;
  const float foundX = LittleEndian::F32(entry + HostOffset::BlipX);
  const float foundY = LittleEndian::F32(entry + HostOffset::BlipY);
  if (!InWorld(foundX) || !InWorld(foundY)) return false;
  x = foundX;
  y = foundY;
  return true;
}

bool Find(float& x, float& y) { return Find(x, y, ReadGameBytes); }

}  // namespace PauseMapWaypoint
