// How CJ holds the phone: the poses he acts out with it, the phone weapon of a game that
// provides one, and the check that no phone animation is left on him once it is away.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/HostTable.h"

// The pose's one record; the frame update's ear logic fills the after-check list.
// The phone weapon's type before the game's weapon table was searched.
constexpr int32_t kPhoneWeaponNotSearched = -2;

struct PoseRecord {
  bool operator==(const PoseRecord&) const = default;
  int32_t poseKind = 0;  // 0 none, 1 Use, 2 Camera, 3 Selfie
  std::string animName;
  std::string animFile;
  bool loop = false;
  bool playing = false;
  bool took = false;
  bool paused = false;
  uint64_t requestTick = 0;
  uint64_t lastSeenTick = 0;
  int32_t tries = 0;
  int32_t rounds = 0;
  std::string requestedFile;
  std::string neverPlaysKey;
  std::vector<std::string> usedAnimations;  // checked once the phone went away
  uint64_t dropTick = 0;                    // after this the list is dropped unchecked
  uint64_t checkTick = 0;                   // when the list is checked
  bool checked = false;
  uint64_t awayTick = 0;                    // when the phone went away (the after-check says how long ago)
  int32_t phoneWeaponType = kPhoneWeaponNotSearched;  // the game's phone weapon
};

namespace PhonePose {

PoseRecord& Pose();
// No pose and nothing to check, as at loading: for a game that ended.
void Reset();
// Once per frame once the phone is made ready: the pose CJ should be in is started, watched
// until the game plays it, and stopped; once the phone is away, the after-check.
void Update();
// Stops the pose (its animation cleared from CJ when it still plays) and arms the after-check.
void Off();
// The ped is in one of the states in which the game will not let it pose.
bool PedStateBusy(HostAddr ped);
// The game's own "ped" library, always loaded: never requested nor removed.
bool IsPedFile(const std::string& file);
// Gives back the library the pose requested, if any.
void ReleaseAnimFile();
// Once per frame once the phone is made ready: the phone held as a weapon, or holding itself.
void HoldAsWeapon();
// The game's phone weapon type, or -1 when it has none.
int32_t FindPhoneWeaponType();

}  // namespace PhonePose
