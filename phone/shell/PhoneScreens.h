// The screens the router draws: one draw function for each ScreenId, and the two views that
// are no screens (the call and the ringing alarm or timer). A screen that has not been built
// yet is drawn by a plain placeholder that names it and goes back home, so the phone can be
// walked through before its apps exist.
//
// The screens are the apps' registration's (PhoneApps, filled by the root). Tests put screens
// of their own in with Set and take them out again with Reset. Game's main thread only.
#pragma once

#include "phone/shell/PhoneApps.h"

namespace PhoneScreens {

// The screen's name as the phone shows it ("Home", "World Clock"); "" outside 0 to
// kScreenCount - 1.
const char* Name(ScreenId screen);
// The function that draws the screen; null outside 0 to kScreenCount - 1.
ScreenFunction Find(ScreenId screen);
// What the router draws while a call is in progress, and while the alarm or timer rings.
ScreenFunction InCall();
ScreenFunction Ringing();

// A screen of a test in place of the table's; null puts the table's back. Ignored outside 0
// to 38.
void Set(ScreenId screen, ScreenFunction draw);
void SetInCall(ScreenFunction draw);
void SetRinging(ScreenFunction draw);
// Every screen as the table has it.
void Reset();

}  // namespace PhoneScreens
