#include "plugin/ShownOnScreen.h"

#include <cstdio>
#include <cstring>

#include "games/Game.h"
#include "phone/apps/CallsApp.h"
#include "phone/apps/ClockApp.h"
#include "phone/apps/DeliveryOrder.h"
#include "phone/apps/MessagesApp.h"
#include "phone/shell/PhoneState.h"
#include "phone/shell/ScreenPainter.h"
#include "trainer/TrainerWindow.h"
#include "trainer/menu/TrainerMenu.h"

namespace ShownOnScreen {
namespace {

// Whose menu a call asks CJ to choose from: the operator's of the emergency or the other
// service line (CallKind's names), or the restaurant's, by its name.
const char* MenuOwner() {
  switch (g_calls.callKind) {
    case CallKind::Emergency:
      return "Emergency";
    case CallKind::NonEmergency:
      return "NonEmergency";
    case CallKind::Restaurant:
      return DeliveryOrder::RestaurantName(g_calls.callRestaurant);
    default:
      return "";
  }
}

}  // namespace

const char* Name() {
  // The runner asks every frame: the name is written into storage of its own, never made.
  static char name[192];
  const char* phone = PhoneHud::ShownScreen();
  const char* detail = "";
  const char* owner = "";
  if (std::strcmp(phone, "MiniGame") == 0 && g_phone.overlayEntry) {
    detail = g_phone.overlayEntry->shortName;
  } else if (std::strcmp(phone, "InCall") == 0) {
    detail = CallStateName(g_calls.callState);
    if (g_calls.callState == CallState::Choose) owner = MenuOwner();
  } else if (std::strcmp(phone, "Ringing") == 0) {
    detail = g_clock.ringTitle.c_str();
  } else if (std::strcmp(phone, "Conversation") == 0) {
    detail = g_messages.conversationNumber.c_str();
  }
  const bool menu = TrainerMenu::IsOpen();
  std::snprintf(name, sizeof name, "%s%s%s%s%s%s%s", phone, *detail ? " " : "", detail, *owner ? " " : "", owner,
                menu ? " TrainerMenu " : "", menu ? TrainerWindow::TabAt(TrainerWindow::SelectedTab()).label : "");
  return name;
}

}  // namespace ShownOnScreen
