/*
 * Defines simulated routines at the game's shadow, point-light, corona and bone-position
 * addresses, so that a call made there is recorded and, for a bone, answered. Install sets them up
 * and has to come first; tests then read the records back through Calls and BonesAsked, which hand
 * out copies. The held weapon needs no routine: its matrix is written straight into game memory.
 * One mutex guards the calls, the bones set and the bones asked for.
 */
#include "sim/SimLights.h"

#include "sim/SimGame.h"
#include "sim/SimRenderWare.h"

namespace sim {
namespace {

// The held weapon's records lie as SimRenderWare's, where its RwFrameGetLTM finds the matrix.
using RwRecords::kAtomicSize;
using RwRecords::kFrameLtm;
using RwRecords::kFrameSize;
using RwRecords::kTextureSize;

}  // namespace

void SimLights::Install() {
  lightPool_ = game_.AllocHeap(kTextureSize);
  game_.Poke32(HostAddress::LightPoolTexture, lightPool_);
  // pointWord is the index of the stack word holding the address of three floats, or -1 when none
  // is to be read; position then stays at zeros.
  const auto record = [this](const char* routine, int pointWord) {
    return [this, routine, pointWord](const CallArgs& a) {
      Call call{routine, std::vector<uint32_t>(a.words, a.words + a.count), {}};
      if (pointWord >= 0) {
        // The floats are copied during the call, since the caller may reuse its buffer afterwards.
        for (int i = 0; i < 3; ++i) call.position[i] = game_.PeekFloat(a.Addr(pointWord) + 4 * i);
      }
      std::lock_guard<std::mutex> lock(mutex_);
      calls_.push_back(std::move(call));
      return CallResult{};
    };
  };
  game_.DefineFunction(HostAddress::ShadowStore, CallConv::Cdecl, record("StoreShadowToBeRendered", 2),
                       "CShadows::StoreShadowToBeRendered");
  game_.DefineFunction(HostAddress::PointLightAdd, CallConv::Cdecl, record("AddLight", -1), "CPointLights::AddLight");
  game_.DefineFunction(HostAddress::CoronaRegister, CallConv::Cdecl, record("RegisterCorona", 6),
                       "CCoronas::RegisterCorona");
  game_.DefineFunction(
      HostAddress::PedGetBonePosition, CallConv::Thiscall,
      [this](const CallArgs& a) {
        const HostAddr ped = a.self;
        const uint32_t bone = a.Word(1);
        std::vector<float> at;
        {
          // The lock is given up before game memory is read or written below.
          std::lock_guard<std::mutex> lock(mutex_);
          bonesAsked_.push_back(bone);
          if (const auto found = bones_.find(bone); found != bones_.end()) at = found->second;
        }
        if (at.empty()) {
          const HostAddr matrix = game_.Peek32(ped + HostOffset::EntityMatrix);
          for (uint32_t i = 0; i < 3; ++i) at.push_back(game_.PeekFloat(matrix + HostOffset::MatrixPosX + 4 * i));
        }
        // Stack word 0 is the address that receives the position, word 1 the bone.
        for (uint32_t i = 0; i < 3; ++i) game_.PokeFloat(a.Addr(0) + 4 * i, at[i]);
        return CallResult{};
      },
      "CPed::GetBonePosition");
}

std::vector<SimLights::Call> SimLights::Calls() {
  std::lock_guard<std::mutex> lock(mutex_);
  return calls_;
}

// Positions given by SetBone stay in force.
void SimLights::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  calls_.clear();
  bonesAsked_.clear();
}

void SimLights::SetHeldWeapon(HostAddr ped, const float right[3], const float up[3], const float at[3],
                              const float position[3]) {
  // The object and its frame are made at the first call and reused after, so peds given a weapon
  // share one matrix: the last one set.
  if (!weaponObject_) {
    weaponObject_ = game_.AllocHeap(kAtomicSize);
    weaponFrame_ = game_.AllocHeap(kFrameSize);
    game_.Poke32(weaponObject_ + HostOffset::RwObjectParent, weaponFrame_);
  }
  game_.Poke32(ped + HostOffset::PedWeaponObject, weaponObject_);
  const HostAddr ltm = weaponFrame_ + kFrameLtm;
  const float* rows[4] = {right, up, at, position};
  const uint32_t offsets[4] = {HostOffset::RwMatrixRight, HostOffset::RwMatrixUp, HostOffset::RwMatrixAt,
                               HostOffset::RwMatrixPos};
  for (int r = 0; r < 4; ++r) {
    for (uint32_t i = 0; i < 3; ++i) game_.PokeFloat(ltm + offsets[r] + 4 * i, rows[r][i]);
  }
}

void SimLights::ClearHeldWeapon(HostAddr ped) { game_.Poke32(ped + HostOffset::PedWeaponObject, 0); }

void SimLights::SetBone(uint32_t bone, float x, float y, float z) {
  std::lock_guard<std::mutex> lock(mutex_);
  bones_[bone] = {x, y, z};
}

std::vector<uint32_t> SimLights::BonesAsked() {
  std::lock_guard<std::mutex> lock(mutex_);
  return bonesAsked_;
}

}  // namespace sim
