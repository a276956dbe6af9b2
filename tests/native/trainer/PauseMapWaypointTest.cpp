// The pause map's waypoint found through the game's blip-handle check: every byte of the
// code, the handle and the blip entry that must hold for a waypoint, each broken in turn in
// a small memory of its own, and a read that fails; then the same search in the simulated
// game, through the seam's safe read.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "data/LittleEndian.h"
#include "host/HostTable.h"
#include "sim/SimGame.h"
#include "tests/native/TestSupport.h"
#include "trainer/travel/PauseMapWaypoint.h"

namespace {

// A game memory of a few bytes: what the decoder may read, and nothing else.
struct PauseMapWaypointBytes {
  // An address missing from the map counts as unreadable memory, which is how the rows make a read
  // fail.
  std::map<HostAddr, uint8_t> at;
  // Bytes already at an address are replaced, so a row can lay a good memory first and then
  // overwrite the part it breaks.
  void Put(HostAddr address, const void* data, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) at[address + i] = static_cast<const uint8_t*>(data)[i];
  }
  void Put32(HostAddr address, uint32_t value) {
    uint8_t bytes[4];
    LittleEndian::PutU32(bytes, value);
    Put(address, bytes, 4);
  }
  void PutFloat(HostAddr address, float value) {
    uint32_t bits;
    // The float's bits are copied, not converted, so NaN and infinity reach the memory as they
    // are.
    std::memcpy(&bits, &value, 4);
    Put32(address, bits);
  }
  void Forget(HostAddr address, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) at.erase(address + i);
  }
};

// The search takes a plain function for its reads, with no room for a context, so the memory in
// use is passed through this pointer. It must be set before ReadFake runs, which does not check it
// for null.
PauseMapWaypointBytes* g_bytes = nullptr;

// One missing byte fails the whole read, though the bytes before it have already been copied to
// out. The caller may use out only when the result is true.
bool ReadFake(HostAddr address, void* out, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    const auto found = g_bytes->at.find(address + i);
    if (found == g_bytes->at.end()) return false;
    static_cast<uint8_t*>(out)[i] = found->second;
  }
  return true;
}

constexpr HostAddr kTable = 0xBA86F0;
constexpr uint32_t kIndex = 3;
constexpr uint16_t kCounter = 7;
// Both values have an exact float form, so the test can compare them with EXPECT_EQ.
constexpr float kX = 1234.5f, kY = -876.25f;

HostAddr PauseMapWaypointEntry(HostAddr counters, uint32_t index = kIndex) {
  // The game's code holds the address of the first entry's counter, not of the table, so the
  // counter's offset is taken off before stepping to the entry.
  return counters - HostOffset::BlipCounter + index * HostOffset::BlipEntrySize;
}

// The game's check over a table whose first counter is at counters, and a waypoint blip in
// entry kIndex.
void PauseMapWaypointLay(PauseMapWaypointBytes& bytes, HostAddr counters) {
  uint8_t code[HostAddress::WaypointBlipCheckSize] = {};
  std::memcpy(code, HostAddress::WaypointBlipCheckHead, sizeof HostAddress::WaypointBlipCheckHead);
  // The first operand, in bytes 12 to 15, is the address of the first entry's counter.
  LittleEndian::PutU32(code + 12, counters);
  code[16] = 0x75;
  code[17] = 0x0C;
  code[18] = 0xF6;
  code[19] = 0x82;
  // An entry keeps its counter at 20 and its flags at 37, so the flags operand must be the counter
  // operand plus 17. The rows with 16 and 18 test both sides of that.
  LittleEndian::PutU32(code + 20, counters + 17);
  code[24] = 0x02;
  code[25] = 0x74;
  code[26] = 0x04;
  bytes.Put(HostAddress::WaypointBlipCheck, code, sizeof code);
  // The handle has the entry's counter in its high half and the index in its low half: 7 and 3
  // give 0x00070003. The entry's own counter must match, or the handle belongs to a blip no longer
  // there.
  bytes.Put32(HostAddress::MapWaypointHandle, uint32_t{kCounter} << 16 | kIndex);
  const HostAddr entry = PauseMapWaypointEntry(counters);
  const uint8_t zeros[HostOffset::BlipEntrySize] = {};
  // The entry is filled with zeros first so that all its bytes can be read; the fields that make
  // it a waypoint are then written over them.
  bytes.Put(entry, zeros, sizeof zeros);
  bytes.PutFloat(entry + 8, kX);
  bytes.PutFloat(entry + 12, kY);
  bytes.Put(entry + 20, &kCounter, 2);
  const uint8_t sprite = 41, flags = 0x02;
  bytes.Put(entry + 36, &sprite, 1);
  bytes.Put(entry + 37, &flags, 1);
}

struct PauseMapWaypointRow {
  std::string name;
  // Applied to a memory that is already laid; an empty function leaves the good pattern as it is.
  std::function<void(PauseMapWaypointBytes&)> change;
  bool found;
};

void PrintTo(const PauseMapWaypointRow& row, std::ostream* out) { *out << row.name; }

std::vector<PauseMapWaypointRow> PauseMapWaypointRows() {
  const HostAddr counters = kTable + HostOffset::BlipCounter;
  const HostAddr entry = PauseMapWaypointEntry(counters);
  // Each refused row spoils one condition. Where a limit is tested the rows sit next to it: a
  // counter operand of 0xFFFF is refused and 0x10000 accepted, with the rest of the memory laid to
  // match in both. Flags of 0xFD have every bit set except 0x02, so no other bit can stand in for
  // it. The lambdas copy the addresses, since they run after this function has returned.
  std::vector<PauseMapWaypointRow> rows = {
      {"good pattern", {}, true},
      {"flags operand counter + 16", [=](PauseMapWaypointBytes& b) { b.Put32(HostAddress::WaypointBlipCheck + 20, counters + 16); }, false},
      {"flags operand counter + 18", [=](PauseMapWaypointBytes& b) { b.Put32(HostAddress::WaypointBlipCheck + 20, counters + 18); }, false},
      {"counter operand 0xFFFF", [](PauseMapWaypointBytes& b) { PauseMapWaypointLay(b, 0xFFFF); }, false},
      {"counter operand 0x10000 is a table", [](PauseMapWaypointBytes& b) { PauseMapWaypointLay(b, 0x10000); }, true},
      {"handle -1", [](PauseMapWaypointBytes& b) { b.Put32(HostAddress::MapWaypointHandle, 0xFFFFFFFFu); }, false},
      {"handle 0", [](PauseMapWaypointBytes& b) { b.Put32(HostAddress::MapWaypointHandle, 0); }, false},
      {"entry counter differs", [=](PauseMapWaypointBytes& b) { const uint16_t other = kCounter + 1; b.Put(entry + 20, &other, 2); }, false},
      {"flags bit 0x02 clear", [=](PauseMapWaypointBytes& b) { const uint8_t flags = 0xFD; b.Put(entry + 37, &flags, 1); }, false},
      {"sprite 40", [=](PauseMapWaypointBytes& b) { const uint8_t sprite = 40; b.Put(entry + 36, &sprite, 1); }, false},
      {"x NaN", [=](PauseMapWaypointBytes& b) { b.PutFloat(entry + 8, std::numeric_limits<float>::quiet_NaN()); }, false},
      {"x 200000", [=](PauseMapWaypointBytes& b) { b.PutFloat(entry + 8, 200000.0f); }, false},
      {"y -200000", [=](PauseMapWaypointBytes& b) { b.PutFloat(entry + 12, -200000.0f); }, false},
      {"y infinite", [=](PauseMapWaypointBytes& b) { b.PutFloat(entry + 12, std::numeric_limits<float>::infinity()); }, false},
      {"code unreadable", [](PauseMapWaypointBytes& b) { b.Forget(HostAddress::WaypointBlipCheck + 26, 1); }, false},
      {"handle unreadable", [](PauseMapWaypointBytes& b) { b.Forget(HostAddress::MapWaypointHandle, 4); }, false},
      {"entry unreadable", [=](PauseMapWaypointBytes& b) { b.Forget(entry + 39, 1); }, false},
  };
  // Bytes 12 to 15 and 20 to 23 are left out because they are the two operands, which have rows of
  // their own above.
  for (const uint32_t offset : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 18u, 19u, 24u}) {
    rows.push_back({"code byte " + std::to_string(offset) + " wrong", [offset](PauseMapWaypointBytes& b) {
                      // Flipping one bit gives a different byte whatever was there, for example
                      // 0x42 in place of 0x02. The byte is read when the row runs, after the
                      // memory has been laid.
                      const uint8_t wrong = static_cast<uint8_t>(b.at[HostAddress::WaypointBlipCheck + offset] ^ 0x40);
                      b.Put(HostAddress::WaypointBlipCheck + offset, &wrong, 1);
                    },
                    false});
  }
  return rows;
}

class Waypoint : public ::testing::TestWithParam<PauseMapWaypointRow> {};

TEST_P(Waypoint, IsFoundOnlyWhenEveryCheckHolds) {
  PauseMapWaypointBytes bytes;
  g_bytes = &bytes;
  PauseMapWaypointLay(bytes, kTable + HostOffset::BlipCounter);
  // The good pattern has no change, and calling an empty std::function would throw.
  if (GetParam().change) GetParam().change(bytes);
  // Starting values that differ from the waypoint's, so a refusal that still wrote to x or y would
  // show.
  float x = 7.0f, y = 8.0f;
  EXPECT_EQ(PauseMapWaypoint::Find(x, y, ReadFake), GetParam().found);
  EXPECT_EQ(x, GetParam().found ? kX : 7.0f) << "x untouched on a refusal";
  EXPECT_EQ(y, GetParam().found ? kY : 8.0f);
  // The memory is local to this test, so the pointer must not outlive it.
  g_bytes = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Cases, Waypoint, ::testing::ValuesIn(PauseMapWaypointRows()), ::testsupport::RowName<PauseMapWaypointRow>);

TEST(PauseMapWaypoint, TheSimulatedGamesWaypointIsFoundThroughTheSafeRead) {
  sim::SimGame game;
  // Called without a read function, Find uses its default one, so this goes through the simulated
  // game's memory.
  float x = 0.0f, y = 0.0f;
  EXPECT_FALSE(PauseMapWaypoint::Find(x, y)) << "no waypoint placed";
  game.Travel().PlaceWaypoint(-1500.0f, 820.5f, 12, 300);
  ASSERT_TRUE(PauseMapWaypoint::Find(x, y));
  EXPECT_EQ(x, -1500.0f);
  EXPECT_EQ(y, 820.5f);
  // A handle past the end of the address space is a failed read, not a fault.
  game.Poke32(HostAddress::MapWaypointHandle, 0x0001FFFFu);
  game.Poke32(HostAddress::WaypointBlipCheck + 12, 0xFFFF0000u);
  // 0xFFFF0011 is the counter operand 0xFFFF0000 plus 17, so the code still passes its check and
  // the search goes on to the entry. The handle's index is 0xFFFF, which puts that entry past 4
  // GiB.
  game.Poke32(HostAddress::WaypointBlipCheck + 20, 0xFFFF0011u);
  EXPECT_FALSE(PauseMapWaypoint::Find(x, y));
  EXPECT_TRUE(game.Faults().empty());
}

}  // namespace
