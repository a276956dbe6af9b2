// The simulated game's setters of CJ's clothes description, beside SimWorld's description
// and rebuild: each call is recorded with its arguments and changes the description, which
// keeps a texture key and a model key a body part (a layout of the simulated game's own;
// the plug-in copies the description as opaque bytes). A test also gives the player a new
// description at another address, as a loaded game may.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/HostTable.h"
#include "sim/SimLock.h"

namespace sim {

class SimGame;

class SimGameClothes {
 public:
  explicit SimGameClothes(SimGame& game) : game_(game) {}
  SimGameClothes(const SimGameClothes&) = delete;
  SimGameClothes& operator=(const SimGameClothes&) = delete;

  void Install();

  // The body parts the game's description knows: 0 to 17.
  static constexpr int32_t kBodyParts = 18;
  struct Set {
    HostAddr description;
    bool byNames;              // the setter by names; else the one by hashes
    std::string texture, model;  // by names
    uint32_t textureKey, modelKey;  // by hashes, or the keys of the names
    int32_t bodyPart;
    bool operator==(const Set&) const = default;
  };
  std::vector<Set> Sets();
  // The keys the description holds for a body part (0 and 0: nothing worn there).
  uint32_t TextureKey(HostAddr description, int32_t bodyPart);
  uint32_t ModelKey(HostAddr description, int32_t bodyPart);
  // The game's key of a name: the same for any case of it.
  static uint32_t Key(const std::string& name);
  // The player's data points at a fresh description (a copy of the old one's bytes) at
  // another address; returns it.
  HostAddr MoveDescription();

 private:
  void Change(const Set& set);

  SimGame& game_;
  SimLock mutex_;  // sets_; never held across a call
  std::vector<Set> sets_;
};

}  // namespace sim
