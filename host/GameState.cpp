/*
 * Answers questions about the running game by loading fields at host addresses or calling the
 * game's own routines. Except in LookupText, IsChecked is tested before the game is touched.
 * Positions take two steps: a player or pool lookup gives an entity, then EntityMatrix gives the
 * matrix that holds its coordinates, and some reads fall back to the entity's placement when there
 * is no matrix. Nothing is cached between calls, so entity addresses are fetched afresh each time.
 */
#include "host/GameState.h"

#include <bit>
#include <cmath>

#include "host/ExecutableCheck.h"
#include "host/HostMemory.h"

bool IsFiniteFloat(float value) { return std::isfinite(value); }

namespace Host {
namespace {

constexpr int32_t kLocalPlayer = -1;
constexpr uint32_t kMaxPath = 260;  // the game's folder text is a Windows path

// Not guarded itself, so callers test IsChecked first. A 0 result can go straight into
// EntityMatrix, which answers 0 for it.
HostAddr FindPlayerVehicle(bool includeRemote) {
  return HostCall::Cdecl<HostAddr>(HostAddress::FindPlayerVehicle, kLocalPlayer, includeRemote);
}

HostAddr LocalPlayerPed() { return HostCall::Cdecl<HostAddr>(HostAddress::FindPlayerPed, kLocalPlayer); }

}  // namespace

// [SECTION] Guarded by the executable check

bool IsMenuActive() { return IsChecked() && HostMem::Read8(HostAddress::MenuActive) != 0; }

int CurrentInterior() { return IsChecked() ? HostMem::ReadInt32(HostAddress::CurrentArea) : -1; }

float NoSignalAmount() { return IsChecked() ? HostMem::ReadFloat(HostAddress::NoSignalAmount) : 0.0f; }

// Counts a remote-controlled vehicle as the player's place and insists on a matrix, where
// PlayerEntityXY does neither. On false, x and y keep the caller's values.
bool PlayerXY(float& x, float& y) {
  if (!IsChecked()) return false;
  HostAddr entity = FindPlayerVehicle(true);
  if (!entity) entity = LocalPlayerPed();
  // One test covers two cases, since a missing entity and an entity without a matrix both give 0
  // here.
  const HostAddr matrix = HostMem::EntityMatrix(entity);
  if (!matrix) return false;
  const float px = HostMem::ReadFloat(matrix + HostOffset::MatrixPosX);
  const float py = HostMem::ReadFloat(matrix + HostOffset::MatrixPosY);
  if (!IsFiniteFloat(px) || !IsFiniteFloat(py)) return false;
  x = px;
  y = py;
  return true;
}

bool PlayerPosition(float& x, float& y, float& z) {
  if (!IsChecked()) return false;
  HostMem::HostBlock<12> position;  // the CVector the game fills
  // The vector comes back through memory: its address goes in as the first argument, ahead of the
  // player number, and the returned address is not needed.
  HostCall::Cdecl<HostAddr>(HostAddress::FindPlayerCoors, position.Addr(), kLocalPlayer);
  const float px = HostMem::ReadFloat(position.Addr());
  const float py = HostMem::ReadFloat(position.Addr() + 4);
  const float pz = HostMem::ReadFloat(position.Addr() + 8);
  if (!IsFiniteFloat(px) || !IsFiniteFloat(py) || !IsFiniteFloat(pz)) return false;
  x = px;
  y = py;
  z = pz;
  return true;
}

bool PlayerInVehicle() { return IsChecked() && FindPlayerVehicle(false) != 0; }

// The caller's struct is written only after every test has passed, so a false leaves it as it was.
bool PlayerVehicle(PlayerVehicleInfo& out) {
  if (!IsChecked()) return false;
  const HostAddr vehicle = FindPlayerVehicle(false);
  // With no vehicle this is 0 too, so the test below also protects the later reads at offsets from
  // vehicle.
  const HostAddr matrix = HostMem::EntityMatrix(vehicle);
  if (!matrix) return false;
  const float x = HostMem::ReadFloat(matrix + HostOffset::MatrixPosX);
  const float y = HostMem::ReadFloat(matrix + HostOffset::MatrixPosY);
  const float z = HostMem::ReadFloat(matrix + HostOffset::MatrixPosZ);
  if (!IsFiniteFloat(x) || !IsFiniteFloat(y) || !IsFiniteFloat(z)) return false;

  const float sx = HostMem::ReadFloat(vehicle + HostOffset::VehicleMoveSpeed);
  const float sy = HostMem::ReadFloat(vehicle + HostOffset::VehicleMoveSpeed + 4);
  const float sz = HostMem::ReadFloat(vehicle + HostOffset::VehicleMoveSpeed + 8);
  // The components are not tested one by one: a NaN or an infinity in any of them carries through
  // the sum into length, where the finite test catches it. For example, a move speed of (0.3, 0.4,
  // 0) has length 0.5 and is reported as 25.
  const float length = std::sqrt(sx * sx + sy * sy + sz * sz);
  const HostAddr driver = HostMem::Read32(vehicle + HostOffset::VehicleDriver);

  out.vehicle = vehicle;
  out.word430 = HostMem::Read32(vehicle + HostOffset::VehicleWord430);
  // Read16 is unsigned, so the model number is widened without a sign and lies between 0 and
  // 65535.
  out.model = HostMem::Read16(vehicle + HostOffset::VehicleModelIndex);
  out.speed = IsFiniteFloat(length) ? length * 50.0f : 0.0f;
  // Through an integer: an x87 load would quieten a signalling NaN.
  out.health = std::bit_cast<float>(HostMem::Read32(vehicle + HostOffset::VehicleHealth));
  out.engineOn = (HostMem::Read8(vehicle + HostOffset::VehicleFlags) & HostOffset::VehicleEngineOnBit) != 0;
  out.flag42D = (HostMem::Read8(vehicle + HostOffset::VehicleFlags42D) & HostOffset::VehicleFlag42DBit) != 0;
  // The test against 0 matters: without it an empty driver's seat would match a missing ped, both
  // being 0. As a passenger the player sees another ped's address here, which gives false.
  out.playerDrives = driver != 0 && driver == LocalPlayerPed();
  out.x = x;
  out.y = y;
  out.z = z;
  return true;
}

bool ReadStampedPoint(float[2], uint32_t&, int32_t&) { return false; }

bool ClockBytes(uint8_t& weekday, uint8_t& hour, uint8_t& minute) {
  if (!IsChecked()) return false;
  weekday = HostMem::Read8(HostAddress::ClockWeekday);
  hour = HostMem::Read8(HostAddress::ClockHour);
  minute = HostMem::Read8(HostAddress::ClockMinute);
  return true;
}

std::string UserFilesFolder() {
  std::string out;
  if (!IsChecked()) return out;
  const HostAddr text = HostCall::Cdecl<HostAddr>(HostAddress::UserFilesFolder);
  if (!text) return out;
  // The terminator must turn up within the first 260 bytes, so the longest name accepted has 259
  // characters.
  for (uint32_t i = 0; i < kMaxPath; ++i) {
    const char c = static_cast<char>(HostMem::Read8(text + i));
    if (!c) return out;
    out.push_back(c);
  }
  // No terminator was found. The characters gathered so far are dropped, because a cut path would
  // name a different folder.
  return {};
}

bool IsGameStarting() { return IsChecked() && HostMem::Read8(HostAddress::GameStarting) != 0; }

bool IsCutsceneRunning() { return IsChecked() && HostMem::Read8(HostAddress::CutsceneRunning) != 0; }

bool OnMission() {
  if (!IsChecked()) return false;
  const uint32_t offset = HostMem::Read32(HostAddress::OnMissionOffset);
  // The offset is unsigned, so a negative number stored there appears as a huge one and fails the
  // upper bound. The test must come before the read, which adds the offset to ScriptSpace as a
  // count of bytes.
  if (offset < 1 || offset > HostAddress::OnMissionOffsetMax) return false;
  return HostMem::Read32(HostAddress::ScriptSpace + offset) == 1;
}

HostWord GameDevice() { return IsChecked() ? HostMem::Read32(HostAddress::D3DDevicePtr) : 0; }

namespace {
// Loads three floats that lie one after another, 4 bytes apart. It has no guard, so ReadLight
// tests IsChecked before using it.
void ReadVectorInto(HostAddr address, float out[3]) {
  for (uint32_t i = 0; i < 3; ++i) out[i] = HostMem::ReadFloat(address + 4 * i);
}
}  // namespace

bool ReadLight(GameLight& out) {
  if (!IsChecked()) return false;
  // The mask bounds the slot before it is scaled into an address, so an odd stored number cannot
  // lead outside the range the mask allows.
  const uint32_t slot = HostMem::Read32(HostAddress::TimeCycleSunSlot) & HostAddress::TimeCycleSunSlotMask;
  ReadVectorInto(HostAddress::TimeCycleSunVectors + slot * HostAddress::TimeCycleSunVectorSize, out.sun);
  ReadVectorInto(HostAddress::CameraRight, out.right);
  ReadVectorInto(HostAddress::CameraForward, out.forward);
  ReadVectorInto(HostAddress::CameraUp, out.up);
  // Unlike the vectors above, the ambient colours are not loaded from memory but returned by three
  // game routines, one per channel.
  out.ambient[0] = HostCall::Cdecl<float>(HostAddress::TimeCycleAmbientRed);
  out.ambient[1] = HostCall::Cdecl<float>(HostAddress::TimeCycleAmbientGreen);
  out.ambient[2] = HostCall::Cdecl<float>(HostAddress::TimeCycleAmbientBlue);
  return true;
}

// [SECTION] The player ped

HostAddr PlayerPed() { return IsChecked() ? LocalPlayerPed() : 0; }

// The condition groups as (IsChecked() && ped), so a null ped is never read. The 0 it gives cannot
// be told from a health that really is 0.
float PedHealth(HostAddr ped) {
  return IsChecked() && ped ? HostMem::ReadFloat(ped + HostOffset::PedHealth) : 0.0f;
}

int32_t PedState(HostAddr ped) { return IsChecked() && ped ? HostMem::ReadInt32(ped + HostOffset::PedState) : 0; }

HostAddr PedBusyTask(HostAddr ped) {
  if (!IsChecked() || !ped) return 0;
  // The busy-task routine is a method of the ped's intelligence object, not of the ped, so this
  // pointer is tested before it becomes the call's self.
  const HostAddr intelligence = HostMem::Read32(ped + HostOffset::PedIntelligence);
  if (!intelligence) return 0;
  return HostCall::Thiscall<HostAddr>(HostAddress::PedIntelligenceBusyTask, intelligence);
}

float PedMaxHealth(HostAddr ped) {
  return IsChecked() && ped ? HostMem::ReadFloat(ped + HostOffset::PedMaxHealth) : 0.0f;
}

HostAddr VehicleAt(int32_t handle) {
  if (!IsChecked() || handle == 0) return 0;
  return HostCall::Cdecl<HostAddr>(HostAddress::VehiclePoolGetAt, handle);
}

// Needs no check of its own, because VehicleAt already answers 0 before the executable check. The
// outputs change only on success.
bool VehiclePosition(int32_t handle, float& x, float& y, float& z) {
  const HostAddr vehicle = VehicleAt(handle);
  if (!vehicle) return false;
  const HostAddr matrix = HostMem::EntityMatrix(vehicle);
  const float px = HostMem::ReadFloat(matrix ? matrix + HostOffset::MatrixPosX : vehicle + HostOffset::EntityPlacementX);
  const float py = HostMem::ReadFloat(matrix ? matrix + HostOffset::MatrixPosY : vehicle + HostOffset::EntityPlacementY);
  const float pz = HostMem::ReadFloat(matrix ? matrix + HostOffset::MatrixPosZ : vehicle + HostOffset::EntityPlacementZ);
  if (!IsFiniteFloat(px) || !IsFiniteFloat(py) || !IsFiniteFloat(pz)) return false;
  x = px;
  y = py;
  z = pz;
  return true;
}

int32_t ZonePoliceCarModel() { return IsChecked() ? HostCall::Cdecl<int32_t>(HostAddress::ZonePoliceCarModel, 0) : 0; }

bool BurningFire(uint32_t index, float& x, float& y, float& z) {
  // The index is tested before any address is formed from it. Being unsigned, it needs no lower
  // bound.
  if (!IsChecked() || index >= HostOffset::FireCount) return false;
  const HostAddr fire = HostAddress::FireArray + index * HostOffset::FireSize;
  // The flag is tested first, so the position of an entry that is not burning is never read or
  // reported.
  if ((HostMem::Read8(fire + HostOffset::FireFlags) & HostOffset::FireBurningBit) == 0) return false;
  const float fx = HostMem::ReadFloat(fire + HostOffset::FirePosX);
  const float fy = HostMem::ReadFloat(fire + HostOffset::FirePosY);
  const float fz = HostMem::ReadFloat(fire + HostOffset::FirePosZ);
  if (!IsFiniteFloat(fx) || !IsFiniteFloat(fy) || !IsFiniteFloat(fz)) return false;
  x = fx;
  y = fy;
  z = fz;
  return true;
}

// [SECTION] Navigation's reads, guarded the same way

bool PlayerEntityXY(float& x, float& y) {
  // Zeroed first so that each early return leaves 0 in both. When the last test fails, the values
  // just read stay in x and y, so callers must heed the result.
  x = 0;
  y = 0;
  if (!IsChecked()) return false;
  HostAddr entity = FindPlayerVehicle(false);
  if (!entity) entity = LocalPlayerPed();
  if (!entity) return false;
  const HostAddr matrix = HostMem::EntityMatrix(entity);
  x = HostMem::ReadFloat(matrix ? matrix + HostOffset::MatrixPosX : entity + HostOffset::EntityPlacementX);
  y = HostMem::ReadFloat(matrix ? matrix + HostOffset::MatrixPosY : entity + HostOffset::EntityPlacementY);
  return IsFiniteFloat(x) && IsFiniteFloat(y);
}

int32_t MapWaypointHandle() { return IsChecked() ? HostMem::ReadInt32(HostAddress::MapWaypointHandle) : 0; }

// Does not look at MapWaypointHandle, so true only means the stored coordinates are finite, not
// that a waypoint is set. Before the check x and y are left untouched.
bool MapWaypointXY(float& x, float& y) {
  if (!IsChecked()) return false;
  x = HostMem::ReadFloat(HostAddress::MapWaypointX);
  y = HostMem::ReadFloat(HostAddress::MapWaypointY);
  return IsFiniteFloat(x) && IsFiniteFloat(y);
}

// [SECTION] The radar's view

bool ReadRadarView(RadarViewRead& out) {
  // Reset first, so a partial read never carries over an earlier answer and the two flags tell
  // which fields were filled.
  out = {};
  if (!IsChecked()) return false;
  out.centreX = HostMem::ReadFloat(HostAddress::RadarCentreX);
  out.centreY = HostMem::ReadFloat(HostAddress::RadarCentreY);
  out.orientation = HostMem::ReadFloat(HostAddress::RadarOrientation);
  out.range = HostMem::ReadFloat(HostAddress::RadarRange);
  const HostAddr ped = LocalPlayerPed();
  // Still a success: the radar's centre, turn and range are filled, and hasPlayer stays false.
  if (!ped) return true;
  out.hasPlayer = true;
  const HostAddr pedMatrix = HostMem::EntityMatrix(ped);
  out.playerZ = HostMem::ReadFloat(pedMatrix ? pedMatrix + HostOffset::MatrixPosZ : ped + HostOffset::EntityPlacementZ);
  // On foot the lookup gives 0 and so does EntityMatrix, which ends in the same way as a vehicle
  // without a matrix: no forward direction.
  const HostAddr vehicleMatrix = HostMem::EntityMatrix(FindPlayerVehicle(false));
  if (!vehicleMatrix) return true;
  out.hasForward = true;
  out.forwardX = HostMem::ReadFloat(vehicleMatrix + HostOffset::MatrixForwardX);
  out.forwardY = HostMem::ReadFloat(vehicleMatrix + HostOffset::MatrixForwardY);
  return true;
}

// [SECTION] The trainer's reads

bool LookupText(const char* key, size_t maxLength, std::string& text) {
  // Cleared before the lookup, so a false always comes with an empty text.
  text.clear();
  const HostMem::HostText hostKey(key);
  const HostAddr found = HostCall::Thiscall<HostAddr>(HostAddress::TextGet, HostAddress::TheText, hostKey.Addr());
  if (!found) return false;
  // The length is tested before each read. A longer text is cut, not refused: with maxLength 5,
  // "Welcome" gives "Welco". With maxLength 0 nothing is read and the answer is true with an empty
  // text.
  for (HostAddr at = found; text.size() < maxLength; ++at) {
    const char c = static_cast<char>(HostMem::Read8(at));
    if (!c) break;
    text.push_back(c);
  }
  return true;
}

}  // namespace Host
