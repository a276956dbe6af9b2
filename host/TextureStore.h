// The game's texture store (CTxdStore) and the textures of its dictionaries: named slots,
// each loaded with one texture dictionary from a file or from bytes of ours, kept with a
// reference so the game never unloads them, and the textures found in a slot's dictionary
// by name, down to the Direct3D texture a texture's raster holds. Shared by the phone's
// sprite slots (behind the phone's executable check) and the trainer's icons (behind the
// trainer's layout probe); nothing here checks or logs.
//
// Threads: the game's main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/HostMemory.h"

namespace TextureStore {

// The slot of that name, -1 when none (CTxdStore::FindTxdSlot).
int32_t FindSlot(const std::string& name);
// A new empty slot of that name; below 0 when the store is full (CTxdStore::AddTxdSlot).
int32_t AddSlot(const std::string& name);
// Loads a dictionary file (either separator) into a slot (CTxdStore::LoadTxd).
bool LoadFile(int32_t slot, const std::string& path);
// Loads a dictionary from bytes that live for the run (a resource of the plug-in), through
// a read-only memory stream of RenderWare's.
bool LoadBytes(int32_t slot, const void* bytes, uint32_t size);
void AddRef(int32_t slot);
void RemoveSlot(int32_t slot);
// The current dictionary, where new materials find their textures: saved, set to a slot's
// and put back. Every push is paired with a pop.
void PushCurrent();
void SetCurrent(int32_t slot);
void PopCurrent();

// The dictionary a slot holds; 0 for a negative slot, one past the store's end, a free or
// empty slot, or no store.
HostAddr Dictionary(int32_t slot);
// A texture of a dictionary by name (owned by the dictionary); 0 when it lacks the name or
// the name is longer than a texture's 31 characters.
HostAddr FindTexture(HostAddr dictionary, std::string_view name);
// The Direct3D texture behind a texture (its raster's); 0 when the texture or its raster
// has none.
HostWord DeviceTexture(HostAddr texture);

}  // namespace TextureStore
