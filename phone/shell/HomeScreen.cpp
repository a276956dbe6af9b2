// Index
//   [SECTION] The catalogue
//   [SECTION] The layout
//   [SECTION] Icons
//   [SECTION] The screen
#include "phone/shell/HomeScreen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "data/MessageIndex.h"
#include "data/PhoneStore.h"
#include "data/ToneSynth.h"
#include "host/InputCapture.h"
#include "host/Log.h"
#include "host/Platform.h"
#include "phone/kit/Palette.h"
#include "phone/kit/PhoneCanvas.h"
#include "phone/kit/PhoneUi.h"
#include "phone/shell/PhoneApps.h"
#include "phone/shell/PhoneShell.h"
#include "phone/shell/ShellGlobals.h"

namespace {

using Palette::kWhite;
using Palette::kBlack;
constexpr uint8_t kCentre = 0;
constexpr const char* kGridKey = "home.grid";
constexpr const char* kDockKey = "home.dock";

TextStyle Label(float size, uint32_t colour) {
  return TextStyle{.size = size, .colour = colour, .align = kCentre, .edge = 1};
}

// The app's label under its icon, cut to the cell.
void Caption(const AppEntry& app, float centreX, float y) {
  static std::string label;  // the game copies a text when it is queued: one buffer serves every icon
  const TextStyle style = Label(12, kWhite);
  PhoneCanvas::Ellipsize(app.label, 78, style, label);
  PhoneCanvas::Text(centreX, y, label, style);
}

}  // namespace

// [SECTION] The catalogue

ScreenId AppCatalogue(std::string_view app) {
  for (const HomeCatalogueRow& row : HomeCatalogue) {
    if (app == row.app) return row.screen;
  }
  return ScreenId::Home;
}

// [SECTION] The layout

namespace {

bool Holds(const HomeList& list, const AppEntry* app) { return std::find(list.begin(), list.end(), app) != list.end(); }

const AppEntry* FindByName(const HomeList& list, std::string_view name) {
  for (const AppEntry* app : list) {
    if (app->name == name) return app;
  }
  return nullptr;
}

// Every app the home screen may show: the dock's entries, then the order's not among them.
const HomeList& KnownApps() {
  static HomeList known;
  known.clear();
  const PhoneSettings& settings = PhoneSettings::Get();
  for (const AppEntry& app : settings.dock) {
    if (!FindByName(known, app.name)) known.push_back(&app);
  }
  for (const AppEntry& app : settings.apps) {
    if (!FindByName(known, app.name)) known.push_back(&app);
  }
  return known;
}

std::string_view StoredText(const StoreValues& values, const char* key) {
  const auto found = values.find(key);
  return found == values.end() ? std::string_view() : std::string_view(found->second);
}

}  // namespace

void HomeLayoutParse(std::string_view text, const HomeList& known, const HomeList& placed, HomeList& list,
                     size_t maximum) {
  while (true) {
    const size_t comma = text.find(',');
    const std::string_view piece = text.substr(0, comma);
    const AppEntry* app = FindByName(known, piece);
    if (app && list.size() < maximum && !Holds(list, app) && !Holds(placed, app)) list.push_back(app);
    if (comma == std::string_view::npos) return;
    text.remove_prefix(comma + 1);
  }
}

std::string HomeLayoutJoin(const HomeList& list) {
  std::string text;
  for (const AppEntry* app : list) {
    if (!text.empty()) text += ',';
    text += app->name;
  }
  return text;
}

namespace HomeScreen {

void BuildLayout(HomeList& grid, HomeList& dock) {
  grid.clear();
  dock.clear();
  const HomeList& known = KnownApps();
  const StoreValues& values = PhoneStore::Get().values;
  if (values.count(kDockKey) || values.count(kGridKey)) {
    HomeLayoutParse(StoredText(values, kDockKey), known, grid, dock, kHomeDockSize);
    HomeLayoutParse(StoredText(values, kGridKey), known, dock, grid, kHomeGridSize);
  } else {
    for (const AppEntry& entry : PhoneSettings::Get().dock) {
      const AppEntry* app = FindByName(known, entry.name);
      if (dock.size() < kHomeDockSize && !Holds(dock, app)) dock.push_back(app);
    }
  }
  // Apps the settings gained since the arrangement was stored come in at the end.
  for (const AppEntry* app : known) {
    if (grid.size() < kHomeGridSize && !Holds(grid, app) && !Holds(dock, app)) grid.push_back(app);
  }
}

bool MoveApp(HomeList& grid, HomeList& dock, std::string_view name, bool toDock, size_t place) {
  HomeList* from = &grid;
  const AppEntry* app = FindByName(grid, name);
  if (!app) {
    from = &dock;
    app = FindByName(dock, name);
  }
  if (!app) return false;
  from->erase(std::find(from->begin(), from->end(), app));
  HomeList& target = toDock ? dock : grid;
  HomeList& other = toDock ? grid : dock;
  if (target.size() >= (toDock ? kHomeDockSize : kHomeGridSize)) {
    const auto bumped = target.begin() + static_cast<std::ptrdiff_t>(std::min(place, target.size() - 1));
    other.push_back(*bumped);
    target.erase(bumped);
  }
  target.insert(target.begin() + static_cast<std::ptrdiff_t>(std::min(place, target.size())), app);
  return true;
}

void SaveLayout(const HomeList& grid, const HomeList& dock) {
  StoreValues& values = PhoneStore::Get().values;
  values[kGridKey] = HomeLayoutJoin(grid);
  values[kDockKey] = HomeLayoutJoin(dock);
  PhoneStore::Save(TextsChanged::No);
}

// [SECTION] Icons

void DrawIcon(const AppEntry& app, float centreX, float top, float size, float scale, uint32_t colour) {
  const float side = size * scale;
  PhoneUi::Icon(app.icon, centreX - side / 2, top + (size - side) / 2, side, colour);
  Caption(app, centreX, top + size + 3);
}

}  // namespace HomeScreen

namespace {

using Palette::kPressedTint;

// Counted by the index of the texts as they change, not here every frame: a file may hold any
// number of texts.
int32_t UnreadTexts() { return static_cast<int32_t>(MessageIndex::Unread()); }

// The number of unread texts in a red box on the icon's top right corner.
void Badge(int32_t count, float centreX, float top, float size) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%d", static_cast<int>(count));
  const TextStyle style = Label(12, kWhite);
  const float b = std::max(PhoneCanvas::TextWidth(digits, style) + 10, 20.0f);
  const float x = centreX + size / 2 - b + 6, y = top - 6;
  PhoneCanvas::FillRect(x, y, b, 20, kBlack);
  PhoneCanvas::FillRect(x + 2, y + 2, b - 4, 16, Shell().theme.red);
  PhoneCanvas::Text(x + b / 2, y + 3, digits, style);
}

// Opens the app whose icon was clicked; the screen it opens grows out of the icon.
void OpenApp(const AppEntry& app, float centreX, float iconMiddle) {
  PhoneState& p = g_phone;
  p.iconOrigin[0] = centreX;
  p.iconOrigin[1] = iconMiddle;
  if (app.name == "Camera") {
    Apps().cameraTurnOn(false);
    return;
  }
  p.pickContact = false;
  ScreenId screen = AppCatalogue(app.name);
  if (screen == ScreenId::Keypad) screen = p.phonePage;
  if (screen == ScreenId::Contacts) p.phonePage = ScreenId::Contacts;
  PhoneShell::GoToScreen(screen);
}

}  // namespace

bool HomeIcon(const AppEntry& app, float centreX, float top, float size, bool caption) {
  const CanvasRect hit{centreX - 38, top - 4, 76, size + (caption ? 22.0f : 8.0f)};
  PhoneUi::Icon(app.icon, centreX - size / 2, top, size,
                PhoneCanvas::IsPressed(hit) ? kPressedTint : kWhite);
  if (app.name == "Text") {
    if (const int32_t unread = UnreadTexts()) Badge(unread, centreX, top, size);
  }
  if (caption) Caption(app, centreX, top + size + 3);
  if (!PhoneCanvas::Clicked(hit)) return false;
  OpenApp(app, centreX, top + size / 2);
  return true;
}

// [SECTION] The screen

namespace {

constexpr float kIconSize = 57.0f;
constexpr float kCellWidth = 80.0f;
constexpr float kRowHeight = 90.0f;
constexpr float kGridTop = 34.0f;
constexpr float kDockRest = 388.0f;
constexpr float kDockHeight = 92.0f;
constexpr float kArrivalMs = 480.0f;
constexpr float kArrivalDrop = 100.0f;     // the dock rises this far into place
constexpr float kArrivalSpread = 260.0f;   // the grid's icons fly in from this far out
constexpr uint64_t kLongPressMs = 750;
constexpr float kDraggedScale = 1.18f;
constexpr uint32_t kDraggedTint = 0xC0FFFFFF;
constexpr int kDockWiggleOffset = 20;  // the dock's icons wiggle out of step with the grid's

float GridCentreX(size_t i) { return 40 + kCellWidth * static_cast<float>(i % 4); }
float GridTop(size_t i) { return kGridTop + kRowHeight * static_cast<float>(i / 4); }

// The frame's lists, kept so that a frame allocates nothing once they have their room.
struct Frame {
  HomeList grid, dock;
};

// Where a dragged app is put: the dock's place under the pointer below the grid, else the
// grid's cell.
void Drag(Frame& f, float dockY) {
  PhoneState& p = g_phone;
  const float x = PhoneCanvas::PointerX(), y = PhoneCanvas::PointerY();
  const bool toDock = y > dockY - 16;
  size_t place;
  if (toDock) {
    place = std::min(static_cast<size_t>(std::max(x, 0.0f) / kCellWidth), kHomeDockSize - 1);
  } else {
    const int column = std::clamp(static_cast<int>(x / kCellWidth), 0, 3);
    const int row = std::clamp(static_cast<int>((y - 14) / kRowHeight), 0, 3);
    place = static_cast<size_t>(column + 4 * row);
  }
  static Frame before;
  before.grid = f.grid;
  before.dock = f.dock;
  if (!HomeScreen::MoveApp(f.grid, f.dock, p.draggedApp, toDock, place)) return;
  // The icons make room while the pointer moves; the file is written only when they do.
  if (f.grid != before.grid || f.dock != before.dock) HomeScreen::SaveLayout(f.grid, f.dock);
}

// Edit mode, the button going down on an icon: that icon is picked up.
void PickUp(const Frame& f, float dockTop, float dockCell) {
  const float x = PhoneCanvas::PointerX(), y = PhoneCanvas::PointerY();
  for (size_t i = 0; i < f.grid.size(); ++i) {
    const float top = GridTop(i);
    if (std::fabs(x - GridCentreX(i)) < 34 && y > top - 4 && y < top + 75) {
      g_phone.draggedApp = f.grid[i]->name;
      return;
    }
  }
  for (size_t i = 0; i < f.dock.size(); ++i) {
    const float centre = dockCell * static_cast<float>(i) + dockCell / 2;
    if (std::fabs(x - centre) < 34 && y > dockTop - 4 && y < dockTop + 67) {
      g_phone.draggedApp = f.dock[i]->name;
      return;
    }
  }
}

enum class Cell { Drawn, Opened, PickedUp };

// One icon of the grid or the dock: wiggling in edit mode (the dragged one is drawn at the
// pointer instead), else an icon that opens its app and, held long enough, starts editing.
Cell Icon(const AppEntry& app, float centreX, float top, int wiggle, uint64_t now, bool& pressed) {
  PhoneState& p = g_phone;
  if (p.homeEdit) {
    if (app.name == p.draggedApp) return Cell::Drawn;
    // In double: the tick count is far beyond what a float keeps to the millisecond.
    const double phase = 1.7 * wiggle + 0.018 * static_cast<double>(now);
    HomeScreen::DrawIcon(app, centreX + static_cast<float>(1.3 * std::sin(phase)),
                         top + static_cast<float>(std::cos(1.13 * phase)), kIconSize, 1, kWhite);
    return Cell::Drawn;
  }
  if (PhoneSettings::Get().arrangeIcons && PhoneCanvas::IsPressed({centreX - 38, top - 4, 76, 79})) {
    pressed = true;
    if (p.pressedApp != app.name) {
      p.pressedApp = app.name;
      p.pressedAppTick = now;
    } else if (now - p.pressedAppTick > kLongPressMs) {
      p.homeEdit = true;
      p.draggedApp = app.name;
      p.pressedApp.clear();
      PhoneCanvas::ResetPointer();
      if (!PhoneStore::Get().silent) ToneSynth::Play(ToneSynth::kTap);
      return Cell::PickedUp;
    }
  }
  return HomeIcon(app, centreX, top, kIconSize, true) ? Cell::Opened : Cell::Drawn;
}

}  // namespace

namespace HomeScreen {

void Draw() {
  PhoneState& p = g_phone;
  const uint64_t now = Platform::TickCount64();
  PhoneUi::Wallpaper(kWhite);
  PhoneUi::StatusBar();
  static Frame f;
  BuildLayout(f.grid, f.dock);

  // Arrival after unlocking: the dock rises into place and the grid flies in.
  float s = 0;
  if (p.unlockTick) {
    const float t = std::clamp(static_cast<float>(now - p.unlockTick) / kArrivalMs, 0.0f, 1.0f);
    s = (1 - t) * (1 - t) * (1 - t);
  }
  const float dockY = kDockRest + kArrivalDrop * s;
  const size_t cells = p.homeEdit ? kHomeDockSize : std::max<size_t>(f.dock.size(), 1);
  const float cell = PhoneCanvas::kWidth / static_cast<float>(cells);
  const float dockTop = dockY + 10;

  if (p.homeEdit && !p.draggedApp.empty()) {
    if (InputCapture::IsLeftDown()) Drag(f, dockY);
    else p.draggedApp.clear();
  } else if (p.homeEdit && InputCapture::WasLeftClicked()) {
    PickUp(f, dockTop, cell);
  }

  bool pressed = false;
  for (size_t i = 0; i < f.grid.size(); ++i) {
    float x = GridCentreX(i), top = GridTop(i);
    if (s > 0) {
      const float vx = x - 160, vy = top + kIconSize / 2 - 240;
      const float length = std::max(std::sqrt(vx * vx + vy * vy), 1.0f);
      x += vx / length * kArrivalSpread * s;
      top += vy / length * kArrivalSpread * s;
    }
    if (Icon(*f.grid[i], x, top, static_cast<int>(i), now, pressed) == Cell::Opened) return;
  }

  PhoneCanvas::GradientRect(0, dockY, PhoneCanvas::kWidth, kDockHeight, 0x90606670, 0xC8202226);
  PhoneCanvas::FillRect(0, dockY, PhoneCanvas::kWidth, 2, 0xA0C8CCD4);
  for (size_t i = 0; i < f.dock.size(); ++i) {
    const float x = cell * static_cast<float>(i) + cell / 2;
    if (Icon(*f.dock[i], x, dockTop, static_cast<int>(i) + kDockWiggleOffset, now, pressed) == Cell::Opened) return;
  }
  if (!pressed) p.pressedApp.clear();

  if (p.homeEdit) {
    const AppEntry* dragged = nullptr;
    for (const HomeList* list : {&f.grid, &f.dock}) {
      for (const AppEntry* app : *list) {
        if (app->name == p.draggedApp) dragged = app;
      }
    }
    if (dragged) {
      DrawIcon(*dragged, PhoneCanvas::PointerX(), PhoneCanvas::PointerY() - kIconSize / 2, kIconSize, kDraggedScale,
               kDraggedTint);
    }
    PhoneCanvas::Text(160, dockY - 22, "Press the home button when done", Label(12, kWhite));
  }
}

void EndEdit() {
  PhoneState& p = g_phone;
  if (!p.homeEdit) return;
  p.homeEdit = false;
  p.draggedApp.clear();
  Log::Print("phone: home screen arranged");
}

}  // namespace HomeScreen
