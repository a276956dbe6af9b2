// The home screen: the apps as a grid of up to 16 icons in four columns and a dock of up to
// 4 along the bottom. A tap opens an app; a long press (with [Features] ArrangeIcons on)
// starts the edit mode, in which the icons wiggle and the one held is dragged between places.
// The arrangement lives in the store's values "home.grid" and "home.dock" (the apps' names
// joined by ","); the lists are built again every frame from them and from [Apps] Order and
// Dock, so a damaged or outdated arrangement repairs itself.
//
// Game's main thread only, drawn by the screen router. Once warm a frame allocates nothing;
// the data file is written only when the arrangement changes.
//
// Index
//   [SECTION] The layout
//   [SECTION] The screen
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "data/PhoneSettings.h"
#include "phone/shell/PhoneState.h"

// [SECTION] The layout
// The apps in their places; the entries are the settings', which live for the run.
using HomeList = std::vector<const AppEntry*>;

constexpr size_t kHomeGridSize = 16;
constexpr size_t kHomeDockSize = 4;

// The screen each app of the settings' KnownAppNames opens: Phone's keypad (the caller puts
// the Phone app's last page in its place), Camera's home (the camera starts instead).
struct HomeCatalogueRow {
  const char* app;
  ScreenId screen;
};
inline constexpr HomeCatalogueRow HomeCatalogue[] = {
    {"Phone", ScreenId::Keypad},      {"Text", ScreenId::Messages},      {"Contacts", ScreenId::Contacts},
    {"Camera", ScreenId::Home},       {"Photos", ScreenId::Albums},      {"Internet", ScreenId::BrowserPage},
    {"Maps", ScreenId::Maps},         {"Radio", ScreenId::Radio},        {"Flashlight", ScreenId::Flashlight},
    {"Games", ScreenId::Games},       {"Clock", ScreenId::WorldClock},   {"Calculator", ScreenId::Calculator},
    {"Notes", ScreenId::Notes},       {"Settings", ScreenId::Settings},  {"Weather", ScreenId::Weather},
    {"Stocks", ScreenId::Stocks},     {"Calendar", ScreenId::Calendar},
};
// The catalogue's screen of an app, home for a name it does not know.
ScreenId AppCatalogue(std::string_view app);

// Appends to list the apps of known named in text (names joined by ","), in the order named,
// while the list holds fewer than maximum: a piece that names no known app exactly, or an
// app already placed (in list or in placed), is skipped.
void HomeLayoutParse(std::string_view text, const HomeList& known, const HomeList& placed, HomeList& list,
                     size_t maximum);
// The apps' names joined by ",".
std::string HomeLayoutJoin(const HomeList& list);

namespace HomeScreen {

// The grid and the dock from the stored arrangement, or from [Apps] Dock when none is
// stored; every known app left over is appended to the grid while it has room.
void BuildLayout(HomeList& grid, HomeList& dock);
// Takes app out of its list and puts it at place in the dock (toDock) or the grid; a target
// list that is full gives the app at that place to the end of the other list. False when
// app is in neither list.
bool MoveApp(HomeList& grid, HomeList& dock, std::string_view app, bool toDock, size_t place);
// Stores the arrangement and saves the data file.
void SaveLayout(const HomeList& grid, const HomeList& dock);

// [SECTION] The screen
// Draws and runs the home screen for this frame.
void Draw();
// An icon that takes no input: the app's icon scaled about its cell's centre and tinted,
// with its label.
void DrawIcon(const AppEntry& app, float centreX, float top, float size, float scale, uint32_t colour);
// Ends the edit mode when it is on (the arrangement was saved as it changed); otherwise
// nothing. The home button and Escape call it.
void EndEdit();

}  // namespace HomeScreen

// An icon that opens its app when clicked: the icon (darkened while pressed), the unread
// texts' badge on the Text app, the label when caption is set. True when it was clicked.
bool HomeIcon(const AppEntry& app, float centreX, float top, float size, bool caption);
