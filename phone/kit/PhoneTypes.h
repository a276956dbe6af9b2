// The types the phone's state shares with the kit: the screens the router switches between,
// which the widgets key their scroll by, and the text field that has the keyboard, which a
// focused text field registers.
#pragma once

#include <cstdint>
#include <iterator>
#include <string>

// The router's switch. LockAlt draws and behaves exactly like Lock (nothing sets it);
// values outside the enum's (below 0, past the last) draw nothing and fail nothing. The
// in-call and ringing views are no screens: the router picks them from the call and the
// alarm whatever the screen is.
enum class ScreenId : int32_t {
  LockAlt = 0,
  Lock = 1,
  Home = 2,
  Keypad = 3,
  Recents = 4,
  Contacts = 5,
  ContactCard = 6,
  ContactEditor = 7,
  ContactPicture = 8,
  Messages = 9,
  Conversation = 10,
  NewMessage = 11,
  Albums = 12,
  SetWallpaper = 13,
  CameraRoll = 14,
  PhotoViewer = 15,
  Camera = 16,
  Maps = 17,
  WorldClock = 18,
  Alarm = 19,
  Stopwatch = 20,
  Timer = 21,
  Games = 22,
  BrowserPage = 23,
  BrowserSites = 24,
  Calculator = 25,
  Notes = 26,
  NoteEditor = 27,
  Weather = 28,
  Stocks = 29,
  Radio = 30,
  Calendar = 31,
  CalendarEvent = 32,
  Flashlight = 33,
  Settings = 34,
  About = 35,
  Sounds = 36,
  SaveGame = 37,
  Trainer = 38,
};

// The enum's own names, in its order: how a session's script and a test name a screen
// (PhoneHud::ShownScreen). A screen added to the enum adds its name here; PhoneScreens.cpp
// holds the names to one per screen of the router's table.
inline constexpr const char* kScreenIdNames[] = {
    "LockAlt", "Lock", "Home", "Keypad", "Recents", "Contacts", "ContactCard", "ContactEditor",
    "ContactPicture", "Messages", "Conversation", "NewMessage", "Albums", "SetWallpaper", "CameraRoll",
    "PhotoViewer", "Camera", "Maps", "WorldClock", "Alarm", "Stopwatch", "Timer", "Games", "BrowserPage",
    "BrowserSites", "Calculator", "Notes", "NoteEditor", "Weather", "Stocks", "Radio", "Calendar",
    "CalendarEvent", "Flashlight", "Settings", "About", "Sounds", "SaveGame", "Trainer",
};

// The enum's name of the screen; "" for a value outside it.
inline const char* ScreenIdName(ScreenId screen) {
  const auto i = static_cast<int32_t>(screen);
  return i >= 0 && i < static_cast<int32_t>(std::size(kScreenIdNames)) ? kScreenIdNames[i] : "";
}

// Lock and LockAlt are one screen everywhere.
inline bool IsLockScreen(ScreenId screen) { return screen == ScreenId::Lock || screen == ScreenId::LockAlt; }

// A text field that takes typed keys while it is drawn; a screen registers it each frame.
struct KeyboardTarget {
  bool operator==(const KeyboardTarget&) const = default;
  std::string* text = nullptr;  // null: no field has the keyboard
  int32_t maxLength = 0;
  bool digitsOnly = false;
};
