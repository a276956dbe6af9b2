#include "plugin/ShownOnScreen.h"

#include <cstdio>
#include <cstring>

#include "games/Game.h"
#include "phone/apps/CallsApp.h"
#include "phone/apps/ClockApp.h"
#include "phone/shell/PhoneState.h"
#include "phone/shell/ScreenPainter.h"
#include "trainer/TrainerWindow.h"
#include "trainer/menu/TrainerMenu.h"

namespace ShownOnScreen {

const char* Name() {
  // The runner asks every frame: the name is written into storage of its own, never made.
  static char name[128];
  const char* phone = PhoneHud::ShownScreen();
  const char* detail = "";
  if (std::strcmp(phone, "MiniGame") == 0 && g_phone.overlayEntry) detail = g_phone.overlayEntry->shortName;
  else if (std::strcmp(phone, "InCall") == 0) detail = CallStateName(g_calls.callState);
  else if (std::strcmp(phone, "Ringing") == 0) detail = g_clock.ringTitle.c_str();
  const bool menu = TrainerMenu::IsOpen();
  std::snprintf(name, sizeof name, "%s%s%s%s%s", phone, *detail ? " " : "", detail, menu ? " TrainerMenu " : "",
                menu ? TrainerWindow::TabAt(TrainerWindow::SelectedTab()).label : "");
  return name;
}

}  // namespace ShownOnScreen
