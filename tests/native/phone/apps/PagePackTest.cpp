// The page pack: a pack written by the build's writer read back whole; the reader's
// refusals and edge cases on packs damaged byte by byte; the site list's order; the
// exchange with the picture worker stepped by hand and run on the simulated clock; the
// tiles a picture is cut into, drawn and freed.
//
// Index
//   [SECTION] Reading
//   [SECTION] The exchange
//   [SECTION] Tiles
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "benchmarks/AllocationCounter.h"
#include "host/Log.h"
#include "phone/apps/PagePack.h"
#include "tests/native/ProcessState.h"
#include "tests/native/phone/apps/PngFixtures.h"
#include "tests/native/phone/apps/WebFixtures.h"

using testsupport::Png;
using testsupport::WebGame;
using testsupport::WebPage;

namespace {

void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

std::vector<std::string> Addresses() {
  std::vector<std::string> out;
  for (int32_t i = 0; i < PagePack::PageCount(); ++i) out.push_back(PagePack::Page(i).site + "|" + PagePack::Page(i).path);
  return out;
}

std::vector<std::string> SiteNames() {
  std::vector<std::string> out;
  for (const WebSite& site : PagePack::Sites()) out.push_back(site.name);
  return out;
}

// [SECTION] Reading

// In the test process: the page pack's worker ends with its game, and the pack's reset puts
// the rest back (plugin/ProcessResets.cpp).
TEST(PagePackReading, APackOfTheWriterReadsBackWhole) {
  OSTRELLE_IN_RESET_PROCESS([] {
    WebGame g(true);
    webpack::Page home = WebPage("www.home.sa", "Home", {{1, 10, 20, 30, 40, ""}, {-1, 0, 0, 5, 5, ""},
                                                         {-2, 1, 2, 3, 4, ""}, {webpack::kExternal, 7, 8, 9, 10, "https://example.org/a"}});
    home.width = 480;
    home.height = 7091;
    const std::vector<webpack::Page> pages = {home, WebPage("www.home.sa/news/today", "News"),
                                              WebPage("hidden/door", "Secret", {{0, 0, 0, 1, 1, ""}}),
                                              WebPage("beach.sa/", "")};
    ASSERT_TRUE(g.Load(pages));
    EXPECT_EQ(Addresses(), (std::vector<std::string>{"www.home.sa|index", "www.home.sa|news/today", "hidden|door",
                                                     "beach.sa|"}));
    EXPECT_EQ(PagePack::Page(0).title, "Home");
    EXPECT_EQ(PagePack::Page(0).width, 480);
    EXPECT_EQ(PagePack::Page(0).height, 7091);
    const std::vector<WebLink>& links = PagePack::Links(0);
    ASSERT_EQ(links.size(), 4u);
    EXPECT_EQ(links[0].target, 1);
    EXPECT_EQ(links[0].x, 10.0f);
    EXPECT_EQ(links[0].y, 20.0f);
    EXPECT_EQ(links[0].width, 30.0f);
    EXPECT_EQ(links[0].height, 40.0f);
    EXPECT_EQ(links[1].target, kLinkDead);
    EXPECT_EQ(links[2].target, kLinkBack);
    EXPECT_EQ(links[3].target, kLinkExternal);
    EXPECT_EQ(links[3].address, "https://example.org/a");
    EXPECT_EQ(PagePack::Links(2).size(), 1u);
    // The hidden site's pages are there and found, but it is not listed.
    EXPECT_EQ(PagePack::FindPage("hidden", "door"), 2);
    EXPECT_EQ(PagePack::FindPage("www.home.sa", "News/today"), -1);
    EXPECT_EQ(SiteNames(), (std::vector<std::string>{"beach.sa", "www.home.sa"}));
    // Out of range: the empty records.
    EXPECT_TRUE(PagePack::Page(4).site.empty());
    EXPECT_TRUE(PagePack::Links(-1).empty());
    EXPECT_TRUE(PagePack::HasPages());
    EXPECT_EQ(g.WebLines().back(), "web: 4 pages on 2 sites");
    // Read once for the run.
    EXPECT_FALSE(PagePack::Load(g.pack));
  });
}

// A pack whose bytes a case changes before it is read.
struct PagePackDamageCase {
  const char* name;
  std::function<void(std::vector<uint8_t>&, const webpack::Layout&)> damage;
  bool loads;
};

TEST(PagePackReading, DamagedPacksAreRefusedWithOneLine) {
  const std::vector<PagePackDamageCase> cases = {
      {"the magic", [](auto& b, auto&) { b[0] = 'o'; }, false},
      {"version 3", [](auto& b, auto&) { Put32(b, 4, 3); }, false},
      {"version 1 reads", [](auto& b, auto&) { Put32(b, 4, 1); }, true},
      {"a short header", [](auto& b, auto&) { b.resize(20); }, false},
      {"more entries than the file holds", [](auto& b, auto&) { Put32(b, 8, 0x10000000); }, false},
      {"a link table past the end", [](auto& b, auto&) { Put32(b, 12, 0xFFFFFFFF); }, false},
      {"a first picture before the string table", [](auto& b, auto& l) { Put32(b, 24 + 12, l.stringTable - 1); }, false},
      {"a string table running past the end", [](auto& b, auto& l) { Put32(b, 24 + 12, l.firstPicture + 0x7FFFFFF); }, false},
      {"pages sharing link records", [](auto& b, auto&) { Put32(b, 24 + 28 + 20, 0); Put32(b, 24 + 28 + 24, 2); }, false},
      {"pages taking their records once each", [](auto& b, auto&) { Put32(b, 24 + 24, 0); Put32(b, 24 + 28 + 24, 2); }, true},
  };
  for (const PagePackDamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    OSTRELLE_IN_RESET_PROCESS([&] {
      WebGame g(true);
      webpack::Layout layout;
      std::vector<uint8_t> bytes = webpack::Write(
          {WebPage("a.sa", "A", {{0, 1, 1, 1, 1, ""}}), WebPage("a.sa/b", "B", {{0, 2, 2, 2, 2, ""}})}, 2, &layout);
      c.damage(bytes, layout);
      ASSERT_TRUE(webpack::WriteFile(g.pack, bytes));
      EXPECT_EQ(PagePack::Load(g.pack), c.loads);
      EXPECT_EQ(PagePack::HasPages(), c.loads);
      if (!c.loads) {
        EXPECT_EQ(g.WebLines(), std::vector<std::string>{"web: " + g.pack + " is not a page pack"});
      }
    });
  }
}

// A link count is weighed against the room its records have (up to the string table, and
// within the file, wherever the header says the string table is) before a byte is allocated
// for them: the largest allocation of a refused read stays below the pack's own size, however
// many records the header claims.
TEST(PagePackReading, ALinkCountThePackCannotHoldIsRefusedBeforeItsRecordsAreAllocated) {
  struct CountCase {
    const char* name;
    uint32_t links;        // 0: one record more than the pack has
    uint32_t strings = 0;  // where the string table begins; 0: where the writer put it
  };
  const CountCase cases[] = {
      {"every record a 32-bit count can name", 0xFFFFFFFF},
      {"records for a gigabyte", (1u << 30) / 12},
      {"one record reaching into the string table", 0},
      {"records for a gigabyte past the file, the string table past them", (1u << 30) / 12, 0xFFFFFFFF},
  };
  testsupport::TempDir dir;
  for (const CountCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes = webpack::Write(
        {WebPage("a.sa", "A", {{0, 1, 1, 1, 1, ""}}), WebPage("a.sa/b", "B", {{0, 2, 2, 2, 2, ""}})}, 2);
    Put32(bytes, 12, c.links ? c.links : 3);
    if (c.strings) Put32(bytes, 20, c.strings);
    ASSERT_TRUE(webpack::WriteFile(dir / "ostrelle-web.dat", bytes));
    FILE* file = std::fopen((dir / "ostrelle-web.dat").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    // The C library's own buffer for the file is given, not allocated: the counter counts
    // every malloc, and only the reader's allocations are weighed here.
    char buffer[BUFSIZ];
    ASSERT_EQ(std::setvbuf(file, buffer, _IOFBF, sizeof buffer), 0);
    PagePack::Tables tables;
    AllocationCounter::TakeLargest();
    EXPECT_FALSE(PagePack::ReadTables(file, tables));
    EXPECT_LT(AllocationCounter::TakeLargest(), bytes.size());
    std::fclose(file);
    EXPECT_TRUE(tables.pages.empty() && tables.links.empty());
  }
}

TEST(PagePackReading, AMissingPackSaysNothing) {
  OSTRELLE_IN_RESET_PROCESS([] {
    WebGame g(true);
    EXPECT_FALSE(PagePack::Load(g.dir / "nothing.dat"));
    EXPECT_TRUE(g.WebLines().empty());
  });
}

TEST(PagePackReading, LinkRangesStringsAndVersionOneTargetsAreKeptInBounds) {
  OSTRELLE_IN_RESET_PROCESS([] {
    WebGame g(true);
    webpack::Layout layout;
    std::vector<uint8_t> bytes = webpack::Write(
        {WebPage("a.sa", "A", {{-7, 1, 1, 1, 1, ""}, {0, 2, 2, 2, 2, ""}}), WebPage("a.sa/b", "B")}, 1, &layout);
    // The first page keeps its first record; the second's links run from the second record
    // far past the table's end.
    Put32(bytes, 24 + 24, 1);
    Put32(bytes, 24 + 28 + 20, 1);
    Put32(bytes, 24 + 28 + 24, 0xFFFFFFFF);
    // Its title at the string table's end reads empty.
    Put32(bytes, 24 + 28 + 4, layout.firstPicture - layout.stringTable);
    ASSERT_TRUE(webpack::WriteFile(g.pack, bytes));
    ASSERT_TRUE(PagePack::Load(g.pack));
    ASSERT_EQ(PagePack::Links(0).size(), 1u);
    EXPECT_EQ(PagePack::Links(0)[0].target, -7);  // version 1: as read, no address
    EXPECT_TRUE(PagePack::Links(0)[0].address.empty());
    ASSERT_EQ(PagePack::Links(1).size(), 1u);
    EXPECT_EQ(PagePack::Links(1)[0].x, 2.0f);
    EXPECT_EQ(PagePack::Page(1).title, "");
    EXPECT_EQ(PagePack::StringAt(0), "a.sa");
    EXPECT_EQ(PagePack::StringAt(layout.firstPicture - layout.stringTable), "");
    EXPECT_EQ(PagePack::StringAt(0xFFFFFFFF), "");
  });
}

TEST(PagePackReading, TheMostNegativeTargetReadsAnEmptyAddress) {
  OSTRELLE_IN_RESET_PROCESS([] {
    WebGame g(true);
    webpack::Layout layout;
    std::vector<uint8_t> bytes = webpack::Write({WebPage("a.sa", "A", {{-3, 1, 1, 1, 1, ""}})}, 2, &layout);
    Put32(bytes, layout.linkTable, 0x80000000u);
    ASSERT_TRUE(webpack::WriteFile(g.pack, bytes));
    ASSERT_TRUE(PagePack::Load(g.pack));
    EXPECT_EQ(PagePack::Links(0)[0].target, kLinkExternal);
    EXPECT_EQ(PagePack::Links(0)[0].address, "");
  });
}

TEST(PagePackReading, SitesTakeTheirIndexPageAndSortWithoutWww) {
  OSTRELLE_IN_RESET_PROCESS([] {
    WebGame g(true);
    ASSERT_TRUE(g.Load({WebPage("zeta.sa/first", "First of zeta"), WebPage("www.beta.sa/x", "X"),
                        WebPage("zeta.sa/second", "Second"), WebPage("www.beta.sa", ""), WebPage("alpha.sa", "Alpha"),
                        WebPage("hidden", "Nobody"), WebPage("beta", "Short"), WebPage("\xC3" "a.sa", "Accent"),
                        WebPage("Zed.sa", "Capital")}));
    EXPECT_EQ(SiteNames(),
              (std::vector<std::string>{"Zed.sa", "alpha.sa", "beta", "www.beta.sa", "zeta.sa", "\xC3" "a.sa"}));
    const std::vector<WebSite>& sites = PagePack::Sites();
    // No index: the first page in pack order, with its title.
    EXPECT_EQ(sites[4].indexPage, 0);
    EXPECT_EQ(sites[4].title, "First of zeta");
    // An index with an empty title keeps the first page's title.
    EXPECT_EQ(sites[3].indexPage, 3);
    EXPECT_EQ(sites[3].title, "X");
  });
}

// [SECTION] The exchange

TEST(PagePackExchange, ANewerRequestReplacesOneNotYetTaken) {
  OSTRELLE_IN_RESET_PROCESS([] {
    WebGame g(true);
    std::vector<webpack::Page> pages;
    for (const char* site : {"a.sa", "b.sa", "c.sa"}) {
      webpack::Page page = WebPage(site, site);
      page.picture = Png(g.dir, 4, 4, 0xFF102030, 0xFF405060, 0xFF708090);
      pages.push_back(page);
    }
    ASSERT_TRUE(g.Load(pages));
    PagePack::Worker worker;
    ASSERT_TRUE(PagePack::OpenWorker(worker));
    EXPECT_FALSE(PagePack::RequestImage(0));
    EXPECT_EQ(PagePack::TakeRequest(), 0);  // A is being decoded
    EXPECT_FALSE(PagePack::RequestImage(1));
    EXPECT_FALSE(PagePack::RequestImage(2));  // C replaces B
    PagePack::Serve(worker, 0);
    // A waits in the done slot; C is still asked for.
    EXPECT_FALSE(PagePack::RequestImage(2));
    EXPECT_EQ(PagePack::TakeRequest(), 2);
    EXPECT_EQ(PagePack::TakeRequest(), -1);
    PagePack::Serve(worker, 2);
    EXPECT_TRUE(PagePack::RequestImage(2));
    EXPECT_EQ(PagePack::ShownPage(), 2);
    EXPECT_EQ(PagePack::TileCount(), 1);
    // Shown: answered without asking again.
    EXPECT_TRUE(PagePack::RequestImage(2));
    EXPECT_EQ(PagePack::TakeRequest(), -1);
    PagePack::CloseWorker(worker);
  });
}

TEST(PagePackExchange, RequestsOutOfRangeChangeNothing) {
  OSTRELLE_IN_RESET_PROCESS([] {
    WebGame g(true);
    ASSERT_TRUE(g.Load({WebPage("a.sa", "A")}));
    EXPECT_FALSE(PagePack::RequestImage(-1));
    EXPECT_FALSE(PagePack::RequestImage(1));
    EXPECT_EQ(PagePack::TakeRequest(), -1);
    EXPECT_EQ(PagePack::ShownPage(), -1);
  });
}

// A picture that fails, for each reason, is shown as no tiles with one line.
struct FailedPictureCase {
  const char* name;
  std::function<void(webpack::Page&, const testsupport::TempDir&)> picture;
  bool imaging;
};

TEST(PagePackExchange, PicturesThatFailAreShownWithoutTiles) {
  const std::vector<FailedPictureCase> cases = {
      {"bytes that are no picture", [](webpack::Page& p, auto&) { p.picture = {'n', 'o', 'p', 'e'}; }, true},
      {"no picture at all", [](webpack::Page& p, auto&) { p.picture.clear(); }, true},
      {"a decode larger than its entry",
       [](webpack::Page& p, auto& dir) { p.picture = Png(dir, 5, 4, 0xFF000000, 0xFF000000, 0xFF000000); }, true},
      {"no image decoder",
       [](webpack::Page& p, auto& dir) { p.picture = Png(dir, 4, 4, 0xFF000000, 0xFF000000, 0xFF000000); }, false},
  };
  for (const FailedPictureCase& c : cases) {
    SCOPED_TRACE(c.name);
    OSTRELLE_IN_RESET_PROCESS([&] {
      WebGame g(false);
      g.game.Process().SetImagingAvailable(c.imaging);
      webpack::Page page = WebPage("a.sa/deep/page", "A");
      c.picture(page, g.dir);
      ASSERT_TRUE(g.Load({page}));
      EXPECT_FALSE(PagePack::RequestImage(0));
      g.game.Clock().WaitUntilThreadsAsleep();
      EXPECT_TRUE(PagePack::RequestImage(0));
      EXPECT_EQ(PagePack::TileCount(), 0);
      // The worker's lines and the load's may come in either order.
      std::vector<std::string> wanted = {"web: 1 pages on 1 sites", "web: could not read a.sa/deep/page"};
      if (!c.imaging) wanted.push_back("web: no image decoder");
      std::vector<std::string> lines = g.WebLines();
      std::sort(wanted.begin(), wanted.end());
      std::sort(lines.begin(), lines.end());
      EXPECT_EQ(lines, wanted);
    });
  }
}

TEST(PagePackExchange, TheWorkerServesOnItsOwnThread) {
  OSTRELLE_IN_RESET_PROCESS([] {
    WebGame g(false);
    webpack::Page page = WebPage("a.sa", "A");
    page.width = 600;
    page.height = 40;
    page.picture = Png(g.dir, 600, 40, 0xFF336699, 0xFF996633, 0xFF00FF00);
    ASSERT_TRUE(g.Load({page, WebPage("b.sa", "B")}));
    EXPECT_FALSE(PagePack::RequestImage(0));
    g.game.Clock().WaitUntilThreadsAsleep();
    EXPECT_TRUE(PagePack::RequestImage(0));
    EXPECT_EQ(PagePack::TileCount(), 2);
    EXPECT_EQ(PagePack::TilesAcross(), 2);
    // Released, then asked again: decoded again.
    PagePack::ReleaseImage();
    EXPECT_FALSE(PagePack::RequestImage(0));
    g.game.Clock().WaitUntilThreadsAsleep();
    EXPECT_TRUE(PagePack::RequestImage(0));
  });
}

TEST(PagePackExchange, EachKindOfPngDecodesToItsPixels) {
  // The same table decodes through WIC in the Windows tests.
  for (const pngfixture::Fixture& f : pngfixture::Fixtures()) {
    PictureDecoder::Picture picture;
    ASSERT_TRUE(PictureDecoder::DecodeMemory(f.png.data(), static_cast<uint32_t>(f.png.size()), f.width, f.height,
                                             picture))
        << f.name;
    EXPECT_EQ(picture.width, f.width) << f.name;
    EXPECT_EQ(picture.pixels, f.bgra) << f.name;
  }
}

// [SECTION] Tiles

uint32_t TilePixel(WebGame& g, HostAddr tile, int x, int y) {
  const Txd::Texture* texture = g.game.Textures().Pixels(tile);
  if (!texture || texture->levels.empty()) return 0;
  return texture->levels[0][static_cast<size_t>(y) * texture->width + x];
}

// The tiles as drawn, in draw order.
std::vector<const sim::DrawItem*> Tiles(const sim::DisplayList& list) {
  std::vector<const sim::DrawItem*> out;
  for (const sim::DrawItem& item : list.items) {
    if (item.op == sim::DrawOp::Sprite) out.push_back(&item);
  }
  return out;
}

TEST(PagePackTiles, EdgesRepeatPastThePictureAndAlphaIsOpaque) {
  struct Case {
    int width, height;
    int across, down;
  };
  // 481 wide: one column, its last 31 pixels copies of the picture's last column; 513 tall:
  // a second row made wholly of copies of the last row.
  for (const Case& c : {Case{481, 3, 1, 1}, Case{512, 513, 1, 2}, Case{1025, 2, 3, 1}}) {
    SCOPED_TRACE(c.width);
    OSTRELLE_IN_RESET_PROCESS([&] {
      WebGame g(true);
      std::vector<uint32_t> pixels(static_cast<size_t>(c.width) * c.height);
      for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) pixels[static_cast<size_t>(y) * c.width + x] = 0x00000000u | (y << 16) | x;
      }
      g.Frame();
      PagePack::MakeTiles(pixels.data(), c.width, c.height);
      EXPECT_EQ(PagePack::TileCount(), c.across * c.down);
      EXPECT_EQ(PagePack::TilesAcross(), c.across);
      PagePack::DrawImage(0, 0, 1, 0, 2000);
      const sim::DisplayList list = g.List();
      const std::vector<const sim::DrawItem*> tiles = Tiles(list);
      ASSERT_EQ(static_cast<int>(tiles.size()), c.across * c.down);
      const int lastX = c.width - 1, lastY = c.height - 1;
      auto source = [&](int x, int y) { return 0xFF000000u | (std::min(y, lastY) << 16) | std::min(x, lastX); };
      // The first tile: the picture, then its last column and row repeated.
      EXPECT_EQ(TilePixel(g, tiles[0]->texture, 0, 0), source(0, 0));
      EXPECT_EQ(TilePixel(g, tiles[0]->texture, 511, 2), source(511, 2));
      EXPECT_EQ(TilePixel(g, tiles[0]->texture, 480, 511), source(480, 511));
      // The last tile: copies of the edge where the picture has no pixels.
      EXPECT_EQ(TilePixel(g, tiles.back()->texture, 511, 511), source(c.width, c.height));
      EXPECT_EQ(tiles.back()->x[0], (c.across - 1) * 512.0f);
      EXPECT_EQ(tiles.back()->y[0], (c.down - 1) * 512.0f);
    });
  }
}

TEST(PagePackTiles, RowsOutsideTheClipAreSkippedAndReleaseFreesEveryTile) {
  OSTRELLE_IN_RESET_PROCESS([] {
    WebGame g(true);
    const int live = g.game.Textures().LiveRasters();
    std::vector<uint32_t> pixels(static_cast<size_t>(480) * 1600, 0xFFFFFFFF);
    PagePack::MakeTiles(pixels.data(), 480, 1600);
    EXPECT_EQ(PagePack::TileCount(), 4);
    EXPECT_EQ(g.game.Textures().LiveRasters(), live + 4);
    // At half scale a row is 256 pixels; the clip 300..400 sees the second row only.
    g.Frame();
    PagePack::DrawImage(10, 20, 0.5f, 300, 400);
    const sim::DisplayList list = g.List();
    const std::vector<const sim::DrawItem*> tiles = Tiles(list);
    ASSERT_EQ(tiles.size(), 1u);
    EXPECT_EQ(tiles[0]->x[0], 10.0f);
    EXPECT_EQ(tiles[0]->y[0], 276.0f);
    EXPECT_EQ(tiles[0]->x[1], 266.0f);
    PagePack::ReleaseImage();
    EXPECT_EQ(PagePack::TileCount(), 0);
    EXPECT_EQ(g.game.Textures().LiveRasters(), live);
  });
}

}  // namespace
