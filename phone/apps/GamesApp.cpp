#include "phone/apps/GamesApp.h"

#include <memory>

#include "host/Log.h"
#include "phone/shell/PhoneShell.h"
#include "phone/shell/ShellGlobals.h"

namespace GamesApp {

bool Launch(const games::GameEntry& entry) {
  std::unique_ptr<games::Game> game = entry.factory ? entry.factory() : nullptr;
  if (!game) {
    Log::Print("phone: %s cannot be played on this phone yet", entry.title);
    return false;
  }
  PhoneShell::EndGame();
  g_phone.overlay = game.release();
  g_phone.overlayLastTick = 0;
  Log::Print("phone: playing %s", entry.title);
  return true;
}

}  // namespace GamesApp
