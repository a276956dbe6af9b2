// Index
//   [SECTION] Constants and helpers
//   [SECTION] Pages and history
//   [SECTION] Typed addresses
//   [SECTION] The page area
//   [SECTION] The address bar
//   [SECTION] The page screen
//   [SECTION] The sites list
#include "phone/apps/InternetApp.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <string_view>

#include "data/PhoneSettings.h"
#include "host/Log.h"
#include "host/Platform.h"
#include "phone/kit/Palette.h"
#include "phone/kit/PhoneCanvas.h"
#include "phone/kit/PhoneDraw.h"
#include "phone/kit/PhoneUi.h"
#include "phone/shell/PhoneShell.h"
#include "phone/shell/ShellGlobals.h"
#include "phone/shell/SignalModel.h"

namespace InternetApp {
namespace {

// [SECTION] Constants and helpers
constexpr float kAreaTop = 64.0f;
constexpr float kAreaBottom = 436.0f;
// 372 units, between the address bar and the toolbar.
constexpr float kAreaHeight = kAreaBottom - kAreaTop;
using Palette::kWhite;
using Palette::kPressedTint;
constexpr uint32_t kDisabledTint = 0x50FFFFFF;
constexpr uint8_t kCentre = 0, kLeft = 1;
// A load that has had no signal for this long gives up.
constexpr float kStallLimitMs = 10000.0f;
constexpr uint64_t kNoticeMs = 2500;
constexpr uint64_t kDoubleTapMs = 350;
constexpr float kDoubleTapDistance = 30.0f;

std::mt19937 g_random;
// Set by the first draw or by SeedRandom; while it is false, the next draw seeds from the tick
// count.
bool g_seeded = false;
// The page whose address the bar shows; -2 none yet.
int32_t g_addressOf = -2;

// A uniform number in [0, 1): the generator's top 24 bits.
double Uniform() {
  if (!g_seeded) {
    g_random.seed(Platform::TickCount());
    g_seeded = true;
  }
  // Dropping 8 of the 32 bits leaves at most 16777215, so the quotient stays below 1.
  return static_cast<double>(g_random() >> 8) * (1.0 / 16777216.0);
}

TextStyle Style(float size, uint32_t colour, uint8_t align, uint16_t edge) {
  return TextStyle{.size = size, .colour = colour, .align = align, .edge = edge};
}

bool Contains(const std::vector<int32_t>& pages, int32_t page) {
  return std::find(pages.begin(), pages.end(), page) != pages.end();
}

// The card of a page that cannot be shown, over the page area or the whole screen.
void CannotOpen(float top, uint32_t titleColour, uint32_t lineColour, uint16_t titleEdge, float lineGap) {
  PhoneCanvas::Text(160, top, "Cannot Open Page", Style(20, titleColour, kCentre, titleEdge));
  PhoneCanvas::Text(160, top + lineGap, "The phone is not connected", Style(14, lineColour, kCentre, 0));
  PhoneCanvas::Text(160, top + lineGap + 20, "to the Internet.", Style(14, lineColour, kCentre, 0));
}

}  // namespace

// [SECTION] Pages and history

std::string PageAddress(int32_t page) {
  // Covers -1, the state before a page is open: its address is empty.
  if (page < 0 || page >= PagePack::PageCount()) return {};
  const WebPage& record = PagePack::Page(page);
  // A site's index page goes by the site's name alone, which NormaliseAddress turns back into that
  // page.
  if (record.path == "index") return record.site;
  return record.site + "/" + record.path + ".html";
}

// Tries the built-in home site, then the fallback, then the index page of the first site in the
// pack; -1 when the pack has no sites.
int32_t HomePage() {
  int32_t page = PagePack::FindPage(kBuiltInHomeSite, "index");
  if (page < 0) page = PagePack::FindPage(kFallbackHomeSite, "index");
  if (page >= 0) return page;
  const std::vector<WebSite>& sites = PagePack::Sites();
  return sites.empty() ? -1 : sites.front().indexPage;
}

// Makes the page current and starts its load from nothing. The history is left alone: Navigate and
// Step change their lists before they call this.
void LoadPage(int32_t page) {
  g_browser.pageIndex = page;
  g_browser.pageScrollX = g_browser.pageScrollY = 0.0f;
  g_browser.pageZoomed = false;
  g_browser.addressText = PageAddress(page);
  const bool cached = Contains(g_browser.visitedPages, page);
  // A total of 0 with all milestones at 0 reads as a finished load, since LoadProgress counts each
  // of them as passed. With slow pages off it stays that way.
  g_browser.loadTotal = 0;
  std::fill(std::begin(g_browser.loadMilestones), std::end(g_browser.loadMilestones), 0);
  g_browser.loadElapsed = 0.0f;
  g_browser.loadLastTick = Platform::TickCount64();
  g_browser.loadStall = 0.0f;
  g_browser.loadFailed = false;
  // Page -1 has nothing to load or tell.
  if (page < 0) return;
  if (PhoneSettings::Get().slowPages) {
    const WebPage& record = PagePack::Page(page);
    const double pixels = static_cast<double>(record.width) * record.height;
    // Larger pages take longer: 800 by 3000 pixels gives 3000 + 1500 = 4500 ms, which the random
    // factor below turns into anything from 3600 to just under 5625 ms.
    const double base = std::clamp(pixels / 800.0 + 1500.0, 1800.0, 8000.0);
    double total = base * (0.8 + 0.45 * Uniform());
    double floor = 0.14;
    // A page seen before loads in a quarter of the time, and its first part may appear sooner.
    if (cached) {
      total *= 0.25;
      floor = 0.05;
    }
    g_browser.loadTotal = static_cast<uint64_t>(total);
    double steps[10];
    // Ten random points of the load at which another tenth of the page appears. They are sorted so
    // that they can be passed in turn, and the last is set to 1 so that the whole page is there
    // exactly when the time is up.
    for (double& f : steps) f = floor + Uniform() * (1.0 - floor);
    std::sort(std::begin(steps), std::end(steps));
    steps[9] = 1.0;
    for (int i = 0; i < 10; ++i) g_browser.loadMilestones[i] = static_cast<uint64_t>(total * steps[i]);
    // Counted as visited when the load starts, so a page left half loaded or failed is also quick
    // the next time.
    if (!cached) g_browser.visitedPages.push_back(page);
  }
  Log::Print("phone: browsing %s (%llu ms%s)", g_browser.addressText.c_str(), static_cast<unsigned long long>(g_browser.loadTotal),
             cached && PhoneSettings::Get().slowPages ? ", cached" : "");
}

void Navigate(int32_t page) {
  if (page == -1) return;
  // Going to the page already open adds nothing to the history; it only tries again after a failed
  // load.
  if (page == g_browser.pageIndex) {
    if (g_browser.loadFailed) LoadPage(page);
    return;
  }
  if (g_browser.pageIndex != -1) g_browser.backPages.push_back(g_browser.pageIndex);
  // A new page starts a new branch, so the pages once ahead can no longer be reached.
  g_browser.forwardPages.clear();
  LoadPage(page);
}

// Moves one page through the history for both directions; the caller's order of lists decides
// which. With back pages 1, 2 and page 3 open, going back leaves 1 behind, puts 3 on the forward
// list and loads 2.
void Step(std::vector<int32_t>& from, std::vector<int32_t>& to) {
  if (from.empty()) return;
  to.push_back(g_browser.pageIndex);
  const int32_t page = from.back();
  from.pop_back();
  LoadPage(page);
}

void GoForward() { Step(g_browser.forwardPages, g_browser.backPages); }

float LoadProgress() {
  // Brought to whole milliseconds, the unit of the milestones, with a floor of 0 because the cast
  // cannot take a negative number.
  const auto elapsed = static_cast<uint64_t>(std::max(0.0f, g_browser.loadElapsed));
  int passed = 0;
  for (uint64_t milestone : g_browser.loadMilestones) passed += milestone <= elapsed ? 1 : 0;
  return static_cast<float>(passed) / 10.0f;
}

// Screen units per page pixel, fitting the page's width to the 320 of the screen: a page 640 wide
// gets 0.5, or 1 when zoomed. A width below 1 counts as 1, which avoids a division by zero.
float PageScale(const WebPage& page) {
  const float scale = 320.0f / static_cast<float>(std::max(page.width, 1));
  return g_browser.pageZoomed ? scale * 2.0f : scale;
}

void ShowNotice(const std::string& text) {
  g_browser.browserNotice = text;
  // The notice's time runs from here, so a second notice replaces the first and gets its full 2500
  // ms.
  g_browser.browserNoticeTick = Platform::TickCount64();
}

bool OpenExternal(const std::string& address) {
  // Only a web address goes to the shell: anything else could name a program or a file.
  const bool web = address.rfind("http://", 0) == 0 || address.rfind("https://", 0) == 0;
  // Control characters such as line breaks refuse the address too. The cast matters where char is
  // signed: bytes above 0x7F would otherwise be negative and count as control characters.
  const bool plain = std::none_of(address.begin(), address.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
  });
  if (!web || !plain) {
    Log::Print("phone: not opening a link that is no web address");
    return false;
  }
  Log::Print("phone: opening %s", address.c_str());
  return Platform::OpenLink(address.c_str());
}

// Gives the load times a repeatable sequence; marking the generator as seeded keeps the first draw
// from replacing the seed.
void SeedRandom(uint32_t seed) {
  g_random.seed(seed);
  g_seeded = true;
}

// [SECTION] Typed addresses

int32_t NormaliseAddress(const std::string& typed) {
  std::string text = typed;
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (text.rfind("http://", 0) == 0) text.erase(0, 7);
  if (text.rfind("https://", 0) == 0) text.erase(0, 8);
  while (!text.empty() && (text.back() == '/' || text.back() == ' ')) text.pop_back();
  while (!text.empty() && text.front() == ' ') text.erase(0, 1);
  // Without a slash the whole text is the site and its index page is meant.
  std::string site = text, path = "index";
  const size_t slash = text.find('/');
  if (slash != std::string::npos) {
    site = text.substr(0, slash);
    path = text.substr(slash + 1);
  }
  for (const char* suffix : {".html", ".htm"}) {
    const size_t n = std::char_traits<char>::length(suffix);
    // The path must be longer than the ending, so one that is nothing but ".html" is not cut down
    // to an empty path.
    if (path.size() > n && path.compare(path.size() - n, n, suffix) == 0) path.erase(path.size() - n);
  }
  for (const WebSite& entry : PagePack::Sites()) {
    if (entry.name == site || entry.name == "www." + site) {
      return path == "index" ? entry.indexPage : PagePack::FindPage(entry.name, path);
    }
  }
  return -1;
}

// [SECTION] The page area

void PageView() {
  PhoneCanvas::FillRect(0, kAreaTop, 320, kAreaHeight, 0xFF4A4A4A);
  // Nothing is open yet, so only the empty area is drawn.
  if (g_browser.pageIndex < 0) return;
  const WebPage& page = PagePack::Page(g_browser.pageIndex);
  const uint64_t now = Platform::TickCount64();
  // One frame counts for at most 250 ms. This view alone advances the load, so time spent on
  // another screen does not finish it at one stroke.
  const float dt = static_cast<float>(std::min<uint64_t>(now - g_browser.loadLastTick, 250));
  g_browser.loadLastTick = now;

  if (g_browser.loadTotal != 0 && !g_browser.loadFailed && g_browser.loadElapsed < static_cast<float>(g_browser.loadTotal)) {
    // A weak signal slows the load and a missing one halts it. A quality of 0.5 gives 0.12 + 0.44
    // = 0.56, so a load of 4500 ms takes about 8 seconds.
    const float rate = SignalModel::HasSignal() ? 0.12f + 0.88f * SignalModel::Quality() : 0.0f;
    g_browser.loadElapsed += rate * dt;
    if (rate > 0.0f) {
      // Any frame with a signal starts the count again; only an unbroken gap of more than 10
      // seconds fails the load.
      g_browser.loadStall = 0.0f;
    } else {
      g_browser.loadStall += dt;
      if (g_browser.loadStall > kStallLimitMs) {
        g_browser.loadFailed = true;
        Log::Print("phone: %s could not load - no service", g_browser.addressText.c_str());
      }
    }
  }
  // Stays until the page is loaded again; returning here leaves out scrolling, links and zoom.
  if (g_browser.loadFailed) {
    PhoneCanvas::FillRect(0, kAreaTop, 320, kAreaHeight, kWhite);
    CannotOpen(184, 0xFF303030, 0xFF606060, 0, 32);
    return;
  }

  // Asked for in every frame, even while the load is still running. The picture and the load time
  // are independent, and taps count only when both are done.
  const bool ready = PagePack::RequestImage(g_browser.pageIndex);
  const float progress = LoadProgress();
  const bool shown = ready && progress >= 1.0f;
  float scale = PageScale(page);
  // Scroll positions are kept in page pixels, so a finger's movement is divided by the scale.
  g_browser.pageScrollY += PhoneCanvas::ScrollY() / scale;
  g_browser.pageScrollX += PhoneCanvas::ScrollX() / scale;

  float cx = 0.0f, cy = 0.0f;
  if (shown && !g_browser.addressEditing && PhoneCanvas::ClickedAt({0, kAreaTop, 320, kAreaHeight}, cx, cy)) {
    // From screen to page: at scale 0.5, a tap at 100 with the page scrolled by 40 hits page pixel
    // 240.
    const float px = cx / scale + g_browser.pageScrollX, py = (cy - kAreaTop) / scale + g_browser.pageScrollY;
    for (const WebLink& link : PagePack::Links(g_browser.pageIndex)) {
      // The left and top edges belong to a link, the right and bottom ones do not, so links that
      // touch never both claim a tap.
      if (!(link.x <= px && px < link.x + link.width && link.y <= py && py < link.y + link.height)) continue;
      // Special targets are handled by name and any other is a page number. Every case returns,
      // because page and scale may now describe a page that has been left.
      switch (link.target) {
        case kLinkBack: Browser::GoBack(); return;
        case kLinkExternal:
          ShowNotice("Opening in your browser...");
          if (!link.address.empty()) OpenExternal(link.address);
          return;
        case kLinkDead: ShowNotice("This page can't be opened."); return;
        default: Navigate(link.target); return;
      }
    }
    // Only taps that hit no link get here, so double-tapping a link never zooms.
    const float distance = std::hypot(cx - g_browser.lastPageTapX, cy - g_browser.lastPageTapY);
    if (g_browser.lastPageTapTick != 0 && now - g_browser.lastPageTapTick < kDoubleTapMs && distance < kDoubleTapDistance) {
      g_browser.pageZoomed = !g_browser.pageZoomed;
      scale = PageScale(page);
      // Solved so that the tapped spot stays under the finger. With page pixel 240 tapped at 100
      // and a new scale of 1, the scroll becomes 140.
      g_browser.pageScrollX = px - cx / scale;
      g_browser.pageScrollY = py - (cy - kAreaTop) / scale;
      // Forgets the pair, so that a quick third tap starts a new one instead of zooming straight
      // back.
      g_browser.lastPageTapTick = 0;
    } else {
      g_browser.lastPageTapTick = now;
      g_browser.lastPageTapX = cx;
      g_browser.lastPageTapY = cy;
    }
  }

  const float width = static_cast<float>(page.width), height = static_cast<float>(page.height);
  // Comes after dragging and zooming, as both can push the view past the page. The inner max keeps
  // the upper bound from going below 0, which clamp does not allow, when the page is smaller than
  // the view.
  g_browser.pageScrollX = std::clamp(g_browser.pageScrollX, 0.0f, std::max(0.0f, width - 320.0f / scale));
  g_browser.pageScrollY = std::clamp(g_browser.pageScrollY, 0.0f, std::max(0.0f, height - kAreaHeight / scale));
  // White paper under the picture, ending where the page ends, so the grey shows beyond a short
  // page.
  PhoneCanvas::FillRect(0, kAreaTop, std::min((width - g_browser.pageScrollX) * scale, 320.0f),
                        std::min((height - g_browser.pageScrollY) * scale, kAreaHeight), kWhite);
  if (!(ready && progress > 0.0f)) {
    PhoneCanvas::FlushText();
    return;
  }
  const float s = PhoneCanvas::Scale();
  // Where the page's top left corner falls in screen pixels; once scrolled, it lies outside the
  // visible area.
  const float originX = PhoneCanvas::ToScreenX(-g_browser.pageScrollX * scale);
  const float originY = PhoneCanvas::ToScreenY(kAreaTop - g_browser.pageScrollY * scale);
  const float left = PhoneCanvas::ToScreenX(0), right = PhoneCanvas::ToScreenX(320);
  const float top = PhoneCanvas::ToScreenY(kAreaTop), bottom = PhoneCanvas::ToScreenY(kAreaBottom);
  const float pictureRight = originX + width * scale * s;
  // The load uncovers the picture from the top: at 0.3 the upper 30 percent of the page can be
  // seen.
  const float visibleBottom = std::min(originY + height * progress * scale * s, bottom);
  PhoneCanvas::FlushText();
  // When scrolled past the loaded part there is nothing to show, and the clip would be upside
  // down.
  if (visibleBottom > top) {
    PhoneDraw::PushClip(left, top, std::min(pictureRight, right), visibleBottom);
    PagePack::DrawImage(originX, originY, scale * s, top, bottom);
    PhoneDraw::PopClip();
  }
  const float viewHeight = kAreaHeight / scale;
  if (height > viewHeight && PhoneCanvas::IsDragging()) {
    // The bar's share of its 366 units matches the visible share of the page, but is at least 24.
    // With half of the page visible it is 183 long and moves from 67 down to 250.
    const float length = std::max(viewHeight * 366.0f / height, 24.0f);
    const float y = g_browser.pageScrollY / (height - viewHeight) * (366.0f - length) + 67.0f;
    PhoneCanvas::FillRect(314, y, 3, length, 0x96000000);
  }
}

// [SECTION] The page screen

bool ToolbarButton(float x, float width, const char* sprite, bool enabled) {
  const CanvasRect area{x, kAreaBottom, width, 44};
  const uint32_t tint = !enabled ? kDisabledTint : PhoneCanvas::IsPressed(area) ? kPressedTint : kWhite;
  PhoneCanvas::Sprite(sprite, x + (width - 28.0f) / 2.0f, 444, 28, 28, tint);
  return PhoneCanvas::Clicked(area) && enabled;
}

namespace {

// A toolbar button that is always enabled, for home and the sites list; 26 centres the 28 wide
// icon in its 80.
bool PlainButton(float x, const char* sprite) {
  const CanvasRect area{x, kAreaBottom, 80, 44};
  PhoneCanvas::Sprite(sprite, x + 26, 444, 28, 28, PhoneCanvas::IsPressed(area) ? kPressedTint : kWhite);
  return PhoneCanvas::Clicked(area);
}

}  // namespace

void PageScreen() {
  const ThemeColours& theme = Shell().theme;
  if (!PagePack::HasPages()) {
    PhoneUi::Wallpaper(0xFF6E6E6E);
    PhoneCanvas::FillRect(0, 0, 320, 480, 0x96000000);
    CannotOpen(154, kWhite, theme.grey, 1, 34);
    PhoneCanvas::FlushText();
    PhoneUi::StatusBar();
    PhoneUi::NavBar("Internet", nullptr, nullptr);
    return;
  }
  // The first visit opens the home page directly, so the back list stays empty.
  if (g_browser.pageIndex < 0) LoadPage(HomePage());
  PageView();
  PhoneCanvas::FlushText();
  BrowserAddress();

  PhoneCanvas::FillRect(0, kAreaBottom, 320, 44, theme.panelDark);
  PhoneCanvas::FillRect(0, kAreaBottom, 320, 2, 0xFF000000);
  if (ToolbarButton(0, 80, "g_back", !g_browser.backPages.empty())) Browser::GoBack();
  if (ToolbarButton(80, 80, "g_forward", !g_browser.forwardPages.empty())) GoForward();
  if (PlainButton(160, "g_home")) Navigate(HomePage());
  if (PlainButton(240, "g_book")) PhoneShell::GoToScreen(ScreenId::BrowserSites);

  const uint64_t now = Platform::TickCount64();
  // An old notice is not erased; it just stops being drawn once its time is over.
  if (!g_browser.browserNotice.empty() && now - g_browser.browserNoticeTick < kNoticeMs) {
    static std::string cut;  // kept for the run: a notice's frames allocate nothing
    const TextStyle style = Style(14, kWhite, kCentre, 0);
    PhoneCanvas::Ellipsize(g_browser.browserNotice, 280, style, cut);
    const float width = PhoneCanvas::TextWidth(cut, style) + 24.0f;
    PhoneCanvas::FillRect(160 - width / 2, 392, width, 30, 0xDC000000);
    PhoneCanvas::Text(160, 399, cut, style);
  }
  PhoneCanvas::FlushText();
  PhoneUi::StatusBar();
  // Comes last, so the field, the page and the buttons have had their chance at the tap. One still
  // pending ends the editing, and the typed text gives way to the page's address.
  if (g_browser.addressEditing && PhoneCanvas::ClickPending()) {
    g_browser.addressEditing = false;
    g_browser.addressText = PageAddress(g_browser.pageIndex);
  }
}

// [SECTION] The sites list

void SitesList() {
  const ThemeColours& theme = Shell().theme;
  PhoneUi::Wallpaper(0xFF6E6E6E);
  PhoneCanvas::FillRect(0, 0, 320, 480, 0x96000000);
  const float top = PhoneUi::KineticScroll(64, 480);
  const std::vector<WebSite>& sites = PagePack::Sites();
  int32_t chosen = -1;
  static std::string cut;  // kept for the run: the list's frames allocate nothing
  for (size_t i = 0; i < sites.size(); ++i) {
    const float y = top + static_cast<float>(i) * 52.0f;
    // Rows wholly out of view are skipped, while the scroll area below still counts all of them.
    if (y + 52.0f <= 64.0f || y >= 480.0f) continue;
    const CanvasRect row{0, y, 320, 52};
    if (PhoneCanvas::IsPressed(row)) PhoneCanvas::FillRect(0, y, 320, 52, theme.accentBar);
    const TextStyle title = Style(17, kWhite, kLeft, 1);
    PhoneCanvas::Ellipsize(sites[i].title.empty() ? sites[i].name : sites[i].title, 292, title, cut);
    PhoneCanvas::Text(14, y + 7, cut, title);
    PhoneCanvas::Text(14, y + 29, sites[i].name, Style(13, theme.accent, kLeft, 0));
    PhoneCanvas::FillRect(10, y + 51, 300, 1, theme.separator);
    // Only noted here: the page changes after the whole list and the status bar are drawn.
    if (PhoneCanvas::Clicked(row)) chosen = sites[i].indexPage;
  }
  PhoneUi::ScrollArea(64, 480, static_cast<float>(sites.size()) * 52.0f);
  PhoneCanvas::FlushText();
  PhoneUi::StatusBar();
  if (chosen >= 0) {
    Navigate(chosen);
    PhoneShell::GoToScreen(ScreenId::BrowserPage);
    return;
  }
  if (PhoneUi::NavBar("Sites", "Internet", nullptr) == -1) PhoneShell::GoToScreen(ScreenId::BrowserPage);
}

}  // namespace InternetApp

// [SECTION] The address bar

void BrowserAddress() {
  PhoneState& p = g_phone;
  const ThemeColours& theme = Shell().theme;
  PhoneCanvas::FillRect(0, 20, 320, 44, theme.panelDark);
  PhoneCanvas::FillRect(0, 62, 320, 2, 0xFF000000);
  // The current page's address, made again only when the page changes: kept for the run, so
  // that the bar's frames allocate nothing.
  static std::string address;
  static std::string cut;
  // The starting value -2 differs even from page -1, so the first frame always makes the address.
  if (InternetApp::g_addressOf != g_browser.pageIndex) {
    address = InternetApp::PageAddress(g_browser.pageIndex);
    InternetApp::g_addressOf = g_browser.pageIndex;
  }
  if (g_browser.pageIndex >= 0) {
    const WebPage& page = PagePack::Page(g_browser.pageIndex);
    const TextStyle style{.size = 11, .colour = theme.grey, .align = 0, .edge = 0};
    // "Loading..." until the first tenth has arrived, then the page's title, or its address if it
    // has none.
    const std::string_view title = InternetApp::LoadProgress() <= 0.0f ? std::string_view("Loading...")
                                   : page.title.empty()                ? std::string_view(address)
                                                                       : std::string_view(page.title);
    PhoneCanvas::Ellipsize(title, 280, style, cut);
    PhoneCanvas::Text(160, 22, cut, style);
  }
  if (!g_browser.addressEditing) {
    bool tapped = false;
    PhoneUi::TextField(8, 36, 304, 24, address, "Go to this address", false, 120, false, &tapped);
    if (tapped) {
      // Typing starts from an empty field; the old address stays in the static string and can be
      // put back.
      g_browser.addressEditing = true;
      g_browser.addressText.clear();
    }
  } else {
    PhoneUi::TextField(8, 36, 304, 24, g_browser.addressText, "", true, 120, false, nullptr);
    if (p.enterPressed) {
      g_browser.addressEditing = false;
      const int32_t page = InternetApp::NormaliseAddress(g_browser.addressText);
      if (page == -1) {
        // The notice has to be built before the next line replaces the typed text with the page's
        // address.
        InternetApp::ShowNotice("Can't find the server \"" + g_browser.addressText + "\".");
        g_browser.addressText = address;
      } else {
        InternetApp::Navigate(page);
      }
    }
  }
  if (g_browser.pageIndex >= 0) {
    const float r = g_browser.loadTotal == 0 ? 1.0f : std::min(g_browser.loadElapsed / static_cast<float>(g_browser.loadTotal), 1.0f);
    // The bar goes only when the time is up and the picture is ready; a late picture holds it at
    // 98 percent.
    if (r >= 1.0f && PagePack::RequestImage(g_browser.pageIndex)) return;
    // Mostly elapsed time, with a small part from the milestones. Half the time and four tenths
    // passed give 0.425 + 0.06 = 0.485, a bar about 146 units long.
    const float v = std::clamp(0.85f * r + 0.15f * InternetApp::LoadProgress(), 0.08f, 0.98f);
    PhoneCanvas::FillRect(9.5f, 56, v * 301.0f, 2.5f, theme.accent);
  }
}

namespace Browser {

// Step with the lists the other way round from GoForward, so each undoes the other.
void GoBack() { InternetApp::Step(g_browser.backPages, g_browser.forwardPages); }

}  // namespace Browser

BrowserState g_browser;

// Clears the history, the visited pages and any load. A seed given by SeedRandom is dropped as
// well, and the address bar makes its text again.
void InternetApp::ResetState() {
  g_browser = BrowserState{};
  InternetApp::g_seeded = false;
  InternetApp::g_addressOf = -2;
}
