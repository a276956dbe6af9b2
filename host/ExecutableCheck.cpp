#include "host/Host.h"

#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>

#include "host/HostMemory.h"
#include "host/Log.h"

bool IsFiniteFloat(float value) { return std::isfinite(value); }

namespace Host {
namespace {

// Written once by the start-up thread before any hook exists; read by the game thread.
std::atomic<bool> g_checked{false};
const char* g_buildName = nullptr;

constexpr uint32_t kMaxCompare = 32;
constexpr int32_t kLocalPlayer = -1;

HostAddr FindPlayerVehicle(bool includeRemote) {
  return HostCall::Cdecl<HostAddr>(HostAddress::FindPlayerVehicle, kLocalPlayer, includeRemote);
}

HostAddr FindPlayerPed() { return HostCall::Cdecl<HostAddr>(HostAddress::FindPlayerPed, kLocalPlayer); }

}  // namespace

bool IsChecked() { return g_checked.load(std::memory_order_acquire); }

const char* BuildName() { return IsChecked() ? g_buildName : nullptr; }

bool ProbeLayout() {
  if (HostMem::ProcessModuleBase() != HostAddress::ImageBase) return false;
  for (const HostAddress::CodeAnchor& anchor : HostAddress::CodeAnchors) {
    if (!MemoryEquals(anchor.address, anchor.bytes, sizeof anchor.bytes)) return false;
  }
  return true;
}

bool CheckExecutable() {
  if (IsChecked()) return true;

  HostMem::Region entry{};
  if (!HostMem::Query(HostAddress::EntryPoint, entry) || entry.state != HostMem::MemCommit) {
    Log::Print("game: cannot read the entry point - not going to guess at what this is");
    return false;
  }
  const uint32_t word = HostMem::Read32(HostAddress::EntryPoint);
  const char* name = nullptr;
  if (word == HostAddress::EntryWordCompact) {
    name = "1.0 US Compact";
  } else if (word == HostAddress::EntryWordSecond) {
    name = "1.0 US (second build)";
  } else if (ProbeLayout()) {
    name = "1.0-compatible layout (validated anchors)";
  } else {
    Log::Print("game: this is not San Andreas 1.0 US (probe %08X) - standing down, nothing patched", word);
    return false;
  }
  g_buildName = name;
  Log::Print("game: San Andreas %s", name);
  g_checked.store(true, std::memory_order_release);
  return true;
}

bool MemoryEquals(HostAddr address, const void* expected, uint32_t count) {
  if (count > kMaxCompare) return false;
  uint8_t buffer[kMaxCompare];
  if (HostMem::SafeRead(address, buffer, count) != count) return false;
  return std::memcmp(buffer, expected, count) == 0;
}

bool IsSafeChainTarget(HostAddr address) {
  if (!address) return false;
  HostMem::Region region{};
  if (!HostMem::Query(address, region)) return false;
  if (region.state != HostMem::MemCommit) return false;
  if (region.protect & HostMem::PageGuard) return false;
  return HostMem::IsExecutableProtection(region.protect);
}

void DrawFonts() {
  if (IsChecked()) HostCall::Cdecl<void>(HostAddress::FontDrawFonts);
}

bool IsMenuActive() { return IsChecked() && HostMem::Read8(HostAddress::MenuActive) != 0; }

int CurrentInterior() { return IsChecked() ? HostMem::ReadInt32(HostAddress::CurrentArea) : -1; }

bool PlayerXY(float& x, float& y) {
  if (!IsChecked()) return false;
  HostAddr entity = FindPlayerVehicle(true);
  if (!entity) entity = FindPlayerPed();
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

bool PlayerVehicle(PlayerVehicleInfo& out) {
  if (!IsChecked()) return false;
  const HostAddr vehicle = FindPlayerVehicle(false);
  const HostAddr matrix = HostMem::EntityMatrix(vehicle);
  if (!matrix) return false;
  const float x = HostMem::ReadFloat(matrix + HostOffset::MatrixPosX);
  const float y = HostMem::ReadFloat(matrix + HostOffset::MatrixPosY);
  const float z = HostMem::ReadFloat(matrix + HostOffset::MatrixPosZ);
  if (!IsFiniteFloat(x) || !IsFiniteFloat(y) || !IsFiniteFloat(z)) return false;

  const float sx = HostMem::ReadFloat(vehicle + HostOffset::VehicleMoveSpeed);
  const float sy = HostMem::ReadFloat(vehicle + HostOffset::VehicleMoveSpeed + 4);
  const float sz = HostMem::ReadFloat(vehicle + HostOffset::VehicleMoveSpeed + 8);
  const float length = std::sqrt(sx * sx + sy * sy + sz * sz);
  const HostAddr driver = HostMem::Read32(vehicle + HostOffset::VehicleDriver);

  out.vehicle = vehicle;
  out.word430 = HostMem::Read32(vehicle + HostOffset::VehicleWord430);
  out.model = HostMem::Read16(vehicle + HostOffset::VehicleModelIndex);
  out.speed = IsFiniteFloat(length) ? length * 50.0f : 0.0f;
  // Through an integer: an x87 load would quieten a signalling NaN.
  out.value4C0 = std::bit_cast<float>(HostMem::Read32(vehicle + HostOffset::VehicleValue4C0));
  out.flagA = (HostMem::Read8(vehicle + HostOffset::VehicleFlagsA) & 0x10) != 0;
  out.flagB = (HostMem::Read8(vehicle + HostOffset::VehicleFlagsB) & 0x02) != 0;
  out.playerDrives = driver != 0 && driver == FindPlayerPed();
  out.x = x;
  out.y = y;
  out.z = z;
  return true;
}

bool ReadStampedPoint(float[2], uint32_t&, int32_t&) { return false; }

ScreenDims ScreenSize() {
  return {static_cast<float>(HostMem::ReadInt32(HostAddress::ScreenWidth)),
          static_cast<float>(HostMem::ReadInt32(HostAddress::ScreenHeight))};
}

float HudScale() {
  const float height = ScreenSize().height;
  return height > 0.0f ? height / 448.0f : 1.0f;
}

void FillRect(float left, float top, float right, float bottom, uint32_t colour) {
  HostMem::HostBlock<HostOffset::RectSize> rect;
  HostMem::WriteFloat(rect.Addr() + 0, left);
  HostMem::WriteFloat(rect.Addr() + 4, top);
  HostMem::WriteFloat(rect.Addr() + 8, right);
  HostMem::WriteFloat(rect.Addr() + 12, bottom);
  HostMem::HostBlock<HostOffset::ColourSize> rgba;
  const uint8_t bytes[4] = {static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8),
                            static_cast<uint8_t>(colour), static_cast<uint8_t>(colour >> 24)};
  HostMem::WriteBytes(rgba.Addr(), bytes, sizeof bytes);
  HostCall::Cdecl<void>(HostAddress::SpriteDrawRect, rect.Addr(), rgba.Addr());
}

}  // namespace Host
