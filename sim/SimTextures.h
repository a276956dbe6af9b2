// The simulated game's texture store (the game's CTxdStore) and RenderWare's textures and
// rasters. Named slots each hold one texture dictionary read from a .txd file in the form
// the game loads; in the game's memory the store keeps its pool record and slot records,
// each dictionary and each texture has a record of its own (RwTexDictionary, RwTexture with
// its name and filter word, RwRaster), and the plug-in finds them as it would in the game.
// Rasters can also be made, locked, written and turned into textures, as a texture made
// from pixels is; a dictionary's raster can be locked for reading its level 0 (8888 pixels,
// or the DXT1 blocks of a compressed one, whose raster says 16 bits a pixel). Every raster
// carries a Direct3D texture of its own behind it (a record standing for the
// IDirect3DTexture9), as the game's Direct3D 9 rasters do. What a texture holds (its pixels,
// every mip level) is there for the screen pictures and for tests. The game's
// RwD3D9SetTexture binds a texture's Direct3D texture, made on the game's recording device
// the first time it is asked for, to a stage of that device.
//
// Index
//   [SECTION] The store's slots
//   [SECTION] Textures as the game holds them
//   [SECTION] Making it fail
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/HostTable.h"
#include "render/Render.h"
#include "tools/txd/TxdFormat.h"

namespace sim {

class SimGame;

class SimTextures {
 public:
  // The game's store has room for 5000 dictionaries, and its own take most of them; the
  // simulated one starts empty, with room for a few.
  static constexpr int kDefaultSize = 64;
  // The simulated rasters' rows are this many bytes wider than their pixels, as a driver
  // may make them: whoever writes a locked raster must step by its stride.
  static constexpr uint32_t kRowPadding = 16;

  // With a game, the store lives in its memory too (Install); without one, it is the store
  // alone, for tests of the dictionaries it reads.
  explicit SimTextures(SimGame* game = nullptr) : game_(game) {}
  SimTextures(const SimTextures&) = delete;
  SimTextures& operator=(const SimTextures&) = delete;

  // Places the pool record in the game's memory and defines the store's and RenderWare's
  // routines at the host table's addresses.
  void Install();

  // [SECTION] The store's slots
  // The slot of that name, -1 when none (CTxdStore::FindTxdSlot).
  int FindSlot(const std::string& name);
  // A new empty slot of that name; -1 when the store is full (CTxdStore::AddTxdSlot).
  int AddSlot(const std::string& name);
  // Reads the dictionary file into the slot (CTxdStore::LoadTxd); backslashes in the path
  // are the game's separators. False for a slot that is not in use, a file that cannot be
  // read, and a file the game's reader refuses; each refusal is one line of Lines().
  bool LoadTxd(int slot, const std::string& path);
  // The same from a read-only memory stream of RenderWare's (CTxdStore::LoadTxd of a
  // stream): the bytes the stream's RwMemory record names in the game's memory.
  bool LoadTxdFromStream(int slot, HostAddr stream);
  // How long each dictionary load (either form) keeps the game's thread, on the game's
  // clock: the game reads a dictionary from disk. 0, the default: no time at all.
  void SetLoadTime(uint32_t milliseconds) { loadMs_ = milliseconds; }
  // Streams opened (RwStreamOpen) and not closed yet.
  int OpenStreams();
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

  // [SECTION] Textures as the game holds them
  // The RwTexture record of a slot's texture, as RwTexDictionaryFindNamedTexture hands it
  // out; 0 when there is none.
  HostAddr TextureAddress(int slot, const std::string& name);
  // Whether an address is a texture record that exists now.
  bool IsTexture(HostAddr texture);
  // The pixels behind a texture record: a dictionary's texture, or the raster a texture
  // made from pixels owns. Null for an address that is no texture now, and for a raster
  // never written. Valid until the texture or its slot goes.
  const Txd::Texture* Pixels(HostAddr texture);
  // Textures made with RwTextureCreate and rasters made with RwRasterCreate that still exist.
  int MadeTextures();
  int LiveRasters();
  // The Direct3D texture RwD3D9SetTexture made for a texture record (the game holds one
  // reference); null before it was first bound.
  render::Texture* DeviceTexture(HostAddr texture);

  // Streaming brings the slot's dictionary in: an empty one, for a slot in use that has none.
  void StreamIn(int slot);
  bool Loaded(int slot);
  // The current dictionary's stack: pushes made, pushes not yet popped, sets made and the
  // slot set last (-1 after a pop).
  struct CurrentStack {
    int pushes = 0;
    int depth = 0;
    int sets = 0;
    int slot = -1;
  };
  CurrentStack Current();

  // [SECTION] Making it fail
  void FailNextRasterCreate() { failRasterCreate_ = true; }
  void FailNextRasterLock() { failRasterLock_ = true; }
  void FailNextTextureCreate() { failTextureCreate_ = true; }
  // The next lock of a dictionary's raster answers a stride 4 bytes narrower than its rows.
  void NarrowNextRasterLock() { narrowRasterLock_ = true; }

 private:
  std::atomic<uint32_t> loadMs_{0};
  struct Slot {
    bool used = false;
    std::string name;
    int references = 0;
    std::unique_ptr<Txd::Dictionary> dictionary;
    HostAddr record = 0;                // the RwTexDictionary record, 0 while none is loaded
    std::vector<HostAddr> textureRecords;  // beside dictionary->textures
    std::vector<HostAddr> rasterRecords;   // the same textures' rasters
  };
  // A dictionary texture's raster: its texture, and where it is locked for reading.
  struct DictionaryRaster {
    int slot = -1;
    size_t index = 0;
    HostAddr lockedAt = 0;
    uint32_t lockBytes = 0;
  };
  struct Raster {
    Txd::Texture pixels;  // level 0 only; no level until the raster is first written
    HostAddr record = 0;
    HostAddr lockedAt = 0;  // the locked pixels in the game's memory, 0 when not locked
    uint32_t lockBytes = 0;
    bool owned = false;     // a texture owns it and destroys it with itself
  };
  struct TextureEntry {
    int slot = -1;       // a dictionary's texture: its slot and place in the dictionary
    size_t index = 0;
    HostAddr raster = 0; // a texture made from a raster: that raster
  };
  Slot* At(int slot);
  void PlaceSlots();  // the slot records in the game's memory, after the store changed size
  void PlaceSlotFlag(int slot);  // the slot's byte in the pool's map: free or in use
  void PlaceDictionary(int slot);
  void ForgetDictionary(Slot& slot);
  HostAddr FindNamed(HostAddr dictionary, const char* name);
  HostAddr CreateRaster(int width, int height, int depth, int flags);
  HostAddr LockRaster(HostAddr raster);
  HostAddr LockDictionaryRaster(DictionaryRaster& raster, HostAddr address);
  HostAddr LockedBytes(uint32_t bytes, uint32_t& given);
  void UnlockRaster(HostAddr raster);
  bool BindDeviceTexture(HostAddr texture, uint32_t stage);
  bool DestroyRaster(HostAddr raster);
  HostAddr CreateTexture(HostAddr raster);
  HostAddr PlaceRaster(uint32_t width, uint32_t height, uint32_t depth);
  bool LoadBytes(int slot, const std::vector<uint8_t>& bytes, bool got, const std::string& what);
  HostAddr OpenStream(int32_t type, int32_t access, HostAddr data);
  bool CloseStream(HostAddr stream);
  bool FindChunk(HostAddr stream, uint32_t type, HostAddr length, HostAddr version);
  HostAddr ReadClump(HostAddr stream);
  bool DestroyTexture(HostAddr texture);

  SimGame* game_;
  std::mutex mutex_;  // everything below; never held across a call into the plug-in
  std::vector<Slot> slots_ = std::vector<Slot>(kDefaultSize);
  std::vector<std::string> lines_;
  HostAddr pool_ = 0;
  CurrentStack current_;
  std::unordered_map<HostAddr, TextureEntry> textures_;
  std::unordered_map<HostAddr, std::unique_ptr<Raster>> rasters_;
  std::unordered_map<HostAddr, DictionaryRaster> dictionaryRasters_;
  std::unordered_map<HostAddr, render::Texture*> deviceTextures_;  // one reference each, the game's
  struct Stream {
    HostAddr start = 0;
    uint32_t length = 0;
  };
  std::unordered_map<HostAddr, Stream> streams_;
  // Locked pixels handed back, to be handed out again (the game's heap here never frees).
  std::vector<std::pair<HostAddr, uint32_t>> freeLocks_;
  bool failRasterCreate_ = false;
  bool failRasterLock_ = false;
  bool failTextureCreate_ = false;
  bool narrowRasterLock_ = false;
};

}  // namespace sim
