/*
 * Puts the panel's HUD-unit settings onto the real screen and borrows the picture and the route
 * distance from a radar plug-in that is already loaded. LuaLayout and LuaDraw are the entry points
 * for Lua, and both go through MayShow, which ends in RadarRect and so in the enable flag. LuaDraw
 * then calls the plug-in's background export and adds the text label only when that call reports
 * success. The flag and the two remembered export look-ups sit in one shared state, read and
 * written without a lock.
 */
#include "radar3d/RadarOverlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "host/Draw2D.h"
#include "host/ExecutableCheck.h"
#include "host/GameState.h"
#include "host/HostMemory.h"
#include "host/Platform.h"

namespace RadarOverlay {
namespace {

// Tried in this order: the first module found loaded is the one asked, and the second name is not
// tried after it even when the export is absent.
constexpr const char* kRadarModules[2] = {"ostrelle-radar.asi", "holtmere-radar3d.asi"};
constexpr float kMetresPerMile = 1609.344f;
constexpr float kFeetPerMetre = 3.28084f;
constexpr float kLabelScale = 0.62f;
constexpr float kLabelWidthShare = 0.3f;   // of the scale, across
constexpr float kLabelHeightShare = 0.62f; // of the scale, down
constexpr float kLabelRight = 5.0f;        // HUD units from the panel's left edge
constexpr float kLabelDown = 4.0f;         // HUD units below its top edge

using DrawBackgroundFn = int32_t(OSTRELLE_CDECL*)();
using RemainingFn = float(OSTRELLE_CDECL*)();

// The flag is separate from the pointer so that a failed search is remembered too: looked with a
// null function means there is nothing to call.
struct Lookup {
  bool looked = false;
  void* function = nullptr;
};

struct OverlayState {
  bool enabled = false;
  Lookup background, remaining;
};

OverlayState g_state;

// The radar plug-in's export, found once: a plug-in loaded after the first call is never
// seen, as the overlay never loads one itself.
void* Find(Lookup& lookup, const char* name) {
  if (lookup.looked) return lookup.function;
  // Set before the search, so a miss also ends the searching and later frames pay only for this
  // test.
  lookup.looked = true;
  for (const char* module : kRadarModules) {
    if (!Platform::IsModuleLoaded(module)) continue;
    lookup.function = Platform::FindModuleExport(module, name);
    break;
  }
  return lookup.function;
}

}  // namespace

void SetEnabled(bool enabled) { g_state.enabled = enabled; }
bool Enabled() { return g_state.enabled; }

// Margins count from the left and bottom edges, so the vertical values are subtracted from the
// screen height. On a screen twice the HUD space each way, Left 8 and Width 106 give 16 to 228
// across; BottomMargin 9 and Height 82 put the bottom edge 18 pixels and the top edge 182 pixels
// above the screen's bottom.
bool RectFor(int32_t w, int32_t h, const RadarSettings& settings, ScreenRect& out) {
  if (w <= 0 || h <= 0) return false;
  const float sx = static_cast<float>(w) / Host::kHudSpace.width;
  const float sy = static_cast<float>(h) / Host::kHudSpace.height;
  const float screenHeight = static_cast<float>(h);
  ScreenRect r;
  r.left = std::max(0, static_cast<int32_t>(sx * settings.Left));
  r.right = std::min(w, static_cast<int32_t>(sx * settings.Width + sx * settings.Left));
  r.bottom = std::min(h, static_cast<int32_t>(screenHeight - sy * settings.BottomMargin));
  r.top = std::max(0, static_cast<int32_t>(screenHeight - sy * settings.BottomMargin - sy * settings.Height));
  // Clamping can turn a panel lying wholly off the screen inside out. It is refused here, before
  // out is written, so the caller's rectangle stays as it was.
  if (r.right <= r.left || r.bottom <= r.top) return false;
  out = r;
  return true;
}

bool RadarRect(ScreenRect& out) {
  if (!g_state.enabled) return false;
  const Host::ScreenDims screen = Host::ScreenSize();
  // The settings are fetched anew on each call, so an edit of the ini moves the panel while the
  // game runs.
  return RectFor(static_cast<int32_t>(screen.width), static_cast<int32_t>(screen.height), RadarConfig::Current(), out);
}

bool FormatDistance(float r, uint8_t units, char (&out)[32]) {
  out[0] = '\0';
  // Written as a negation so that NaN, which fails every comparison, is refused together with
  // negative distances.
  if (!(r >= 0)) return false;
  if (units != 0) {
    if (r >= 1000) {
      std::snprintf(out, sizeof out, "%.2f km", static_cast<double>(r / 1000));
    } else {
      std::snprintf(out, sizeof out, "%.0f m", static_cast<double>(r));
    }
  } else {
    // Feet give way to miles at a tenth of a mile, about 161 metres: 160 prints as "525 ft", 805
    // as "0.50 mi".
    const float miles = r / kMetresPerMile;
    if (miles >= 0.1f) {
      std::snprintf(out, sizeof out, "%.2f mi", static_cast<double>(miles));
    } else {
      std::snprintf(out, sizeof out, "%.0f ft", static_cast<double>(r * kFeetPerMetre));
    }
  }
  return true;
}

bool DrawBackground() {
  if (!g_state.enabled) return false;
  const auto draw = reinterpret_cast<DrawBackgroundFn>(Find(g_state.background, "HoltmereRadar3DDrawBackground"));
  // A missing export and a plug-in that answers 0 look the same to the caller.
  return draw && draw() != 0;
}

void SetLabelFont(uint32_t colour, float scale) {
  const Host::ScreenDims screen = Host::ScreenSize();
  // Both text scales use the vertical ratio, so the letters keep their proportions on a wide
  // screen. A screen without height falls back to 1.
  const float s = screen.height > 0 ? screen.height / Host::kHudSpace.height : 1.0f;
  Host::FontSetStyle(1);
  Host::FontSetProportional(true);
  Host::FontSetBackground(false, false);
  Host::FontSetJustify(false);
  Host::FontSetOrientation(1);
  Host::FontSetDropShadow(1);
  Host::FontSetEdge(0);
  Host::FontSetDropColour(0xFF000000);
  Host::FontSetColour(colour);
  Host::FontSetScale(scale * kLabelWidthShare * s, scale * kLabelHeightShare * s);
  Host::FontSetWrapx(2 * screen.width);
  Host::FontSetRightWrap(0);
}

void DrawRouteLabel() {
  const auto remaining = reinterpret_cast<RemainingFn>(Find(g_state.remaining, "HoltmereRadar3DGetRouteRemaining"));
  if (!remaining) return;
  char text[32];
  const RadarSettings& settings = RadarConfig::Current();
  // Leaves before any font state is touched when there is no distance to show.
  if (!FormatDistance(remaining(), settings.Units, text)) return;
  const Host::ScreenDims screen = Host::ScreenSize();
  const float s = screen.height / Host::kHudSpace.height;
  const float x = (settings.Left + kLabelRight) * screen.width / Host::kHudSpace.width;
  // Panel top plus a small inset: with the default margin 9 and height 82 the label sits 91 - 4 =
  // 87 HUD units above the screen's bottom.
  const float y = screen.height - (settings.BottomMargin + settings.Height) * s + kLabelDown * s;
  SetLabelFont(0xFFFFFFFF, kLabelScale);
  Host::FontPrint(x, y, text);
}

namespace {

// The conditions both Lua exports share: a recognised game, no pause menu, the player in a
// vehicle (or the radar wanted on foot), and a panel on the screen.
bool MayShow(ScreenRect& rect) {
  if (!Host::CheckExecutable() || Host::IsMenuActive()) return false;
  if (!Host::PlayerInVehicle() && !RadarConfig::Current().ShowOnFoot) return false;
  return RadarRect(rect);
}

}  // namespace

bool LuaDraw() {
  ScreenRect rect;
  // The rectangle serves only as a test here. The background must come first, as the label is
  // printed over it.
  if (!MayShow(rect) || !DrawBackground()) return false;
  DrawRouteLabel();
  return true;
}

// The caller provides room for four floats: left, top, width and height in pixels. They are left
// alone when the answer is false.
bool LuaLayout(float* bounds) {
  ScreenRect rect;
  if (!bounds || !MayShow(rect)) return false;
  bounds[0] = static_cast<float>(rect.left);
  bounds[1] = static_cast<float>(rect.top);
  bounds[2] = static_cast<float>(rect.right - rect.left);
  bounds[3] = static_cast<float>(rect.bottom - rect.top);
  return true;
}

}  // namespace RadarOverlay
