// The Lua HUD bridge against our fixture of the HUD host plug-in in the simulated game: a
// module image whose call site calls its file loader, a file loader and a chunk loader that
// reads through the reader it is handed, and a file on disk whose digest the test names as
// the supported build's. Redirected loads, the reader, the refusals and their log lines,
// the patched displacement and the two words; the digest against FNV-1a's published vectors.
// The bridge is one for the process: each game plays in a fresh one.
#include "radar3d/HudBridge.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "radar3d/embedded/Embedded.h"
#include "tests/native/GameFixtures.h"

namespace {

namespace HudBridge = radar3d::HudBridge;
using testsupport::CheckedGame;

// FNV-1a 64's published test vectors.
TEST(HudBridge, Fnv1aVectors) {
  const struct {
    const char* text;
    uint64_t digest;
  } cases[] = {{"", 0xCBF29CE484222325ull}, {"a", 0xAF63DC4C8601EC8Cull}, {"foobar", 0x85944171F73967E8ull}};
  for (const auto& c : cases) EXPECT_EQ(radar3d::Fnv1a64(c.text, std::strlen(c.text)), c.digest) << c.text;

  // A file longer than one block of 8192 bytes, read in blocks: the digest of all of it.
  testsupport::TempDir dir;
  const std::string content(20000, 'x');
  testsupport::WriteFile(dir / "long", content);
  FILE* file = std::fopen((dir / "long").c_str(), "rb");
  ASSERT_NE(file, nullptr);
  uint64_t digest = 0;
  EXPECT_TRUE(radar3d::Fnv1a64File(file, digest));
  std::fclose(file);
  EXPECT_EQ(digest, radar3d::Fnv1a64(content.data(), content.size()));
}

// The five bytes the supported build holds at its call site follow from two of its facts:
// a relative call (E8) at 0x893E0 to the file loader at 0x88710 carries the distance from
// the call's end, 0x88710 - 0x893E5 = -0xCD5, as a little-endian 32-bit word.
TEST(HudBridge, TheCallSitesBytesFollowFromTheCallAndItsTarget) {
  const int32_t distance =
      static_cast<int32_t>(HostLuaHud::FileLoader) - static_cast<int32_t>(HostLuaHud::LoadCallSite + 5);
  EXPECT_EQ(distance, -0xCD5);
  uint8_t expected[5] = {HostAddress::OpcodeCallRel32};
  std::memcpy(expected + 1, &distance, 4);
  EXPECT_EQ(std::memcmp(expected, HostLuaHud::LoadCallBytes, 5), 0);
}

// The host plug-in as the bridge meets it.
struct LuaHudHost : CheckedGame {
  static constexpr HostAddr kLuaState = 0x2BADF00D;
  std::string file = dir / "CorvellLuaHudSA.asi";
  HostAddr base = 0;
  std::vector<std::string> fileLoads;
  struct ChunkLoad {
    std::string chunkName, mode, text;
    int pieces = 0;  // the reader's answers with text
    int ends = 0;    // and with the end
  };
  std::vector<ChunkLoad> chunkLoads;

  explicit LuaHudHost(bool load = true) {
    HudBridge::Reset();
    testsupport::WriteFile(file, "our fixture of the Lua HUD host plug-in, as its file lies on disk");
    const std::string bytes = testsupport::ReadFile(file);
    HudBridge::Supported() = HudBridge::Build{radar3d::Fnv1a64(bytes.data(), bytes.size())};
    if (load) Load();
  }
  ~LuaHudHost() { HudBridge::Supported().reset(); }

  void Load() {
    base = game.MapModuleImage(HostLuaHud::Module, file, 0x200000, 0x100000);
    game.WriteCall(Site(), base + HostLuaHud::FileLoader);
    for (uint32_t word : HostLuaHud::CompanionWords) game.Poke32(base + word, 0xA5A5A5A5);
    game.DefineFunction(base + HostLuaHud::FileLoader, sim::CallConv::Cdecl, [this](const sim::CallArgs& a) {
      EXPECT_EQ(a.Addr(0), kLuaState);
      fileLoads.push_back(game.PeekString(a.Addr(1)));
      return sim::CallResult::Word(7);
    });
    game.DefineFunction(base + HostLuaHud::ChunkLoader, sim::CallConv::Cdecl, [this](const sim::CallArgs& a) {
      EXPECT_EQ(a.Addr(0), kLuaState);
      ChunkLoad load{game.PeekString(a.Addr(3)), game.PeekString(a.Addr(4)), {}};
      const HostAddr size = game.AllocHeap(4);
      // lua_load asks until the reader says the end, and once more would be a fault of ours.
      for (int i = 0; i < 3; ++i) {
        const HostAddr piece = game.Invoke(a.Addr(1), sim::CallConv::Cdecl, 0, {kLuaState, a.Addr(2), size}).eax;
        const uint32_t length = game.Peek32(size);
        if (!piece) {
          EXPECT_EQ(length, 0u);
          ++load.ends;
          break;
        }
        std::string text(length, '\0');
        game.PeekBytes(piece, text.data(), length);
        load.text += text;
        ++load.pieces;
      }
      chunkLoads.push_back(load);
      return sim::CallResult::Word(0);
    });
  }
  HostAddr Site() const { return base + HostLuaHud::LoadCallSite; }

  // The host loading a file through its call site, as its script loading does.
  int32_t HostLoads(const char* name, const char* mode = "bt") {
    const HostAddr nameAt = game.AllocHeap(64), modeAt = game.AllocHeap(8);
    game.PokeBytes(nameAt, name, static_cast<uint32_t>(std::strlen(name) + 1));
    game.PokeBytes(modeAt, mode, static_cast<uint32_t>(std::strlen(mode) + 1));
    return static_cast<int32_t>(game.ExecuteCallSite(Site(), sim::CallConv::Cdecl, 0, {kLuaState, nameAt, modeAt}).eax);
  }
  std::vector<uint8_t> SiteBytes() {
    std::vector<uint8_t> bytes(5);
    game.PeekBytes(Site(), bytes.data(), 5);
    return bytes;
  }
  std::vector<uint8_t> Unpatched() const {
    return std::vector<uint8_t>(HostLuaHud::LoadCallBytes, HostLuaHud::LoadCallBytes + 5);
  }
};

// Fresh game processes stay where the radar's renderer and capture, built once a run, and its maps
// and route-search threads last as long as the process.
TEST(HudBridge, InstallsOnTheSupportedBuildAndRedirectsHudLua) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    LuaHudHost host;
    HudBridge::Install();
    EXPECT_EQ(host.Lines(), std::vector<std::string>{"KM HUD bridge: verified embedded load-call bridge installed; no "
                                                     "companion files; hud.lua not modified"});
    EXPECT_EQ(host.game.CallTarget(host.Site()), HostMem::CodeAddress(HudBridge::LoadFile)) << "the displacement";
    for (uint32_t word : HostLuaHud::CompanionWords) EXPECT_EQ(host.game.Peek32(host.base + word), 0u);
    EXPECT_EQ(host.game.Memory().Query(host.Site()).protect, HostMem::PageExecuteRead) << "protection put back";
    bool flushed = false;
    for (const sim::CodeFlush& f : host.game.CodeFlushes()) flushed |= f.address == host.Site() && f.size == 5;
    EXPECT_TRUE(flushed);

    // HUD.LUA in another case is the adapter, read through the host's chunk loader at once.
    EXPECT_EQ(host.HostLoads("HUD.LUA", "t"), 0);
    ASSERT_EQ(host.chunkLoads.size(), 1u);
    const LuaHudHost::ChunkLoad& load = host.chunkLoads[0];
    EXPECT_EQ(load.chunkName, "@ostrelle-embedded-km-hud");
    EXPECT_EQ(load.mode, "t");
    EXPECT_EQ(load.pieces, 1) << "the whole script in one piece";
    EXPECT_EQ(load.ends, 1);
    EXPECT_EQ(load.text, std::string(radar3d::Embedded::kHudAdapter, radar3d::Embedded::kHudAdapterSize));
    EXPECT_NE(load.text.find("Ostrelle radar adapter: "), std::string::npos);
    EXPECT_TRUE(host.fileLoads.empty());

    // Anything else goes to the host's own loader, with its answer.
    EXPECT_EQ(host.HostLoads("hud2.lua"), 7);
    EXPECT_EQ(host.HostLoads("scripts/hud.lua"), 7);
    EXPECT_EQ(host.HostLoads("hud.lu"), 7);
    EXPECT_EQ(host.fileLoads, (std::vector<std::string>{"hud2.lua", "scripts/hud.lua", "hud.lu"}));
    EXPECT_EQ(host.HostLoads("hud.lua"), 0);
    EXPECT_EQ(host.chunkLoads.size(), 2u) << "every load of hud.lua, a script reload too";

    // Once a process: nothing more is looked at.
    HudBridge::Install();
    EXPECT_EQ(host.Lines().size(), 1u);
    EXPECT_TRUE(host.game.Faults().empty());
  });
}

TEST(HudBridge, WaitsForTheHostToBeLoaded) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    LuaHudHost host(false);
    HudBridge::Install();
    EXPECT_FALSE(HudBridge::Tried());
    host.Load();
    HudBridge::Install();
    EXPECT_TRUE(HudBridge::Tried());
    EXPECT_EQ(host.game.CallTarget(host.Site()), HostMem::CodeAddress(HudBridge::LoadFile));
  });
}

TEST(HudBridge, LeavesOtherBuildsAndOwnedCallSitesAlone) {
  const struct {
    const char* name;
    void (*arrange)(LuaHudHost&);
    const char* line;  // null: none
  } cases[] = {
      {"an unknown digest",
       [](LuaHudHost&) { HudBridge::Supported() = HudBridge::Build{0x0123456789ABCDEFull}; }, "unrecognized"},
      {"no supported build, as in the product", [](LuaHudHost&) { HudBridge::Supported().reset(); }, "unrecognized"},
      {"another module owns the call",
       [](LuaHudHost& h) { h.game.WriteCall(h.Site(), h.base + 0x1000); },
       "KM HUD bridge: load call already owned/modified; left untouched"},
      {"the protection is refused", [](LuaHudHost& h) { h.game.RefuseProtect(h.Site()); }, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OSTRELLE_EXPECT_IN_FRESH_PROCESS([&c] {
    LuaHudHost host;
    c.arrange(host);
    const std::vector<uint8_t> before = host.SiteBytes();
    HudBridge::Install();
    EXPECT_TRUE(HudBridge::Tried());
    EXPECT_EQ(host.SiteBytes(), before);
    for (uint32_t word : HostLuaHud::CompanionWords) EXPECT_EQ(host.game.Peek32(host.base + word), 0xA5A5A5A5u);
    const std::vector<std::string> lines = host.Lines();
    if (!c.line) {
      EXPECT_TRUE(lines.empty());
    } else if (std::string(c.line) == "unrecognized") {
      const std::string bytes = testsupport::ReadFile(host.file);
      char expected[96];
      std::snprintf(expected, sizeof expected, "KM HUD bridge: unrecognized plugin build; unchanged (fingerprint=%016llX)",
                    static_cast<unsigned long long>(radar3d::Fnv1a64(bytes.data(), bytes.size())));
      EXPECT_EQ(lines, std::vector<std::string>{expected});
    } else {
      EXPECT_EQ(lines, std::vector<std::string>{c.line});
    }
    HudBridge::Install();
    EXPECT_EQ(host.Lines().size(), lines.size()) << "tried once";
    });
  }
}

// The reader alone: the script once, then the end, for as long as it is asked.
TEST(HudBridge, TheReaderHandsOutTheScriptOnce) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    CheckedGame g;
    const HostAddr flag = g.game.AllocHeap(4), size = g.game.AllocHeap(4);
    const HostAddr text = HudBridge::ReadChunk(0, flag, size);
    ASSERT_NE(text, 0u);
    EXPECT_EQ(g.game.Peek32(size), radar3d::Embedded::kHudAdapterSize);
    EXPECT_EQ(g.game.PeekString(text, radar3d::Embedded::kHudAdapterSize + 1),
              std::string(radar3d::Embedded::kHudAdapter, radar3d::Embedded::kHudAdapterSize));
    for (int i = 0; i < 2; ++i) {
      g.game.Poke32(size, 99);
      EXPECT_EQ(HudBridge::ReadChunk(0, flag, size), 0u);
      EXPECT_EQ(g.game.Peek32(size), 0u);
    }
  });
}

}  // namespace
