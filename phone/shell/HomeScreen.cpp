#include "phone/shell/HomeScreen.h"

#include "host/Log.h"
#include "phone/shell/PhoneState.h"

namespace HomeScreen {

void EndEdit() {
  PhoneState& p = g_phone;
  if (!p.homeEdit) return;
  p.homeEdit = false;
  p.draggedApp.clear();
  Log::Print("phone: home screen arranged");
}

}  // namespace HomeScreen
