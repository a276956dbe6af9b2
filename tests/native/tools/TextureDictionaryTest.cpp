// The texture dictionary format: our writer and our reader against each other and against
// the layout the game loads, the reader's refusals of damaged files, the simulated game's
// texture store, and the phone's texture set as the build made it.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "phone/kit/PhoneSprites.h"
#include "sim/SimTextures.h"
#include "tests/native/TestSupport.h"
#include "tools/txd/SpriteTextures.h"
#include "tools/txd/TxdReader.h"
#include "tools/txd/TxdWriter.h"

using testsupport::TempDir;

namespace {

uint32_t Le32(const std::vector<uint8_t>& bytes, size_t at) {
  uint32_t value = 0;
  std::memcpy(&value, bytes.data() + at, 4);
  return value;
}

void SetLe32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) { std::memcpy(bytes.data() + at, &value, 4); }

// A 5 x 3 texture with alpha and its two smaller levels (2 x 1, 1 x 1), then an opaque 4 x 4
// texture of one level.
Txd::Dictionary SmallDictionary() {
  Txd::Texture drop;
  drop.name = "g_drop";
  drop.mask = "g_dropa";
  drop.width = 5;
  drop.height = 3;
  drop.alpha = true;
  drop.filterAndAddress = 0x3106;
  drop.levels = {{}, {0x80FF0000, 0x00000000}, {0x40123456}};
  for (uint32_t i = 0; i < 15; ++i) drop.levels[0].push_back(i * 0x11030507u);
  Txd::Texture wall;
  wall.name = "wall_26";
  wall.width = 4;
  wall.height = 4;
  wall.levels = {std::vector<uint32_t>(16, 0xFF2A3A6A)};
  wall.levels[0][5] = 0xFFFFFFFF;
  Txd::Dictionary dictionary;
  dictionary.textures = {drop, wall};
  return dictionary;
}

// One opaque 16 x 8 texture stored as DXT1 with its whole chain (16 x 8 down to 1 x 1). Each
// block of a level holds at most two colours R5G6B5 has, so every pixel comes back exact.
Txd::Dictionary DxtDictionary() {
  Txd::Texture wall;
  wall.name = "wall_0";
  wall.width = 16;
  wall.height = 8;
  wall.storage = Txd::Storage::Dxt1;
  const uint32_t colours[] = {0xFF000000, 0xFFFFFFFF, 0xFF08FF84, 0xFFFF0000, 0xFF0000FF};
  for (uint32_t level = 0; level < Txd::FullChain(16, 8); ++level) {
    const uint32_t w = std::max(1u, 16u >> level), h = std::max(1u, 8u >> level);
    std::vector<uint32_t>& pixels = wall.levels.emplace_back();
    for (uint32_t y = 0; y < h; ++y) {
      for (uint32_t x = 0; x < w; ++x) pixels.push_back(colours[(x / 4 + y / 4 + level) % 5] | (x + y) % 2 * 0x00FFFFFF);
    }
  }
  Txd::Dictionary dictionary;
  dictionary.textures = {wall};
  return dictionary;
}

std::vector<uint8_t> TextureDictionaryWritten(const Txd::Dictionary& dictionary) {
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(TxdWriter::Write(dictionary, bytes, error)) << error;
  return bytes;
}

// One 32-bit word of a good file changed, and the line the reader refuses it with.
struct Damage {
  const char* name;
  size_t at;
  uint32_t value;
  std::string line;
};

template <size_t N>
void ExpectRefused(const std::vector<uint8_t>& good, const Damage (&cases)[N]) {
  for (const Damage& c : cases) {
    std::vector<uint8_t> bytes = good;
    SetLe32(bytes, c.at, c.value);
    Txd::Dictionary read;
    std::string error;
    EXPECT_FALSE(TxdReader::Read(bytes.data(), bytes.size(), read, error)) << c.name;
    EXPECT_EQ(error, c.line) << c.name;
  }
}

// Where the first texture's raster header begins: the dictionary's header and struct
// (12 + 16), then the texture's header and its struct's header (12 + 12).
constexpr size_t kFirstRaster = 52;

}  // namespace

TEST(TextureDictionary, WhatIsWrittenReadsBackWhole) {
  const Txd::Dictionary written = SmallDictionary();
  const std::vector<uint8_t> bytes = TextureDictionaryWritten(written);
  Txd::Dictionary read;
  std::string error;
  ASSERT_TRUE(TxdReader::Read(bytes.data(), bytes.size(), read, error)) << error;
  EXPECT_EQ(read.device, Txd::kDeviceD3D9);
  ASSERT_EQ(read.textures.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    const Txd::Texture &a = written.textures[i], &b = read.textures[i];
    EXPECT_EQ(b.name, a.name);
    EXPECT_EQ(b.mask, a.mask);
    EXPECT_EQ(b.filterAndAddress, a.filterAndAddress);
    EXPECT_EQ(b.width, a.width);
    EXPECT_EQ(b.height, a.height);
    EXPECT_EQ(b.alpha, a.alpha);
    EXPECT_EQ(b.levels, a.levels) << a.name;
  }
}

TEST(TextureDictionary, ChunksAreTheOnesSanAndreasLoads) {
  const std::vector<uint8_t> bytes = TextureDictionaryWritten(SmallDictionary());
  // The dictionary chunk spans the file; every chunk carries RenderWare 3.6.0.3's stamp.
  EXPECT_EQ(Le32(bytes, 0), 0x16u);
  EXPECT_EQ(Le32(bytes, 4), bytes.size() - 12);
  for (size_t at : {size_t{8}, size_t{20}, size_t{36}, size_t{48}}) EXPECT_EQ(Le32(bytes, at), 0x1803FFFFu) << at;
  EXPECT_EQ(Le32(bytes, 12), 0x01u);
  EXPECT_EQ(Le32(bytes, 16), 4u);
  EXPECT_EQ(Le32(bytes, 24), 2u | 2u << 16);  // two textures, Direct3D 9's device id
  EXPECT_EQ(Le32(bytes, 28), 0x15u);
  EXPECT_EQ(Le32(bytes, 40), 0x01u);
  // The raster header of the texture with alpha and mip levels.
  const size_t r = kFirstRaster;
  EXPECT_EQ(Le32(bytes, r), 9u);  // Direct3D 9
  EXPECT_EQ(Le32(bytes, r + 4), 0x3106u);
  EXPECT_STREQ(reinterpret_cast<const char*>(&bytes[r + 8]), "g_drop");
  EXPECT_STREQ(reinterpret_cast<const char*>(&bytes[r + 40]), "g_dropa");
  EXPECT_EQ(Le32(bytes, r + 72), 0x8500u);  // 8888 with mip levels
  EXPECT_EQ(Le32(bytes, r + 76), 21u);      // D3DFMT_A8R8G8B8
  EXPECT_EQ(Le32(bytes, r + 80), 5u | 3u << 16);
  EXPECT_EQ(Le32(bytes, r + 84), 32u | 3u << 8 | 4u << 16 | 1u << 24);  // depth, levels, texture raster, alpha
  EXPECT_EQ(Le32(bytes, r + 88), 60u);  // level 0: 5 x 3 pixels of 4 bytes
  EXPECT_EQ(Le32(bytes, r + 92), 0u);   // its first pixel, bytes blue, green, red, alpha
  EXPECT_EQ(Le32(bytes, r + 96), 0x11030507u);
  // The texture's struct ends with its levels, and an empty extension follows.
  const size_t structEnd = 52 + Le32(bytes, 44);
  EXPECT_EQ(structEnd, r + 88 + 4 + 60 + 4 + 8 + 4 + 4);
  EXPECT_EQ(Le32(bytes, structEnd), 0x03u);
  EXPECT_EQ(Le32(bytes, structEnd + 4), 0u);
  // The opaque texture is X8R8G8B8 and says it has no alpha.
  const size_t second = 28 + 12 + Le32(bytes, 32) + 12 + 12;
  EXPECT_EQ(Le32(bytes, second + 72), 0x0600u);
  EXPECT_EQ(Le32(bytes, second + 76), 22u);
  EXPECT_EQ(bytes[second + 87], 0);
}

TEST(TextureDictionary, WriterRefusesWhatTheFormatCannotHold) {
  struct Case {
    const char* name;
    void (*spoil)(Txd::Texture&);
  } cases[] = {
      {"a name of 32 characters", [](Txd::Texture& t) { t.name = std::string(32, 'n'); }},
      {"a mask name of 32 characters", [](Txd::Texture& t) { t.mask = std::string(32, 'm'); }},
      {"a level of the wrong size", [](Txd::Texture& t) { t.levels[1].push_back(0); }},
      {"no level at all", [](Txd::Texture& t) { t.levels.clear(); }},
      {"no width", [](Txd::Texture& t) { t.width = 0; }},
      {"DXT1 of a side not a multiple of 4", [](Txd::Texture& t) { t.alpha = false, t.storage = Txd::Storage::Dxt1; }},
      {"DXT1 with alpha", [](Txd::Texture& t) { t = DxtDictionary().textures[0], t.alpha = true; }},
      {"DXT1 with a clear pixel", [](Txd::Texture& t) { t = DxtDictionary().textures[0], t.levels[2][1] = 0x7F000000; }},
  };
  for (const Case& c : cases) {
    Txd::Dictionary dictionary = SmallDictionary();
    c.spoil(dictionary.textures[0]);
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_FALSE(TxdWriter::Write(dictionary, bytes, error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
}

TEST(TextureDictionary, EveryCutOfTheFileIsRefusedWithOneLine) {
  for (const Txd::Dictionary& dictionary : {SmallDictionary(), DxtDictionary()}) {
    const std::vector<uint8_t> bytes = TextureDictionaryWritten(dictionary);
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
      Txd::Dictionary read;
      std::string error;
      ASSERT_FALSE(TxdReader::Read(bytes.data(), cut, read, error)) << "cut at " << cut;
      EXPECT_EQ(error.rfind("txd: ", 0), 0u) << error;
      EXPECT_EQ(error.find('\n'), std::string::npos) << error;
      EXPECT_TRUE(read.textures.empty());
    }
  }
  const std::vector<uint8_t> bytes = TextureDictionaryWritten(SmallDictionary());
  Txd::Dictionary read;
  std::string error;
  EXPECT_FALSE(TxdReader::Read(bytes.data(), bytes.size() - 1, read, error));
  EXPECT_EQ(error, "txd: the texture dictionary chunk at 0 claims " + std::to_string(bytes.size() - 12) + " bytes, only " +
                       std::to_string(bytes.size() - 13) + " remain");
  EXPECT_FALSE(TxdReader::Read(bytes.data(), 5, read, error));
  EXPECT_EQ(error, "txd: the texture dictionary chunk's header at 0 is cut off: 5 of its 12 bytes are there");
}

TEST(TextureDictionary, ReaderRefusesDamagedChunksAndRasters) {
  const std::vector<uint8_t> good = TextureDictionaryWritten(SmallDictionary());
  const uint64_t rootRoom = good.size() - 40;  // what the dictionary holds after its struct
  const Damage cases[] = {
      {"a texture chunk larger than its dictionary", 32, 0x7FFFFFF0,
       "txd: the texture chunk at 28 claims 2147483632 bytes, only " + std::to_string(rootRoom) + " remain"},
      {"a chunk size past 4 GiB when added to its offset", 32, 0xFFFFFFFF,
       "txd: the texture chunk at 28 claims 4294967295 bytes, only " + std::to_string(rootRoom) + " remain"},
      {"a raster of another platform", kFirstRaster, 8, "txd: texture \"g_drop\" is for platform 8, not Direct3D 9"},
      {"a compressed raster", kFirstRaster + 76, 0x31545844,
       "txd: texture \"g_drop\" is Direct3D format 827611204 at 32 bits, not 32-bit A8R8G8B8 or X8R8G8B8"},
      {"a level that claims more than it holds", kFirstRaster + 88, 64,
       "txd: level 0 of \"g_drop\" holds 64 bytes, a level of 15 pixels takes 60"},
      {"more levels than the size has", kFirstRaster + 84, 32u | 9u << 8 | 4u << 16 | 1u << 24,
       "txd: texture \"g_drop\" is 5x3 with 9 levels"},
      {"a stamp from a later library", 8, 0x1C02FFFF,
       "txd: the texture dictionary chunk at 0 is stamped 0x1C02FFFF, not a library version the game reads"},
      {"another chunk where a texture belongs", 28, 0x14, "txd: expected a texture chunk (0x15) at 28, found chunk type 0x14"},
  };
  ExpectRefused(good, cases);
}

TEST(TextureDictionary, DxtTexturesAreWrittenAsBlocksAndReadBackAsPixels) {
  const Txd::Dictionary written = DxtDictionary();
  const std::vector<uint8_t> bytes = TextureDictionaryWritten(written);
  // The raster header says DXT1 the way the game's Direct3D 9 loader reads it: the 565
  // raster format with mip levels, the FourCC, 16 bits deep, the compressed flag, no alpha.
  const size_t r = kFirstRaster;
  EXPECT_EQ(Le32(bytes, r + 72), 0x8200u);
  EXPECT_EQ(Le32(bytes, r + 76), 0x31545844u);  // "DXT1"
  EXPECT_EQ(Le32(bytes, r + 80), 16u | 8u << 16);
  EXPECT_EQ(Le32(bytes, r + 84), 16u | 5u << 8 | 4u << 16 | 0x08u << 24);
  // Every level takes max(1, w / 4) x max(1, h / 4) blocks of 8 bytes: 16 x 8, 8 x 4, then
  // 4 x 2, 2 x 1 and 1 x 1 in one block each.
  size_t at = r + 88;
  for (uint32_t size : {64u, 16u, 8u, 8u, 8u}) {
    EXPECT_EQ(Le32(bytes, at), size) << "at " << at;
    at += 4 + Le32(bytes, at);
  }
  EXPECT_EQ(at, kFirstRaster + Le32(bytes, kFirstRaster - 8));  // the struct ends with the last level

  Txd::Dictionary read;
  std::string error;
  ASSERT_TRUE(TxdReader::Read(bytes.data(), bytes.size(), read, error)) << error;
  ASSERT_EQ(read.textures.size(), 1u);
  const Txd::Texture& wall = read.textures[0];
  EXPECT_EQ(wall.storage, Txd::Storage::Dxt1);
  EXPECT_FALSE(wall.alpha);
  EXPECT_EQ(wall.mask, "");
  EXPECT_EQ(wall.width, 16);
  EXPECT_EQ(wall.height, 8);
  EXPECT_EQ(wall.levels, written.textures[0].levels);
}

TEST(TextureDictionary, ReaderRefusesDamagedDxtRasters) {
  const std::vector<uint8_t> good = TextureDictionaryWritten(DxtDictionary());
  const size_t r = kFirstRaster;
  const Damage cases[] = {
      {"a level smaller than its blocks", r + 88, 32, "txd: level 0 of \"wall_0\" holds 32 bytes, a DXT1 level of 16x8 pixels takes 64"},
      {"a level of 32-bit pixels", r + 88, 512, "txd: level 0 of \"wall_0\" holds 512 bytes, a DXT1 level of 16x8 pixels takes 64"},
      {"a smaller level too large", r + 88 + 68, 64, "txd: level 1 of \"wall_0\" holds 64 bytes, a DXT1 level of 8x4 pixels takes 16"},
      {"DXT3 blocks", r + 76, 0x33545844,
       "txd: texture \"wall_0\" is compressed as Direct3D format 0x33545844 at 16 bits, not DXT1 at 16 bits"},
      {"DXT1 said to be 32 bits deep", r + 84, 32u | 5u << 8 | 4u << 16 | 0x08u << 24,
       "txd: texture \"wall_0\" is compressed as Direct3D format 0x31545844 at 32 bits, not DXT1 at 16 bits"},
      {"DXT1 of a side Direct3D 9 cannot compress", r + 80, 6u | 8u << 16,
       "txd: texture \"wall_0\" is DXT1 at 6x8, sides Direct3D 9 does not compress"},
      {"DXT1 without the compressed flag", r + 84, 16u | 5u << 8 | 4u << 16,
       "txd: texture \"wall_0\" is Direct3D format 827611204 at 16 bits, not 32-bit A8R8G8B8 or X8R8G8B8"},
  };
  ExpectRefused(good, cases);
}

TEST(TextureDictionary, ClearPixelsTakeTheColourOfTheirEdge) {
  // One opaque red pixel among clear ones: the clear ones turn red too, so that filtering
  // at the edge does not darken it, and the smaller level is red at a quarter of the alpha.
  using PhoneSprites::Pixels;
  using PhoneSprites::Storage;
  const PhoneSprites::Sprite sprite{"spot", 2, 2, Pixels::Alpha, Storage::Argb32};
  Txd::Texture texture;
  std::string error;
  ASSERT_TRUE(SpriteTextures::FromPixels(sprite, {0xFFFF0000, 0, 0, 0}, texture, error)) << error;
  EXPECT_EQ(texture.levels[0], (std::vector<uint32_t>{0xFFFF0000, 0x00FF0000, 0x00FF0000, 0x00FF0000}));
  EXPECT_EQ(texture.levels[1], (std::vector<uint32_t>{0x40FF0000}));
  EXPECT_TRUE(texture.alpha);
  EXPECT_EQ(texture.mask, "spota");

  // Data keeps its values: the smaller level is the plain mean of each channel.
  const PhoneSprites::Sprite data{"lean", 2, 2, Pixels::Data, Storage::Argb32};
  ASSERT_TRUE(SpriteTextures::FromPixels(data, {0xFF800000, 0x00000000, 0x00000000, 0x00000000}, texture, error));
  EXPECT_EQ(texture.levels[1], (std::vector<uint32_t>{0x40200000}));

  // An opaque sprite whose picture has a clear pixel is a mistake in its source.
  const PhoneSprites::Sprite opaque{"wall", 2, 2, Pixels::Opaque, Storage::Argb32};
  EXPECT_FALSE(SpriteTextures::FromPixels(opaque, {0xFFFFFFFF, 0xFFFFFFFF, 0x00FFFFFF, 0xFFFFFFFF}, texture, error));
}

TEST(TextureDictionary, SpritesAreStoredAsTheListSays) {
  using PhoneSprites::Pixels;
  using PhoneSprites::Storage;
  const std::vector<uint32_t> picture(16, 0xFF336699);
  Txd::Texture texture;
  std::string error;
  ASSERT_TRUE(SpriteTextures::FromPixels({"sky", 4, 4, Pixels::Opaque, Storage::Dxt1}, picture, texture, error)) << error;
  EXPECT_EQ(texture.storage, Txd::Storage::Dxt1);
  EXPECT_FALSE(texture.alpha);
  ASSERT_TRUE(SpriteTextures::FromPixels({"sky", 4, 4, Pixels::Opaque, Storage::Argb32}, picture, texture, error));
  EXPECT_EQ(texture.storage, Txd::Storage::Argb32);
  // DXT1 as the encoder writes it has no alpha: a sprite with alpha listed so is a mistake.
  for (Pixels pixels : {Pixels::Alpha, Pixels::Data}) {
    EXPECT_FALSE(SpriteTextures::FromPixels({"icon", 4, 4, pixels, Storage::Dxt1}, picture, texture, error));
    EXPECT_EQ(error, "icon: only an opaque sprite can be stored as DXT1");
  }
}

TEST(SimTextures, SlotsHoldDictionariesAndFindTexturesByName) {
  TempDir dir;
  const std::vector<uint8_t> bytes = TextureDictionaryWritten(SmallDictionary());
  testsupport::WriteFile(dir / "small.txd", std::string(bytes.begin(), bytes.end()));
  sim::SimTextures store;
  EXPECT_EQ(store.FindSlot("ostrelle_phone"), -1);
  const int slot = store.AddSlot("ostrelle_phone");
  ASSERT_GE(slot, 0);
  EXPECT_EQ(store.FindSlot("OSTRELLE_PHONE"), slot);
  EXPECT_EQ(store.FindTexture(slot, "g_drop"), nullptr);  // nothing loaded yet
  ASSERT_TRUE(store.LoadTxd(slot, dir / "small.txd"));
  store.AddRef(slot);
  EXPECT_EQ(store.References(slot), 1);
  const Txd::Texture* wall = store.FindTexture(slot, "WALL_26");
  ASSERT_NE(wall, nullptr);
  EXPECT_EQ(wall->levels[0][5], 0xFFFFFFFFu);
  EXPECT_EQ(store.FindTexture(slot, "wall_2"), nullptr);
  EXPECT_EQ(store.FindTexture(slot + 1, "wall_26"), nullptr);
  EXPECT_EQ(store.FindTexture(-1, "wall_26"), nullptr);
  store.RemoveSlot(slot);
  EXPECT_EQ(store.FindSlot("ostrelle_phone"), -1);
  EXPECT_EQ(store.FindTexture(slot, "wall_26"), nullptr);
  EXPECT_TRUE(store.Lines().empty());
}

TEST(SimTextures, DxtTexturesAreHandedOutAsPixels) {
  TempDir dir;
  const Txd::Dictionary written = DxtDictionary();
  const std::vector<uint8_t> bytes = TextureDictionaryWritten(written);
  testsupport::WriteFile(dir / "walls.txd", std::string(bytes.begin(), bytes.end()));
  sim::SimTextures store;
  const int slot = store.AddSlot("ostrelle_phone");
  ASSERT_TRUE(store.LoadTxd(slot, dir / "walls.txd")) << testing::PrintToString(store.Lines());
  const Txd::Texture* wall = store.FindTexture(slot, "wall_0");
  ASSERT_NE(wall, nullptr);
  EXPECT_EQ(wall->storage, Txd::Storage::Dxt1);
  EXPECT_EQ(wall->levels, written.textures[0].levels);
}

TEST(SimTextures, AFileTheGameWouldNotLoadIsOneLine) {
  TempDir dir;
  std::vector<uint8_t> bytes = TextureDictionaryWritten(SmallDictionary());
  bytes.resize(bytes.size() - 20);
  testsupport::WriteFile(dir / "cut.txd", std::string(bytes.begin(), bytes.end()));
  sim::SimTextures store;
  const int slot = store.AddSlot("ostrelle_phone");
  EXPECT_FALSE(store.LoadTxd(slot, dir / "cut.txd"));
  EXPECT_FALSE(store.LoadTxd(slot, dir / "missing.txd"));
  // A folder of the dictionary's name opens here, but its read fails (Windows opens none).
  ASSERT_TRUE(std::filesystem::create_directory(dir / "folder.txd"));
  EXPECT_FALSE(store.LoadTxd(slot, dir / "folder.txd"));
  EXPECT_EQ(store.FindTexture(slot, "g_drop"), nullptr);
  const std::vector<std::string> lines = store.Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "txd: the texture dictionary chunk at 0 claims " + std::to_string(bytes.size() + 20 - 12) +
                          " bytes, only " + std::to_string(bytes.size() - 12) + " remain (" + (dir / "cut.txd") + ")");
  EXPECT_EQ(lines[1], "txd: cannot open the file (" + (dir / "missing.txd") + ")");
  EXPECT_EQ(lines[2], "txd: cannot open the file (" + (dir / "folder.txd") + ")");
}

TEST(SimTextures, AFullStoreHasNoSlotToGive) {
  sim::SimTextures store;
  const int first = store.AddSlot("first");
  store.SetSize(first + 1);
  EXPECT_EQ(store.AddSlot("second"), -1);
  store.RemoveSlot(first);
  EXPECT_EQ(store.AddSlot("second"), first);
}

// [SECTION] The phone's texture set as the build made it

TEST(PhoneSprites, TheListIsOneTheDictionaryCanHold) {
  std::set<std::string_view> names;
  for (const PhoneSprites::Sprite& sprite : PhoneSprites::kSprites) {
    EXPECT_TRUE(names.insert(sprite.name).second) << sprite.name << " is listed twice";
    EXPECT_LT(sprite.name.size() + 1, Txd::kNameBytes) << sprite.name;  // its mask name adds an "a"
    EXPECT_EQ(sprite.width & (sprite.width - 1), 0) << sprite.name << " is not a power of two wide";
    EXPECT_EQ(sprite.height & (sprite.height - 1), 0) << sprite.name << " is not a power of two high";
  }
  for (int i = 0; i < PhoneSprites::kWallpaperCount; ++i) {
    EXPECT_NE(PhoneSprites::Find("wall_" + std::to_string(i)), nullptr) << i;
  }
  EXPECT_EQ(PhoneSprites::Find("wall_" + std::to_string(PhoneSprites::kWallpaperCount)), nullptr);
}

TEST(PhoneSprites, OnlyPicturesThatAreJustDrawnAreCompressed) {
  for (const PhoneSprites::Sprite& sprite : PhoneSprites::kSprites) {
    if (sprite.storage != PhoneSprites::Storage::Dxt1) continue;
    EXPECT_EQ(sprite.pixels, PhoneSprites::Pixels::Opaque) << sprite.name << " has alpha";
    EXPECT_EQ(sprite.width % 4 + sprite.height % 4, 0) << sprite.name << " has a side that is not a multiple of 4";
  }
  for (std::string_view name : PhoneSprites::kCopiedSprites) {
    const PhoneSprites::Sprite* sprite = PhoneSprites::Find(name);
    ASSERT_NE(sprite, nullptr) << name;
    EXPECT_EQ(sprite->storage, PhoneSprites::Storage::Argb32) << name << " is copied 4 bytes a pixel";
  }
  // Every opaque picture that is only drawn is compressed.
  for (const PhoneSprites::Sprite& sprite : PhoneSprites::kSprites) {
    const bool copied = std::find(std::begin(PhoneSprites::kCopiedSprites), std::end(PhoneSprites::kCopiedSprites),
                                  sprite.name) != std::end(PhoneSprites::kCopiedSprites);
    if (sprite.pixels == PhoneSprites::Pixels::Opaque && !copied) {
      EXPECT_EQ(sprite.storage, PhoneSprites::Storage::Dxt1) << sprite.name;
    }
  }
}

TEST(PhoneSprites, EverySpriteIsInTheBuiltDictionary) {
  const std::string file = std::string(OSTRELLE_ASSET_DIR) + "/" + std::string(PhoneSprites::kDictionaryFile);
  sim::SimTextures store;
  const int slot = store.AddSlot(std::string(PhoneSprites::kSlotName));
  ASSERT_TRUE(store.LoadTxd(slot, file)) << testing::PrintToString(store.Lines());
  for (const PhoneSprites::Sprite& sprite : PhoneSprites::kSprites) {
    const Txd::Texture* texture = store.FindTexture(slot, std::string(sprite.name));
    ASSERT_NE(texture, nullptr) << sprite.name << " is not in " << file;
    EXPECT_EQ(texture->width, sprite.width) << sprite.name;
    EXPECT_EQ(texture->height, sprite.height) << sprite.name;
    EXPECT_EQ(texture->alpha, sprite.pixels != PhoneSprites::Pixels::Opaque) << sprite.name;
    EXPECT_EQ(texture->storage, sprite.storage == PhoneSprites::Storage::Dxt1 ? Txd::Storage::Dxt1 : Txd::Storage::Argb32)
        << sprite.name;
    EXPECT_EQ(texture->levels.size(), Txd::FullChain(sprite.width, sprite.height)) << sprite.name;
  }
}

TEST(PhoneSprites, TheBuiltDictionaryIsNoLargerThanItsBudget) {
  // The game holds the whole dictionary in memory while the phone is in use, and the DLL
  // carries it: 27 MB at most. With the wallpapers in DXT1 it is 26.4 MB; one wallpaper
  // of 32-bit pixels would add 2.4 MB.
  constexpr uint64_t kBudget = 27'000'000;
  // What the list asks for: the dictionary's chunks, then per sprite its chunks, the raster
  // header and every level with its size.
  uint64_t planned = 12 + 12 + 4 + 12;
  for (const PhoneSprites::Sprite& sprite : PhoneSprites::kSprites) {
    const Txd::Storage storage = sprite.storage == PhoneSprites::Storage::Dxt1 ? Txd::Storage::Dxt1 : Txd::Storage::Argb32;
    planned += 12 + 12 + Txd::kRasterHeaderBytes + 12;
    for (uint32_t level = 0; level < Txd::FullChain(sprite.width, sprite.height); ++level) {
      planned += 4 + Txd::LevelBytes(storage, sprite.width, sprite.height, level);
    }
  }
  const std::string file = std::string(OSTRELLE_ASSET_DIR) + "/" + std::string(PhoneSprites::kDictionaryFile);
  EXPECT_EQ(std::filesystem::file_size(file), planned);
  EXPECT_LE(planned, kBudget);
}
