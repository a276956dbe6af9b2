// The native build of the plug-in is a shared library that the runner maps into the
// simulated game's process, as the ASI loader maps the DLL: static construction happens at
// load, then the runner calls this entry where the game would call DllMain.
//
// The runner names what the game's screen shows at each picture a session takes (the phone's
// screen, the game or the call's stage, the trainer's menu), and fails the session when it is
// not what the script names (docs/sessions.md).
//
// The runner's sessions also start mini-games as a tap on the Games screen does, by a row's
// title or short name (any case): the four games of the table, and the test game that only
// this build carries.
#include "games/Game.h"
#include "games/TestGame.h"
#include "host/Text.h"
#include "phone/apps/GamesApp.h"
#include "plugin/ShownOnScreen.h"
#include "plugin/Startup.h"

extern "C" __attribute__((visibility("default"))) void OstrelleProcessAttach() { ProcessAttach(); }

// False when no row has that name or its game would not start.
extern "C" __attribute__((visibility("default"))) bool OstrelleLaunchGame(const char* name) {
  const auto named = [name](const games::GameEntry& entry) {
    return Text::EqualsNoCase(name, entry.title) || Text::EqualsNoCase(name, entry.shortName);
  };
  for (const games::GameEntry& entry : games::GameTable) {
    if (named(entry)) return GamesApp::Launch(entry);
  }
  return named(games::kTestGameEntry) && GamesApp::Launch(games::kTestGameEntry);
}

// ShownOnScreen::Name, for the game's main thread between two frames.
extern "C" __attribute__((visibility("default"))) const char* OstrelleShownScreen() { return ShownOnScreen::Name(); }
