// The web the browser ships: how a page's links are resolved and its report read, a fixture
// page rendered by headless Chromium whose link lands on the expected picture rectangle, and
// the lint of the pack the build made, read back with the plug-in's own reader.
//
// Index
//   [SECTION] Links and reports
//   [SECTION] Rendering
//   [SECTION] The built pack
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "data/PhoneSettings.h"
#include "data/PictureDecoder.h"
#include "phone/apps/InternetApp.h"
#include "phone/apps/PagePack.h"
#include "tests/native/TestSupport.h"
#include "tests/native/phone/apps/WebFixtures.h"
#include "tools/web/WebSite.h"

namespace {

// [SECTION] Links and reports

std::vector<website::Source> Sources() {
  return {{"www.a.sa/index.html", "www.a.sa", "index"}, {"www.a.sa/news/today.html", "www.a.sa", "news/today"},
          {"b.sa/index.html", "b.sa", "index"}};
}

TEST(WebLinks, HrefsResolveToPagesBackDeadOrListedAddresses) {
  struct Case {
    const char* name;
    const char* file;
    const char* href;
    int32_t target;
  };
  // An outside address must match an entry here in full. Sharing the host is not enough, so /b on
  // the same host comes back broken.
  const std::set<std::string> externals = {"https://example.org/a"};
  for (const Case& c : {Case{"a page beside", "www.a.sa/news/today.html", "../index.html", 0},
                        Case{"another site", "www.a.sa/index.html", "../b.sa/index.html", 2},
                        Case{"a fragment is dropped", "www.a.sa/index.html", "news/today.html#top", 1},
                        Case{"back", "b.sa/index.html", "#back", webpack::kBack},
                        Case{"dead", "b.sa/index.html", "#dead", webpack::kDead},
                        Case{"a listed address", "b.sa/index.html", "https://example.org/a", webpack::kExternal},
                        Case{"an address not listed", "b.sa/index.html", "https://example.org/b", website::kBroken},
                        Case{"another scheme", "b.sa/index.html", "file:///etc/passwd", website::kBroken},
                        Case{"a page that is not there", "b.sa/index.html", "gone.html", website::kBroken},
                        Case{"out of the web", "b.sa/index.html", "../../outside.html", website::kBroken},
                        Case{"any other fragment", "b.sa/index.html", "#top", website::kBroken}}) {
    // Declared afresh for each case, so an error left by an earlier broken link cannot satisfy the
    // check for a later one.
    std::string address, error;
    EXPECT_EQ(website::Resolve(c.file, c.href, Sources(), externals, address, error), c.target) << c.name;
    if (c.target == webpack::kExternal) {
      EXPECT_EQ(address, c.href);
    }
    if (c.target == website::kBroken) {
      EXPECT_FALSE(error.empty()) << c.name;
    }
  }
}

TEST(WebLinks, AReportInTheDumpedDocumentIsReadAndScaled) {
  // A dumped document also holds the page's scripts. The script here spells the opening marker in
  // two pieces, so only the pre element contains it whole. Fields are split by tabs, and an L line
  // gives the href, then x, y, width and height in page units, with HTML entities still escaped.
  const std::string dom = "<script>'OSTRELLE-REPORT-' + 'BEGIN'</script><pre>OSTRELLE-REPORT-BEGIN\n"
                          "H\t812.5\nT\tFish &amp; chips\nL\tmenu.html?a=1&amp;b=2\t10.25\t20\t100\t30\n"
                          "OSTRELLE-REPORT-END</pre>";
  website::Report report;
  ASSERT_TRUE(website::ParseReport(dom, report));
  EXPECT_EQ(report.height, 812.5);
  EXPECT_EQ(report.title, "Fish & chips");
  ASSERT_EQ(report.links.size(), 1u);
  EXPECT_EQ(report.links[0].href, "menu.html?a=1&b=2");
  // At 1.5: 15.375 .. 165.375 across becomes 15 .. 166, 30 .. 75 down.
  const webpack::Link link = website::ToPicture(report.links[0], 1.5, 480, 1219);
  EXPECT_EQ(link.x, 15);
  // The edges are rounded outwards and the width is taken between them, 166 - 15. Scaling the
  // width alone would give 150 and lose part of the last column.
  EXPECT_EQ(link.width, 151);
  EXPECT_EQ(link.y, 30);
  EXPECT_EQ(link.height, 45);
  // A box past the picture is cut to it.
  const webpack::Link cut = website::ToPicture({"x", 300, 800, 100, 50}, 1.5, 480, 1219);
  // At 1.5 the box starts at 450, 1200 and would end at 600, 1275. The start stays inside the
  // picture, so only the far edges move, to 480 and 1219.
  EXPECT_EQ(cut.x + cut.width, 480);
  EXPECT_EQ(cut.y + cut.height, 1219);
  EXPECT_FALSE(website::ParseReport("<html></html>", report));
}

TEST(WebLinks, TheLintFindsWhatTheBrowserCouldNotUse) {
  // Every page gets the same 480 by 900 picture, which is the size its links are measured against.
  auto page = [](const char* address, std::vector<webpack::Link> links) {
    webpack::Page p;
    p.address = address;
    p.width = 480;
    p.height = 900;
    p.links = std::move(links);
    return p;
  };
  // A link's target is a position in this list. Target 1 makes home.sa/next reachable from
  // home.sa, 7 is beyond the four pages, and the link at x 470 with width 20 ends at 490, past the
  // 480 picture.
  const std::vector<webpack::Page> pages = {
      page("home.sa", {{1, 0, 0, 10, 10, ""}, {webpack::kExternal, 0, 0, 10, 10, "ftp://example.org"}}),
      page("home.sa/next", {{7, 0, 0, 10, 10, ""}, {0, 470, 0, 20, 10, ""}}),
      page("lonely.sa/page", {}), page("Caps.sa", {})};
  // The comparison is of whole vectors, so order counts: faults of single pages come first in page
  // order, then sites without an index, then pages no home site leads to.
  EXPECT_EQ(website::Lint(pages, {"home.sa"}),
            (std::vector<std::string>{"home.sa: an external link that is no web address",
                                      "home.sa/next: a link that goes nowhere", "home.sa/next: a link past the picture",
                                      "Caps.sa: an address with capitals", "lonely.sa: no index page",
                                      "lonely.sa/page: not reachable from a home site",
                                      "Caps.sa: not reachable from a home site"}));
  // With no home site there is nowhere to start from, so even a sound page counts as unreachable.
  EXPECT_EQ(website::Lint({page("home.sa", {})}, {}),
            (std::vector<std::string>{"no home site", "home.sa: not reachable from a home site"}));
}

// [SECTION] Rendering

TEST(WebRendering, AFixtureLinkLandsOnItsPictureRectangle) {
  // Rendered once a process, however often the suite repeats; the folder goes when the
  // process ends.
  static const testsupport::TempDir dir;
  // The initialiser uses dir, so dir has to be declared first. The tool takes the page, then where
  // to put the picture, the report and its cache.
  static const int rendered = std::system(
      (std::string(OSTRELLE_WEB_TOOL) + " --render " OSTRELLE_SOURCE_DIR "/tests/native/tools/web-fixture/link.html " +
       (dir / "link.png") + " " + (dir / "link.report") + " " + (dir / "cache") + " > /dev/null 2>&1")
          .c_str());
  ASSERT_EQ(rendered, 0);
  website::Report report;
  ASSERT_TRUE(website::ParseReport(testsupport::ReadFile(dir / "link.report"), report));
  // At the scale of 1.5 used below, 600 becomes the 900 rows expected of the picture.
  EXPECT_EQ(report.height, 600);
  EXPECT_EQ(report.title, "Fixture");
  ASSERT_EQ(report.links.size(), 1u);
  const webpack::Link link = website::ToPicture(report.links[0], 1.5, 480, 900);
  EXPECT_EQ(link.x, 15);
  EXPECT_EQ(link.y, 30);
  EXPECT_EQ(link.width, 150);
  EXPECT_EQ(link.height, 45);
  PictureDecoder::Picture picture;
  ASSERT_TRUE(PictureDecoder::DecodeFile(dir / "link.png", 4096, picture));
  EXPECT_EQ(picture.width, 480u);
  EXPECT_EQ(picture.height, 900u);
  const auto pixel = [&](uint32_t x, uint32_t y) {
    // Pixels are four bytes each, blue first, in rows with no padding. The result is 0xRRGGBB with
    // the fourth byte left out.
    const uint8_t* p = picture.pixels.data() + (size_t{y} * picture.width + x) * 4;
    return uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
  };
  // Red inside the rectangle's corners, white just outside them.
  EXPECT_EQ(pixel(15, 30), 0xFF0000u);
  // The last pixel inside is one short of the far edge: 15 + 150 - 1 is 164 and 30 + 45 - 1 is 74.
  EXPECT_EQ(pixel(164, 74), 0xFF0000u);
  EXPECT_EQ(pixel(14, 30), 0xFFFFFFu);
  EXPECT_EQ(pixel(165, 75), 0xFFFFFFu);
}

// [SECTION] The built pack

// Fresh game processes stay where the page pack's worker thread outlives a test.
TEST(WebPack, TheBuiltPackPassesTheLint) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    testsupport::WebGame g(true);
    ASSERT_TRUE(PagePack::Load(OSTRELLE_ASSET_DIR "/ostrelle-web.dat"));
    // The loaded pages are copied into the build tool's types so the same lint can run on them.
    // They keep their order, since link targets are page positions.
    std::vector<webpack::Page> pages;
    std::set<std::string> sites;
    for (int32_t i = 0; i < PagePack::PageCount(); ++i) {
      const WebPage& page = PagePack::Page(i);
      webpack::Page out;
      // An index page goes by its bare site name, the form in which the lint is given home sites.
      out.address = page.path == "index" ? page.site : page.site + "/" + page.path;
      ASSERT_GT(page.width, 0);
      // Checked before the cast to 16 bits, where a height of 65536 would wrap to 0.
      ASSERT_LE(page.height, 65535);
      out.width = static_cast<uint16_t>(page.width);
      out.height = static_cast<uint16_t>(page.height);
      EXPECT_TRUE(page.width == 480 || page.width == 960) << out.address;
      for (const WebLink& link : PagePack::Links(i)) {
        webpack::Link l;
        l.target = link.target;
        l.x = static_cast<uint16_t>(link.x);
        l.y = static_cast<uint16_t>(link.y);
        l.width = static_cast<uint16_t>(link.width);
        l.height = static_cast<uint16_t>(link.height);
        l.address = link.address;
        out.links.push_back(l);
      }
      sites.insert(page.site);
      pages.push_back(out);
    }
    // Comparing with an empty list, rather than testing for emptiness, makes a failure print each
    // finding.
    EXPECT_EQ(website::Lint(pages, {kBuiltInHomeSite, InternetApp::kFallbackHomeSite}), std::vector<std::string>{});
    // Both home sites, and a hidden site that only links reach.
    EXPECT_GE(PagePack::FindPage(kBuiltInHomeSite, "index"), 0);
    EXPECT_GE(PagePack::FindPage(InternetApp::kFallbackHomeSite, "index"), 0);
    EXPECT_TRUE(sites.count(PagePack::kHiddenSite));
    // Typing the word must find no page, while the clean lint above requires every page to be
    // reachable by links from a home site.
    EXPECT_EQ(InternetApp::NormaliseAddress("hidden"), -1);
  });
}

}  // namespace
