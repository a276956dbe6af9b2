// The simulated game's texture store (the game's CTxdStore): named slots, each holding one
// texture dictionary read from a .txd file in the form the game loads, with the textures
// found by name in a slot's dictionary, as RwTexDictionaryFindNamedTexture finds them. The
// plug-in's sprite slots stand on these calls; what a texture holds (its pixels, every mip
// level) is there for the screen pictures and for tests.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tools/txd/TxdFormat.h"

namespace sim {

class SimTextures {
 public:
  // The game's store has room for 5000 dictionaries, and its own take most of them; the
  // simulated one starts empty, with room for a few.
  static constexpr int kDefaultSize = 64;

  // The slot of that name, -1 when none (CTxdStore::FindTxdSlot).
  int FindSlot(const std::string& name);
  // A new empty slot of that name; -1 when the store is full (CTxdStore::AddTxdSlot).
  int AddSlot(const std::string& name);
  // Reads the dictionary file into the slot (CTxdStore::LoadTxd). False for a slot that is
  // not in use, a file that cannot be read, and a file the game's reader refuses; each
  // refusal is one line of Lines().
  bool LoadTxd(int slot, const std::string& path);
  // Frees the slot and its dictionary (CTxdStore::RemoveTxdSlot).
  void RemoveSlot(int slot);
  // One more reference to the slot (CTxdStore::AddRef), which keeps the game from unloading it.
  void AddRef(int slot);
  int References(int slot);
  // The texture of that name (compared without regard to case, as the game does) in the
  // slot's dictionary; null for a slot without one or a name it lacks. Valid until the
  // slot is removed.
  const Txd::Texture* FindTexture(int slot, const std::string& name);

  // What the store said about files it would not load, one line each.
  std::vector<std::string> Lines();
  // The store holds this many slots from now on, but never fewer than reach the last one in
  // use (a store with no free slot: the size of the slots in use).
  void SetSize(int slots);

 private:
  struct Slot {
    bool used = false;
    std::string name;
    int references = 0;
    std::unique_ptr<Txd::Dictionary> dictionary;
  };
  Slot* At(int slot);

  std::mutex mutex_;  // the slots and the lines; never held across a call into the plug-in
  std::vector<Slot> slots_ = std::vector<Slot>(kDefaultSize);
  std::vector<std::string> lines_;
};

}  // namespace sim
