#include "phone/shell/PhoneState.h"

#include <new>

#include "games/Game.h"

PhoneState::~PhoneState() { delete overlay; }

PhoneState g_phone;

void ResetPhone() {
  // The record owns its mini-game, so it is rebuilt in place rather than assigned.
  g_phone.~PhoneState();
  new (&g_phone) PhoneState();
}
