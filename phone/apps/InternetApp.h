// The Internet app: a browser over the page pack (PagePack). The page screen shows the
// current page's picture under an address bar, with Back, Forward, Home and Bookmarks below;
// the sites list has one row per site. Loading is simulated: with [Features] SlowPages a page
// is revealed in ten steps whose pace follows the signal, and a load without signal fails
// after ten seconds. The browser's state lives in the phone's state for the run; nothing is
// saved. Game's main thread only, from the screen router.
//
// Index
//   [SECTION] Screens
//   [SECTION] Pages and history
//   [SECTION] Seams for tests
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "phone/apps/PagePack.h"
#include "phone/shell/PhoneState.h"

// The page shown, its history, view, address field and simulated load.
struct BrowserState {
  bool operator==(const BrowserState&) const = default;
  int32_t pageIndex = -1;
  std::vector<int32_t> backPages;     // the most recent last
  std::vector<int32_t> forwardPages;  // the most recent last
  float pageScrollX = 0.0f;
  float pageScrollY = 0.0f;
  bool pageZoomed = false;
  bool addressEditing = false;
  std::string addressText;
  uint64_t lastPageTapTick = 0;
  float lastPageTapX = 0.0f;
  float lastPageTapY = 0.0f;
  uint64_t loadTotal = 0;  // the simulated load of the page, ms; 0 instant
  uint64_t loadMilestones[10] = {};
  float loadElapsed = 0.0f;
  uint64_t loadLastTick = 0;
  float loadStall = 0.0f;
  bool loadFailed = false;
  std::vector<int32_t> visitedPages;
  std::string browserNotice;
  uint64_t browserNoticeTick = 0;
};
extern BrowserState g_browser;

namespace InternetApp {

// Every value of the app back to its start, as at load.
void ResetState();

// The home site is the settings' built-in one (kBuiltInHomeSite); this one stands in when a
// pack lacks it.
constexpr const char* kFallbackHomeSite = "www.kestle.sa";

// [SECTION] Screens
void PageScreen();  // the router's BrowserPage
void SitesList();   // the router's BrowserSites
// The page area, the address bar and one toolbar button (true when tapped while enabled).
void PageView();
bool ToolbarButton(float x, float width, const char* sprite, bool enabled);

// [SECTION] Pages and history
void LoadPage(int32_t page);
void Navigate(int32_t page);
void GoForward();
// One step through the history: the last page of from is loaded, the current one goes to to.
void Step(std::vector<int32_t>& from, std::vector<int32_t>& to);
int32_t HomePage();
// "" for -1, the site for its index page, else site "/" path ".html".
std::string PageAddress(int32_t page);
// The page a typed address names; -1 when none.
int32_t NormaliseAddress(const std::string& text);
// The fraction of the load's ten steps passed, 0 to 1.
float LoadProgress();
// Canvas points per picture pixel.
float PageScale(const WebPage& page);
void ShowNotice(const std::string& text);
// Opens an address of a link out of the pack in the user's browser; only http:// and
// https:// addresses without control characters are opened, anything else is refused with a
// line. False when it was not opened.
bool OpenExternal(const std::string& address);

// [SECTION] Seams for tests
// The generator of the load times is seeded from the tick count on its first use; a test
// seeds it itself.
void SeedRandom(uint32_t seed);

}  // namespace InternetApp

// The address bar: the title line, the address field and the load's progress bar.
void BrowserAddress();

namespace Browser {
// One step back; nothing with an empty back list.
void GoBack();
}  // namespace Browser
