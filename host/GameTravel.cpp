/*
 * Runs the game's streaming, ground, water and teleport routines for a caller that moves an
 * entity. Records passed by pointer are copied into a HostBlock, and results are read back from it
 * before it goes out of scope. Nothing here tests IsChecked, so callers must have settled that the
 * layout is known; only ReadGameBytes fails softly on a bad address.
 */
#include "host/GameTravel.h"

#include "host/HostMemory.h"

// A count of 0 is refused without a read, so true means that out holds at least one byte.
bool ReadGameBytes(HostAddr address, void* out, uint32_t count) {
  return count > 0 && HostMem::SafeRead(address, out, count) == count;
}

namespace Host {

void LoadScene(const GameVector& point) {
  HostMem::HostBlock<sizeof(GameVector)> at;
  HostMem::WriteBytes(at.Addr(), &point, sizeof point);
  HostCall::Cdecl<void>(HostAddress::StreamingLoadScene, at.Addr());
  HostCall::Cdecl<void>(HostAddress::StreamingLoadSceneCollision, at.Addr());
}

bool VerticalLineHit(const GameVector& from, float toZ, GroundHit& hit) {
  // The line's start, the collision point the game fills and the entity it names.
  HostMem::HostBlock<sizeof(GameVector) + HostOffset::ColPointSize + 4> block;
  const HostAddr origin = block.Addr();
  // The three parts lie back to back, each address following from the one before. The last 4 bytes
  // give the routine a place for the entity, which is not read back.
  const HostAddr colPoint = origin + sizeof(GameVector);
  const HostAddr entity = colPoint + HostOffset::ColPointSize;
  HostMem::WriteBytes(origin, &from, sizeof from);
  constexpr bool kBuildings = true, kVehicles = false, kPeds = false, kObjects = true, kDummies = false;
  constexpr bool kSeeThroughCheck = false;
  constexpr HostAddr kNoStoredPoly = 0;
  const bool found = HostCall::Cdecl<bool>(HostAddress::WorldProcessVerticalLine, origin, toZ, colPoint, entity,
                                           kBuildings, kVehicles, kPeds, kObjects, kDummies, kSeeThroughCheck,
                                           kNoStoredPoly);
  if (!found) return false;
  // Adding 8 steps over the x and y floats to z. For a normal of length 1, normalZ is 1 on level
  // ground and nears 0 as the surface steepens.
  hit.height = HostMem::ReadFloat(colPoint + HostOffset::ColPointPosition + 8);
  hit.normalZ = HostMem::ReadFloat(colPoint + HostOffset::ColPointNormal + 8);
  return true;
}

bool WaterLevel(float x, float y, float z, float& level) {
  HostMem::HostBlock<12> out;  // the level, then two values the game may write and we ignore
  if (!HostCall::Cdecl<bool>(HostAddress::WaterLevelNoWaves, x, y, z, out.Addr(), out.Addr() + 4, out.Addr() + 8)) {
    return false;
  }
  level = HostMem::ReadFloat(out.Addr());
  return true;
}

HostAddr ColModel(HostAddr entity) { return HostCall::Thiscall<HostAddr>(HostAddress::EntityColModel, entity); }

// Has no null test, so a 0 from ColModel must be caught by the caller first.
float ColModelMinZ(HostAddr colModel) { return HostMem::ReadFloat(colModel + HostOffset::ColModelMinZ); }

void Teleport(HostAddr entity, const GameVector& to) {
  const HostAddr table = HostMem::Read32(entity + HostOffset::EntityVtable);
  constexpr bool kResetRotation = false;
  // The target is looked up in the entity's own table, 4 bytes per entry, so each kind of entity
  // runs its own teleport. The entity must not be null.
  HostCall::Thiscall<void>(HostMem::Read32(table + HostOffset::EntityVtableTeleport * 4), entity, to.x, to.y, to.z,
                           kResetRotation);
}

}  // namespace Host
