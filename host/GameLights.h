// The game's own light effects, one typed wrapper per routine with the arguments exactly as
// the game takes them, and the two reads that place a light on CJ: a frame's world matrix
// and a bone's position. Like the other actions each does nothing (or answers false) until
// the executable has been checked. Game's main thread only.
#pragma once

#include <cstdint>

#include "host/HostTable.h"

namespace Host {

struct Vec3 {
  float x, y, z;
};

// A projected texture on the ground for this frame (CShadows::StoreShadowToBeRendered).
struct ShadowRequest {
  uint8_t type;            // 2: additive
  HostAddr texture;        // RwTexture*
  Vec3 centre;
  float frontX, frontY;    // the half-axis along the light's length
  float sideX, sideY;      // the half-axis across it
  int16_t intensity;
  uint8_t red, green, blue;
  float zDistance;
  bool drawOnWater;
  float scale;
  HostAddr realTimeShadow;  // CRealTimeShadow*, 0 for none
  bool drawOnBuildings;
};
void StoreShadow(const ShadowRequest& shadow);

// A light of the game's point-light list for this frame (CPointLights::AddLight).
struct PointLightRequest {
  uint8_t type;  // 0: a point light
  Vec3 position;
  Vec3 direction;
  float radius;
  float red, green, blue;
  uint8_t fogType;
  bool extraShadows;
  HostAddr entity;  // CEntity* it affects, 0 for none
};
void AddPointLight(const PointLightRequest& light);

// A corona (a glow) of the game's corona list, kept while it is registered every frame
// (CCoronas::RegisterCorona, the form taking the position by reference).
struct CoronaRequest {
  uint32_t id;
  HostAddr entity;
  uint8_t red, green, blue, alpha;
  Vec3 position;
  float size;
  float farClip;
  uint8_t coronaType;
  uint8_t flareType;
  bool reflection;
  bool checkObstacles;
  int32_t unused;  // an integer the routine takes and ignores
  float angle;
  bool longDistance;
  float nearClip;
  uint8_t fadeState;
  float fadeSpeed;
  bool onlyFromBelow;
  bool reflectionDelay;
};
void RegisterCorona(const CoronaRequest& corona);

// A RenderWare frame's world matrix (RwFrameGetLTM): right, up, at and position rows.
struct FrameMatrix {
  Vec3 right, up, at, position;
};
bool FrameWorldMatrix(HostAddr frame, FrameMatrix& out);
// Where a bone of the ped is now (CPed::GetBonePosition, the skin not brought up to date).
bool PedBonePosition(HostAddr ped, uint32_t bone, Vec3& out);
// The frame of the weapon model the ped holds in its hand; 0 when it holds none.
HostAddr PedWeaponFrame(HostAddr ped);
// The game's light-pool texture (what its headlights throw on the road); 0 before it is loaded.
HostAddr LightPoolTexture();

}  // namespace Host
