/*
 * Picks the function that draws a screen, the call or the ringing view: an override slot wins when
 * filled, otherwise the table from Apps() answers, read afresh at each lookup.
 */
#include "phone/shell/PhoneScreens.h"

#include <iterator>

#include "phone/shell/PhoneApps.h"

namespace PhoneScreens {
namespace {

static_assert(std::size(kScreenIdNames) == kScreenCount,
              "one name per screen of the table: kScreenIdNames (phone/kit/PhoneTypes.h) and kScreenCount");

// What tests put in place of the table's.
ScreenFunction g_set[kScreenCount] = {};
ScreenFunction g_inCall = nullptr;
ScreenFunction g_ringing = nullptr;

bool Valid(ScreenId screen) {
  // Signed, so a negative id fails the test below just as kScreenCount does; Name, Find and Set
  // index their arrays only after this check.
  const int32_t i = static_cast<int32_t>(screen);
  return i >= 0 && i < kScreenCount;
}

}  // namespace

// Read from the table even while an override draws the screen.
const char* Name(ScreenId screen) { return Valid(screen) ? Apps().screens[static_cast<int32_t>(screen)].name : ""; }

ScreenFunction Find(ScreenId screen) {
  if (!Valid(screen)) return nullptr;
  const int32_t i = static_cast<int32_t>(screen);
  return g_set[i] ? g_set[i] : Apps().screens[i].draw;
}

ScreenFunction InCall() { return g_inCall ? g_inCall : Apps().inCall; }
ScreenFunction Ringing() { return g_ringing ? g_ringing : Apps().ringing; }

void Set(ScreenId screen, ScreenFunction draw) {
  if (Valid(screen)) g_set[static_cast<int32_t>(screen)] = draw;
}
void SetInCall(ScreenFunction draw) { g_inCall = draw; }
void SetRinging(ScreenFunction draw) { g_ringing = draw; }

void Reset() {
  // Null marks an empty slot, so clearing is enough and the table stays untouched.
  for (ScreenFunction& draw : g_set) draw = nullptr;
  g_inCall = g_ringing = nullptr;
}

}  // namespace PhoneScreens
