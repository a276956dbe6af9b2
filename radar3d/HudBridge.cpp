/*
 * Redirects one call inside a loaded Lua HUD module so that a script named hud.lua comes from
 * memory, while other names still reach the module's own loader. Install identifies the module by
 * hashing its file and comparing the call's bytes, then patches the call. From then on the module
 * enters LoadFile, which may start the chunk loader with ReadChunk as its source. The two loader
 * addresses in g_bridge must be stored before the call is redirected, because LoadFile jumps
 * through them.
 */
#include "radar3d/HudBridge.h"

#include <cctype>
#include <cstring>
#include <string>

#include "host/Log.h"
#include "host/Platform.h"
#include "radar3d/embedded/Embedded.h"

namespace radar3d {
namespace {

constexpr uint64_t kFnvPrime = 0x100000001B3ull;
constexpr size_t kBlock = 8192;
constexpr const char* kChunkName = "@ostrelle-embedded-km-hud";
constexpr const char* kHudScript = "hud.lua";

struct BridgeState {
  bool tried = false;
  HostWord fileLoader = 0;
  HostWord chunkLoader = 0;
  std::optional<HudBridge::Build> supported;
};

BridgeState g_bridge;

// "hud.lua" in any case; reads no further than that name and its end.
bool IsHudScript(HostAddr name) {
  if (!name) return false;
  const size_t length = std::strlen(kHudScript);
  // One byte is read at a time, so a short name at the end of readable memory is not overrun.
  // Index 7 must hold the terminator: "HUD.LUA" matches, "hud.luac" does not.
  for (size_t i = 0; i <= length; ++i) {
    char c = 0;
    if (HostMem::SafeRead(name + i, &c, 1) != 1) return false;
    if (i == length) return c == '\0';
    if (std::tolower(static_cast<unsigned char>(c)) != kHudScript[i]) return false;
  }
  return false;
}

}  // namespace

uint64_t Fnv1a64(const void* bytes, size_t count, uint64_t digest) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  for (size_t i = 0; i < count; ++i) {
    digest ^= p[i];
    digest *= kFnvPrime;
  }
  return digest;
}

bool Fnv1a64File(FILE* file, uint64_t& digest) {
  digest = Fnv1a64(nullptr, 0);
  uint8_t block[kBlock];
  for (;;) {
    const size_t read = std::fread(block, 1, kBlock, file);
    // Each block continues from the previous digest, which equals hashing the file in one piece. A
    // file of 10000 bytes takes reads of 8192 and 1808, and the short read ends the loop.
    digest = Fnv1a64(block, read, digest);
    if (read < kBlock) return !std::ferror(file);
  }
}

namespace HudBridge {

std::optional<Build>& Supported() { return g_bridge.supported; }

bool Tried() { return g_bridge.tried; }

void Reset() {
  // The supported build survives, since it is set from outside and Install never finds it by
  // itself.
  std::optional<Build> supported = g_bridge.supported;
  g_bridge = BridgeState{};
  g_bridge.supported = supported;
}

void Install() {
  if (g_bridge.tried) return;
  const HostWord module = Platform::ModuleBase(HostLuaHud::Module);
  if (!module) return;  // not loaded (yet): tried again at the next call
  // Set before the checks, so a failure below is final until Reset and the file is not hashed
  // again on every call.
  g_bridge.tried = true;
  const std::string path = Platform::ModulePath(HostLuaHud::Module);
  if (path.empty()) return;
  FILE* file = Platform::OpenFile(path, "rb");
  if (!file) return;
  uint64_t digest = 0;
  const bool read = Fnv1a64File(file, digest);
  std::fclose(file);
  if (!read || !g_bridge.supported || digest != g_bridge.supported->digest) {
    Log::Print("KM HUD bridge: unrecognized plugin build; unchanged (fingerprint=%016llX)",
               static_cast<unsigned long long>(digest));
    return;
  }

  const HostWord site = module + HostLuaHud::LoadCallSite;
  uint8_t found[sizeof HostLuaHud::LoadCallBytes] = {};
  // The digest speaks for the file on disk; this compares the code in memory, where another patch
  // may already have changed the call.
  if (HostMem::SafeRead(site, found, sizeof found) != sizeof found ||
      std::memcmp(found, HostLuaHud::LoadCallBytes, sizeof found) != 0) {
    Log::Print("KM HUD bridge: load call already owned/modified; left untouched");
    return;
  }
  g_bridge.fileLoader = module + HostLuaHud::FileLoader;
  g_bridge.chunkLoader = module + HostLuaHud::ChunkLoader;
  uint32_t previous = 0;
  if (!HostMem::Protect(site, sizeof found, HostMem::PageExecuteReadWrite, previous)) return;
  // A near call stores its target relative to the next instruction: a five-byte call at 0x1000
  // reaching 0x3000 holds 0x1FFB. Unsigned wrap covers a target below the site.
  const uint32_t displacement =
      static_cast<uint32_t>(HostMem::CodeAddress(LoadFile) - (site + HostAddress::CallInstructionSize));
  HostMem::WriteBytes(site + 1, &displacement, sizeof displacement);
  uint32_t ignored = 0;
  HostMem::Protect(site, sizeof found, previous, ignored);
  HostMem::FlushCode(site, sizeof found);

  const uint32_t zero = 0;
  for (const uint32_t word : HostLuaHud::CompanionWords) HostMem::WriteBytes(module + word, &zero, sizeof zero);
  Log::Print("KM HUD bridge: verified embedded load-call bridge installed; no companion files; hud.lua not modified");
}

int32_t LoadFile(HostAddr lua, HostAddr fileName, HostAddr mode) {
  if (IsHudScript(fileName)) {
    // The reader's flag lives on our stack for as long as the chunk loader reads.
    HostMem::HostBlock<4> done;
    HostMem::Write8(done.Addr(), 0);
    return HostCall::Cdecl<int32_t>(g_bridge.chunkLoader, lua, HostMem::CodeAddress(ReadChunk), done.Addr(),
                                    HostMem::LastingText(kChunkName), mode);
  }
  return HostCall::Cdecl<int32_t>(g_bridge.fileLoader, lua, fileName, mode);
}

HostAddr ReadChunk(HostAddr, HostAddr data, HostAddr size) {
  if (HostMem::Read8(data) != 0) {
    HostMem::Write32(size, 0);
    return 0;
  }
  HostMem::Write8(data, 1);
  HostMem::Write32(size, Embedded::kHudAdapterSize);
  return HostMem::LastingBytes(Embedded::kHudAdapter, Embedded::kHudAdapterSize);
}

}  // namespace HudBridge
}  // namespace radar3d
