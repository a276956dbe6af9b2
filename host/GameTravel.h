// The game's operations that travel needs: the world streamed in around a point, the
// ground and the water below it, an entity's collision model and its own teleport, and the
// read that fails instead of faulting through which game memory of unknown layout is
// taken. Game's main thread only.
#pragma once

#include <cstdint>

#include "host/GameOperations.h"
#include "host/HostTable.h"

// Reads count bytes of the game's process at address (ReadProcessMemory on the process
// itself): true only when every one of them was read. A bad address fails instead of
// faulting, so code or tables of another layout give a refusal.
bool ReadGameBytes(HostAddr address, void* out, uint32_t count);

namespace Host {

// The models and then the collision around point, both synchronous.
void LoadScene(const GameVector& point);

// What the vertical line test found: the hit's height and the z of the surface's normal.
struct GroundHit {
  float height;
  float normalZ;
};
// A line from `from` straight down to toZ through buildings and objects (not vehicles, peds
// or dummies, no see-through check); false when it hits nothing.
bool VerticalLineHit(const GameVector& from, float toZ, GroundHit& hit);
// The water level at x, y without waves; false where the game knows no water.
bool WaterLevel(float x, float y, float z, float& level);
// The entity's collision model, or 0; and the lowest z of its bounding box.
HostAddr ColModel(HostAddr entity);
float ColModelMinZ(HostAddr colModel);
// The entity's own teleport (its virtual table's entry), rotation kept.
void Teleport(HostAddr entity, const GameVector& to);

}  // namespace Host
