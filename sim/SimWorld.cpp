// Index
//   [SECTION] The game's routines that read the world
//   [SECTION] The game's routines that change entities and weapons
//   [SECTION] The game's state: menu, start, cut-scene, area, clock
//   [SECTION] The player and the vehicles
//   [SECTION] Orientation
//   [SECTION] The player's weapons
//   [SECTION] The pause map's waypoint
//   [SECTION] The game's radar
//   [SECTION] Models
//   [SECTION] The player's body: armour, info, clothes, model
#include "sim/SimWorld.h"

#include <algorithm>
#include <cmath>

#include "sim/SimGame.h"

namespace sim {
namespace {

// The game's weapon records in its data, and the size of one.
constexpr HostAddr kWeaponInfoTable = 0xC8AAB8;
constexpr uint32_t kWeaponInfoSize = 0x70;
// Where the three axes lie in the game's matrix, each followed by a padding word.
constexpr uint32_t kMatrixRight = 0x00;
constexpr uint32_t kMatrixForward = 0x10;
constexpr uint32_t kMatrixUp = 0x20;
// An entity without a matrix keeps its heading in its placement, after the position.
constexpr uint32_t kPlacementHeading = 0x10;

}  // namespace

// [SECTION] The game's routines that read the world

void SimWorld::Install(const std::string& userFilesFolder) {
  // Only player index -1 is known here. Any other index gives null, and so does -1 while
  // SetPlayerPresent(false) is in force.
  game_.DefineFunction(
      HostAddress::FindPlayerPed, CallConv::Cdecl,
      [this](const CallArgs& a) { return CallResult::Word(a.Int(0) == -1 && playerPresent_ ? playerPed_ : 0); },
      "FindPlayerPed");
  // On foot the result is null, as playerVehicle_ is then 0. A true second argument prefers the
  // remote vehicle, but falls back to the one the player sits in when there is no remote one.
  game_.DefineFunction(
      HostAddress::FindPlayerVehicle, CallConv::Cdecl,
      [this](const CallArgs& a) {
        if (a.Int(0) != -1) return CallResult::Word(0);
        if (a.Bool(1) && remoteVehicle_) return CallResult::Word(remoteVehicle_);
        return CallResult::Word(playerVehicle_);
      },
      "FindPlayerVehicle");
  // The first argument is the caller's buffer for three floats, and its address is also the
  // result. The position comes from the vehicle while the player has one, and it is copied as raw
  // words, so the floats arrive bit for bit.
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
        // The pointer must be the current player's intelligence. ReplacePlayerPed changes
        // intelligence_, so a pointer kept from before the replacement ends in this fault.
        if (a.self != intelligence_) game_.Fault("a ped's task asked of %08X, which is no ped's intelligence", a.self);
        return CallResult::Word(busyTask_);
      },
      "CPedIntelligence busy task");
  const HostAddr ambientRoutines[3] = {HostAddress::TimeCycleAmbientRed, HostAddress::TimeCycleAmbientGreen,
                                       HostAddress::TimeCycleAmbientBlue};
  // The handlers run long after this loop has ended, so each one captures its channel number by
  // value.
  for (int channel = 0; channel < 3; ++channel) {
    game_.DefineFunction(
        ambientRoutines[channel], CallConv::Cdecl,
        [this, channel](const CallArgs&) {
          std::lock_guard<std::mutex> lock(mutex_);
          return CallResult::Float(ambient_[channel]);
        },
        "CTimeCycle ambient " + std::to_string(channel));
  }
  game_.DefineFunction(
      HostAddress::StreamingRequestModel, CallConv::Cdecl,
      [this](const CallArgs& a) {
        // LogModelCall locks mutex_ itself, and a std::mutex can't be locked twice by one thread.
        // The call therefore has to come before the lock below.
        LogModelCall("RequestModel " + std::to_string(a.Int(0)) + " " + std::to_string(a.Int(1)));
        std::lock_guard<std::mutex> lock(mutex_);
        // One request goes to three places: requestedModels_ keeps the lasting record, unloaded_
        // waits for LoadAllRequestedModels, and streamingModels_ waits for StreamStep if a
        // streaming delay has been set.
        requestedModels_.push_back(a.Int(0));
        unloaded_.push_back(a.Int(0));
        StartStreaming(streamingModels_, a.Int(0));
        return CallResult{};
      },
      "CStreaming::RequestModel");
  game_.DefineFunction(
      HostAddress::StreamingLoadRequested, CallConv::Cdecl,
      [this](const CallArgs&) {
        LogModelCall("LoadAllRequestedModels");
        std::vector<int32_t> waiting;
        {
          std::lock_guard<std::mutex> lock(mutex_);
          ++loadRequested_;
          // The swap empties unloaded_ under the lock, so a request is handled by one load call
          // only, and the loop below can touch game memory without holding mutex_.
          waiting.swap(unloaded_);
        }
        for (const int32_t id : waiting) {
          // A model marked by SetModelNeverLoads is dropped here, as its id has already left
          // unloaded_. A later load call looks at it again only after a new request.
          if (std::find(neverLoads_.begin(), neverLoads_.end(), id) != neverLoads_.end()) continue;
          if (id < 0 || id >= HostAddress::ModelInfoCount) continue;
          const HostAddr record = game_.Peek32(modelTable_ + 4 * static_cast<uint32_t>(id));
          // A model that already has a clump keeps it, so a repeated request doesn't change the
          // address others may hold.
          if (record && !game_.Peek32(record + HostOffset::ModelInfoClump)) {
            game_.Poke32(record + HostOffset::ModelInfoClump, game_.Animation().NewClump());
          }
        }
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

  // DefineModelRoutines allocates modelTable_, which AddModel and AddCellphone write to further
  // down, so these definitions have to come before any model is added.
  DefineEntityRoutines();
  DefineModelRoutines();
  DefineInstanceRoutines();
  DefinePhoneRoutines();

  SetGameClock(1, 12, 0);
  // Midday: the sun high in the south-east, a grey ambient, the camera looking north.
  SetSunSlot(0);
  SetSunVector(0, 0.3f, -0.4f, 0.866f);
  SetAmbient(0.35f, 0.35f, 0.38f);
  const float right[3] = {1, 0, 0}, forward[3] = {0, 1, 0}, up[3] = {0, 0, 1};
  SetCamera(right, forward, up);
  // The extra byte is for the terminating zero, which c_str() supplies and the reader of the
  // folder text needs.
  const uint32_t folderSize = static_cast<uint32_t>(userFilesFolder.size() + 1);
  userFolderText_ = game_.AllocHeap(folderSize);
  game_.PokeBytes(userFolderText_, userFilesFolder.c_str(), folderSize);
  // The ped and its intelligence come first, because the SetPlayer calls below write straight into
  // the memory at playerPed_.
  playerPed_ = NewEntity(Layout::PedSize);
  intelligence_ = game_.AllocHeap(Layout::PedIntelligenceSize);
  game_.Poke32(playerPed_ + HostOffset::PedIntelligence, intelligence_);
  SetPlayerHealth(100.0f);
  SetPlayerMaxHealth(100.0f);
  SetPlayerPedState(kPedIdle);
  SetPlayerPosition(2495.0f, -1687.0f, 13.5f);  // Grove Street
  game_.Poke32(playerPed_ + HostOffset::EntityVtable, Layout::PedVtable);
  game_.Poke32(playerPed_ + HostOffset::EntityRwObject, game_.Animation().NewClump());
  // These records must exist before SetPlayerClothes, which links them into a chain: the ped
  // points to the player data, and the player data to the clothes description.
  playerInfo_ = game_.AllocHeap(Layout::PlayerInfoSize);
  playerData_ = game_.AllocHeap(Layout::PlayerDataSize);
  clothesDescription_ = game_.AllocHeap(0x100);
  SetPlayerClothes(true, true);
  // Model 0 is there and loaded from the start, so SetModelIndex can put the player back to it
  // without any request.
  AddModel(0, HostAddress::ModelTypePed, true);
  AddCellphone();
  SetRadar(2495.0f, -1687.0f, 0.0f, 180.0f);
}

// [SECTION] The game's routines that change entities and weapons

void SimWorld::DefineEntityRoutines() {
  game_.DefineFunction(
      HostAddress::PlaceableGetHeading, CallConv::Thiscall,
      [this](const CallArgs& a) {
        // Without a matrix the heading is a plain stored float. With one it is worked out from the
        // forward axis, so it follows whatever last wrote the matrix.
        if (!game_.Peek32(a.self + HostOffset::EntityMatrix)) {
          return CallResult::Float(game_.PeekFloat(a.self + kPlacementHeading));
        }
        return CallResult::Float(EntityHeading(a.self));
      },
      "CPlaceable::GetHeading");
  game_.DefineFunction(
      HostAddress::PlaceableSetOrientation, CallConv::Thiscall,
      [this](const CallArgs& a) {
        // An entity without a matrix has room for the heading alone, so the first two angles are
        // dropped there. SetEntityRotation needs a matrix, which makes this test its guard.
        if (!game_.Peek32(a.self + HostOffset::EntityMatrix)) {
          game_.PokeFloat(a.self + kPlacementHeading, a.Float(2));
        } else {
          SetEntityRotation(a.self, a.Float(0), a.Float(1), a.Float(2));
        }
        return CallResult{};
      },
      "CPlaceable::SetOrientation");
  game_.DefineFunction(
      Layout::VehicleFixFunction, CallConv::Thiscall,
      [this](const CallArgs& a) {
        // The repair is only recorded for Repairs(); the vehicle's health stays as it was.
        std::lock_guard<std::mutex> lock(mutex_);
        repairs_.push_back(a.self);
        return CallResult{};
      },
      "CVehicle::Fix");
  // Entries of the table are 4 bytes wide. SpawnVehicle gives its vehicles this table, so a call
  // through the entry of any of them reaches the handler above.
  game_.Poke32(Layout::VehicleVtable + HostOffset::VehicleVtableFix * 4, Layout::VehicleFixFunction);

  // The game finds a weapon's slot in its weapon info; a type without one would read
  // whatever lies beyond the table.
  game_.DefineFunction(
      HostAddress::PedGiveWeapon, CallConv::Thiscall,
      [this](const CallArgs& a) {
        const int32_t type = a.Int(0);
        // The phone's type is tested before the ranges, so it gets its own slot whatever
        // SlotOfWeapon would say of it. The test for type > 0 keeps type 0 from counting as the
        // phone.
        const int32_t slot = type == phoneWeaponType_ && type > 0 ? static_cast<int32_t>(HostAddress::PhoneWeaponSlot)
                                                                 : SlotOfWeapon(type);
        if (a.self != playerPed_ || slot < 0) {
          game_.Fault("weapon %d given to %08X, which is no ped of ours or no weapon of the game", type, a.self);
          return CallResult{};
        }
        const HostAddr at = a.self + HostOffset::PedWeaponSlots + static_cast<uint32_t>(slot) * HostOffset::WeaponSlotSize;
        const uint32_t ammo = a.Word(1);
        // A weapon already in its slot gains ammo, while another type in the same slot is
        // replaced. With type 22 and 17 rounds in slot 2, a gift of 30 more makes 47; a gift of
        // type 24 with 7 rounds replaces both, leaving 7.
        if (static_cast<int32_t>(game_.Peek32(at + HostOffset::WeaponSlotType)) == type) {
          game_.Poke32(at + HostOffset::WeaponSlotTotalAmmo, game_.Peek32(at + HostOffset::WeaponSlotTotalAmmo) + ammo);
        } else {
          game_.Poke32(at + HostOffset::WeaponSlotType, static_cast<uint32_t>(type));
          game_.Poke32(at + HostOffset::WeaponSlotTotalAmmo, ammo);
        }
        std::lock_guard<std::mutex> lock(mutex_);
        weaponGifts_.push_back({type, ammo});
        return CallResult::Word(static_cast<uint32_t>(type));
      },
      "CPed::GiveWeapon");
  game_.DefineFunction(
      HostAddress::PedClearWeapons, CallConv::Thiscall,
      [this](const CallArgs& a) {
        if (a.self != playerPed_) game_.Fault("weapons cleared of %08X, which is no ped of ours", a.self);
        for (uint32_t slot = 0; slot < HostOffset::PedWeaponSlotCount; ++slot) SetPlayerWeapon(slot, 0, 0);
        std::lock_guard<std::mutex> lock(mutex_);
        ++weaponClears_;
        return CallResult{};
      },
      "CPed::ClearWeapons");
}

// Builds the model table and defines the routines that change the player's model. The order a
// caller has to keep shows in the faults: load the model, delete the ped's old clump, then set the
// new index.
void SimWorld::DefineModelRoutines() {
  // The model table, found as the game's code finds it: through two operands.
  modelTable_ = game_.AllocHeap(4 * static_cast<uint32_t>(HostAddress::ModelInfoCount));
  const uint32_t count = static_cast<uint32_t>(HostAddress::ModelInfoCount);
  game_.PokeBytes(HostAddress::ModelCountOperand, &count, 4);
  game_.PokeBytes(HostAddress::ModelTableOperand, &modelTable_, 4);
  game_.PokeBytes(HostAddress::ModelInfoTablePtr, &modelTable_, 4);  // the streaming code's operand too
  // There is one function per type, 8 bytes apart, each returning its own number. AddModel points
  // a record's table at the matching one: type 5 gives ModelTypeFunctions + 40. Types of 16 and
  // above have no function here.
  for (uint8_t type = 0; type < 16; ++type) {
    game_.DefineFunction(
        Layout::ModelTypeFunctions + 8u * type, CallConv::Thiscall, [type](const CallArgs&) { return CallResult::Word(type); },
        "CBaseModelInfo::GetModelType");
  }
  game_.DefineFunction(
      HostAddress::StreamingSetModelDeletable, CallConv::Cdecl,
      [this](const CallArgs& a) {
        LogModelCall("SetModelDeletable " + std::to_string(a.Int(0)));
        return CallResult{};
      },
      "CStreaming::SetModelIsDeletable");
  game_.DefineFunction(
      HostAddress::PedPlayerInfo, CallConv::Thiscall,
      [this](const CallArgs& a) {
        if (a.self != playerPed_) game_.Fault("player info asked of %08X, which is no player ped", a.self);
        // SetPlayerInfoPresent(false) turns the answer into null, while the record itself stays
        // allocated and keeps its contents.
        return CallResult::Word(playerInfoPresent_ ? playerInfo_ : 0);
      },
      "CPlayerPed::GetPlayerInfoForThisPlayerPed");
  game_.DefineFunction(
      Layout::PedDeleteRwObjectFunction, CallConv::Thiscall,
      [this](const CallArgs& a) {
        LogModelCall("DeleteRwObject");
        // Clearing the pointer is what lets SetModelIndex run without its first fault. The clump
        // isn't taken out of liveClumps_, so LiveClumps() doesn't change.
        game_.Poke32(a.self + HostOffset::EntityRwObject, 0);
        return CallResult{};
      },
      "CEntity::DeleteRwObject");
  game_.Poke32(Layout::PedVtable + HostOffset::EntityVtableDeleteRwObject * 4, Layout::PedDeleteRwObjectFunction);
  // The game builds the ped's clump from the model's: over a clump still held it would leak
  // it and leave the ped drawn twice, and from a model not loaded it reads through null.
  game_.DefineFunction(
      HostAddress::PedSetModelIndex, CallConv::Thiscall,
      [this](const CallArgs& a) {
        const int32_t id = a.Int(0);
        LogModelCall("SetModelIndex " + std::to_string(id));
        // An id outside the table gives a null record instead of a read beyond it, and so ends in
        // the same fault as a model that isn't loaded.
        const HostAddr record =
            id >= 0 && id < HostAddress::ModelInfoCount ? game_.Peek32(modelTable_ + 4 * static_cast<uint32_t>(id)) : 0;
        if (game_.Peek32(a.self + HostOffset::EntityRwObject)) game_.Fault("a model set on a ped that still has its clump");
        if (!record || !game_.Peek32(record + HostOffset::ModelInfoClump)) {
          game_.Fault("model %d set on a ped without its clump loaded", id);
          return CallResult{};
        }
        const uint16_t index = static_cast<uint16_t>(id);
        // The model index is a 16-bit field, so exactly two bytes are written and the bytes after
        // it are left alone.
        game_.PokeBytes(a.self + HostOffset::PedModelIndex, &index, 2);
        game_.Poke32(a.self + HostOffset::EntityRwObject, game_.Animation().NewClump());
        return CallResult{};
      },
      "CPed::SetModelIndex");
  game_.DefineFunction(
      HostAddress::ClothesRebuildPlayer, CallConv::Cdecl,
      [this](const CallArgs& a) {
        LogModelCall("RebuildPlayer");
        // The chain is followed from the ped to its player data and on to the clothes description.
        // A null at either step is a fault, and SetPlayerClothes can cut each of the two links.
        const HostAddr data = game_.Peek32(a.Addr(0) + HostOffset::PedPlayerData);
        if (!data || !game_.Peek32(data + HostOffset::PlayerDataClothes)) {
          game_.Fault("CJ's clothes rebuilt without his clothes description");
        }
        return CallResult{};
      },
      "CClothes::RebuildPlayer");
  game_.DefineFunction(
      HostAddress::ClothesDefaultMotionGroup, CallConv::Cdecl,
      [this](const CallArgs&) {
        LogModelCall("DefaultMotionGroup");
        return CallResult::Word(static_cast<uint32_t>(Layout::DefaultMotionGroup));
      },
      "CClothes::GetDefaultPlayerMotionGroup");
}

// The game's cellphone (model 330), loaded: a clump model whose virtual table has the clump
// class's create-instance and a set-up entry that takes a clump.
void SimWorld::AddCellphone() {
  constexpr uint8_t kModelTypeClump = 5;
  constexpr uint32_t kEntries = 24;
  constexpr HostAddr kSetClumpFunction = 0x4C4F70;  // CClumpModelInfo::SetClump
  // AddModel gives the record a table with the common entries only. It serves as the source for
  // the copy below, and the record is then pointed at a larger table of its own.
  const HostAddr record = AddModel(HostAddress::CellphoneModel, kModelTypeClump, true);
  const HostAddr table = game_.AllocHeap(4 * kEntries);
  // The first word of a record is the address of its table, hence the two reads. The common
  // entries are copied first, so the two written afterwards replace or extend them.
  for (uint32_t i = 0; i < Layout::ModelVtableEntries; ++i) game_.Poke32(table + 4 * i, game_.Peek32(game_.Peek32(record) + 4 * i));
  game_.Poke32(table + HostOffset::ModelInfoVtableCreateInstance * 4, HostAddress::ClumpModelCreateInstance);
  game_.Poke32(table + HostOffset::ModelInfoVtableSetClump * 4, kSetClumpFunction);
  game_.Poke32(record, table);
  // The call is passed on with the same record to the common create-instance routine, so the
  // phone's instances go through the same loaded check and are counted among the live clumps.
  game_.DefineFunction(
      HostAddress::ClumpModelCreateInstance, CallConv::Thiscall,
      [this](const CallArgs& a) { return game_.Invoke(Layout::ModelCreateInstanceFunction, CallConv::Thiscall, a.self); },
      "CClumpModelInfo::CreateInstance");
  game_.DefineFunction(
      kSetClumpFunction, CallConv::Thiscall,
      [this](const CallArgs& a) {
        LogModelCall("SetClump");
        game_.Poke32(a.self + HostOffset::ModelInfoClump, a.Word(0));
        return CallResult{};
      },
      "CClumpModelInfo::SetClump");
}

// Takes mutex_ itself, so a caller must not be holding it. All the model routines add to one list,
// which keeps their calls in the order they happened.
void SimWorld::LogModelCall(std::string call) {
  std::lock_guard<std::mutex> lock(mutex_);
  modelCalls_.push_back(std::move(call));
}

// [SECTION] The game's state: menu, start, cut-scene, area, clock

void SimWorld::SetMenuActive(bool active) { game_.Poke8(HostAddress::MenuActive, active ? 1 : 0); }

void SimWorld::SetGameStarting(bool starting) { game_.Poke8(HostAddress::GameStarting, starting ? 1 : 0); }

void SimWorld::SetCutscene(bool running) { game_.Poke8(HostAddress::CutsceneRunning, running ? 1 : 0); }

void SimWorld::SetOnMissionOffset(uint32_t offset) { game_.Poke32(HostAddress::OnMissionOffset, offset); }

// The offset counts bytes from the start of the script space, not variables, so neighbouring
// 32-bit variables lie 4 apart.
void SimWorld::SetScriptVariable(uint32_t offset, uint32_t value) {
  game_.Poke32(HostAddress::ScriptSpace + offset, value);
}

// The flag is found in two steps: a fixed address holds the offset of a script variable, and that
// variable holds 0 or 1. Both are written here, so an offset set earlier through
// SetOnMissionOffset is replaced.
void SimWorld::SetOnMission(bool onMission) {
  SetOnMissionOffset(kOnMissionVariable);
  SetScriptVariable(kOnMissionVariable, onMission ? 1 : 0);
}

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

// [SECTION] Light and the camera

void SimWorld::SetSunSlot(uint32_t slot) { game_.Poke32(HostAddress::TimeCycleSunSlot, slot); }

// The slot is masked before use, so a number past the last slot wraps round and the write stays
// among the sun vectors.
void SimWorld::SetSunVector(uint32_t slot, float x, float y, float z) {
  const HostAddr at = HostAddress::TimeCycleSunVectors + (slot & HostAddress::TimeCycleSunSlotMask) *
                                                             HostAddress::TimeCycleSunVectorSize;
  game_.PokeFloat(at, x);
  game_.PokeFloat(at + 4, y);
  game_.PokeFloat(at + 8, z);
}

// The colour is kept in this object and not in game memory, since the game hands it out through
// three routines. The lock keeps those from reading it half changed.
void SimWorld::SetAmbient(float red, float green, float blue) {
  std::lock_guard<std::mutex> lock(mutex_);
  ambient_[0] = red;
  ambient_[1] = green;
  ambient_[2] = blue;
}

void SimWorld::SetCamera(const float right[3], const float forward[3], const float up[3]) {
  for (uint32_t i = 0; i < 3; ++i) {
    game_.PokeFloat(HostAddress::CameraRight + 4 * i, right[i]);
    game_.PokeFloat(HostAddress::CameraForward + 4 * i, forward[i]);
    game_.PokeFloat(HostAddress::CameraUp + 4 * i, up[i]);
  }
}

// [SECTION] The player and the vehicles

HostAddr SimWorld::NewEntity(uint32_t size) {
  // The matrix is an allocation of its own that the entity points to. Anything that copies an
  // entity's bytes therefore copies the pointer and shares the matrix.
  const HostAddr entity = game_.AllocHeap(size);
  const HostAddr matrix = game_.AllocHeap(Layout::MatrixSize);
  game_.Poke32(entity + HostOffset::EntityMatrix, matrix);
  // An identity rotation, as the game keeps for a fresh entity.
  game_.PokeFloat(matrix + 0x00, 1.0f);
  // With the axes at 0x00, 0x10 and 0x20, the ones belong at 0x00 for right x, 0x10 + 4 = 0x14 for
  // forward y and 0x20 + 8 = 0x28 for up z.
  game_.PokeFloat(matrix + 0x14, 1.0f);
  game_.PokeFloat(matrix + 0x28, 1.0f);
  return entity;
}

// Returns the address of the x, with y and z in the next two words. The address depends on whether
// there is a matrix at this moment, so fetch it again after RemoveEntityMatrix.
HostAddr SimWorld::PositionOf(HostAddr entity) {
  const HostAddr matrix = game_.Peek32(entity + HostOffset::EntityMatrix);
  return matrix ? matrix + HostOffset::MatrixPosX : entity + HostOffset::EntityPlacementX;
}

void SimWorld::EntityPosition(HostAddr entity, float& x, float& y, float& z) {
  const HostAddr position = PositionOf(entity);
  x = game_.PeekFloat(position);
  y = game_.PeekFloat(position + 4);
  z = game_.PeekFloat(position + 8);
}

// Reads the flag in the ped's own memory, not playerVehicle_, so it also shows a change that other
// code makes to the flag. SeatPlayer sets the two together.
bool SimWorld::PlayerSeated() { return (game_.Peek8(playerPed_ + HostOffset::PedStateFlags) & HostOffset::PedInVehicleBit) != 0; }

void SimWorld::SetEntityPosition(HostAddr entity, float x, float y, float z) {
  const HostAddr position = PositionOf(entity);
  game_.PokeFloat(position, x);
  game_.PokeFloat(position + 4, y);
  game_.PokeFloat(position + 8, z);
}

// The position must be read before the matrix pointer is cleared. After that PositionOf points at
// the placement, and SetEntityPosition writes the saved values there.
void SimWorld::RemoveEntityMatrix(HostAddr entity) {
  const HostAddr position = PositionOf(entity);
  const float x = game_.PeekFloat(position), y = game_.PeekFloat(position + 4), z = game_.PeekFloat(position + 8);
  game_.Poke32(entity + HostOffset::EntityMatrix, 0);
  SetEntityPosition(entity, x, y, z);
}

// The heading is in radians and 0 faces along +y. For pi/2 the right axis becomes (0, 1) and the
// forward axis (-1, 0), which EntityHeading turns back into pi/2. The z parts aren't written, so
// this is meant for an upright entity; without a matrix nothing happens.
void SimWorld::SetEntityHeading(HostAddr entity, float heading) {
  const HostAddr matrix = game_.Peek32(entity + HostOffset::EntityMatrix);
  if (!matrix) return;
  game_.PokeFloat(matrix + HostOffset::MatrixRightX, std::cos(heading));
  game_.PokeFloat(matrix + HostOffset::MatrixRightY, std::sin(heading));
  SetEntityForward(entity, -std::sin(heading), std::cos(heading));
}

// Changes the forward axis alone. Called directly, it leaves the right axis where it was, so the
// two need not be at right angles afterwards.
void SimWorld::SetEntityForward(HostAddr entity, float forwardX, float forwardY) {
  const HostAddr matrix = game_.Peek32(entity + HostOffset::EntityMatrix);
  if (!matrix) return;
  game_.PokeFloat(matrix + HostOffset::MatrixForwardX, forwardX);
  game_.PokeFloat(matrix + HostOffset::MatrixForwardY, forwardY);
}

void SimWorld::SetPlayerPosition(float x, float y, float z) { SetEntityPosition(playerPed_, x, y, z); }

// Affects what FindPlayerPed answers. The ped's memory stays as it is, and the SetPlayer methods
// go on writing to it.
void SimWorld::SetPlayerPresent(bool present) { playerPresent_ = present; }

// Makes a second player ped at the same place with the same health, state, model and player data.
// The old ped's memory isn't cleared, so code that kept the old address goes on reading old values
// instead of failing at once. Weapons aren't copied.
HostAddr SimWorld::ReplacePlayerPed() {
  const HostAddr old = playerPed_;
  const HostAddr ped = NewEntity(Layout::PedSize);
  const HostAddr intelligence = game_.AllocHeap(Layout::PedIntelligenceSize);
  game_.Poke32(ped + HostOffset::PedIntelligence, intelligence);
  const HostAddr from = PositionOf(old);
  SetEntityPosition(ped, game_.PeekFloat(from), game_.PeekFloat(from + 4), game_.PeekFloat(from + 8));
  game_.PokeFloat(ped + HostOffset::PedHealth, game_.PeekFloat(old + HostOffset::PedHealth));
  game_.Poke32(ped + HostOffset::PedState, game_.Peek32(old + HostOffset::PedState));
  // A player ped as the first: its table, a clump of its own, CJ's data and model.
  game_.Poke32(ped + HostOffset::EntityVtable, Layout::PedVtable);
  game_.Poke32(ped + HostOffset::EntityRwObject, game_.Animation().NewClump());
  // Only the pointer is copied: both peds now share one player data record, and a change to its
  // clothes link shows through either.
  game_.Poke32(ped + HostOffset::PedPlayerData, game_.Peek32(old + HostOffset::PedPlayerData));
  uint16_t model = 0;
  game_.PeekBytes(old + HostOffset::PedModelIndex, &model, 2);
  game_.PokeBytes(ped + HostOffset::PedModelIndex, &model, 2);
  // The two members must change together. FindPlayerPed hands out the first, and the busy-task
  // routine checks its caller against the second.
  playerPed_ = ped;
  intelligence_ = intelligence;
  return ped;
}

void SimWorld::SetPlayerHealth(float health) { game_.PokeFloat(playerPed_ + HostOffset::PedHealth, health); }

void SimWorld::SetPlayerMaxHealth(float health) { game_.PokeFloat(playerPed_ + HostOffset::PedMaxHealth, health); }

void SimWorld::SetPlayerPedState(int32_t state) {
  game_.Poke32(playerPed_ + HostOffset::PedState, static_cast<uint32_t>(state));
}

// Setting busy twice keeps the first task's address, so a reader sees one unbroken task. Becoming
// free and busy again gives a newly allocated one.
void SimWorld::SetPlayerBusy(bool busy) {
  // Any object of the game's heap will do as the task: only null means free.
  if (busy && !busyTask_) busyTask_ = game_.AllocHeap(16);
  if (!busy) busyTask_ = 0;
}

// A vehicle made here isn't listed in CreatedVehicles(); only those that came through the game's
// vehicle maker are.
HostAddr SimWorld::SpawnVehicle(uint16_t model, float x, float y, float z) {
  const HostAddr vehicle = NewEntity(Layout::VehicleSize);
  game_.Poke32(vehicle + HostOffset::EntityVtable, Layout::VehicleVtable);
  SetVehicleHealth(vehicle, 1000.0f);
  uint16_t index = model;
  game_.PokeBytes(vehicle + HostOffset::VehicleModelIndex, &index, 2);
  SetEntityPosition(vehicle, x, y, z);
  return vehicle;
}

void SimWorld::SetVehicleSpeed(HostAddr vehicle, float x, float y, float z) { SetMoveSpeed(vehicle, x, y, z); }

void SimWorld::SetMoveSpeed(HostAddr physical, float x, float y, float z) {
  game_.PokeFloat(physical + HostOffset::PhysicalMoveSpeed, x);
  game_.PokeFloat(physical + HostOffset::PhysicalMoveSpeed + 4, y);
  game_.PokeFloat(physical + HostOffset::PhysicalMoveSpeed + 8, z);
}

void SimWorld::SetTurnSpeed(HostAddr physical, float x, float y, float z) {
  game_.PokeFloat(physical + HostOffset::PhysicalTurnSpeed, x);
  game_.PokeFloat(physical + HostOffset::PhysicalTurnSpeed + 4, y);
  game_.PokeFloat(physical + HostOffset::PhysicalTurnSpeed + 8, z);
}

void SimWorld::SetVehicleHealth(HostAddr vehicle, float health) {
  game_.PokeFloat(vehicle + HostOffset::VehicleHealth, health);
}

std::vector<HostAddr> SimWorld::Repairs() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return repairs_;
}

// A null vehicle takes the player out. Three things are kept in step here: playerVehicle_, the
// vehicle's driver field and the ped's in-vehicle flag.
void SimWorld::SeatPlayer(HostAddr vehicle, bool driver) {
  // The old vehicle's driver is cleared only if it is the player. When the player was a passenger,
  // the driver's entry stays.
  if (playerVehicle_ && game_.Peek32(playerVehicle_ + HostOffset::VehicleDriver) == playerPed_) {
    game_.Poke32(playerVehicle_ + HostOffset::VehicleDriver, 0);
  }
  playerVehicle_ = vehicle;
  if (vehicle && driver) game_.Poke32(vehicle + HostOffset::VehicleDriver, playerPed_);
  uint8_t flags = game_.Peek8(playerPed_ + HostOffset::PedStateFlags);
  // Only the in-vehicle bit changes, as the same byte holds other state of the ped.
  flags = vehicle ? flags | HostOffset::PedInVehicleBit : flags & ~HostOffset::PedInVehicleBit;
  game_.Poke8(playerPed_ + HostOffset::PedStateFlags, flags);
  // On leaving, the ped's vehicle pointer isn't cleared and still names the last vehicle. Whether
  // the player is seated must be read from the flag.
  if (vehicle) game_.Poke32(playerPed_ + HostOffset::PedVehicle, vehicle);
}

void SimWorld::SetPlayerInterior(uint8_t interior) { game_.Poke8(playerPed_ + HostOffset::EntityInterior, interior); }

// [SECTION] Orientation

void SimWorld::SetEntityRotation(HostAddr entity, float x, float y, float z) {
  // The game's own composition of the three angles.
  const float cx = std::cos(x), sx = std::sin(x), cy = std::cos(y), sy = std::sin(y);
  const float cz = std::cos(z), sz = std::sin(z);
  // The rows are the right, forward and up axes, from angles in radians. With x and y at 0 only
  // the heading is left: z = pi/2 gives right (0, 1, 0), forward (-1, 0, 0) and up (0, 0, 1), the
  // same as SetEntityHeading on an upright entity.
  const float axes[3][3] = {
      {cz * cy - sz * sx * sy, cz * sx * sy + sz * cy, -cx * sy},
      {-sz * cx, cz * cx, sx},
      {sz * sx * cy + cz * sy, sz * sy - cz * sx * cy, cx * cy},
  };
  // The entity must have a matrix, as the pointer isn't tested here. SetOrientation makes sure of
  // it before calling.
  const HostAddr matrix = game_.Peek32(entity + HostOffset::EntityMatrix);
  const uint32_t offsets[3] = {kMatrixRight, kMatrixForward, kMatrixUp};
  for (int axis = 0; axis < 3; ++axis) {
    // Three words per axis are written and the fourth, the padding, is left alone.
    for (uint32_t i = 0; i < 3; ++i) game_.PokeFloat(matrix + offsets[axis] + 4 * i, axes[axis][i]);
  }
}

// Like SetEntityRotation, this needs an entity that has a matrix. The axes are copied out, so
// later changes to the entity don't reach the result.
SimWorld::Axes SimWorld::EntityAxes(HostAddr entity) {
  const HostAddr matrix = game_.Peek32(entity + HostOffset::EntityMatrix);
  Axes axes{};
  for (uint32_t i = 0; i < 3; ++i) {
    axes.right[i] = game_.PeekFloat(matrix + kMatrixRight + 4 * i);
    axes.forward[i] = game_.PeekFloat(matrix + kMatrixForward + 4 * i);
    axes.up[i] = game_.PeekFloat(matrix + kMatrixUp + 4 * i);
  }
  return axes;
}

// For an upright entity the forward axis is (-sin h, cos h), so negating x and taking atan2 gives
// h back. The result lies between -pi and pi: a heading set as 3*pi/2 comes back as -pi/2.
float SimWorld::EntityHeading(HostAddr entity) {
  const Axes axes = EntityAxes(entity);
  return std::atan2(-axes.forward[0], axes.forward[1]);
}

// [SECTION] The player's weapons

int32_t SimWorld::SlotOfWeapon(int32_t type) {
  struct Range {
    int32_t first, last, slot;
  };
  // The game's weapon kinds: fists and knuckles, melee, handguns, shotguns, sub-machine
  // guns, assault rifles, rifles, heavy, thrown, hand-held, gifts, equipment, detonator.
  constexpr Range kSlots[] = {{1, 1, 0},   {2, 9, 1},   {22, 24, 2},  {25, 27, 3},  {28, 29, 4},
                              {32, 32, 4}, {30, 31, 5}, {33, 34, 6},  {35, 38, 7},  {16, 18, 8},
                              {39, 39, 8}, {41, 43, 9}, {10, 15, 10}, {44, 46, 11}, {40, 40, 12}};
  // The ranges don't overlap, so their order in the table doesn't matter. Type 32 lands in slot 4
  // beside 28 and 29, while 30 and 31 go to slot 5. Types 0, 19 to 21 and those above 46 match
  // nothing and give -1, which GiveWeapon reports as a fault.
  for (const Range& range : kSlots) {
    if (type >= range.first && type <= range.last) return range.slot;
  }
  return -1;
}

// The slot and the type aren't checked against each other, so the caller picks a slot that suits
// the type. The clip's ammo isn't written; a type and total of 0 are what ClearWeapons leaves
// behind.
void SimWorld::SetPlayerWeapon(uint32_t slot, int32_t type, uint32_t totalAmmo) {
  const HostAddr at = playerPed_ + HostOffset::PedWeaponSlots + slot * HostOffset::WeaponSlotSize;
  game_.Poke32(at + HostOffset::WeaponSlotType, static_cast<uint32_t>(type));
  game_.Poke32(at + HostOffset::WeaponSlotTotalAmmo, totalAmmo);
}

std::vector<SimWorld::Weapon> SimWorld::PlayerWeapons() {
  std::vector<Weapon> weapons;
  // Empty slots are listed too, so an index in the result is the slot's number.
  for (uint32_t slot = 0; slot < HostOffset::PedWeaponSlotCount; ++slot) {
    const HostAddr at = playerPed_ + HostOffset::PedWeaponSlots + slot * HostOffset::WeaponSlotSize;
    weapons.push_back({static_cast<int32_t>(game_.Peek32(at + HostOffset::WeaponSlotType)),
                       game_.Peek32(at + HostOffset::WeaponSlotTotalAmmo)});
  }
  return weapons;
}

// Returns a copy made under the lock, so the caller can walk through it while the game's routines
// go on adding gifts.
std::vector<SimWorld::WeaponGift> SimWorld::WeaponGifts() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return weaponGifts_;
}

int SimWorld::WeaponClears() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return weaponClears_;
}

// [SECTION] The pause map's waypoint

void SimWorld::SetMapWaypoint(int32_t handle, float x, float y) {
  game_.Poke32(HostAddress::MapWaypointHandle, static_cast<uint32_t>(handle));
  game_.PokeFloat(HostAddress::MapWaypointX, x);
  game_.PokeFloat(HostAddress::MapWaypointY, y);
}

// [SECTION] The game's radar

void SimWorld::SetRadar(float centreX, float centreY, float orientation, float range) {
  game_.PokeFloat(HostAddress::RadarCentreX, centreX);
  game_.PokeFloat(HostAddress::RadarCentreY, centreY);
  game_.PokeFloat(HostAddress::RadarOrientation, orientation);
  game_.PokeFloat(HostAddress::RadarRange, range);
}

// [SECTION] Models

std::vector<int32_t> SimWorld::RequestedModels() const {
  // Loading doesn't take anything out of this list, and an id requested twice appears twice.
  std::lock_guard<std::mutex> lock(mutex_);
  return requestedModels_;
}

// Counts the calls of LoadAllRequestedModels, including those that found nothing waiting, and not
// the models loaded.
int SimWorld::LoadRequestedCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return loadRequested_;
}

// Calls of different routines share this one list, so it also tells their order, such as
// DeleteRwObject coming before SetModelIndex.
std::vector<std::string> SimWorld::ModelCalls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return modelCalls_;
}

// Needs the model table from DefineModelRoutines, and an id inside it, since the id isn't checked
// here. Adding the same id again puts a new record in the table and leaves the old one in memory.
HostAddr SimWorld::AddModel(int32_t id, uint8_t type, bool loaded) {
  const HostAddr record = game_.AllocHeap(Layout::ModelRecordSize);
  const HostAddr table = game_.AllocHeap(4 * Layout::ModelVtableEntries);
  game_.Poke32(table + HostOffset::ModelInfoVtableType * 4, Layout::ModelTypeFunctions + 8u * type);
  game_.Poke32(table + HostOffset::ModelInfoVtableCreateInstance * 4, Layout::ModelCreateInstanceFunction);
  game_.Poke32(record, table);
  // A slot of -1 stands for a model with no texture dictionary, until SetModelTxd gives it one.
  const int16_t noTxd = -1;
  game_.PokeBytes(record + HostOffset::ModelInfoTxdSlot, &noTxd, 2);
  if (loaded) game_.Poke32(record + HostOffset::ModelInfoClump, game_.Animation().NewClump());
  game_.Poke32(modelTable_ + 4 * static_cast<uint32_t>(id), record);
  return record;
}

// Holds for both ways of loading, LoadAllRequestedModels and StreamStep. A model that is already
// loaded keeps its clump.
void SimWorld::SetModelNeverLoads(int32_t id) {
  std::lock_guard<std::mutex> lock(mutex_);
  neverLoads_.push_back(id);
}

// Gives 0 for an id outside the table, so callers can test one value and need no range check of
// their own.
HostAddr SimWorld::ModelRecord(int32_t id) {
  return id >= 0 && id < HostAddress::ModelInfoCount ? game_.Peek32(modelTable_ + 4 * static_cast<uint32_t>(id)) : 0;
}

void SimWorld::SetModelTxd(int32_t id, int16_t slot) {
  if (const HostAddr record = ModelRecord(id)) game_.PokeBytes(record + HostOffset::ModelInfoTxdSlot, &slot, 2);
}

// Settings are appended and the create-instance routine lets the last match win, so a later call
// for the same id overrides an earlier one.
void SimWorld::SetModelInstance(int32_t id, Instance instance) {
  std::lock_guard<std::mutex> lock(mutex_);
  instanceKinds_.emplace_back(id, instance);
}

// A model without a record counts as 0 references, which can't be told apart here from one whose
// references were all given back.
int SimWorld::ModelReferences(int32_t id) {
  const HostAddr record = ModelRecord(id);
  uint16_t count = 0;
  if (record) game_.PeekBytes(record + HostOffset::ModelInfoReferences, &count, 2);
  return count;
}

// [SECTION] Streaming and instances

void SimWorld::DefineInstanceRoutines() {
  game_.PokeFloat(HostAddress::TimeStep, 1.0f);
  game_.DefineFunction(
      HostAddress::StreamingRequestTxd, CallConv::Cdecl,
      [this](const CallArgs& a) {
        LogModelCall("RequestTxd " + std::to_string(a.Int(0)) + " " + std::to_string(a.Int(1)));
        std::lock_guard<std::mutex> lock(mutex_);
        requestedTxds_.push_back(a.Int(0));
        // Texture dictionaries don't go into unloaded_, so LoadAllRequestedModels doesn't bring
        // them in. They arrive through StreamStep, and only when streaming was switched on before
        // the request.
        StartStreaming(streamingTxds_, a.Int(0));
        return CallResult{};
      },
      "CStreaming::RequestTxd");
  // A reference count the game keeps in 16 bits: one given back that was never taken is a
  // fault of the caller's.
  const auto changeReferences = [this](HostAddr record, int change) {
    uint16_t count = 0;
    game_.PeekBytes(record + HostOffset::ModelInfoReferences, &count, 2);
    // The count is unsigned, so taking 1 from 0 would wrap to 65535 and make the model look
    // heavily used. The fault leaves it at 0.
    if (change < 0 && count == 0) {
      game_.Fault("a reference given back on model record %08X, which holds none", record);
      return;
    }
    count = static_cast<uint16_t>(count + change);
    game_.PokeBytes(record + HostOffset::ModelInfoReferences, &count, 2);
  };
  // The helper is a local of this method, so both handlers hold a copy of it and not a reference.
  game_.DefineFunction(
      HostAddress::ModelInfoAddRef, CallConv::Thiscall,
      [changeReferences](const CallArgs& a) {
        changeReferences(a.self, 1);
        return CallResult{};
      },
      "CBaseModelInfo::AddRef");
  game_.DefineFunction(
      HostAddress::ModelInfoRemoveRef, CallConv::Thiscall,
      [changeReferences](const CallArgs& a) {
        changeReferences(a.self, -1);
        return CallResult{};
      },
      "CBaseModelInfo::RemoveRef");
  // The instance is made from the loaded model: a record without its clump would read
  // through null.
  game_.DefineFunction(
      Layout::ModelCreateInstanceFunction, CallConv::Thiscall,
      [this](const CallArgs& a) {
        if (!game_.Peek32(a.self + HostOffset::ModelInfoClump)) {
          game_.Fault("an instance made of model record %08X, which is not loaded", a.self);
          return CallResult{};
        }
        // A model that SetModelInstance was never called for gives a clump.
        Instance kind = Instance::Clump;
        {
          std::lock_guard<std::mutex> lock(mutex_);
          // The routine is given a record's address and not an id, so each configured id is looked
          // up and its record compared. There is no early exit, which makes the last setting for a
          // model count.
          for (const auto& [id, instance] : instanceKinds_) {
            if (ModelRecord(id) == a.self) kind = instance;
          }
        }
        // Stands for a game that couldn't make the instance: it returns before anything is
        // allocated or entered as live.
        if (kind == Instance::None) return CallResult{};
        const HostAddr object = kind == Instance::Clump ? game_.Animation().NewClump() : game_.AllocHeap(Layout::AtomicSize);
        game_.Poke8(object + HostOffset::RwObjectType,
                    kind == Instance::Clump ? HostOffset::RwObjectTypeClump : HostOffset::RwObjectTypeAtomic);
        // Only clumps are dressed. This and the allocation are done before mutex_ is taken again,
        // so the lock covers no more than the entry in the live list.
        if (kind == Instance::Clump) game_.RenderWare().Dress(a.self, object);
        std::lock_guard<std::mutex> lock(mutex_);
        (kind == Instance::Clump ? liveClumps_ : liveAtomics_).push_back(object);
        return CallResult::Word(object);
      },
      "CBaseModelInfo::CreateInstance");
  // Builds the destroy routine for either kind of object. The pointer to member selects the live
  // list, so clumps and atomics share one body but not one list.
  const auto destroyer = [this](std::vector<HostAddr> SimWorld::*live, const char* what) {
    return [this, live, what](const CallArgs& a) {
      std::lock_guard<std::mutex> lock(mutex_);
      std::vector<HostAddr>& objects = this->*live;
      const auto found = std::find(objects.begin(), objects.end(), a.Addr(0));
      // An object must be in the list of its own kind. Destroying it twice, or passing an atomic
      // to the clump routine, is a fault and returns 0.
      if (found == objects.end()) {
        game_.Fault("%s %08X destroyed, which is none made and still live", what, a.Addr(0));
        return CallResult::Word(0);
      }
      objects.erase(found);
      return CallResult::Word(1);
    };
  };
  game_.DefineFunction(HostAddress::ClumpDestroy, CallConv::Cdecl, destroyer(&SimWorld::liveClumps_, "clump"),
                       "RpClumpDestroy");
  game_.DefineFunction(HostAddress::AtomicDestroy, CallConv::Cdecl, destroyer(&SimWorld::liveAtomics_, "atomic"),
                       "RpAtomicDestroy");

  game_.DefineFunction(
      HostAddress::VehicleCheatCreate, CallConv::Cdecl,
      [this](const CallArgs& a) {
        if (vehicleCreatorRefuses_) return CallResult::Word(0);
        // In front of the player, as the game places it.
        const HostAddr at = PositionOf(playerPed_);
        const HostAddr vehicle = SpawnVehicle(static_cast<uint16_t>(a.Int(0)), game_.PeekFloat(at) + 5.0f,
                                              game_.PeekFloat(at + 4), game_.PeekFloat(at + 8));
        // The vehicle is complete before it is listed, and the lock is held only for the list.
        std::lock_guard<std::mutex> lock(mutex_);
        createdVehicles_.push_back(vehicle);
        return CallResult::Word(vehicle);
      },
      "the vehicle cheats' vehicle maker");
  game_.DefineFunction(
      HostAddress::VehicleSetDriver, CallConv::Thiscall,
      [this](const CallArgs& a) {
        // Only the vehicle's driver field is written. The ped's in-vehicle flag and playerVehicle_
        // don't follow, so PlayerSeated() changes through SeatPlayer and not through this call.
        game_.Poke32(a.self + HostOffset::VehicleDriver, a.Addr(0));
        std::lock_guard<std::mutex> lock(mutex_);
        driverSets_.push_back({a.self, a.Addr(0)});
        return CallResult{};
      },
      "CVehicle::SetDriver");
}

// The caller must hold mutex_; nothing is locked here. An id that is already waiting keeps its
// first time, so asking again neither restarts its delay nor queues it twice. Until
// SetStreamingDelay has been called, nothing is queued at all.
void SimWorld::StartStreaming(std::vector<std::pair<int32_t, uint64_t>>& waiting, int32_t id) {
  const bool already = std::any_of(waiting.begin(), waiting.end(), [id](const auto& entry) { return entry.first == id; });
  if (streamingOn_ && !already) waiting.emplace_back(id, game_.Clock().Ticks());
}

// Requests made before the first call aren't picked up later, as they were never queued. The
// delays are read at each StreamStep, so a new value also applies to requests already waiting.
void SimWorld::SetStreamingDelay(uint32_t modelDelayMs, uint32_t txdDelayMs) {
  std::lock_guard<std::mutex> lock(mutex_);
  streamingOn_ = true;
  modelDelayMs_ = modelDelayMs;
  txdDelayMs_ = txdDelayMs;
}

void SimWorld::SetTxdNeverLoads(int32_t slot) {
  std::lock_guard<std::mutex> lock(mutex_);
  txdNeverLoads_.push_back(slot);
}

// Moves streaming on to the current time and has to be called repeatedly for anything to arrive.
// What is due is collected under the lock, and the loading is done after it is released.
void SimWorld::StreamStep() {
  const uint64_t now = game_.Clock().Ticks();
  std::vector<int32_t> models, txds;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto due = [now](std::vector<std::pair<int32_t, uint64_t>>& waiting, uint32_t delay,
                           const std::vector<int32_t>& never, std::vector<int32_t>& out) {
      for (auto it = waiting.begin(); it != waiting.end();) {
        const bool neverLoads = std::find(never.begin(), never.end(), it->first) != never.end();
        // With a delay of 200, a request made at tick 1000 still waits at 1199 and is due at 1200.
        // One marked as never loading stays in the queue for good.
        if (neverLoads || now < it->second + delay) {
          ++it;
          continue;
        }
        out.push_back(it->first);
        // erase returns the entry after the removed one, so the iterator must not be advanced here
        // as well, or that entry would be passed over.
        it = waiting.erase(it);
      }
    };
    due(streamingModels_, modelDelayMs_, neverLoads_, models);
    due(streamingTxds_, txdDelayMs_, txdNeverLoads_, txds);
  }
  for (const int32_t id : models) {
    const HostAddr record = ModelRecord(id);
    // LoadAllRequestedModels may have loaded the model while it was waiting here. Its clump is
    // then kept, and the entry simply leaves the queue.
    if (record && !game_.Peek32(record + HostOffset::ModelInfoClump)) {
      game_.Poke32(record + HostOffset::ModelInfoClump, game_.Animation().NewClump());
    }
  }
  for (const int32_t slot : txds) game_.Textures().StreamIn(slot);
}

std::vector<int32_t> SimWorld::RequestedTxds() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requestedTxds_;
}

// Counts instances from the create-instance routine and adopted clumps that haven't been
// destroyed. The clumps of model records and of the player ped aren't among them.
int SimWorld::LiveClumps() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int>(liveClumps_.size());
}

// Enters a clump made elsewhere among the live ones. Without this, RpClumpDestroy would report it
// as a fault.
void SimWorld::AdoptClump(HostAddr clump) {
  std::lock_guard<std::mutex> lock(mutex_);
  liveClumps_.push_back(clump);
}

int SimWorld::LiveAtomics() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int>(liveAtomics_.size());
}

// [SECTION] Vehicles made by the game

std::vector<HostAddr> SimWorld::CreatedVehicles() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return createdVehicles_;
}

std::vector<SimWorld::DriverSet> SimWorld::DriverSets() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return driverSets_;
}

void SimWorld::SetTimeStep(float step) { game_.PokeFloat(HostAddress::TimeStep, step); }

// [SECTION] The player's body: armour, info, clothes, model

float SimWorld::PlayerHealth() { return game_.PeekFloat(playerPed_ + HostOffset::PedHealth); }

float SimWorld::PlayerArmour() { return game_.PeekFloat(playerPed_ + HostOffset::PedArmour); }

void SimWorld::SetPlayerArmour(float armour) { game_.PokeFloat(playerPed_ + HostOffset::PedArmour, armour); }

void SimWorld::SetPlayerInfoPresent(bool present) { playerInfoPresent_ = present; }

// Sets both links of the chain that RebuildPlayer checks. The second is written into playerData_
// even when the ped's link to it is cut, so it is already in place when the first comes back.
void SimWorld::SetPlayerClothes(bool playerData, bool clothesDescription) {
  game_.Poke32(playerPed_ + HostOffset::PedPlayerData, playerData ? playerData_ : 0);
  game_.Poke32(playerData_ + HostOffset::PlayerDataClothes, clothesDescription ? clothesDescription_ : 0);
}

// This is 0 between DeleteRwObject and the next successful SetModelIndex, which puts a new clump
// there.
HostAddr SimWorld::PlayerClump() { return game_.Peek32(playerPed_ + HostOffset::EntityRwObject); }

// The field is read as a signed 16-bit number, so 0xFFFF comes back as -1 and not as 65535.
int32_t SimWorld::PlayerModel() {
  int16_t index = 0;
  game_.PeekBytes(playerPed_ + HostOffset::PedModelIndex, &index, 2);
  return index;
}

int32_t SimWorld::PlayerMotionGroup() {
  return static_cast<int32_t>(game_.Peek32(playerPed_ + HostOffset::PedMotionGroup));
}

// Writes the field directly, so nothing is added to SelectedSlots(), which lists what went through
// the game's SetCurrentWeapon.
void SimWorld::SetActiveWeaponSlot(uint8_t slot) { game_.Poke8(playerPed_ + HostOffset::PedActiveWeaponSlot, slot); }

uint32_t SimWorld::PlayerClipAmmo(uint32_t slot) {
  return game_.Peek32(playerPed_ + HostOffset::PedWeaponSlots + slot * HostOffset::WeaponSlotSize +
                      HostOffset::WeaponSlotClipAmmo);
}

// [SECTION] Rain, the ped pool and the weapons of the phone

void SimWorld::DefinePhoneRoutines() {
  // Both tests are defined by one loop. The handlers capture camera by value, so each goes on
  // answering from its own flag after the loop.
  for (const bool camera : {true, false}) {
    game_.DefineFunction(
        camera ? HostAddress::NoRainZoneCamera : HostAddress::NoRainZonePlayer, CallConv::Cdecl,
        [this, camera](const CallArgs&) {
          std::lock_guard<std::mutex> lock(mutex_);
          return CallResult::Word((camera ? noRainCamera_ : noRainPlayer_) ? 1 : 0);
        },
        camera ? "the camera's no-rain test" : "the player's no-rain test");
  }
  // The table starts at the game's fixed address. GetWeaponInfo works from this member, which is
  // how MoveWeaponTable can redirect it.
  weaponTable_ = kWeaponInfoTable;
  game_.DefineFunction(
      HostAddress::WeaponInfoGet, CallConv::Cdecl,
      [this](const CallArgs& a) {
        std::lock_guard<std::mutex> lock(mutex_);
        // Type 22 gives 0xC8AAB8 + 22 * 0x70 = 0xC8B458. The type isn't checked, so one past the
        // end gives an address beyond the table.
        return CallResult::Word(weaponTable_ + static_cast<uint32_t>(a.Int(0)) * kWeaponInfoSize);
      },
      "CWeaponInfo::GetWeaponInfo");
  game_.DefineFunction(
      HostAddress::PedSetCurrentWeapon, CallConv::Thiscall,
      [this](const CallArgs& a) {
        if (a.self != playerPed_) game_.Fault("a weapon selected for %08X, which is no ped of ours", a.self);
        // The ped's field keeps the low 8 bits of the slot, while SelectedSlots() records the
        // whole number that was asked for.
        game_.Poke8(a.self + HostOffset::PedActiveWeaponSlot, static_cast<uint8_t>(a.Int(0)));
        std::lock_guard<std::mutex> lock(mutex_);
        selectedSlots_.push_back(a.Int(0));
        return CallResult{};
      },
      "CPed::SetCurrentWeapon");
}

// From here on GiveWeapon puts this type in the phone's slot. Its record must lie inside the
// current table, so a type of WeaponInfoCount or more needs MoveWeaponTable first, with enough
// room for it.
void SimWorld::SetPhoneWeapon(int32_t type) {
  HostAddr table = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    phoneWeaponType_ = type;
    table = weaponTable_;
  }
  game_.Poke32(table + static_cast<uint32_t>(type) * kWeaponInfoSize + HostOffset::WeaponInfoModel,
               static_cast<uint32_t>(HostAddress::PhoneWeaponModel));
}

// Moves the weapon records to a larger table on the heap. The count must be at least
// WeaponInfoCount, since that many records are copied into it.
HostAddr SimWorld::MoveWeaponTable(uint32_t count) {
  const HostAddr table = game_.AllocHeap(count * kWeaponInfoSize);
  std::vector<uint8_t> records(HostAddress::WeaponInfoCount * kWeaponInfoSize);
  // The records come from the fixed table and not from weaponTable_, so after a second move,
  // changes made in the first moved table aren't carried over.
  game_.PeekBytes(kWeaponInfoTable, records.data(), static_cast<uint32_t>(records.size()));
  game_.PokeBytes(table, records.data(), static_cast<uint32_t>(records.size()));
  // The switch comes after the copy, so GetWeaponInfo doesn't hand out a record that hasn't been
  // filled yet.
  std::lock_guard<std::mutex> lock(mutex_);
  weaponTable_ = table;
  return table;
}

std::vector<int32_t> SimWorld::SelectedSlots() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return selectedSlots_;
}

void SimWorld::SetRain(float rain) { game_.PokeFloat(HostAddress::RainAmount, rain); }

void SimWorld::SetNoRainZone(bool camera, bool player) {
  std::lock_guard<std::mutex> lock(mutex_);
  noRainCamera_ = camera;
  noRainPlayer_ = player;
}

// Builds a ped pool and moves the player into its slot 0, so the size must be at least 1. The
// player's address changes here; fetch it again afterwards.
HostAddr SimWorld::SetUpPedPool(uint32_t size) {
  const HostAddr objects = game_.AllocHeap(size * HostOffset::PedPoolStride);
  const HostAddr byteMap = game_.AllocHeap(size);
  const HostAddr record = game_.AllocHeap(0x14);
  for (uint32_t i = 0; i < size; ++i) game_.Poke8(byteMap + i, i == 0 ? 0x01 : HostOffset::PoolFreeBit);
  // The ped is copied byte for byte, pointers included. Its matrix and intelligence are thus the
  // same ones as before, and the busy-task routine's check against intelligence_ still holds.
  std::vector<uint8_t> player(Layout::PedSize);
  game_.PeekBytes(playerPed_, player.data(), Layout::PedSize);
  game_.PokeBytes(objects, player.data(), Layout::PedSize);
  playerPed_ = objects;
  game_.Poke32(record + HostOffset::PoolObjects, objects);
  game_.Poke32(record + HostOffset::PoolByteMap, byteMap);
  game_.Poke32(record + HostOffset::PoolSize, size);
  game_.Poke32(HostAddress::PedPool, record);
  pedPool_ = record;
  return record;
}

// Needs SetUpPedPool first and a slot below its size; slot 0 is the player's. Neither is checked.
HostAddr SimWorld::AddPoolPed(uint32_t slot, float x, float y, float z) {
  const HostAddr objects = game_.Peek32(pedPool_ + HostOffset::PoolObjects);
  const HostAddr ped = objects + slot * HostOffset::PedPoolStride;
  const HostAddr matrix = game_.AllocHeap(Layout::MatrixSize);
  // The matrix has to be linked before SetEntityPosition, which would otherwise write to the
  // placement, where PositionOf no longer looks once there is a matrix.
  game_.Poke32(ped + HostOffset::EntityMatrix, matrix);
  game_.Poke32(ped + HostOffset::EntityVtable, Layout::PedVtable);
  SetEntityPosition(ped, x, y, z);
  game_.PokeFloat(ped + HostOffset::PedHealth, 100.0f);
  // The slot gets the same mark as the player's own, and only after the ped is filled in, so a
  // walk over the pool doesn't meet a half-made ped.
  game_.Poke8(game_.Peek32(pedPool_ + HostOffset::PoolByteMap) + slot, 0x01);
  return ped;
}

// Only the byte map changes. The ped's memory keeps its contents, so code has to look at the map
// to notice that the ped is gone.
void SimWorld::FreePoolSlot(uint32_t slot) {
  game_.Poke8(game_.Peek32(pedPool_ + HostOffset::PoolByteMap) + slot, HostOffset::PoolFreeBit);
}

// The health is the value left after the damage, not the amount taken off. The last attacker and
// weapon are overwritten with each call.
void SimWorld::HurtPed(HostAddr ped, float health, HostAddr by, int32_t weapon) {
  game_.PokeFloat(ped + HostOffset::PedHealth, health);
  game_.Poke32(ped + HostOffset::PedLastDamageEntity, by);
  game_.Poke32(ped + HostOffset::PedLastDamageWeapon, static_cast<uint32_t>(weapon));
}

}  // namespace sim
