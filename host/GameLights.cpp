/*
 * Hands shadow, point light and corona requests to the game's routines and reads back the world
 * positions that lights can be placed at. Nothing touches the game before IsChecked has passed.
 * Vectors the game takes or fills by address go through a 12-byte HostBlock, and those read back
 * must be finite for the function to answer true.
 */
#include "host/GameLights.h"

#include "host/ExecutableCheck.h"
#include "host/GameState.h"
#include "host/HostMemory.h"

namespace Host {
namespace {

// Three packed 4-byte floats at +0, +4 and +8, which exactly fill the 12-byte blocks used below.
void WriteVec3(HostAddr at, const Vec3& v) {
  HostMem::WriteFloat(at, v.x);
  HostMem::WriteFloat(at + 4, v.y);
  HostMem::WriteFloat(at + 8, v.z);
}

Vec3 ReadVec3(HostAddr at) {
  return {HostMem::ReadFloat(at), HostMem::ReadFloat(at + 4), HostMem::ReadFloat(at + 8)};
}

// One NaN or infinity in a single component is enough to reject the vector.
bool Finite(const Vec3& v) { return IsFiniteFloat(v.x) && IsFiniteFloat(v.y) && IsFiniteFloat(v.z); }

}  // namespace

void StoreShadow(const ShadowRequest& s) {
  if (!IsChecked()) return;
  HostMem::HostBlock<12> centre;
  WriteVec3(centre.Addr(), s.centre);
  HostCall::Cdecl<void>(HostAddress::ShadowStore, s.type, s.texture, centre.Addr(), s.frontX, s.frontY, s.sideX,
                        s.sideY, s.intensity, s.red, s.green, s.blue, s.zDistance, s.drawOnWater, s.scale,
                        s.realTimeShadow, s.drawOnBuildings);
}

void AddPointLight(const PointLightRequest& l) {
  if (!IsChecked()) return;
  // Position and direction go as separate floats here, so no block is needed, unlike the shadow's
  // centre and the corona's position.
  HostCall::Cdecl<void>(HostAddress::PointLightAdd, l.type, l.position.x, l.position.y, l.position.z, l.direction.x,
                        l.direction.y, l.direction.z, l.radius, l.red, l.green, l.blue, l.fogType, l.extraShadows,
                        l.entity);
}

void RegisterCorona(const CoronaRequest& c) {
  if (!IsChecked()) return;
  HostMem::HostBlock<12> position;
  WriteVec3(position.Addr(), c.position);
  HostCall::Cdecl<void>(HostAddress::CoronaRegister, c.id, c.entity, c.red, c.green, c.blue, c.alpha,
                        position.Addr(), c.size, c.farClip, c.coronaType, c.flareType, c.reflection,
                        c.checkObstacles, c.unused, c.angle, c.longDistance, c.nearClip, c.fadeState, c.fadeSpeed,
                        c.onlyFromBelow, c.reflectionDelay);
}

bool FrameWorldMatrix(HostAddr frame, FrameMatrix& out) {
  if (!IsChecked() || !frame) return false;
  const HostAddr matrix = HostCall::Cdecl<HostAddr>(HostAddress::FrameGetLtm, frame);
  if (!matrix) return false;
  // out is filled before it is tested, so after a false answer it may hold unusable numbers: go by
  // the result, not by out.
  out.right = ReadVec3(matrix + HostOffset::RwMatrixRight);
  out.up = ReadVec3(matrix + HostOffset::RwMatrixUp);
  out.at = ReadVec3(matrix + HostOffset::RwMatrixAt);
  out.position = ReadVec3(matrix + HostOffset::RwMatrixPos);
  return Finite(out.right) && Finite(out.up) && Finite(out.at) && Finite(out.position);
}

bool PedBonePosition(HostAddr ped, uint32_t bone, Vec3& out) {
  if (!IsChecked() || !ped) return false;
  HostMem::HostBlock<12> point;  // the RwV3d the game fills
  HostCall::Thiscall<void>(HostAddress::PedGetBonePosition, ped, point.Addr(), bone, false);
  out = ReadVec3(point.Addr());
  // As with the matrix, out has been overwritten even when this answers false.
  return Finite(out);
}

HostAddr PedWeaponFrame(HostAddr ped) {
  if (!IsChecked() || !ped) return 0;
  const HostAddr object = HostMem::Read32(ped + HostOffset::PedWeaponObject);
  // A ped with no weapon object gives 0, which FrameWorldMatrix accepts and answers with false.
  return object ? HostMem::Read32(object + HostOffset::RwObjectParent) : 0;
}

// The table's address holds a pointer to the texture; what is returned is the pointer stored there
// now.
HostAddr LightPoolTexture() { return IsChecked() ? HostMem::Read32(HostAddress::LightPoolTexture) : 0; }

}  // namespace Host
