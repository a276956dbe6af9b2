/*
 * Draws the game table as a grid of tappable icons and hands a tapped game to the phone's shared
 * state. Launcher finds the tapped cell and Launch builds the game, ends the running one and
 * stores the new one in g_phone. Cut names stay in one string per table row until Reset.
 */
#include "phone/apps/GamesApp.h"

#include <memory>
#include <string>

#include "host/Log.h"
#include "phone/kit/Palette.h"
#include "phone/kit/PhoneCanvas.h"
#include "phone/kit/PhoneUi.h"
#include "phone/shell/PhoneShell.h"
#include "phone/shell/ShellGlobals.h"

namespace GamesApp {

bool Launch(const games::GameEntry& entry) {
  // Made before the old game is ended, so a failure leaves that one running.
  std::unique_ptr<games::Game> game = entry.factory ? entry.factory() : nullptr;
  if (!game) {
    Log::Print("phone: %s cannot be played on this phone yet", entry.title);
    return false;
  }
  PhoneShell::EndGame();
  // The phone's raw pointer now owns the game; EndGame must have dealt with the previous one
  // first.
  g_phone.overlay = game.release();
  g_phone.overlayEntry = &entry;
  g_phone.overlayLastTick = 0;
  Log::Print("phone: playing %s", entry.title);
  return true;
}

namespace {

using Palette::kWhite;
constexpr float kIcon = 57.0f;
constexpr float kNameRoom = 78.0f;

// The short names cut to their cells, kept with their room so a frame allocates nothing.
std::string g_names[games::GameTable.size()];

}  // namespace

void Launcher() {
  PhoneUi::Wallpaper(0xFF6E6E6E);
  PhoneCanvas::FillRect(0, 0, 320, 480, 0x96000000);
  const TextStyle nameStyle{.size = 12, .colour = kWhite, .align = 0, .edge = 1};
  for (size_t i = 0; i < games::GameTable.size(); ++i) {
    const games::GameEntry& entry = games::GameTable[i];
    // Entry 5 is column 1 of row 1: centre 120, top 170.
    const float cx = static_cast<float>(i % 4) * 80 + 40;
    const float cy = static_cast<float>(i / 4) * 90 + 80;
    const CanvasRect cell{cx - 38, cy - 4, 76, 79};
    PhoneUi::Icon(entry.icon, cx - kIcon / 2, cy, kIcon, PhoneCanvas::IsPressed(cell) ? 0xFF909090 : kWhite);
    PhoneCanvas::Ellipsize(entry.shortName, kNameRoom, nameStyle, g_names[i]);
    PhoneCanvas::Text(cx, cy + 60, g_names[i], nameStyle);
    // The other cells are still drawn this frame; the router shows the game from the next.
    if (PhoneCanvas::Clicked(cell)) Launch(entry);
  }
  PhoneCanvas::FlushText();
  PhoneUi::StatusBar();
  PhoneUi::NavBar("Games", nullptr, nullptr);
}

void Reset() {
  for (std::string& name : g_names) name = {};
}

// The row is not checked; it must lie within the table.
const std::string& CutName(size_t row) { return g_names[row]; }

}  // namespace GamesApp
