// Index
//   [SECTION] The game's routines that read the world
//   [SECTION] The game's state: menu, start, cut-scene, area, clock
//   [SECTION] The player and the vehicles
//   [SECTION] The pause map's waypoint
//   [SECTION] Models
#include "sim/SimWorld.h"

#include "sim/SimGame.h"

namespace sim {

// [SECTION] The game's routines that read the world

void SimWorld::Install(const std::string& userFilesFolder) {
  game_.DefineFunction(
      HostAddress::FindPlayerPed, CallConv::Cdecl,
      [this](const CallArgs& a) { return CallResult::Word(a.Int(0) == -1 && playerPresent_ ? playerPed_ : 0); },
      "FindPlayerPed");
  game_.DefineFunction(
      HostAddress::FindPlayerVehicle, CallConv::Cdecl,
      [this](const CallArgs& a) {
        if (a.Int(0) != -1) return CallResult::Word(0);
        if (a.Bool(1) && remoteVehicle_) return CallResult::Word(remoteVehicle_);
        return CallResult::Word(playerVehicle_);
      },
      "FindPlayerVehicle");
  game_.DefineFunction(
      HostAddress::FindPlayerCoors, CallConv::Cdecl,
      [this](const CallArgs& a) {
        const HostAddr position = PositionOf(playerVehicle_ ? playerVehicle_ : playerPed_);
        for (uint32_t i = 0; i < 3; ++i) game_.Poke32(a.Addr(0) + 4 * i, game_.Peek32(position + 4 * i));
        return CallResult::Word(a.Addr(0));
      },
      "FindPlayerCoors");
  game_.DefineFunction(
      HostAddress::UserFilesFolder, CallConv::Cdecl,
      [this](const CallArgs&) { return CallResult::Word(userFolderText_); }, "GetUserFilesFolder");
  game_.DefineFunction(
      HostAddress::PedIntelligenceBusyTask, CallConv::Thiscall,
      [this](const CallArgs& a) {
        if (a.self != intelligence_) game_.Fault("a ped's task asked of %08X, which is no ped's intelligence", a.self);
        return CallResult::Word(busyTask_);
      },
      "CPedIntelligence busy task");
  game_.DefineFunction(
      HostAddress::StreamingRequestModel, CallConv::Cdecl,
      [this](const CallArgs& a) {
        std::lock_guard<std::mutex> lock(mutex_);
        requestedModels_.push_back(a.Int(0));
        return CallResult{};
      },
      "CStreaming::RequestModel");
  game_.DefineFunction(
      HostAddress::StreamingLoadRequested, CallConv::Cdecl,
      [this](const CallArgs&) {
        std::lock_guard<std::mutex> lock(mutex_);
        ++loadRequested_;
        return CallResult{};
      },
      "CStreaming::LoadAllRequestedModels");

  for (const HostCheat::Routine& routine : HostCheat::Routines) {
    const std::string name = routine.name;
    game_.DefineFunction(
        routine.address, CallConv::Cdecl,
        [this, name](const CallArgs&) {
          cheatCalls_.push_back(name);
          return CallResult{};
        },
        "the cheat routine of " + name);
  }

  SetGameClock(1, 12, 0);
  const uint32_t folderSize = static_cast<uint32_t>(userFilesFolder.size() + 1);
  userFolderText_ = game_.AllocHeap(folderSize);
  game_.Memory().Poke(userFolderText_, userFilesFolder.c_str(), folderSize);
  playerPed_ = NewEntity(Layout::PedSize);
  intelligence_ = game_.AllocHeap(Layout::PedIntelligenceSize);
  game_.Poke32(playerPed_ + HostOffset::PedIntelligence, intelligence_);
  SetPlayerHealth(100.0f);
  SetPlayerPedState(kPedIdle);
  SetPlayerPosition(2495.0f, -1687.0f, 13.5f);  // Grove Street
}

// [SECTION] The game's state: menu, start, cut-scene, area, clock

void SimWorld::SetMenuActive(bool active) { game_.Poke8(HostAddress::MenuActive, active ? 1 : 0); }

void SimWorld::SetGameStarting(bool starting) { game_.Poke8(HostAddress::GameStarting, starting ? 1 : 0); }

void SimWorld::SetCutscene(bool running) { game_.Poke8(HostAddress::CutsceneRunning, running ? 1 : 0); }

void SimWorld::SetArea(int32_t area) { game_.Poke32(HostAddress::CurrentArea, static_cast<uint32_t>(area)); }

void SimWorld::SetNoSignalAmount(float amount) { game_.PokeFloat(HostAddress::NoSignalAmount, amount); }

void SimWorld::SetPaused(bool byUser, bool byGame) {
  game_.Poke8(HostAddress::PausedByUser, byUser ? 1 : 0);
  game_.Poke8(HostAddress::PausedByGame, byGame ? 1 : 0);
}

void SimWorld::SetGameClock(uint8_t weekday, uint8_t hour, uint8_t minute) {
  game_.Poke8(HostAddress::ClockWeekday, weekday);
  game_.Poke8(HostAddress::ClockHour, hour);
  game_.Poke8(HostAddress::ClockMinute, minute);
}

// [SECTION] The player and the vehicles

HostAddr SimWorld::NewEntity(uint32_t size) {
  const HostAddr entity = game_.AllocHeap(size);
  const HostAddr matrix = game_.AllocHeap(Layout::MatrixSize);
  game_.Poke32(entity + HostOffset::EntityMatrix, matrix);
  // An identity rotation, as the game keeps for a fresh entity.
  game_.PokeFloat(matrix + 0x00, 1.0f);
  game_.PokeFloat(matrix + 0x14, 1.0f);
  game_.PokeFloat(matrix + 0x28, 1.0f);
  return entity;
}

HostAddr SimWorld::PositionOf(HostAddr entity) {
  const HostAddr matrix = game_.Peek32(entity + HostOffset::EntityMatrix);
  return matrix ? matrix + HostOffset::MatrixPosX : entity + HostOffset::EntityPlacementX;
}

void SimWorld::SetEntityPosition(HostAddr entity, float x, float y, float z) {
  const HostAddr position = PositionOf(entity);
  game_.PokeFloat(position, x);
  game_.PokeFloat(position + 4, y);
  game_.PokeFloat(position + 8, z);
}

void SimWorld::RemoveEntityMatrix(HostAddr entity) {
  const HostAddr position = PositionOf(entity);
  const float x = game_.PeekFloat(position), y = game_.PeekFloat(position + 4), z = game_.PeekFloat(position + 8);
  game_.Poke32(entity + HostOffset::EntityMatrix, 0);
  SetEntityPosition(entity, x, y, z);
}

void SimWorld::SetPlayerPosition(float x, float y, float z) { SetEntityPosition(playerPed_, x, y, z); }

void SimWorld::SetPlayerPresent(bool present) { playerPresent_ = present; }

void SimWorld::SetPlayerHealth(float health) { game_.PokeFloat(playerPed_ + HostOffset::PedHealth, health); }

void SimWorld::SetPlayerPedState(int32_t state) {
  game_.Poke32(playerPed_ + HostOffset::PedState, static_cast<uint32_t>(state));
}

void SimWorld::SetPlayerBusy(bool busy) {
  // Any object of the game's heap will do as the task: only null means free.
  if (busy && !busyTask_) busyTask_ = game_.AllocHeap(16);
  if (!busy) busyTask_ = 0;
}

HostAddr SimWorld::SpawnVehicle(uint16_t model, float x, float y, float z) {
  const HostAddr vehicle = NewEntity(Layout::VehicleSize);
  uint16_t index = model;
  game_.Memory().Poke(vehicle + HostOffset::VehicleModelIndex, &index, 2);
  SetEntityPosition(vehicle, x, y, z);
  return vehicle;
}

void SimWorld::SetVehicleSpeed(HostAddr vehicle, float x, float y, float z) {
  game_.PokeFloat(vehicle + HostOffset::VehicleMoveSpeed, x);
  game_.PokeFloat(vehicle + HostOffset::VehicleMoveSpeed + 4, y);
  game_.PokeFloat(vehicle + HostOffset::VehicleMoveSpeed + 8, z);
}

void SimWorld::SeatPlayer(HostAddr vehicle, bool driver) {
  if (playerVehicle_ && game_.Peek32(playerVehicle_ + HostOffset::VehicleDriver) == playerPed_) {
    game_.Poke32(playerVehicle_ + HostOffset::VehicleDriver, 0);
  }
  playerVehicle_ = vehicle;
  if (vehicle && driver) game_.Poke32(vehicle + HostOffset::VehicleDriver, playerPed_);
}

// [SECTION] The pause map's waypoint

void SimWorld::SetMapWaypoint(int32_t handle, float x, float y) {
  game_.Poke32(HostAddress::MapWaypointHandle, static_cast<uint32_t>(handle));
  game_.PokeFloat(HostAddress::MapWaypointX, x);
  game_.PokeFloat(HostAddress::MapWaypointY, y);
}

// [SECTION] Models

std::vector<int32_t> SimWorld::RequestedModels() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requestedModels_;
}

int SimWorld::LoadRequestedCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return loadRequested_;
}

}  // namespace sim
