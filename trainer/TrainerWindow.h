// The trainer's one menu window: a dimmed screen behind it, the slanted panel with the
// "Ostrelle Trainer" title, a drag area and a close button in the header, ten tabs down the
// left and the selected tab's page on the right under its title. It opens centred at a size
// that fits the display, is kept on screen however it is dragged, and keeps the size and
// place the player gives it for the run (there is no settings file).
//
// Threads: the game's main thread, inside the menu's ImGui frame.
#pragma once

namespace TrainerWindow {

struct Tab {
  const char* label;
  void (*page)();
};
constexpr int kTabCount = 10;
const Tab& TabAt(int index);

// Begins the window and draws its frame, the tabs and the selected tab's title (a tab
// pressed now is selected at once); closeRequest is set when the close button was pressed.
// False when the window is not visible: then nothing is to be drawn and End is not called.
bool Begin(int& selectedTab, bool& closeRequest);
// Ends the page's area and the window.
void End();

// Which tab is selected: kept for the run, also while the menu is closed.
int SelectedTab();
// Selects a tab as a click on it would (clamped to the tabs).
void SelectTab(int index);

}  // namespace TrainerWindow
