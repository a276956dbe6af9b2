#include "data/AssetBundle.h"

#include <cstdio>
#include <cstring>

#include "data/LittleEndian.h"
#include "data/ModuleResource.h"
#include "host/Log.h"
#include "host/Platform.h"

namespace AssetBundle {
namespace {

using LittleEndian::U16;
using LittleEndian::U32;

// Written once by the start thread before any hook exists; only read afterwards.
std::string g_folder;

constexpr uint32_t kHeaderSize = 12;
constexpr uint32_t kHashStride = 64;
constexpr uint32_t kFnvBasis = 0x811C9DC5u;
constexpr uint32_t kFnvPrime = 16777619u;

// The pack will be over 100 MB: one byte in 64 tells builds apart well enough, and the size
// is mixed in below.
uint32_t SampledHash(const uint8_t* pack, uint32_t size) {
  uint32_t hash = kFnvBasis;
  for (uint64_t at = 0; at < size; at += kHashStride) {
    hash ^= pack[at];
    hash *= kFnvPrime;
  }
  return hash;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

bool Extract() {
  const ModuleResource pack = LoadModuleResource(kPackResourceId);
  return ExtractPack(static_cast<const uint8_t*>(pack.data), pack.size);
}

bool ExtractPack(const uint8_t* pack, uint32_t size) {
  g_folder.clear();
  if (!pack || size < kHeaderSize || std::memcmp(pack, "OPAK", 4) != 0) {
    Log::Print("bundle: this build carries nothing - reading the game folder");
    return false;
  }
  const uint32_t version = U32(pack + 4);
  if (version != kPackVersion) {
    Log::Print("bundle: version %u is not one this reads", version);
    return false;
  }
  const std::string temp = Platform::TempFolder();
  if (temp.empty()) return false;

  char name[32];
  std::snprintf(name, sizeof name, "ostrelle-phone-%08x\\", (size ^ SampledHash(pack, size)) * kFnvPrime);
  const std::string folder = temp + name;

  const uint32_t count = U32(pack + 8);
  uint64_t at = kHeaderSize;
  int written = 0;
  for (uint32_t i = 0; i < count; ++i) {
    // Every length is checked against what remains before it is used.
    if (at + 2 > size) return false;
    const uint32_t nameLength = U16(pack + at);
    at += 2;
    if (at + nameLength + 4 > size) return false;
    const std::string entry(reinterpret_cast<const char*>(pack + at), nameLength);
    at += nameLength;
    const uint32_t dataSize = U32(pack + at);
    at += 4;
    if (at + dataSize > size) return false;
    const uint8_t* data = pack + at;
    at += dataSize;

    if (entry.size() > 1 && entry.find("..") != std::string::npos) return false;

    const std::string path = folder + entry;
    // Unchanged files are recognised by size alone: comparing 100 MB at every start is not
    // worth what it would catch.
    uint64_t existing = 0;
    if (Platform::FileSize(path, existing) && existing == dataSize) continue;

    MakeDirectories(path);
    const std::string part = path + ".part";
    if (!Platform::WriteNewFile(part, data, dataSize) || !Platform::MoveReplace(part, path)) {
      Platform::RemoveFile(part);
      Log::Print("bundle: could not write %s", path.c_str());
      return false;
    }
    ++written;
  }
  g_folder = folder;
  Log::Print("bundle: %u files in %s (%d written now)", count, folder.c_str(), written);
  return true;
}

const std::string& Folder() { return g_folder; }

void Reset() { g_folder.clear(); }

std::string ResolveFile(const std::string& name) {
  if (g_folder.empty()) return std::string();
  std::string path = g_folder + name;
  return Platform::FileExists(path) ? path : std::string();
}

bool MakeDirectories(const std::string& path) {
  for (size_t i = 3; i < path.size(); ++i) {
    if (IsSeparator(path[i])) Platform::MakeFolder(path.substr(0, i));
  }
  return true;
}

}  // namespace AssetBundle
