// Index
//   [SECTION] The game's routines
//   [SECTION] Scene loading
//   [SECTION] Ground and water
//   [SECTION] Collision models and the teleport
//   [SECTION] The player's area byte and vehicle fields
//   [SECTION] The blip table and the waypoint
#include "sim/SimGameTravel.h"

#include <cmath>
#include <mutex>

#include "data/LittleEndian.h"
#include "sim/SimGame.h"

namespace sim {
namespace {

// Where the game keeps its blip table (CRadar's traces), and the one teleport routine every
// simulated ped and vehicle table points at.
constexpr HostAddr kBlipTable = 0xBA86F0;
constexpr HostAddr kTeleportFunction = 0x857D00;
// Bytes allocated for each collision model SetColModel makes; it fills in just the lowest z.
constexpr uint32_t kColModelSize = 0x30;

}  // namespace

// [SECTION] The game's routines

void SimGameTravel::Install() {
  // One maker for both handlers: the flag is copied into the inner lambda, which is kept and
  // called long after this one has returned.
  const auto sceneLoad = [this](bool collision) {
    return [this, collision](const CallArgs& a) {
      // A null point is faulted before its floats are read, and no load is recorded for it.
      if (!a.Addr(0)) {
        game_.Fault("a scene loaded around a null point");
        return CallResult{};
      }
      // The point is read from game memory before the lock is taken, since the mutex is never held
      // across a call into the game.
      const SceneLoad load{collision, game_.PeekFloat(a.Addr(0)), game_.PeekFloat(a.Addr(0) + 4),
                           game_.PeekFloat(a.Addr(0) + 8)};
      std::lock_guard<SimLock> lock(mutex_);
      sceneLoads_.push_back(load);
      return CallResult{};
    };
  };
  game_.DefineFunction(HostAddress::StreamingLoadScene, CallConv::Cdecl, sceneLoad(false), "CStreaming::LoadScene");
  game_.DefineFunction(HostAddress::StreamingLoadSceneCollision, CallConv::Cdecl, sceneLoad(true),
                       "CStreaming::LoadSceneCollision");

  game_.DefineFunction(
      HostAddress::WorldProcessVerticalLine, CallConv::Cdecl,
      [this](const CallArgs& a) {
        const HostAddr origin = a.Addr(0), colPoint = a.Addr(2), entity = a.Addr(3);
        if (!origin || !colPoint || !entity) {
          game_.Fault("the vertical line test given a null point, collision point or entity");
          return CallResult::Word(0);
        }
        const float x = game_.PeekFloat(origin), y = game_.PeekFloat(origin + 4), z = game_.PeekFloat(origin + 8);
        const float toZ = a.Float(1);
        // True for one combination alone: arguments 4 and 7 set, 5, 6, 8 and 9 clear. It is
        // recorded for the test to check and does not change which patch is hit.
        const bool groundFlags = a.Bool(4) && !a.Bool(5) && !a.Bool(6) && a.Bool(7) && !a.Bool(8) && !a.Bool(9);
        Patch best{};
        bool found = false;
        {
          std::lock_guard<SimLock> lock(mutex_);
          // Recorded before the search, so a line that meets nothing is listed too.
          lineTests_.push_back({x, y, z, toZ, groundFlags});
          for (const Patch& patch : ground_) {
            // A patch whose height is not a number is still a surface the line meets.
            const bool between = std::isnan(patch.value) || (patch.value <= z && patch.value >= toZ);
            // Both ends count as met: a line from z 20 down to 0 hits patches at 20 and at 0, but
            // not one at 21.
            if (!Inside(patch, x, y) || !between) continue;
            // The highest patch wins, and of two equal heights the first laid stays. The negated
            // comparison lets a height that is not a number replace the best so far; any matching
            // patch after it then replaces that one in turn, so there the order of laying decides.
            if (!found || !(patch.value <= best.value)) best = patch;
            found = true;
          }
        }
        // On a miss the caller's collision point and entity are left untouched.
        if (!found) return CallResult::Word(0);
        // Completes a unit normal leaning along x: a z of 0.65 gives the root of 1 - 0.4225, about
        // 0.76. A test may lay any z, so fmax keeps one beyond 1 from taking the root of a
        // negative number.
        const float normalX = std::sqrt(std::fmax(0.0f, 1.0f - best.normalZ * best.normalZ));
        const float point[3] = {x, y, best.value};
        game_.PokeBytes(colPoint + HostOffset::ColPointPosition, point, sizeof point);
        const float normal[3] = {normalX, 0.0f, best.normalZ};
        game_.PokeBytes(colPoint + HostOffset::ColPointNormal, normal, sizeof normal);
        // A hit names no entity: ground patches belong to none, so the caller's pointer is set to
        // null.
        game_.Poke32(entity, 0);
        return CallResult::Word(1);
      },
      "CWorld::ProcessVerticalLine");

  game_.DefineFunction(
      HostAddress::WaterLevelNoWaves, CallConv::Cdecl,
      [this](const CallArgs& a) {
        if (!a.Addr(3)) {
          game_.Fault("the water level asked for without a place to write it");
          return CallResult::Word(0);
        }
        float level = 0.0f;
        bool found = false;
        {
          std::lock_guard<SimLock> lock(mutex_);
          // No early exit: where areas overlap, the one added last gives the level, unlike the
          // ground, where height decides. The z asked about plays no part.
          for (const Patch& water : water_) {
            if (Inside(water, a.Float(0), a.Float(1))) {
              level = water.value;
              found = true;
            }
          }
        }
        if (!found) return CallResult::Word(0);
        game_.PokeFloat(a.Addr(3), level);
        // Arguments 4 and 5 are optional outputs, zeroed when given; argument 3, the level, is the
        // one that must be there.
        for (uint32_t i = 4; i < 6; ++i) {
          if (a.Addr(i)) game_.PokeFloat(a.Addr(i), 0.0f);
        }
        return CallResult::Word(1);
      },
      "CWaterLevel::GetWaterLevelNoWaves");

  game_.DefineFunction(
      HostAddress::EntityColModel, CallConv::Thiscall,
      [this](const CallArgs& a) {
        std::lock_guard<SimLock> lock(mutex_);
        for (const auto& [entity, model] : colModels_) {
          if (entity == a.self) return CallResult::Word(model);
        }
        return CallResult::Word(0);
      },
      "CEntity::GetColModel");

  game_.DefineFunction(
      kTeleportFunction, CallConv::Thiscall,
      [this](const CallArgs& a) {
        const Teleport teleport{a.self, a.Float(0), a.Float(1), a.Float(2), a.Bool(3)};
        // Moved first, recorded after, so the lock is taken only once the call into the world is
        // done. The rotation flag is just recorded.
        game_.World().SetEntityPosition(a.self, teleport.x, teleport.y, teleport.z);
        std::lock_guard<SimLock> lock(mutex_);
        teleports_.push_back(teleport);
        return CallResult{};
      },
      "CEntity::Teleport");
  // Table slots are 4 bytes wide, so slot 14 lies 56 bytes in. Both tables get the same routine;
  // the self pointer tells which entity is moved.
  for (const HostAddr table : {Layout::PedVtable, Layout::VehicleVtable}) {
    game_.Poke32(table + HostOffset::EntityVtableTeleport * 4, kTeleportFunction);
  }

  // The game's blip-handle check: its bytes, with the table's counter and flags as operands.
  blipTable_ = kBlipTable;
  // Built whole in a zeroed buffer and written in one go at the end; positions not filled below
  // stay 0.
  uint8_t code[HostAddress::WaypointBlipCheckSize] = {};
  for (uint32_t i = 0; i < sizeof HostAddress::WaypointBlipCheckHead; ++i) code[i] = HostAddress::WaypointBlipCheckHead[i];
  const uint32_t counters = blipTable_ + HostOffset::BlipCounter;
  // x86 operands are stored lowest byte first: 0xBA86F0 would lie in the code as F0 86 BA 00. The
  // operand is the address of entry 0's counter.
  LittleEndian::PutU32(code + HostAddress::WaypointBlipCheckCounters, counters);
  code[16] = 0x75;  // jnz: the counters differ
  code[17] = 0x0C;
  code[HostAddress::WaypointBlipCheckTestAt] = HostAddress::WaypointBlipCheckTest[0];
  code[HostAddress::WaypointBlipCheckTestAt + 1] = HostAddress::WaypointBlipCheckTest[1];
  LittleEndian::PutU32(code + HostAddress::WaypointBlipCheckFlags, blipTable_ + HostOffset::BlipFlags);
  code[HostAddress::WaypointBlipCheckMaskAt] = HostAddress::WaypointBlipCheckMask;
  code[25] = 0x74;  // jz: the blip is not in use
  code[26] = 0x04;
  game_.PokeBytes(HostAddress::WaypointBlipCheck, code, sizeof code);
}

// [SECTION] Scene loading

std::vector<SimGameTravel::SceneLoad> SimGameTravel::SceneLoads() {
  std::lock_guard<SimLock> lock(mutex_);
  return sceneLoads_;
}

// [SECTION] Ground and water

bool SimGameTravel::Inside(const Patch& patch, float x, float y) {
  // Edges are inclusive, so a point on the border shared by two patches lies in both. Bounds given
  // with min above max contain nothing.
  return x >= patch.minX && x <= patch.maxX && y >= patch.minY && y <= patch.maxY;
}

void SimGameTravel::AddGround(float minX, float minY, float maxX, float maxY, float height, float normalZ) {
  std::lock_guard<SimLock> lock(mutex_);
  ground_.push_back({minX, minY, maxX, maxY, height, normalZ});
}

void SimGameTravel::AddWater(float minX, float minY, float maxX, float maxY, float level) {
  std::lock_guard<SimLock> lock(mutex_);
  // The last field is the normal's z, which the water lookup never reads.
  water_.push_back({minX, minY, maxX, maxY, level, 0.0f});
}

std::vector<SimGameTravel::LineTest> SimGameTravel::LineTests() {
  std::lock_guard<SimLock> lock(mutex_);
  return lineTests_;
}

// [SECTION] Collision models and the teleport

void SimGameTravel::SetColModel(HostAddr entity, float minZ) {
  // Allocated and filled before the lock, so the handler can find a model only once its lowest z
  // is in place.
  const HostAddr model = game_.AllocHeap(kColModelSize);
  game_.PokeFloat(model + HostOffset::ColModelMinZ, minZ);
  std::lock_guard<SimLock> lock(mutex_);
  colModels_.emplace_back(entity, model);
}

std::vector<SimGameTravel::Teleport> SimGameTravel::Teleports() {
  std::lock_guard<SimLock> lock(mutex_);
  return teleports_;
}

// [SECTION] The player's area byte and vehicle fields

void SimGameTravel::SetPlayerVehicleFields(bool inVehicleBit, HostAddr vehicle) {
  const HostAddr ped = game_.World().PlayerPed();
  // Read, changed and written back so the byte's other flags survive. The bit and the pointer are
  // set independently; neither is derived from the other.
  uint8_t flags = game_.Peek8(ped + HostOffset::PedStateFlags);
  flags = inVehicleBit ? flags | HostOffset::PedInVehicleBit : flags & ~HostOffset::PedInVehicleBit;
  game_.Poke8(ped + HostOffset::PedStateFlags, flags);
  game_.Poke32(ped + HostOffset::PedVehicle, vehicle);
}

// [SECTION] The blip table and the waypoint

HostAddr SimGameTravel::BlipEntry(uint32_t index) const { return blipTable_ + index * HostOffset::BlipEntrySize; }

// Needs Install first, which sets the table's base, and an index below kBlips. Index 3 lands 3 *
// 40 = 120 bytes in, at 0xBA8768.
void SimGameTravel::PlaceWaypoint(float x, float y, uint32_t index, uint16_t counter) {
  const HostAddr entry = BlipEntry(index);
  game_.PokeFloat(entry + HostOffset::BlipX, x);
  game_.PokeFloat(entry + HostOffset::BlipY, y);
  game_.PokeBytes(entry + HostOffset::BlipCounter, &counter, 2);
  game_.Poke8(entry + HostOffset::BlipSprite, HostAddress::WaypointBlipSprite);
  // The whole flags byte becomes the mask that the check's code tests, which marks the entry as in
  // use.
  game_.Poke8(entry + HostOffset::BlipFlags, HostAddress::WaypointBlipCheckMask);
  // The handle must carry the same counter and index as the entry, or the check would not match
  // it. The defaults, counter 7 and index 3, give 0x00070003.
  game_.World().SetMapWaypoint(static_cast<int32_t>(uint32_t{counter} << 16 | index), x, y);
}

}  // namespace sim
