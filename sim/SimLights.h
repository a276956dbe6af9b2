// The game's light effects as the phone's flashlight uses them (host/GameLights.h): the
// shadow store, the point-light list and the corona list record each call with its stack
// words as the game received them; a frame's world matrix and a ped's bones answer what a
// test set. The light-pool texture is in place from the start, as once the game has loaded.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "host/HostMemory.h"

namespace sim {

class SimGame;

class SimLights {
 public:
  explicit SimLights(SimGame& game) : game_(game) {}
  SimLights(const SimLights&) = delete;
  SimLights& operator=(const SimLights&) = delete;
  void Install();

  struct Call {
    std::string routine;  // "StoreShadowToBeRendered", "AddLight" or "RegisterCorona"
    std::vector<uint32_t> words;
    float position[3];    // what a by-reference point argument held at the call
  };
  std::vector<Call> Calls();
  void Clear();

  // The player ped holds a weapon model whose frame has this world matrix (rows right, up,
  // at, position); or holds none.
  void SetHeldWeapon(HostAddr ped, const float right[3], const float up[3], const float at[3], const float position[3]);
  void ClearHeldWeapon(HostAddr ped);
  // Where the ped's bone is; a bone never set is at the ped's position.
  void SetBone(uint32_t bone, float x, float y, float z);
  std::vector<uint32_t> BonesAsked();
  HostAddr LightPoolTexture() const { return lightPool_; }

 private:
  SimGame& game_;
  std::mutex mutex_;
  std::vector<Call> calls_;
  std::map<uint32_t, std::vector<float>> bones_;
  std::vector<uint32_t> bonesAsked_;
  HostAddr lightPool_ = 0;
  HostAddr weaponObject_ = 0;
  HostAddr weaponFrame_ = 0;
};

}  // namespace sim
