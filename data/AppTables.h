// The apps' fixed tables: their names, their icons, and where an app that came later goes in
// an older home screen. The settings' [Apps], [Icons] and [Labels] are made from them, and so
// are the phone's app icons in its texture dictionary (phone/kit/PhoneSprites.h). Each array
// takes its size from its rows: an app is added by adding its rows (docs/phone.md, "Adding an
// app").
#pragma once

#include <array>

// The apps in canonical order. Names match without regard to case; the canonical spelling is
// what is stored.
inline constexpr std::array KnownAppNames = std::to_array<const char*>({
    "Phone", "Text",  "Contacts", "Camera", "Photos", "Maps",  "Weather",    "Stocks",   "Internet",
    "Games", "Radio", "Clock",    "Calendar", "Calculator", "Notes", "Flashlight", "Settings"});

// The default of [Icons] <App> for each app, in the order the default file lists them: a
// sprite of the phone's dictionary (which then holds it), "hud:" and a texture of the game's
// models\hud.txd, or a .png under the game folder.
struct AppIcon {
  const char* app;
  const char* icon;
};
inline constexpr std::array BuiltInIcons = std::to_array<AppIcon>({
    {"Phone", "app_phone"},     {"Text", "app_text"},          {"Contacts", "app_contacts"},
    {"Camera", "app_photos"},   {"Photos", "hud:radar_1hourphoto"}, {"Maps", "app_maps"},
    {"Weather", "app_weather"}, {"Stocks", "app_stocks"},      {"Radio", "app_radio"},
    {"Calendar", "app_calendar"}, {"Internet", "app_internet"}, {"Games", "app_games"},
    {"Clock", "app_clock"},     {"Calculator", "app_calculator"}, {"Notes", "app_notes"},
    {"Flashlight", "app_flashlight"}, {"Settings", "hud:radar_modGarage"},
});

// Apps that later versions of the phone added, each with the app it is placed after in a
// home screen written before it existed.
struct AppInsertion {
  const char* app;
  const char* after;
};
inline constexpr std::array AppInsertionTable = std::to_array<AppInsertion>({
    {"Maps", "Photos"},
    {"Weather", "Maps"},
    {"Stocks", "Weather"},
    {"Radio", "Games"},
    {"Calendar", "Clock"},
    {"Flashlight", "Notes"},
});
