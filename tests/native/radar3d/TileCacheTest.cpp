// The tile cache on the radar's own device in the simulated game, and our tile set read back
// through it: where tiles are looked for, what a tile set's files become, absent tiles kept
// until they go, eviction with and without the phone map's protection, a tile the process
// has no room for, and the set the build made (its conventions and its bytes).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "radar3d/IsolatedRenderer.h"
#include "radar3d/MapsSetup.h"
#include "radar3d/TileCache.h"
#include "render/GameDevice.h"
#include "sim/SimGame.h"
#include "tests/native/TestSupport.h"
#include "tools/tiles/TownTiles.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;

std::string Slurp(const std::string& path) { return testsupport::ReadFile(path); }

TownTiles::Town OurTown() {
  TownTiles::Town town;
  std::string error;
  EXPECT_TRUE(TownTiles::Read(Slurp(OSTRELLE_SOURCE_DIR "/resources/tiles/town.txt"), town, error)) << error;
  return town;
}

// A simulated game whose folder holds a tile folder (our set, unless told to start empty),
// with the maps set-up's folder found and the radar's device made.
struct TileGame {
  TempDir dir;
  sim::SimGame game{sim::Options{sim::Build::Compact, dir.Path(), {}}};
  std::string folder = dir / "Ostrelle-radar-tiles";

  explicit TileGame(bool ourSet = true) {
    if (ourSet) fs::copy(OSTRELLE_TILE_SET, folder, fs::copy_options::recursive);
    else fs::create_directory(folder);
    EXPECT_TRUE(radar3d::FindTileFolder());
    EXPECT_TRUE(radar3d::IsolatedRenderer::Ensure(GameDevice::Bind(game.Device().Address())));
  }
  sim::SimRender& Radar() { return sim::SimRender::Of(radar3d::IsolatedRenderer::Current().device); }
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(TileWriter::WriteFile(folder + "/" + name, bytes));
  }
};

uint32_t Texel(const radar3d::TileMesh& tile, uint32_t column, uint32_t row) {
  render::Surface* level = tile.texture.Get()->levels[0].get();
  return sim::SimRender::Pixels(level)[static_cast<size_t>(row) * level->desc.width + column];
}

const radar3d::TileVertex* VertexAt(const radar3d::TileMesh& tile, float x, float y) {
  const auto* vertices = reinterpret_cast<const radar3d::TileVertex*>(tile.vertices.Get()->bytes.data());
  for (uint32_t i = 0; i < tile.vertexCount; ++i) {
    if (vertices[i].x == x && vertices[i].y == y) return &vertices[i];
  }
  return nullptr;
}

// Fresh game processes stay where the radar's renderer and capture, built once a run, and its maps
// and route-search threads last as long as the process.
TEST(TilePaths, NameTheTileInTheFolderWithSignedNumbers) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    TileGame g(false);
    EXPECT_EQ(radar3d::TilePath(-3, 12, ".r3g"), g.dir / "Ostrelle-radar-tiles\\-3_12.r3g");
    EXPECT_EQ(radar3d::TilePath(-1, -1, ".r3a"), g.dir / "Ostrelle-radar-tiles\\-1_-1.r3a");
  });
}

TEST(TilePaths, AWorldCoordinateFallsInTheTileBelowIt) {
  const std::pair<float, int32_t> cases[] = {{0.0f, 0},     {511.9f, 0},   {512.0f, 1},    {-0.5f, -1},
                                             {-512.0f, -1}, {-512.5f, -2}, {2495.0f, 4},   {-1687.0f, -4}};
  for (const auto& [coordinate, tile] : cases) EXPECT_EQ(radar3d::TileIndex(coordinate), tile) << coordinate;
}

// [SECTION] Our tile set through the product's loader

TEST(OurTileSet, EveryTileReadsBackAsItWasMade) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    TileGame g;
    const TownTiles::Town town = OurTown();
    for (const TownTiles::Tile& made : TownTiles::MakeAll(town)) {
      SCOPED_TRACE(TownTiles::FileName(made.x, made.y, ""));
      const radar3d::TileMesh* tile = radar3d::TileCache::Get(made.x, made.y);
      if (!made.hasTexture) {
        EXPECT_EQ(tile, nullptr) << "its .r3a is missing";
        continue;
      }
      ASSERT_NE(tile, nullptr);
      EXPECT_EQ(tile->vertexCount, made.mesh.vertices.size());
      ASSERT_EQ(tile->groups.size(), made.singleList ? 1 : made.mesh.groups.size());
      const render::Surface* level = tile->texture.Get()->levels[0].get();
      EXPECT_EQ(level->desc.width, made.texture.width);
      EXPECT_EQ(sim::SimRender::Pixels(tile->texture.Get()->levels[0].get()), made.texture.pixels);

      // Corner marks: u grows east, v south, row 0 is the north edge.
      const uint32_t w = level->desc.width, h = level->desc.height;
      EXPECT_EQ(Texel(*tile, 0, 0), TownTiles::kMarkNorthWest);
      EXPECT_EQ(Texel(*tile, w - 1, 0), TownTiles::kMarkNorthEast);
      EXPECT_EQ(Texel(*tile, 0, h - 1), TownTiles::kMarkSouthWest);
      EXPECT_EQ(Texel(*tile, w - 1, h - 1), TownTiles::kMarkSouthEast);
      const float west = made.x * radar3d::kTileSize, south = made.y * radar3d::kTileSize;
      const radar3d::TileVertex* northWest = VertexAt(*tile, west, south + radar3d::kTileSize);
      const radar3d::TileVertex* southEast = VertexAt(*tile, west + radar3d::kTileSize, south);
      ASSERT_TRUE(northWest && southEast);
      EXPECT_EQ(northWest->u, 0.0f);
      EXPECT_EQ(northWest->v, 0.0f);
      EXPECT_EQ(southEast->u, 1.0f);
      EXPECT_EQ(southEast->v, 1.0f);

      if (made.singleList) {
        EXPECT_FALSE(radar3d::HasUsableBounds(tile->groups[0].bounds));
        EXPECT_EQ(tile->groups[0].flags, 0u);
        continue;
      }
      // Every group has its box; the tallest building alone may fade.
      float tallest = 0;
      int flagged = 0;
      for (size_t i = 1; i < tile->groups.size(); ++i) {
        const radar3d::TileBounds& b = tile->groups[i].bounds;
        EXPECT_TRUE(radar3d::HasUsableBounds(b));
        tallest = std::max(tallest, b.maxZ - b.minZ);
        flagged += static_cast<int>(tile->groups[i].flags & radar3d::kGroupMayFade);
      }
      EXPECT_EQ(flagged, tile->groups.size() > 1 ? 1 : 0);
      for (const radar3d::TileGroup& group : tile->groups) {
        if (group.flags & radar3d::kGroupMayFade) {
          EXPECT_EQ(group.bounds.maxZ - group.bounds.minZ, tallest);
        }
      }
      EXPECT_TRUE(radar3d::HasUsableBounds(tile->groups[0].bounds)) << "the ground";
    }
    EXPECT_EQ(radar3d::TileCache::Count(), 9u);
  });
}

// The fountain on Grove Way, at a known world point of the tile the player starts in.
TEST(OurTileSet, TheLandmarkLiesWhereTheWorldSays) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    TileGame g;
    const float x = 2496, y = -1696;
    const radar3d::TileMesh* tile = radar3d::TileCache::Get(radar3d::TileIndex(x), radar3d::TileIndex(y));
    ASSERT_NE(tile, nullptr);
    const uint32_t side = tile->texture.Get()->levels[0]->desc.width;
    const float u = (x - 4 * radar3d::kTileSize) / radar3d::kTileSize;
    const float v = (-3 * radar3d::kTileSize - y) / radar3d::kTileSize;
    EXPECT_EQ(Texel(*tile, static_cast<uint32_t>(u * side), static_cast<uint32_t>(v * side)), TownTiles::kLandmark);
    EXPECT_NE(Texel(*tile, static_cast<uint32_t>(u * side), static_cast<uint32_t>(v * side) + 12), TownTiles::kLandmark);
  });
}

// The files the build laid beside the game are what the description makes, every time.
TEST(OurTileSet, TheBuildMakesTheSameBytesEveryTime) {
  const TownTiles::Town town = OurTown();
  const std::vector<TownTiles::Tile> first = TownTiles::MakeAll(town), second = TownTiles::MakeAll(OurTown());
  ASSERT_EQ(first.size(), 9u);
  for (size_t i = 0; i < first.size(); ++i) {
    const TownTiles::Tile& tile = first[i];
    const std::vector<uint8_t> mesh =
        tile.singleList ? TileWriter::SingleListFile(tile.mesh) : TileWriter::GroupsFile(tile.mesh);
    const std::string built = Slurp(std::string(OSTRELLE_TILE_SET) + "/" + TownTiles::FileName(tile.x, tile.y, ".r3g"));
    EXPECT_EQ(std::vector<uint8_t>(built.begin(), built.end()), mesh) << tile.x << "_" << tile.y;
    EXPECT_EQ(TileWriter::GroupsFile(second[i].mesh), TileWriter::GroupsFile(tile.mesh));
    EXPECT_EQ(TileWriter::TextureFile(second[i].texture), TileWriter::TextureFile(tile.texture));
    const bool textureThere = fs::exists(std::string(OSTRELLE_TILE_SET) + "/" + TownTiles::FileName(tile.x, tile.y, ".r3a"));
    EXPECT_EQ(textureThere, tile.hasTexture);
  }
}

// [SECTION] Absent tiles and eviction

TEST(TileCacheEntries, AnAbsentTileIsNotReadAgainUntilItsEntryGoes) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    TileGame g(false);
    TownTiles::Tile made = TownTiles::MakeTile(OurTown(), 4, -4);
    g.Write("4_-4.r3g", TileWriter::GroupsFile(made.mesh));
    EXPECT_EQ(radar3d::TileCache::Get(4, -4), nullptr) << "no .r3a";
    g.Write("4_-4.r3a", TileWriter::TextureFile(made.texture));
    EXPECT_EQ(radar3d::TileCache::Get(4, -4), nullptr) << "remembered as absent";
    EXPECT_TRUE(radar3d::TileCache::Holds(4, -4));
    radar3d::TileCache::Evict(0, 0, 0, 0);
    EXPECT_FALSE(radar3d::TileCache::Holds(4, -4));
    EXPECT_NE(radar3d::TileCache::Get(4, -4), nullptr) << "tried again once the entry went";
  });
}

struct EvictionCase {
  const char* name;
  bool protectedRange;
  uint32_t sinceRender;  // ms from the phone map's render to the eviction
  bool playerTileKept;
};

const EvictionCase kEvictionCases[] = {
    {"without the phone map's protection", false, 0, false},
    {"protected by a render just now", true, 0, true},
    {"protected by a render 1999 ms ago", true, 1999, true},
    {"a render 2000 ms ago protects no more", true, 2000, false},
};

class TileEviction : public ::testing::TestWithParam<EvictionCase> {};

TEST_P(TileEviction, KeepsTheRangeAndWhatThePhoneMapProtects) {
  const EvictionCase c = GetParam();
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([c] {
    TileGame g;
    for (int32_t x : {3, 4, 5}) ASSERT_NE(radar3d::TileCache::Get(x, -4), nullptr);
    EXPECT_EQ(radar3d::TileCache::Get(9, 9), nullptr);
    const int liveBefore = g.Radar().LiveObjects();
    if (c.protectedRange) radar3d::TileCache::Protect(4, 4, -4, -4, Platform::TickCount64());
    g.game.Clock().AdvanceClock(c.sinceRender);

    radar3d::TileCache::Evict(2, 3, -5, -3);
    EXPECT_TRUE(radar3d::TileCache::Holds(3, -4)) << "in the range";
    EXPECT_EQ(radar3d::TileCache::Holds(4, -4), c.playerTileKept);
    EXPECT_FALSE(radar3d::TileCache::Holds(5, -4));
    EXPECT_FALSE(radar3d::TileCache::Holds(9, 9)) << "an absent entry outside goes too";
    EXPECT_LT(g.Radar().LiveObjects(), liveBefore) << "an evicted tile's objects are released";
    EXPECT_TRUE(g.Radar().Faults().empty());
  });
}

INSTANTIATE_TEST_SUITE_P(Protection, TileEviction, ::testing::ValuesIn(kEvictionCases),
                         testsupport::RowName<EvictionCase>);

TEST(TileCacheEntries, ReleasingTheDeviceEmptiesTheCacheAndLeavesNothingAlive) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    TileGame g;
    ASSERT_NE(radar3d::TileCache::Get(4, -4), nullptr);
    ASSERT_NE(radar3d::TileCache::Get(3, -3), nullptr);
    radar3d::IsolatedRenderer::Release();
    EXPECT_EQ(radar3d::TileCache::Count(), 0u);
    EXPECT_EQ(sim::SimRender::LiveOwnDevices(), 0);
    EXPECT_TRUE(sim::SimRender::DestroyedDeviceFaults().empty()) << sim::SimRender::DestroyedDeviceFaults()[0];
    EXPECT_EQ(radar3d::TileCache::Get(4, -4), nullptr) << "no device, no tile, and nothing remembered";
    EXPECT_EQ(radar3d::TileCache::Count(), 0u);
  });
}

// A well-formed tile within our bound that the process cannot hold: absent, and the game
// goes on. The address space is narrowed for the read only.
TEST(TileCacheEntries, ATileWithoutRoomInMemoryIsAbsent) {
  if (testsupport::kOutOfMemoryStops) GTEST_SKIP() << "the sanitizer's allocator stops the program instead of throwing";
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    TileGame g(false);
    std::vector<uint8_t> mesh(12 + 1'300'000 * 24 + 12, 0);
    std::memcpy(mesh.data(), "R3G1", 4);
    const uint32_t counts[2] = {1'300'000, 3};
    std::memcpy(mesh.data() + 4, counts, 8);
    g.Write("0_0.r3g", mesh);
    g.Write("0_0.r3a", TileWriter::TextureFile({1, 1, {0xFF00FF00}}));
    mesh = {};

    const radar3d::TileMesh* tile = nullptr;
    testsupport::WithLittleMemory(16u << 20, [&] { tile = radar3d::TileCache::Get(0, 0); });
    EXPECT_EQ(tile, nullptr);
    EXPECT_TRUE(radar3d::TileCache::Holds(0, 0));

    radar3d::TileCache::Clear();
    EXPECT_NE(radar3d::TileCache::Get(0, 0), nullptr) << "with room, the same tile loads";
  });
}

}  // namespace
