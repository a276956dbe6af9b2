// Index
//   [SECTION] The hand-held model
//   [SECTION] The weapon pass
//   [SECTION] The weapon icon
#include "phone/shell/PhoneModel.h"

#include <algorithm>

#include "host/Draw2D.h"
#include "host/GameState.h"
#include "host/Log.h"
#include "phone/apps/PhonePose.h"
#include "phone/shell/PhoneDraw.h"
#include "phone/shell/PhoneState.h"
#include "phone/shell/ShellGlobals.h"
#include "phone/shell/SpriteCache.h"

namespace PhoneModel {
namespace {

struct DrawRequest {
  bool requested = false;
  SettingsVector turn{};
  SettingsVector offset{};
  bool flip = false;
};

struct ModelRecord {
  DrawRequest request;
  int weaponPassHooked = -1;  // -1 not tried, else whether a call was redirected
};

ModelRecord g_model;

}  // namespace

// [SECTION] The hand-held model
// The model's load, swap and drawing in the hand wait for the RenderWare side of the
// simulated game: until then the game's own phone is drawn.

bool Load(const std::string&, const std::string&) { return false; }

void MakeReflective(HostAddr, float) {}

void SwapIntoModel330(bool) {}

void RequestDraw(bool on, const SettingsVector& turn, const SettingsVector& offset, bool flip) {
  g_model.request = {on, turn, offset, flip};
}

bool DrawInHand(HostAddr, const SettingsVector&, const SettingsVector&, bool) { return false; }

void DropCopy() { g_model.request.requested = false; }

int LongestAxis(const float extents[3]) {
  if (extents[0] >= extents[1] && extents[0] >= extents[2]) return 0;
  return extents[1] >= extents[2] ? 1 : 2;
}

int HandMatrixSteps(const SettingsVector& turn, const SettingsVector& offset, bool flip, int longestAxis,
                    const float centre[3], MatrixStep out[kMaxMatrixSteps]) {
  int count = 0;
  out[count++] = {false, {offset[0], offset[1], offset[2]}, 0.0f};
  for (int axis = 0; axis < 3; ++axis) {
    if (turn[axis] == 0.0f) continue;
    MatrixStep step{true, {0, 0, 0}, turn[axis]};
    step.v[axis] = 1.0f;
    out[count++] = step;
  }
  if (flip) {
    out[count++] = {false, {centre[0], centre[1], centre[2]}, 0.0f};
    MatrixStep half{true, {0, 0, 0}, 180.0f};
    half.v[std::clamp(longestAxis, 0, 2)] = 1.0f;
    out[count++] = half;
    out[count++] = {false, {-centre[0], -centre[1], -centre[2]}, 0.0f};
  }
  return count;
}

bool DrawOverFrame(HostAddr ped, const SettingsVector& turn, const SettingsVector& offset, bool flip) {
  // The hooked weapon pass draws it inside the game's own rendering.
  if (g_model.weaponPassHooked > 0) return true;
  return DrawInHand(ped, turn, offset, flip);
}

// [SECTION] The weapon pass

int PatchWeaponPassCalls(HostAddr begin, HostAddr end, HostAddr routine, HostAddr hook) {
  int patched = 0;
  for (HostAddr at = begin; at < end; ++at) {
    uint8_t call[HostAddress::CallInstructionSize];
    if (HostMem::SafeRead(at, call, sizeof call) != sizeof call || call[0] != HostAddress::OpcodeCallRel32) continue;
    int32_t displacement = 0;
    std::copy_n(call + 1, 4, reinterpret_cast<uint8_t*>(&displacement));
    if (at + HostAddress::CallInstructionSize + static_cast<uint32_t>(displacement) != routine) continue;
    uint32_t kept = 0;
    if (!HostMem::Protect(at + 1, 4, HostMem::PageExecuteReadWrite, kept)) continue;
    HostMem::Write32(at + 1, hook - (at + HostAddress::CallInstructionSize));
    HostMem::Protect(at + 1, 4, kept, kept);
    HostMem::FlushCode(at, HostAddress::CallInstructionSize);
    ++patched;
    at += HostAddress::CallInstructionSize - 1;
  }
  return patched;
}

bool PatchWeaponPass() {
  if (g_model.weaponPassHooked < 0) {
    const int patched = PatchWeaponPassCalls(HostAddress::WeaponPassCallsBegin, HostAddress::WeaponPassCallsEnd,
                                             HostAddress::WeaponPassRoutine, HostMem::CodeAddress(WeaponPassHook));
    g_model.weaponPassHooked = patched > 0 ? 1 : 0;
    Log::Print("phone model: %s", patched > 0 ? "drawn in the game's weapon pass"
                                              : "the weapon pass was not found - drawn over the frame instead");
  }
  return g_model.weaponPassHooked > 0;
}

void HOST_CDECL WeaponPassHook() {
  HostCall::Cdecl<void>(HostAddress::WeaponPassRoutine);
  const DrawRequest& request = g_model.request;
  // The mirror's view of the world has no phone in it.
  if (!request.requested || HostMem::Read8(HostAddress::MirrorViewRendering)) return;
  DrawInHand(Host::PlayerPed(), request.turn, request.offset, request.flip);
}

// [SECTION] The weapon icon

IconSquare IconBox(float screenWidth, float screenHeight, int32_t x, int32_t y) {
  const float width = screenWidth * 47.0f / 640.0f;
  const float height = screenHeight * 58.0f / 448.0f;
  const float size = std::min(width, height);
  return {static_cast<float>(x) + (width - size) / 2.0f, static_cast<float>(y) + (height - size) / 2.0f, size};
}

}  // namespace PhoneModel

// Until the hand-held model's issue draws the phone's icon here, the game's own icon is
// drawn: the call goes on to whatever the site reached before.
template <int Site>
uint32_t HOST_CDECL WeaponIconDetour(HostAddr ped, int32_t x, int32_t y, float alpha) {
  const PhoneState& p = g_phone;
  if (p.heldAsWeapon && !p.atEar && p.phoneSlot >= 0 && ped && ped == Host::PlayerPed() &&
      PhonePose::FindPhoneWeaponType() <= 0) {
    const std::string& name = PhoneSettings::Get().weaponIcon;
    HostAddr icon = name.empty() ? 0 : SpriteCache::Get(name);
    if (!icon) icon = SpriteCache::Get("app_phone");
    if (icon) {
      const Host::ScreenDims screen = Host::ScreenSize();
      const PhoneModel::IconSquare box = PhoneModel::IconBox(screen.width, screen.height, x, y);
      const auto a = static_cast<uint32_t>(std::clamp(alpha, 0.0f, 255.0f));
      PhoneDraw::TexturedRect(icon, box.left, box.top, box.left + box.size, box.top + box.size, a << 24 | 0xFFFFFFu);
      return 0;
    }
  }
  const HostAddr previous = Shell().weaponIconSites[Site].previous.load(std::memory_order_acquire);
  return previous ? HostCall::Cdecl<uint32_t>(previous, ped, x, y, alpha) : 0;
}

template uint32_t HOST_CDECL WeaponIconDetour<0>(HostAddr, int32_t, int32_t, float);
template uint32_t HOST_CDECL WeaponIconDetour<1>(HostAddr, int32_t, int32_t, float);
