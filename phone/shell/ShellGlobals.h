// The phone shell's module-level values that start-up fills from the settings before any
// hook exists, and the open request that another module may post from any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

struct PhoneSettings;

// The [Look] colours every screen draws with (Text and Ink stay in the settings).
struct ThemeColours {
  uint32_t accent, accentBar, grey, dimGrey, panel, panelDark, separator, band, bandTop, green, red;
};

ThemeColours ThemeFrom(const PhoneSettings& settings);

struct ShellGlobals {
  int32_t phoneKey;      // a virtual-key code, 0 for none
  float phoneHeight;     // share of the screen height
  bool phoneOnRight;
  ThemeColours theme;
  std::string gameFolder;  // the game executable's folder, ending in a backslash

  // Posted by OstrellePhoneOpen on any thread, taken by the frame update on the game's:
  // the tick is stored first, then the flag by an atomic exchange.
  std::atomic<uint32_t> openRequested{0};
  std::atomic<uint64_t> openRequestTick{0};
};

// The one instance; until start-up writes it, it holds the settings' defaults.
ShellGlobals& Shell();

// The game folder, set once at start-up and read-only afterwards.
inline const std::string& GameFolder() { return Shell().gameFolder; }

// Exported: another module asks the phone to come out. Any thread.
extern "C" void OstrellePhoneOpen();
