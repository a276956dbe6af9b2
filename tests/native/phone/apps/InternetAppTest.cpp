// The Internet app: page loads revealed in tenths at the signal's pace, cached and instant
// loads, links of every kind, history, typed addresses, the double tap's zoom, a load that
// fails without signal, the sites list and the card of a phone without pages. The screens
// are drawn one frame at a time over a small pack whose picture worker the test steps.
//
// Index
//   [SECTION] The fixture
//   [SECTION] Loading
//   [SECTION] Links and history
//   [SECTION] Typed addresses
//   [SECTION] Zoom and scrolling
//   [SECTION] The sites list and the empty pack
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "benchmarks/AllocationCounter.h"
#include "data/PhoneSettings.h"
#include "phone/apps/InternetApp.h"
#include "phone/shell/ShellGlobals.h"
#include "phone/shell/SignalModel.h"
#include "tests/native/ProcessState.h"
#include "tests/native/phone/apps/WebFixtures.h"

using testsupport::FindRect;
using testsupport::FindText;
using testsupport::Png;
using testsupport::Pointer;
using testsupport::Tap;
using testsupport::WebGame;
using testsupport::WebPage;

namespace {

// [SECTION] The fixture

constexpr uint32_t kSeed = 1234;

// A web of five pages 320 pixels wide (one point a pixel) and 1600 tall: the home site's
// index links to its news (0..100, 0..100), a dead page (100..200), back (200..300), out of
// the pack (0..100, 100..200), to the hidden site (100..200, 100..200) and to a link that
// is no web address (200..300, 100..200).
struct BrowserGame : WebGame {
  explicit BrowserGame(bool slowPages = true, bool pages = true, bool device = true) : WebGame(true, device) {
    testsupport::WriteDictionary(dir / "browser.txd", {"white", "g_back", "g_forward", "g_home", "g_book"});
    g_phone.phoneSlot = SpriteSlots::Load("ostrelle_browser", dir / "browser.txd");
    PhoneCanvas::SetTextureSlot(g_phone.phoneSlot);
    testsupport::WriteFile(dir / "ostrelle-phone.ini", slowPages ? "[Features]\r\nSlowPages=1\r\n"
                                                                 : "[Features]\r\nSlowPages=0\r\n");
    PhoneSettings::Load(dir.Path());
    Shell().theme = ThemeFrom(PhoneSettings::Get());
    InternetApp::SeedRandom(kSeed);
    g_phone.screen = ScreenId::BrowserPage;
    if (!pages) return;
    const std::vector<uint8_t> picture = Png(dir, 320, 1600, 0xFF204080, 0xFFF0E0D0, 0xFF00FF00);
    auto page = [&](const char* address, const char* title, std::vector<webpack::Link> links) {
      webpack::Page p = WebPage(address, title, std::move(links));
      p.width = 320;
      p.height = 1600;
      p.picture = picture;
      return p;
    };
    EXPECT_TRUE(Load({page("www.ostrelle.sa", "Ostrelle",
                           {{1, 0, 0, 100, 100, ""},
                            {-1, 100, 0, 100, 100, ""},
                            {-2, 200, 0, 100, 100, ""},
                            {webpack::kExternal, 0, 100, 100, 100, "https://example.org/kestle"},
                            {3, 100, 100, 100, 100, ""},
                            {webpack::kExternal, 200, 100, 100, 100, "file:///c:/windows/notepad.exe"}}),
                      page("www.ostrelle.sa/news/today", "Today", {{0, 0, 0, 320, 50, ""}}),
                      page("harbour.sa/map", "", {}),
                      page("hidden/door", "Door", {}),
                      page("www.kestle.sa", "Kestle", {})}));
  }

  // Serves what the page screen asked for, as the worker would between frames.
  void Serve() {
    PagePack::Worker worker;
    PagePack::OpenWorker(worker);
    for (int32_t page = PagePack::TakeRequest(); page != -1; page = PagePack::TakeRequest()) {
      PagePack::Serve(worker, page);
    }
    PagePack::CloseWorker(worker);
  }

  // One frame of the page screen: the clock moves ms, the worker serves, the screen draws.
  sim::DisplayList Draw(const Pointer& pointer = {}, uint32_t ms = 33) {
    Serve();
    Frame(pointer, ms);
    if (g_phone.screen == ScreenId::BrowserSites) {
      InternetApp::SitesList();
    } else {
      InternetApp::PageScreen();
    }
    return List();
  }

  // Frames until the page is shown whole (at most 20 s of them).
  void LoadWhole() {
    for (int i = 0; i < 700 && !(PagePack::RequestImage(g_browser.pageIndex) && InternetApp::LoadProgress() >= 1.0f);
         ++i) {
      Draw();
    }
    ASSERT_GE(InternetApp::LoadProgress(), 1.0f);
    Draw();
  }

  std::vector<std::string> Browsing() const {
    std::vector<std::string> out;
    for (const std::string& line : Lines()) {
      if (line.rfind("phone: ", 0) == 0) out.push_back(line);
    }
    return out;
  }
};

// The picture's tiles as drawn in a list: their scissor says how far the page is revealed.
const sim::DrawItem* FirstTile(const sim::DisplayList& list) {
  for (const sim::DrawItem& item : list.items) {
    if (item.op == sim::DrawOp::Sprite && std::string(item.textureName).empty()) return &item;
  }
  return nullptr;
}

// The load time the browser's generator gives a page of width x height: its first draw.
uint64_t ExpectedTotal(double width, double height, bool cached, uint32_t draws = 0) {
  std::mt19937 random(kSeed);
  for (uint32_t i = 0; i < draws; ++i) random();
  const double u = static_cast<double>(random() >> 8) / 16777216.0;
  const double base = std::clamp(width * height / 800.0 + 1500.0, 1800.0, 8000.0);
  return static_cast<uint64_t>(base * (0.8 + 0.45 * u) * (cached ? 0.25 : 1.0));
}

// [SECTION] Loading

// In the test process: the page pack's worker ends with its game, and the pack's reset puts
// the rest back.
TEST(InternetLoading, APageIsRevealedInTenthsAtTheSignalsPace) {
  OSTRELLE_IN_RESET_PROCESS([] {
    BrowserGame g;
    g.Draw();  // the first visit loads the home page
    EXPECT_EQ(g_browser.pageIndex, 0);
    EXPECT_EQ(g_browser.loadTotal, ExpectedTotal(320, 1600, false));
    EXPECT_EQ(g.Browsing(), (std::vector<std::string>{"phone: browsing www.ostrelle.sa (" +
                                                      std::to_string(g_browser.loadTotal) + " ms)"}));
    // At full signal a millisecond of load a millisecond; at quality 0.5 0.56 of one.
    const float before = g_browser.loadElapsed;
    g.Draw({}, 100);
    EXPECT_NEAR(g_browser.loadElapsed - before, 100.0f, 1e-3f);
    SignalModel::Get().level = (115.0f + 148.25f) / 2.0f;
    SignalModel::Get().bars = 1;
    const float slower = g_browser.loadElapsed;
    g.Draw({}, 100);
    EXPECT_NEAR(g_browser.loadElapsed - slower, 0.12f * 100 + 0.88f * SignalModel::Quality() * 100, 1e-2f);
    SignalModel::Get().level = 100.0f;
    SignalModel::Get().bars = 5;
    // Each frame the picture shows down to the tenths passed, never more.
    float lastProgress = 0.0f;
    for (int i = 0; i < 400 && InternetApp::LoadProgress() < 1.0f; ++i) {
      const sim::DisplayList list = g.Draw();
      const float progress = InternetApp::LoadProgress();
      EXPECT_EQ(std::round(progress * 10.0f), progress * 10.0f);
      EXPECT_GE(progress, lastProgress);
      lastProgress = progress;
      const sim::DrawItem* tile = FirstTile(list);
      if (progress == 0.0f) {
        EXPECT_EQ(tile, nullptr);
        EXPECT_NE(FindText(list, "Loading..."), nullptr);
      } else if (tile) {
        EXPECT_TRUE(tile->scissorOn);
        EXPECT_EQ(tile->scissor.bottom, std::min(64 + static_cast<int>(1600 * progress), 436));
      }
    }
    EXPECT_EQ(lastProgress, 1.0f);
    EXPECT_GE(g_browser.loadElapsed, static_cast<float>(g_browser.loadMilestones[9]));
    const sim::DisplayList list = g.Draw();
    EXPECT_NE(FindText(list, "Ostrelle"), nullptr);
    // Loaded: no progress bar.
    EXPECT_EQ(FindRect(list, 9.5f, 56, 301 * 0.98f, 2.5f), nullptr);
  });
}

TEST(InternetLoading, LoadTimesFollowThePicturesSize) {
  struct Case {
    const char* name;
    uint16_t width, height;
    double base;
  };
  for (const Case& c : {Case{"480 x 720", 480, 720, 1932}, Case{"the floor", 100, 100, 1800},
                        Case{"the cap", 960, 6000, 8000}}) {
    SCOPED_TRACE(c.name);
    OSTRELLE_IN_RESET_PROCESS([&] {
      BrowserGame g(true, false);
      webpack::Page page = WebPage("a.sa", "A");
      page.width = c.width;
      page.height = c.height;
      ASSERT_TRUE(g.Load({page}));
      InternetApp::LoadPage(0);
      std::mt19937 random(kSeed);
      const double u = static_cast<double>(random() >> 8) / 16777216.0;
      EXPECT_EQ(g_browser.loadTotal, static_cast<uint64_t>(c.base * (0.8 + 0.45 * u)));
      // The steps rise, the first no earlier than 14 % and the last at the whole.
      for (int i = 1; i < 10; ++i) EXPECT_GE(g_browser.loadMilestones[i], g_browser.loadMilestones[i - 1]);
      EXPECT_GE(g_browser.loadMilestones[0], static_cast<uint64_t>(0.14 * g_browser.loadTotal));
      EXPECT_NEAR(static_cast<double>(g_browser.loadMilestones[9]), static_cast<double>(g_browser.loadTotal), 1.0);
    });
  }
}

TEST(InternetLoading, ASecondVisitTakesAQuarterAndSaysCached) {
  OSTRELLE_IN_RESET_PROCESS([] {
    BrowserGame g;
    g.Draw();
    g.LoadWhole();
    const uint64_t first = g_browser.loadTotal;
    InternetApp::Navigate(1);
    g.LoadWhole();
    InternetApp::Navigate(0);
    // The generator has given 11 numbers a load; the third load's first is the 23rd.
    EXPECT_EQ(g_browser.loadTotal, ExpectedTotal(320, 1600, true, 22));
    EXPECT_LT(g_browser.loadTotal, first);
    EXPECT_GE(g_browser.loadMilestones[0], static_cast<uint64_t>(0.05 * g_browser.loadTotal));
    const std::vector<std::string> browsing = g.Browsing();
    EXPECT_EQ(browsing.back(), "phone: browsing www.ostrelle.sa (" + std::to_string(g_browser.loadTotal) + " ms, cached)");
  });
}

TEST(InternetLoading, WithoutSlowPagesEveryPageIsThereAtOnce) {
  OSTRELLE_IN_RESET_PROCESS([] {
    BrowserGame g(false);
    g.Draw();
    const sim::DisplayList list = g.Draw();
    EXPECT_EQ(InternetApp::LoadProgress(), 1.0f);
    EXPECT_NE(FirstTile(list), nullptr);
    InternetApp::Navigate(1);
    InternetApp::Navigate(0);
    EXPECT_EQ(g.Browsing(), (std::vector<std::string>{"phone: browsing www.ostrelle.sa (0 ms)",
                                                      "phone: browsing www.ostrelle.sa/news/today.html (0 ms)",
                                                      "phone: browsing www.ostrelle.sa (0 ms)"}));
  });
}

TEST(InternetLoading, ALoadWithoutSignalFailsAfterTenSecondsAndLoadsAgainWhenAskedAgain) {
  OSTRELLE_IN_RESET_PROCESS([] {
    BrowserGame g;
    SignalModel::Get().bars = 0;
    g.Draw();
    for (int i = 0; i < 40; ++i) g.Draw({}, 250);  // exactly 10 s: not yet
    EXPECT_FALSE(g_browser.loadFailed);
    sim::DisplayList list = g.Draw({}, 250);
    EXPECT_TRUE(g_browser.loadFailed);
    list = g.Draw();
    EXPECT_NE(FindText(list, "Cannot Open Page"), nullptr);
    EXPECT_NE(FindText(list, "to the Internet."), nullptr);
    EXPECT_EQ(FirstTile(list), nullptr);
    EXPECT_EQ(g.Browsing().back(), "phone: www.ostrelle.sa could not load - no service");
    // Home while the failed page is the home page loads it again.
    SignalModel::Get().bars = 5;
    g.Draw(Tap(200, 450));
    EXPECT_FALSE(g_browser.loadFailed);
    EXPECT_TRUE(g_browser.backPages.empty());
    g.LoadWhole();
  });
}

// [SECTION] Links and history

TEST(InternetLinks, EachKindOfLinkDoesItsPart) {
  OSTRELLE_IN_RESET_PROCESS([] {
    BrowserGame g(false);
    g.Draw();
    g.Draw();
    // A link while loading does nothing: shown as soon as the picture is here (instant load).
    g.Draw(Tap(150, 64 + 50));  // the dead link
    EXPECT_EQ(g_browser.browserNotice, "This page can't be opened.");
    EXPECT_NE(FindText(g.Draw(), "This page can't be opened."), nullptr);
    g.Draw(Tap(50, 64 + 150));  // out of the pack
    EXPECT_EQ(g_browser.browserNotice, "Opening in your browser...");
    g.Draw(Tap(250, 64 + 150));  // out of the pack, but no web address
    EXPECT_EQ(g.game.User32().OpenedLinks(), std::vector<std::string>{"https://example.org/kestle"});
    const std::vector<std::string> lines = g.Browsing();
    EXPECT_EQ(lines[lines.size() - 2], "phone: opening https://example.org/kestle");
    EXPECT_EQ(lines.back(), "phone: not opening a link that is no web address");
    g.Draw(Tap(150, 64 + 150));  // the hidden site
    EXPECT_EQ(g_browser.pageIndex, 3);
    EXPECT_EQ(g_browser.backPages, std::vector<int32_t>{0});
  });
}

// A link out of the pack reaches the user's browser only as one plain web address: a line
// break or a tab inside it could end the address where the shell reads a second one.
TEST(InternetLinks, OnlyAPlainWebAddressIsOpened) {
  struct Case {
    const char* name;
    std::string address;
    bool opened;
  };
  const std::vector<Case> cases = {
      {"https", "https://example.org/kestle", true},
      {"http with a query", "http://example.org/a?b=c&d=e", true},
      {"a carriage return", "https://example.org/\rcalc.exe", false},
      {"a line feed", "https://example.org/\nfile:///c:/windows/notepad.exe", false},
      {"a tab", "http://example.org/\tb", false},
      {"a line break at its end", "https://example.org/\r\n", false},
      {"a NUL", std::string("https://example.org/") + '\0' + "b", false},
      {"no web address", "file:///c:/windows/notepad.exe", false},
  };
  OSTRELLE_IN_RESET_PROCESS([&cases] {
    BrowserGame g(false);
    std::vector<std::string> opened;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      EXPECT_EQ(InternetApp::OpenExternal(c.address), c.opened);
      if (c.opened) opened.push_back(c.address);
      EXPECT_EQ(g.game.User32().OpenedLinks(), opened);
      EXPECT_EQ(g.Browsing().back(),
                c.opened ? "phone: opening " + c.address : "phone: not opening a link that is no web address");
    }
  });
}

TEST(InternetLinks, BackForwardHomeAndBookmarks) {
  OSTRELLE_IN_RESET_PROCESS([] {
    BrowserGame g(false);
    g.Draw();
    g.Draw();
    g.Draw(Tap(40, 450));  // Back with nothing behind: nothing
    EXPECT_EQ(g_browser.pageIndex, 0);
    g.Draw(Tap(50, 64 + 50));  // news
    EXPECT_EQ(g_browser.pageIndex, 1);
    g.Draw();
    g.Draw(Tap(40, 450));  // Back
    EXPECT_EQ(g_browser.pageIndex, 0);
    EXPECT_EQ(g_browser.forwardPages, std::vector<int32_t>{1});
    g.Draw(Tap(120, 450));  // Forward
    EXPECT_EQ(g_browser.pageIndex, 1);
    g.Draw();
    g.Draw(Tap(50, 64 + 20));  // the news page's link back to the index page
    g.Draw();
    g.Draw(Tap(250, 64 + 50));  // the index's back link
    EXPECT_EQ(g_browser.pageIndex, 1);
    EXPECT_EQ(g_browser.forwardPages, std::vector<int32_t>{0});
    g.Draw(Tap(200, 450));  // Home: a new page empties the forward list
    EXPECT_EQ(g_browser.pageIndex, 0);
    EXPECT_TRUE(g_browser.forwardPages.empty());
    g.Draw(Tap(280, 450));  // Bookmarks
    EXPECT_EQ(g_phone.screen, ScreenId::BrowserSites);
  });
}

// [SECTION] Typed addresses

TEST(InternetAddresses, TypedAddressesAreNormalised) {
  struct Case {
    const char* typed;
    int32_t page;
  };
  OSTRELLE_IN_RESET_PROCESS([] {
    BrowserGame g(false);
    for (const Case& c : {Case{"www.ostrelle.sa", 0}, Case{"ostrelle.sa", 0},
                          Case{"HTTP://WWW.Ostrelle.SA/News/Today.HTM/ ", 1}, Case{"https://ostrelle.sa/index.html", 0},
                          Case{"http://https://ostrelle.sa", 0}, Case{" http://ostrelle.sa", -1},
                          Case{"ostrelle.sa/news/today.html", 1}, Case{"ostrelle.sa/nothing", -1},
                          Case{"hidden/door", -1}, Case{"harbour.sa/map", 2}, Case{"kestle.sa", 4}, Case{"", -1}}) {
      EXPECT_EQ(InternetApp::NormaliseAddress(c.typed), c.page) << c.typed;
    }
  });
}

TEST(InternetAddresses, TypingAnAddressGoesThereOrSaysItCannotBeFound) {
  OSTRELLE_IN_RESET_PROCESS([] {
    BrowserGame g(false);
    g.Draw();
    g.Draw(Tap(160, 48));  // the address field
    EXPECT_TRUE(g_browser.addressEditing);
    EXPECT_EQ(g_browser.addressText, "");
    g_browser.addressText = "Nowhere.sa";
    g_phone.enterPressed = true;
    g.Draw();
    g_phone.enterPressed = false;
    EXPECT_FALSE(g_browser.addressEditing);
    EXPECT_EQ(g_browser.browserNotice, "Can't find the server \"Nowhere.sa\".");
    EXPECT_EQ(g_browser.addressText, "www.ostrelle.sa");
    g.Draw(Tap(160, 48));
    g_browser.addressText = "harbour.sa/map.html";
    g_phone.enterPressed = true;
    g.Draw();
    EXPECT_EQ(g_browser.pageIndex, 2);
    // A page without a title shows its address on the title line.
    g_phone.enterPressed = false;
    g.Draw();
    EXPECT_NE(FindText(g.Draw(), "harbour.sa/map.html"), nullptr);
    // A tap on the page while typing ends the typing.
    g.Draw(Tap(160, 48));
    g.Draw(Tap(160, 300));
    EXPECT_FALSE(g_browser.addressEditing);
    EXPECT_EQ(g_browser.addressText, "harbour.sa/map.html");
  });
}

// [SECTION] Zoom and scrolling

TEST(InternetZoom, TwoQuickTapsOnNoLinkZoomAroundTheTap) {
  OSTRELLE_IN_RESET_PROCESS([] {
    BrowserGame g(false);
    g.Draw();
    g.Draw();
    g.Draw(Tap(100, 400), 33);
    g.Draw(Tap(129, 400), 349);  // 349 ms and 29 units: a double tap
    EXPECT_TRUE(g_browser.pageZoomed);
    // The tapped picture point (129, 336) stays under the tap at twice the scale.
    EXPECT_NEAR(g_browser.pageScrollX, 129 - 129 / 2.0f, 1e-3f);
    EXPECT_NEAR(g_browser.pageScrollY, 336 - 336 / 2.0f, 1e-3f);
    g.Draw(Tap(129, 400), 100);  // a third quick tap starts a new pair
    EXPECT_TRUE(g_browser.pageZoomed);
    g.Draw(Tap(129, 400), 350);  // too slow
    EXPECT_TRUE(g_browser.pageZoomed);
    g.Draw(Tap(129, 400), 100);
    EXPECT_FALSE(g_browser.pageZoomed);
  });
}

TEST(InternetZoom, TheViewScrollsWithinThePicture) {
  OSTRELLE_IN_RESET_PROCESS([] {
    BrowserGame g;
    g.Draw();
    for (int i = 0; i < 5; ++i) g.Draw(testsupport::Wheel(-40));  // scrolling works while loading
    EXPECT_EQ(g_browser.pageScrollY, 1600.0f - 372.0f);
    EXPECT_EQ(g_browser.pageScrollX, 0.0f);
  });
}

TEST(InternetZoom, AShownPageDrawsWithoutAllocating) {
  OSTRELLE_IN_RESET_PROCESS([] {
    BrowserGame g(false, true, false);
    g.Draw();
    g.Draw();
    g.Draw();
    g.Frame();
    const uint64_t before = AllocationCounter::Count();
    InternetApp::PageScreen();
    EXPECT_EQ(AllocationCounter::Count(), before);
  });
}

// [SECTION] The sites list and the empty pack

TEST(InternetSites, TheListShowsEachSiteAndOpensItsIndex) {
  OSTRELLE_IN_RESET_PROCESS([] {
    BrowserGame g(false);
    g.Draw();
    g_phone.screen = ScreenId::BrowserSites;
    const sim::DisplayList list = g.Draw();
    // harbour.sa (its only page untitled), www.kestle.sa, www.ostrelle.sa; never hidden.
    EXPECT_NE(FindText(list, "harbour.sa"), nullptr);
    EXPECT_NE(FindText(list, "Kestle"), nullptr);
    EXPECT_NE(FindText(list, "Ostrelle"), nullptr);
    EXPECT_EQ(FindText(list, "hidden"), nullptr);
    g.Draw(Tap(160, 64 + 52 + 20));  // the second row
    EXPECT_EQ(g_phone.screen, ScreenId::BrowserPage);
    EXPECT_EQ(g_browser.pageIndex, 4);
  });
}

// Pages reached only by links and no site to list: no home page, and nothing to load or
// say, frame after frame.
TEST(InternetSites, PagesWithoutAHomePageLoadNothingAndSayNothing) {
  OSTRELLE_IN_RESET_PROCESS([] {
    BrowserGame g(true, false);
    ASSERT_TRUE(g.Load({WebPage("hidden/door", "Door"), WebPage("hidden/stairs", "Stairs")}));
    ASSERT_TRUE(PagePack::HasPages());
    EXPECT_EQ(InternetApp::HomePage(), -1);
    for (int frame = 0; frame < 5; ++frame) g.Draw();
    EXPECT_EQ(g_browser.pageIndex, -1);
    EXPECT_TRUE(g.Browsing().empty()) << g.Browsing().front();
  });
}

TEST(InternetSites, WithoutPagesThePhoneIsNotConnected) {
  OSTRELLE_IN_RESET_PROCESS([] {
    BrowserGame g(true, false);
    const sim::DisplayList list = g.Draw();
    EXPECT_NE(FindText(list, "Cannot Open Page"), nullptr);
    EXPECT_NE(FindText(list, "The phone is not connected"), nullptr);
    EXPECT_EQ(g_browser.pageIndex, -1);
    EXPECT_TRUE(g.Browsing().empty());
  });
}

}  // namespace
