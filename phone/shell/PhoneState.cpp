#include "phone/shell/PhoneState.h"

#include "games/Game.h"

PhoneState::~PhoneState() { delete overlay; }

PhoneState g_phone;
