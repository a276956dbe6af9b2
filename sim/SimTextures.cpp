// Index
//   [SECTION] The game's routines
//   [SECTION] The store's slots
//   [SECTION] The store in the game's memory
//   [SECTION] Rasters and textures made from pixels
//   [SECTION] Textures as the game holds them
#include "sim/SimTextures.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "sim/SimGame.h"
#include "sim/SimRender.h"
#include "sim/SimRenderWare.h"
#include "sim/SimWorld.h"
#include "tools/txd/Dxt1.h"
#include "tools/txd/TxdReader.h"

namespace sim {
namespace {

// Our records of RenderWare's objects: the fields the plug-in reads are where the host
// table says; the rest of each record is there so that the sizes are the game's.
constexpr uint32_t kDictionaryRecordSize = 0x18;
constexpr uint32_t kTextureRecordSize = 0x58;
constexpr uint32_t kTextureDictionary = 0x04;  // RwTexture: the dictionary that holds it
constexpr uint32_t kTextureMask = 0x30;        // RwTexture: the mask's name, char[32]
// The raster, then the first word of its Direct3D 9 plug-in data.
constexpr uint32_t kRasterRecordSize = HostOffset::RasterDeviceTexture + 4;
// Nothing here writes into this record: PlaceRaster only stores its address, so that every raster
// has a device texture word of its own to be told apart by.
constexpr uint32_t kDeviceTextureRecordSize = 0x10;
constexpr uint32_t kStreamRecordSize = 0x10;
// The position is kept in the game's memory, in the stream's record, while the start and length
// stay in streams_. FindChunk moves it and ReadClump looks back from it.
constexpr uint32_t kStreamPosition = 0x08;  // RwStream: where the next read starts
constexpr uint32_t kRasterPixels = 0x04;  // RwRaster: the locked pixels, null while unlocked
constexpr uint32_t kRasterWidth = HostOffset::RasterWidth;
constexpr uint32_t kRasterHeight = HostOffset::RasterHeight;
constexpr uint32_t kRasterDepth = HostOffset::RasterDepth;
// Bits a pixel as RenderWare's raster says: 8888 pixels, or DXT1 blocks.
constexpr uint32_t kDepth8888 = 32, kDepthDxt1 = 16;
// RenderWare's own filter word for a new texture: nearest, wrapped in u and v.
constexpr uint32_t kNewTextureFilter = 0x1101;
// CreateRaster compares only the bits under these two masks with RasterTexture8888; flag bits
// outside them are ignored.
constexpr int kRasterTypeMask = 0x07;
constexpr int kRasterFormatMask = 0x0F00;
// The bound keeps both sides within the uint16_t fields of Txd::Texture and a locked raster's size
// within 32 bits: 4096 pixels give a stride of 4096 * 4 + 16 = 16400 bytes, and 4096 such rows are
// 67,174,400 bytes.
constexpr int kLargestRaster = 4096;

std::string NativePath(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// Writes the whole field, zeros after the name included, and cuts a long name at kNameBytes - 1
// bytes, so the game's memory holds a terminated string whatever the length.
void PokeName(SimGame& game, HostAddr at, const std::string& name) {
  char bytes[Txd::kNameBytes] = {};
  std::memcpy(bytes, name.data(), std::min<size_t>(name.size(), sizeof bytes - 1));
  game.PokeBytes(at, bytes, sizeof bytes);
}

}  // namespace

// [SECTION] The game's routines

void SimTextures::Install() {
  SimGame& game = *game_;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Three words: the slot records, the flag map and the size, which PlaceSlots fills in. Until
    // pool_ is set, the Place methods write nothing to the game's memory, so it has to come before
    // PlaceSlots.
    pool_ = game.AllocHeap(12);
    PlaceSlots();
  }
  game.Poke32(HostAddress::TxdPool, pool_);
  // Turns a bool, an index or an address into the one word the caller gets back; a slot of -1 goes
  // out as 0xFFFFFFFF, which reads as -1 again when taken as signed.
  const auto word = [](auto value) { return CallResult::Word(static_cast<uint32_t>(value)); };
  // The current dictionary: pushes and pops must pair, and only a slot in use may be made
  // current.
  game.DefineFunction(
      HostAddress::TxdPushCurrent, CallConv::Cdecl,
      [this](const CallArgs&) {
        // The handlers that touch current_ or call At take the mutex themselves. Those that
        // forward to a method leave it free, because that method locks it and a std::mutex cannot
        // be locked twice by one thread.
        std::lock_guard<std::mutex> lock(mutex_);
        // A push is only counted; the slot that was current is not remembered, which is why a pop
        // can only answer -1.
        ++current_.pushes;
        ++current_.depth;
        return CallResult{};
      },
      "CTxdStore::PushCurrentTxd");
  game.DefineFunction(
      HostAddress::TxdSetCurrent, CallConv::Cdecl,
      [this, &game](const CallArgs& a) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!At(a.Int(0))) game.Fault("dictionary slot %d made current, which is not in use", a.Int(0));
        current_.slot = a.Int(0);
        ++current_.sets;
        return CallResult{};
      },
      "CTxdStore::SetCurrentTxd");
  game.DefineFunction(
      HostAddress::TxdPopCurrent, CallConv::Cdecl,
      [this, &game](const CallArgs&) {
        std::lock_guard<std::mutex> lock(mutex_);
        // Depth stays at 0 on an unmatched pop, so a later push still brings it to 1 and the
        // pairing count does not go negative.
        if (current_.depth == 0) game.Fault("a current dictionary popped that was never pushed");
        else --current_.depth;
        current_.slot = -1;
        return CallResult{};
      },
      "CTxdStore::PopCurrentTxd");
  game.DefineFunction(
      HostAddress::TxdFindSlot, CallConv::Cdecl,
      [this, &game, word](const CallArgs& a) { return word(FindSlot(game.PeekString(a.Addr(0)))); },
      "CTxdStore::FindTxdSlot");
  game.DefineFunction(
      HostAddress::TxdAddSlot, CallConv::Cdecl,
      [this, &game, word](const CallArgs& a) { return word(AddSlot(game.PeekString(a.Addr(0)))); },
      "CTxdStore::AddTxdSlot");
  game.DefineFunction(
      HostAddress::TxdLoad, CallConv::Cdecl,
      [this, &game, word](const CallArgs& a) { return word(LoadTxd(a.Int(0), game.PeekString(a.Addr(1)))); },
      "CTxdStore::LoadTxd");
  game.DefineFunction(
      HostAddress::TxdLoadStream, CallConv::Cdecl,
      [this, word](const CallArgs& a) { return word(LoadTxdFromStream(a.Int(0), a.Addr(1))); }, "CTxdStore::LoadTxd");
  game.DefineFunction(
      HostAddress::StreamOpen, CallConv::Cdecl,
      [this, word](const CallArgs& a) { return word(OpenStream(a.Int(0), a.Int(1), a.Addr(2))); }, "RwStreamOpen");
  game.DefineFunction(
      HostAddress::StreamClose, CallConv::Cdecl,
      [this, word](const CallArgs& a) { return word(CloseStream(a.Addr(0))); }, "RwStreamClose");
  game.DefineFunction(
      HostAddress::StreamFindChunk, CallConv::Cdecl,
      [this, word](const CallArgs& a) { return word(FindChunk(a.Addr(0), a.Word(1), a.Addr(2), a.Addr(3))); },
      "RwStreamFindChunk");
  game.DefineFunction(
      HostAddress::ClumpStreamRead, CallConv::Cdecl, [this, word](const CallArgs& a) { return word(ReadClump(a.Addr(0))); },
      "RpClumpStreamRead");
  game.DefineFunction(
      HostAddress::TxdRemoveSlot, CallConv::Cdecl,
      [this](const CallArgs& a) {
        RemoveSlot(a.Int(0));
        return CallResult{};
      },
      "CTxdStore::RemoveTxdSlot");
  game.DefineFunction(
      HostAddress::TxdAddRef, CallConv::Cdecl,
      [this](const CallArgs& a) {
        AddRef(a.Int(0));
        return CallResult{};
      },
      "CTxdStore::AddRef");
  game.DefineFunction(
      HostAddress::TexDictionaryFindNamed, CallConv::Cdecl,
      [this, &game, word](const CallArgs& a) {
        // Read as the game would, into a buffer of its own: a look-up the plug-in makes every
        // frame (a sprite its dictionary lacks) allocates nothing. A name longer than any
        // texture's is cut, and matches none.
        char name[Txd::kNameBytes + 1] = {};
        // The buffer has one byte more than the loop can fill, so the name ends in a zero even
        // when none was found within kNameBytes bytes.
        for (uint32_t i = 0; i < Txd::kNameBytes; ++i) {
          name[i] = static_cast<char>(game.Peek8(a.Addr(1) + i));
          if (!name[i]) break;
        }
        return word(FindNamed(a.Addr(0), name));
      },
      "RwTexDictionaryFindNamedTexture");
  game.DefineFunction(
      HostAddress::RasterCreate, CallConv::Cdecl,
      [this, word](const CallArgs& a) { return word(CreateRaster(a.Int(0), a.Int(1), a.Int(2), a.Int(3))); },
      "RwRasterCreate");
  game.DefineFunction(
      HostAddress::RasterLock, CallConv::Cdecl,
      [this, word](const CallArgs& a) {
        // One level, written whole: any other level or mode is one the plug-in never asks for.
        if ((a.Word(1) & 0xFF) != 0 || a.Int(2) != HostAddress::RasterLockWrite) return word(0);
        return word(LockRaster(a.Addr(0)));
      },
      "RwRasterLock");
  game.DefineFunction(
      HostAddress::RasterUnlock, CallConv::Cdecl,
      [this, word](const CallArgs& a) {
        UnlockRaster(a.Addr(0));
        // Answers the raster's address whether or not the unlock was accepted; a refused unlock
        // shows only as the fault UnlockRaster raises.
        return word(a.Addr(0));
      },
      "RwRasterUnlock");
  game.DefineFunction(
      HostAddress::RasterDestroy, CallConv::Cdecl,
      [this, word](const CallArgs& a) { return word(DestroyRaster(a.Addr(0))); }, "RwRasterDestroy");
  game.DefineFunction(
      HostAddress::D3D9SetTexture, CallConv::Cdecl,
      [this, word](const CallArgs& a) { return word(BindDeviceTexture(a.Addr(0), a.Word(1))); },
      "RwD3D9SetTexture");
  game.DefineFunction(
      HostAddress::TextureCreate, CallConv::Cdecl,
      [this, word](const CallArgs& a) { return word(CreateTexture(a.Addr(0))); }, "RwTextureCreate");
  game.DefineFunction(
      HostAddress::TextureDestroy, CallConv::Cdecl,
      [this, word](const CallArgs& a) { return word(DestroyTexture(a.Addr(0))); }, "RwTextureDestroy");
}

// [SECTION] The store's slots

SimTextures::Slot* SimTextures::At(int slot) {
  // Call with mutex_ held. The pointer leads into slots_, so it must not be kept past the lock:
  // SetSize may move the whole vector.
  if (slot < 0 || slot >= static_cast<int>(slots_.size()) || !slots_[slot].used) return nullptr;
  return &slots_[slot];
}

int SimTextures::FindSlot(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (size_t i = 0; i < slots_.size(); ++i) {
    // Free slots are skipped and the lowest match wins, so of two slots given the same name only
    // the first can be found by it.
    if (slots_[i].used && strcasecmp(slots_[i].name.c_str(), name.c_str()) == 0) return static_cast<int>(i);
  }
  return -1;
}

int SimTextures::AddSlot(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (size_t i = 0; i < slots_.size(); ++i) {
    // Takes the lowest free slot, so a removed slot's number is handed out again. The name is not
    // compared with those in use; a caller that wants it unique asks FindSlot first.
    if (slots_[i].used) continue;
    slots_[i] = Slot{};
    slots_[i].used = true;
    slots_[i].name = name;
    // The flag is read from the slot's used field, so it can be placed only after that is set.
    PlaceSlotFlag(static_cast<int>(i));
    return static_cast<int>(i);
  }
  return -1;
}

bool SimTextures::LoadTxd(int slot, const std::string& path) {
  std::vector<uint8_t> bytes;
  const bool got = SimProcess::ReadWholeFile(NativePath(path), bytes);
  // A file that could not be read goes on to LoadBytes as well, which spends the load time and
  // records the refusal in one place for both forms of load.
  return LoadBytes(slot, bytes, got, path);
}

bool SimTextures::LoadTxdFromStream(int slot, HostAddr stream) {
  Stream source;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = streams_.find(stream);
    if (found == streams_.end()) {
      game_->Fault("CTxdStore::LoadTxd of stream %08X, which is no open stream", stream);
      return false;
    }
    // The stream is copied out and the lock released at the end of this block, since LoadBytes
    // locks mutex_ again.
    source = found->second;
  }
  std::vector<uint8_t> bytes(source.length);
  // Reads the stream's full length from its start; the position that FindChunk keeps in the record
  // plays no part.
  const bool got = game_->PeekBytes(source.start, bytes.data(), source.length);
  if (!got) game_->Fault("a memory stream over unmapped %08X (%u bytes)", source.start, source.length);
  return LoadBytes(slot, bytes, got, "a memory stream");
}

bool SimTextures::LoadBytes(int slot, const std::vector<uint8_t>& bytes, bool got, const std::string& what) {
  // Time passes before the lock is taken and before the outcome is known, so a refused load costs
  // as much as a good one. A store without a game has no clock to move.
  if (const uint32_t ms = loadMs_.load(); ms && game_) game_->Clock().AdvanceClock(ms);
  auto dictionary = std::make_unique<Txd::Dictionary>();
  std::string error;
  // The bytes are parsed into a dictionary of its own, outside the lock. A slot that already holds
  // one therefore keeps it untouched when the new bytes are refused.
  const bool read = got && TxdReader::Read(bytes.data(), bytes.size(), *dictionary, error);
  std::lock_guard<std::mutex> lock(mutex_);
  // The slot is looked up only now, under the lock the rest of the load runs in. An unused slot is
  // reported ahead of a bad file, so one failed load leaves one line, not two.
  Slot* target = At(slot);
  if (!target) {
    lines_.push_back("txd: slot " + std::to_string(slot) + " is not in use - " + what + " not loaded");
    return false;
  }
  if (!read) {
    lines_.push_back((got ? error : "txd: cannot open the file") + " (" + what + ")");
    return false;
  }
  // The old records must go before the dictionary is replaced: their entries in textures_ name a
  // slot and an index, which would otherwise lead into the new dictionary's textures.
  ForgetDictionary(*target);
  target->dictionary = std::move(dictionary);
  PlaceDictionary(slot);
  return true;
}

HostAddr SimTextures::OpenStream(int32_t type, int32_t access, HostAddr data) {
  // Read-only streams over memory or a file are the kinds the plug-in opens.
  if ((type != HostAddress::StreamMemory && type != HostAddress::StreamFileName) || access != HostAddress::StreamRead ||
      !data) {
    game_->Fault("RwStreamOpen of type %d, access %d over %08X", type, access, data);
    return 0;
  }
  Stream stream;
  if (type == HostAddress::StreamMemory) {
    // Only the start and length are taken from the caller's record. The bytes are not copied, so
    // what the game's memory holds at the time of each read is what counts.
    stream = {game_->Peek32(data + HostOffset::MemoryStart), game_->Peek32(data + HostOffset::MemoryLength)};
  } else {
    // A file is read whole into the game's memory; one that cannot be opened is no stream.
    std::vector<uint8_t> bytes;
    if (!SimProcess::ReadWholeFile(game_->PeekString(data), bytes)) return 0;
    stream.length = static_cast<uint32_t>(bytes.size());
    // At least 4 bytes are asked for, so that an empty file still gets an address of its own
    // rather than a request for zero bytes.
    stream.start = game_->AllocHeap(std::max<uint32_t>(stream.length, 4));
    game_->PokeBytes(stream.start, bytes.data(), stream.length);
  }
  const HostAddr record = game_->AllocHeap(kStreamRecordSize);
  std::lock_guard<std::mutex> lock(mutex_);
  // The record's address is the stream's handle: every later stream call looks it up in streams_,
  // and one that is not there is not open.
  streams_[record] = stream;
  return record;
}

// RwStreamFindChunk: from the stream's position, chunk headers (type, size, version) are
// skipped until one of the type; the position then lies past its header.
bool SimTextures::FindChunk(HostAddr record, uint32_t type, HostAddr length, HostAddr version) {
  Stream stream;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = streams_.find(record);
    if (found == streams_.end()) {
      game_->Fault("RwStreamFindChunk on %08X, which is no open stream", record);
      return false;
    }
    stream = found->second;
  }
  uint32_t position = game_->Peek32(record + kStreamPosition);
  // A header is three words, 12 bytes; the loop ends when fewer than that remain. The record's
  // position is written only on a match, so a failed search leaves the stream where it was.
  while (position + 12 <= stream.length) {
    const uint32_t chunk = game_->Peek32(stream.start + position), size = game_->Peek32(stream.start + position + 4);
    if (chunk == type) {
      if (length) game_->Poke32(length, size);
      if (version) game_->Poke32(version, game_->Peek32(stream.start + position + 8));
      game_->Poke32(record + kStreamPosition, position + 12);
      return true;
    }
    // A chunk that claims to be larger than the whole stream cannot be stepped over, and the
    // search ends there as not found.
    if (size > stream.length) break;
    // Steps over the header and the body: from position 0, a chunk of another type with size 100
    // puts the next header at 112.
    position += 12 + size;
  }
  return false;
}

// RpClumpStreamRead: past a clump chunk's header the simulated game reads a hand-held phone.
HostAddr SimTextures::ReadClump(HostAddr record) {
  // FindChunk must have run first. It leaves the position just past a header, so the chunk's type
  // lies 12 bytes back; a position below 12 has no header behind it, and the call answers 0.
  const uint32_t position = game_->Peek32(record + kStreamPosition);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = streams_.find(record);
    if (found == streams_.end() || position < 12 ||
        game_->Peek32(found->second.start + position - 12) != HostAddress::ClumpChunk) {
      return 0;
    }
  }
  // The lock is already released here. The clump must exist before Build can give it the handset's
  // model; the stream's own bytes are not read for it, and the position does not move.
  const HostAddr clump = game_->Animation().NewClump();
  game_->RenderWare().Build(clump, SimModel::Handset());
  game_->World().AdoptClump(clump);
  return clump;
}

bool SimTextures::CloseStream(HostAddr stream) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Only the handle is dropped. The record and a file's bytes stay in the game's memory, but calls
  // with this address are refused from now on.
  if (streams_.erase(stream) == 1) return true;
  game_->Fault("RwStreamClose of %08X, which is no open stream", stream);
  return false;
}

int SimTextures::OpenStreams() {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int>(streams_.size());
}

void SimTextures::RemoveSlot(int slot) {
  std::lock_guard<std::mutex> lock(mutex_);
  Slot* target = At(slot);
  if (!target) return;
  // This needs the slot's record lists, so it comes before the slot is reset; the other way round,
  // the entries in textures_ and dictionaryRasters_ would stay behind with nothing left to name
  // them. The reference count is not consulted.
  ForgetDictionary(*target);
  *target = Slot{};
  if (game_ && pool_) game_->Poke32(game_->Peek32(pool_ + HostOffset::TxdPoolSlots) + slot * HostOffset::TxdSlotSize, 0);
  // Comes after the reset, because the flag is worked out from the slot's used field.
  PlaceSlotFlag(slot);
}

void SimTextures::StreamIn(int slot) {
  std::lock_guard<std::mutex> lock(mutex_);
  Slot* target = At(slot);
  // A dictionary already there is kept, so streaming in twice neither empties it nor changes its
  // records' addresses.
  if (!target || target->dictionary) return;
  target->dictionary = std::make_unique<Txd::Dictionary>();
  PlaceDictionary(slot);
}

bool SimTextures::Loaded(int slot) {
  std::lock_guard<std::mutex> lock(mutex_);
  const Slot* target = At(slot);
  return target && target->dictionary;
}

SimTextures::CurrentStack SimTextures::Current() {
  std::lock_guard<std::mutex> lock(mutex_);
  return current_;
}

void SimTextures::AddRef(int slot) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (Slot* target = At(slot)) ++target->references;
}

int SimTextures::References(int slot) {
  std::lock_guard<std::mutex> lock(mutex_);
  const Slot* target = At(slot);
  // An unused slot answers 0 too, the same as one in use without references.
  return target ? target->references : 0;
}

const Txd::Texture* SimTextures::FindTexture(int slot, const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  const Slot* target = At(slot);
  if (!target || !target->dictionary) return nullptr;
  for (const Txd::Texture& texture : target->dictionary->textures) {
    // The first texture of the name wins when a dictionary holds two. The pointer outlives the
    // lock, and a new load into the same slot ends it just as removing the slot does.
    if (strcasecmp(texture.name.c_str(), name.c_str()) == 0) return &texture;
  }
  return nullptr;
}

std::vector<std::string> SimTextures::Lines() {
  std::lock_guard<std::mutex> lock(mutex_);
  return lines_;
}

void SimTextures::SetSize(int slots) {
  std::lock_guard<std::mutex> lock(mutex_);
  // One past the highest slot in use. With slots 0 and 3 in use it is 4: SetSize(2) leaves 4
  // slots, SetSize(10) makes 10, and a negative size counts as 0.
  size_t last = 0;
  for (size_t i = 0; i < slots_.size(); ++i) {
    if (slots_[i].used) last = i + 1;
  }
  slots_.resize(std::max(last, static_cast<size_t>(std::max(slots, 0))));
  // The slot records and the flag map are placed anew at the new size, so addresses into the old
  // ones, read from the pool before this call, no longer follow the store.
  PlaceSlots();
}

// [SECTION] The store in the game's memory

void SimTextures::PlaceSlots() {
  if (!game_ || !pool_) return;
  const uint32_t count = static_cast<uint32_t>(slots_.size());
  // Room for at least one slot is asked for, so that a store of size 0 still has valid addresses
  // in its pool record.
  const HostAddr records = game_->AllocHeap(std::max<uint32_t>(count, 1) * HostOffset::TxdSlotSize);
  const HostAddr flags = game_->AllocHeap(std::max<uint32_t>(count, 1));
  for (uint32_t i = 0; i < count; ++i) {
    // Only the array of slots moves. The dictionary records keep their addresses, so those handed
    // out earlier still work; a slot with nothing loaded gets 0.
    game_->Poke32(records + i * HostOffset::TxdSlotSize + HostOffset::TxdSlotDictionary, slots_[i].record);
  }
  game_->Poke32(pool_ + HostOffset::TxdPoolSlots, records);
  game_->Poke32(pool_ + HostOffset::TxdPoolFlags, flags);
  game_->Poke32(pool_ + HostOffset::TxdPoolSize, count);
  // PlaceSlotFlag finds the map through the pool record, so the map's address has to be written
  // there first.
  for (uint32_t i = 0; i < count; ++i) PlaceSlotFlag(static_cast<int>(i));
}

void SimTextures::PlaceSlotFlag(int slot) {
  if (!game_ || !pool_) return;
  game_->Poke8(game_->Peek32(pool_ + HostOffset::TxdPoolFlags) + static_cast<uint32_t>(slot),
               slots_[static_cast<size_t>(slot)].used ? 0 : HostOffset::TxdPoolFreeBit);
}

void SimTextures::PlaceDictionary(int slot) {
  Slot& target = slots_[slot];
  // In a store without a game's memory the record lists stay empty, so TextureAddress finds
  // nothing there, while FindTexture still works from the dictionary alone.
  if (!game_ || !pool_) return;
  target.record = game_->AllocHeap(kDictionaryRecordSize);
  for (size_t i = 0; i < target.dictionary->textures.size(); ++i) {
    const Txd::Texture& texture = target.dictionary->textures[i];
    const HostAddr raster =
        PlaceRaster(texture.width, texture.height, texture.storage == Txd::Storage::Dxt1 ? kDepthDxt1 : kDepth8888);
    // Each texture adds one entry to both lists, in the dictionary's order. FindNamed and
    // TextureAddress rely on that: the index of a name is the index of its record.
    target.rasterRecords.push_back(raster);
    // Entered here and not in rasters_, which is what makes DestroyRaster and CreateTexture refuse
    // a dictionary's raster.
    dictionaryRasters_[raster] = DictionaryRaster{slot, i};
    const HostAddr record = game_->AllocHeap(kTextureRecordSize);
    game_->Poke32(record + HostOffset::TextureRaster, raster);
    game_->Poke32(record + kTextureDictionary, target.record);
    PokeName(*game_, record + HostOffset::TextureName, texture.name);
    PokeName(*game_, record + kTextureMask, texture.mask);
    game_->Poke32(record + HostOffset::TextureFilterAddressing, texture.filterAndAddress);
    target.textureRecords.push_back(record);
    // A slot of 0 or more marks the texture as its dictionary's: DestroyTexture refuses it, and
    // Pixels reads it through slot and index.
    textures_[record] = TextureEntry{slot, i, 0};
  }
  game_->Poke32(game_->Peek32(pool_ + HostOffset::TxdPoolSlots) + slot * HostOffset::TxdSlotSize +
                    HostOffset::TxdSlotDictionary,
                target.record);
}

// Call with mutex_ held. It drops the records only; slot.dictionary itself is left for the caller
// to replace or reset.
void SimTextures::ForgetDictionary(Slot& slot) {
  for (const HostAddr record : slot.textureRecords) textures_.erase(record);
  for (const HostAddr raster : slot.rasterRecords) {
    const auto found = dictionaryRasters_.find(raster);
    if (found != dictionaryRasters_.end() && found->second.lockedAt) {
      // The block of a raster still locked goes back to the spare ones here, since no unlock can
      // return it once its entry is gone: UnlockRaster then takes the address for no locked
      // raster.
      freeLocks_.push_back({found->second.lockedAt, found->second.lockBytes});
    }
    dictionaryRasters_.erase(raster);
  }
  slot.textureRecords.clear();
  slot.rasterRecords.clear();
  slot.record = 0;
}

HostAddr SimTextures::FindNamed(HostAddr dictionary, const char* name) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const Slot& slot : slots_) {
    // Slots with nothing loaded have a record of 0, so a dictionary address of 0 must be ruled out
    // and not matched against them.
    if (!slot.used || !slot.dictionary || slot.record != dictionary || !dictionary) continue;
    for (size_t i = 0; i < slot.dictionary->textures.size(); ++i) {
      if (strcasecmp(slot.dictionary->textures[i].name.c_str(), name) == 0) return slot.textureRecords[i];
    }
    // A known dictionary that lacks the name is an ordinary miss and answers 0 quietly; only an
    // address that matches no loaded dictionary goes on to the fault.
    return 0;
  }
  game_->Fault("RwTexDictionaryFindNamedTexture of %08X, which is no dictionary", dictionary);
  return 0;
}

// [SECTION] Rasters and textures made from pixels

HostAddr SimTextures::PlaceRaster(uint32_t width, uint32_t height, uint32_t depth) {
  const HostAddr raster = game_->AllocHeap(kRasterRecordSize);
  game_->Poke32(raster + kRasterWidth, width);
  game_->Poke32(raster + kRasterHeight, height);
  game_->Poke32(raster + kRasterDepth, depth);
  game_->Poke32(raster + HostOffset::RasterDeviceTexture, game_->AllocHeap(kDeviceTextureRecordSize));
  return raster;
}

HostAddr SimTextures::CreateRaster(int width, int height, int depth, int flags) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The armed failure is used up by the next call whatever its arguments, even one that would have
  // been refused below.
  if (std::exchange(failRasterCreate_, false)) return 0;
  // A texture raster of 8888 pixels is the one kind the plug-in makes.
  if (width <= 0 || height <= 0 || width > kLargestRaster || height > kLargestRaster || depth != 32 ||
      (flags & kRasterTypeMask) != (HostAddress::RasterTexture8888 & kRasterTypeMask) ||
      (flags & kRasterFormatMask) != (HostAddress::RasterTexture8888 & kRasterFormatMask)) {
    return 0;
  }
  auto raster = std::make_unique<Raster>();
  raster->pixels.width = static_cast<uint16_t>(width);
  raster->pixels.height = static_cast<uint16_t>(height);
  raster->pixels.alpha = true;
  raster->record = PlaceRaster(static_cast<uint32_t>(width), static_cast<uint32_t>(height), kDepth8888);
  const HostAddr record = raster->record;
  rasters_[record] = std::move(raster);
  return record;
}

HostAddr SimTextures::LockedBytes(uint32_t bytes, uint32_t& given) {
  // Call with mutex_ held. The first spare block that is large enough is taken, not the closest:
  // with blocks of 1000 and 4000 bytes, a request for 2000 gets the 4000.
  auto spare = std::find_if(freeLocks_.begin(), freeLocks_.end(), [&](const auto& f) { return f.second >= bytes; });
  if (spare == freeLocks_.end()) {
    given = bytes;
    return game_->AllocHeap(bytes);
  }
  const HostAddr at = spare->first;
  // The block's full size is passed back, not the size asked for, and the caller keeps it for the
  // unlock; otherwise a block would shrink on the books each time a smaller raster used it.
  given = spare->second;
  freeLocks_.erase(spare);
  return at;
}

// Level 0 as the raster holds it, for reading: 8888 pixels row by row at the stride, or a
// compressed raster's blocks, a row of blocks at a time.
HostAddr SimTextures::LockDictionaryRaster(DictionaryRaster& raster, HostAddr address) {
  // The armed failure is cleared even when the raster is already locked. A second lock of a locked
  // raster answers 0 and leaves the first one's pixels in place.
  if (std::exchange(failRasterLock_, false) || raster.lockedAt) return 0;
  const Txd::Texture& texture = slots_[raster.slot].dictionary->textures[raster.index];
  const uint32_t width = texture.width, height = texture.height;
  std::vector<uint8_t> rows;
  uint32_t stride = 0;
  if (texture.storage == Txd::Storage::Dxt1) {
    rows = Dxt1::Encode(texture.levels[0].data(), width, height);
    // The stride of a compressed raster counts a row of blocks, not of pixels. A 64 by 64 texture
    // has 16 rows of 16 blocks at 8 bytes each: 2048 bytes, a stride of 128. Heights are rounded
    // up to whole blocks.
    stride = static_cast<uint32_t>(rows.size() / ((height + 3) / 4));
  } else {
    stride = width * 4 + kRowPadding;
    rows.assign(static_cast<size_t>(stride) * height, 0);
    // The target is counted in bytes and the source in pixels: at width 64 the stride is 272, so
    // row 2 goes to byte 544 and comes from pixel 128.
    for (uint32_t y = 0; y < height; ++y) std::memcpy(&rows[y * stride], &texture.levels[0][y * width], width * 4);
  }
  raster.lockedAt = LockedBytes(static_cast<uint32_t>(rows.size()), raster.lockBytes);
  game_->PokeBytes(raster.lockedAt, rows.data(), static_cast<uint32_t>(rows.size()));
  // Changes only the stride that is reported; the bytes were already placed at the true one.
  if (std::exchange(narrowRasterLock_, false)) stride = width * 4 - 4;
  game_->Poke32(address + kRasterPixels, raster.lockedAt);
  game_->Poke32(address + HostOffset::RasterStride, stride);
  return raster.lockedAt;
}

HostAddr SimTextures::LockRaster(HostAddr address) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Dictionary rasters and made ones live in separate maps, and an address is in at most one of
  // them. This one is tried first, so what follows deals only with rasters from CreateRaster.
  if (auto dictionary = dictionaryRasters_.find(address); dictionary != dictionaryRasters_.end()) {
    return LockDictionaryRaster(dictionary->second, address);
  }
  auto found = rasters_.find(address);
  if (found == rasters_.end()) {
    game_->Fault("RwRasterLock of %08X, which is no raster", address);
    return 0;
  }
  Raster& raster = *found->second;
  if (std::exchange(failRasterLock_, false) || raster.lockedAt) return 0;
  const uint32_t width = raster.pixels.width, height = raster.pixels.height;
  const uint32_t stride = width * 4 + kRowPadding;
  const uint32_t bytes = stride * height;
  raster.lockedAt = LockedBytes(bytes, raster.lockBytes);
  // What the raster holds, row by row at the stride; a raster never written is zeros.
  std::vector<uint8_t> rows(bytes, 0);
  // A raster written before shows its pixels again when relocked, so a caller may change a part of
  // them and the rest survives the unlock.
  if (!raster.pixels.levels.empty()) {
    for (uint32_t y = 0; y < height; ++y) std::memcpy(&rows[y * stride], &raster.pixels.levels[0][y * width], width * 4);
  }
  game_->PokeBytes(raster.lockedAt, rows.data(), bytes);
  game_->Poke32(address + kRasterPixels, raster.lockedAt);
  game_->Poke32(address + HostOffset::RasterStride, stride);
  return raster.lockedAt;
}

void SimTextures::UnlockRaster(HostAddr address) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (auto dictionary = dictionaryRasters_.find(address); dictionary != dictionaryRasters_.end()) {
    // Locked for reading: nothing goes back into the dictionary.
    DictionaryRaster& raster = dictionary->second;
    if (!raster.lockedAt) {
      game_->Fault("RwRasterUnlock of %08X, which is no locked raster", address);
      return;
    }
    freeLocks_.push_back({raster.lockedAt, raster.lockBytes});
    raster.lockedAt = 0;
    game_->Poke32(address + kRasterPixels, 0);
    return;
  }
  auto found = rasters_.find(address);
  if (found == rasters_.end() || !found->second->lockedAt) {
    game_->Fault("RwRasterUnlock of %08X, which is no locked raster", address);
    return;
  }
  Raster& raster = *found->second;
  const uint32_t width = raster.pixels.width, height = raster.pixels.height;
  // Must be worked out just as in LockRaster: the writer stepped by that stride, and any other
  // would read the rows back skewed.
  const uint32_t stride = width * 4 + kRowPadding;
  std::vector<uint32_t> level(static_cast<size_t>(width) * height);
  // Copies the pixels of each row and leaves the padding behind, so the level is packed at width
  // pixels a row.
  for (uint32_t y = 0; y < height; ++y) game_->PeekBytes(raster.lockedAt + y * stride, &level[y * width], width * 4);
  raster.pixels.levels.assign(1, std::move(level));
  // Handed back only after the rows are read, as the next lock may be given this same block.
  freeLocks_.push_back({raster.lockedAt, raster.lockBytes});
  raster.lockedAt = 0;
  game_->Poke32(address + kRasterPixels, 0);
}

bool SimTextures::DestroyRaster(HostAddr address) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = rasters_.find(address);
  // A raster owned by a texture is refused here, because the texture's entry still points to it
  // and DestroyTexture is what removes it.
  if (found == rasters_.end() || found->second->owned) {
    game_->Fault("RwRasterDestroy of %08X, which is no raster of its own", address);
    return false;
  }
  if (found->second->lockedAt) freeLocks_.push_back({found->second->lockedAt, found->second->lockBytes});
  rasters_.erase(found);
  return true;
}

HostAddr SimTextures::CreateTexture(HostAddr raster) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = rasters_.find(raster);
  if (found == rasters_.end() || found->second->owned) {
    game_->Fault("RwTextureCreate of %08X, which is no raster of its own", raster);
    return 0;
  }
  // Unlike in CreateRaster, the armed failure is used up only by a call that names a usable
  // raster. The raster stays unowned, so the caller still has to destroy it.
  if (std::exchange(failTextureCreate_, false)) return 0;
  found->second->owned = true;
  const HostAddr record = game_->AllocHeap(kTextureRecordSize);
  game_->Poke32(record + HostOffset::TextureRaster, raster);
  game_->Poke32(record + HostOffset::TextureFilterAddressing, kNewTextureFilter);
  // A slot of -1 marks a texture made from a raster; MadeTextures counts these, and DestroyTexture
  // accepts no others.
  textures_[record] = TextureEntry{-1, 0, raster};
  return record;
}

bool SimTextures::DestroyTexture(HostAddr texture) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = textures_.find(texture);
  if (found == textures_.end() || found->second.slot >= 0) {
    // A dictionary's texture belongs to its dictionary: destroying it breaks the game's.
    game_->Fault("RwTextureDestroy of %08X, which is no texture of its own", texture);
    return false;
  }
  // RenderWare destroys the raster the record points at: a caller that took the raster
  // out of the record first (a texture wrapped around someone else's raster) keeps it.
  const HostAddr raster = found->second.raster;
  // Compares the raster word in the game's memory, which the caller may have changed, with the
  // raster the texture was made from.
  if (game_->Peek32(texture + HostOffset::TextureRaster) == raster) {
    rasters_.erase(raster);
  } else if (auto kept = rasters_.find(raster); kept != rasters_.end()) {
    // With the ownership given up, the raster can be destroyed by DestroyRaster or wrapped in
    // another texture again.
    kept->second->owned = false;
  }
  textures_.erase(found);
  return true;
}

// [SECTION] Textures as the game holds them

HostAddr SimTextures::TextureAddress(int slot, const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  const Slot* target = At(slot);
  if (!target || !target->dictionary) return 0;
  for (size_t i = 0; i < target->textureRecords.size(); ++i) {
    if (strcasecmp(target->dictionary->textures[i].name.c_str(), name.c_str()) == 0) return target->textureRecords[i];
  }
  return 0;
}

bool SimTextures::IsTexture(HostAddr texture) {
  std::lock_guard<std::mutex> lock(mutex_);
  return textures_.count(texture) != 0;
}

const Txd::Texture* SimTextures::Pixels(HostAddr texture) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = textures_.find(texture);
  if (found == textures_.end()) return nullptr;
  if (found->second.slot >= 0) return &slots_[found->second.slot].dictionary->textures[found->second.index];
  // An owned raster cannot be destroyed on its own, so it is still in rasters_ for as long as its
  // texture's entry exists.
  const Raster& raster = *rasters_.at(found->second.raster);
  return raster.pixels.levels.empty() ? nullptr : &raster.pixels;
}

int SimTextures::MadeTextures() {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int>(std::count_if(textures_.begin(), textures_.end(), [](const auto& t) { return t.second.slot < 0; }));
}

render::Texture* SimTextures::DeviceTexture(HostAddr texture) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto found = deviceTextures_.find(texture);
  return found == deviceTextures_.end() ? nullptr : found->second;
}

// The game binds a texture's Direct3D texture, made from its level 0 the first time; no
// texture empties the stage.
bool SimTextures::BindDeviceTexture(HostAddr texture, uint32_t stage) {
  if (!game_->Device().Address()) return false;
  render::Device device;
  // Wraps the device the game records on, so the texture is created and bound on that same device.
  device.native = game_->Device().Render().Native();
  render::Texture* bound = nullptr;
  if (texture) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto entry = textures_.find(texture);
    if (entry == textures_.end()) {
      game_->Fault("RwD3D9SetTexture of %08X, which is no texture", texture);
      return false;
    }
    // A reference into the map, so a texture made below is remembered by the assignment alone. The
    // first look-up enters null, which DeviceTexture reports as not made yet.
    render::Texture*& made = deviceTextures_[texture];
    const Txd::Texture* pixels = entry->second.slot >= 0
                                     ? &slots_[entry->second.slot].dictionary->textures[entry->second.index]
                                     : &rasters_.at(entry->second.raster)->pixels;
    // A raster never written has no level: nothing is made, the stage is emptied, and the next
    // bind tries again.
    if (!made && !pixels->levels.empty()) {
      made = render::CreateTexture(device, pixels->width, pixels->height, 1, render::Usage::None,
                                   render::Format::A8R8G8B8, render::Pool::Managed);
      if (made) SimRender::SetPixels(made->levels[0].get(), pixels->levels[0]);
    }
    bound = made;
  }
  return render::SetTexture(device, stage, bound);
}

int SimTextures::LiveRasters() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Counts rasters that textures own as well as free ones; a dictionary's rasters are kept
  // elsewhere and are not in the number.
  return static_cast<int>(rasters_.size());
}

}  // namespace sim
