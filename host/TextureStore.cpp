/*
 * Passes texture-store requests to the game's own functions at fixed addresses and reads its pool
 * and raster structures directly from memory. Names and paths are first wrapped in host text
 * objects, whose addresses the calls receive. A slot is found or added, then loaded from a file or
 * from bytes; its dictionary address then leads to a named texture and on to its device texture.
 * The two load functions and the reference and current-dictionary calls pass the slot on
 * unchecked.
 */
#include "host/TextureStore.h"

namespace TextureStore {

int32_t FindSlot(const std::string& name) {
  const HostMem::HostText text(name.c_str());
  return HostCall::Cdecl<int32_t>(HostAddress::TxdFindSlot, text.Addr());
}

int32_t AddSlot(const std::string& name) {
  const HostMem::HostText text(name.c_str());
  return HostCall::Cdecl<int32_t>(HostAddress::TxdAddSlot, text.Addr());
}

bool LoadFile(int32_t slot, const std::string& path) {
  const HostMem::HostText file(path.c_str());
  return HostCall::Cdecl<bool>(HostAddress::TxdLoad, slot, file.Addr());
}

// The temporary block describes the bytes by start and length, and its address goes both to the
// open call and to the close call, so it must outlive the stream.
bool LoadBytes(int32_t slot, const void* bytes, uint32_t size) {
  HostMem::HostBlock<HostOffset::MemorySize> memory;
  HostMem::Write32(memory.Addr() + HostOffset::MemoryStart, HostMem::LastingBytes(bytes, size));
  HostMem::Write32(memory.Addr() + HostOffset::MemoryLength, size);
  const HostAddr stream =
      HostCall::Cdecl<HostAddr>(HostAddress::StreamOpen, HostAddress::StreamMemory, HostAddress::StreamRead, memory.Addr());
  if (!stream) return false;
  // The result is kept until after the close, so the stream is closed whether or not the load
  // succeeded.
  const bool loaded = HostCall::Cdecl<bool>(HostAddress::TxdLoadStream, slot, stream);
  HostCall::Cdecl<bool>(HostAddress::StreamClose, stream, memory.Addr());
  return loaded;
}

void AddRef(int32_t slot) { HostCall::Cdecl<void>(HostAddress::TxdAddRef, slot); }

void PushCurrent() { HostCall::Cdecl<void>(HostAddress::TxdPushCurrent); }

void SetCurrent(int32_t slot) { HostCall::Cdecl<void>(HostAddress::TxdSetCurrent, slot); }

void PopCurrent() { HostCall::Cdecl<void>(HostAddress::TxdPopCurrent); }

void RemoveSlot(int32_t slot) { HostCall::Cdecl<void>(HostAddress::TxdRemoveSlot, slot); }

HostAddr Dictionary(int32_t slot) {
  const HostAddr pool = HostMem::Read32(HostAddress::TxdPool);
  if (slot < 0 || !pool || slot >= HostMem::ReadInt32(pool + HostOffset::TxdPoolSize)) return 0;
  const HostAddr slots = HostMem::Read32(pool + HostOffset::TxdPoolSlots);
  const HostAddr flags = HostMem::Read32(pool + HostOffset::TxdPoolFlags);
  if (!slots || !flags) return 0;
  // A free slot may still hold the pointer of the dictionary it had.
  if (HostMem::Read8(flags + static_cast<uint32_t>(slot)) & HostOffset::TxdPoolFreeBit) return 0;
  return HostMem::Read32(slots + static_cast<uint32_t>(slot) * HostOffset::TxdSlotSize + HostOffset::TxdSlotDictionary);
}

HostAddr FindTexture(HostAddr dictionary, std::string_view name) {
  // The game wants the name as a C string; a texture's name holds 31 characters at most.
  char text[32];
  // A 31-character name still fits with its terminator in the last byte; one of 32 is refused
  // before the copy.
  if (!dictionary || name.size() >= sizeof text) return 0;
  name.copy(text, name.size());
  text[name.size()] = '\0';
  const HostMem::HostText hostName(text);
  return HostCall::Cdecl<HostAddr>(HostAddress::TexDictionaryFindNamed, dictionary, hostName.Addr());
}

HostWord DeviceTexture(HostAddr texture) {
  const HostAddr raster = texture ? HostMem::Read32(texture + HostOffset::TextureRaster) : 0;
  return raster ? HostMem::Read32(raster + HostOffset::RasterDeviceTexture) : 0;
}

}  // namespace TextureStore
