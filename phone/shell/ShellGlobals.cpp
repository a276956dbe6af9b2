#include "phone/shell/ShellGlobals.h"

#include <new>

#include "data/PhoneSettings.h"
#include "host/Log.h"
#include "host/Platform.h"
#include "phone/kit/PhoneUi.h"
#include "phone/shell/PhoneApps.h"
#include "phone/shell/SignalModel.h"

ThemeColours ThemeFrom(const PhoneSettings& s) {
  return {s.accent, s.accentBar, s.grey,    s.dimGrey, s.panel, s.panelDark,
          s.separator, s.band,   s.bandTop, s.green,   s.red};
}

namespace {

// Built from a default record of its own, not from the settings' global: the order in
// which globals of different files are built is not defined.
void TakeDefaults(ShellGlobals& shell) {
  const PhoneSettings defaults;
  shell.phoneKey = defaults.key;
  shell.phoneHeight = defaults.height;
  shell.phoneOnRight = defaults.rightSide;
  shell.theme = ThemeFrom(defaults);
}

ShellGlobals* MakeShell() {
  static ShellGlobals shell;
  TakeDefaults(shell);
  return &shell;
}

ShellGlobals* const g_shell = MakeShell();

}  // namespace

ShellGlobals& Shell() { return *g_shell; }

// The widget kit's fields, where the phone's state and the shell's globals keep them: both
// live for the run at one place (a reset rebuilds them in place).
const PhoneUi::ShellView& PhoneUi::ShellState() {
  static const ShellView view{
      g_phone.scrollOffset, g_phone.scrollLimit,  g_phone.scrollVelocity, g_phone.keyboardTarget,
      g_phone.toastText,    g_phone.toastTick,    g_phone.screen,         g_phone.frameDelta,
      g_phone.frameCounter, g_phone.hudSlot,      g_shell->pictureOnly,   g_shell->theme,
      g_shell->gameFolder,  [] { return SignalModel::Bars(); }, [] { return Apps().alarmOn(); },
  };
  return view;
}

void ResetShell() {
  // The call sites and the open request are atomics: rebuilt in place, not assigned.
  g_shell->~ShellGlobals();
  new (g_shell) ShellGlobals();
  TakeDefaults(*g_shell);
}

// Only posts the request: the game's input and the phone's state belong to the game's main
// thread, which takes the request on its next frame (and after a stand-down nothing takes
// it, so nothing of the game is held).
extern "C" void OstrellePhoneOpen() {
  ShellGlobals& shell = Shell();
  shell.openRequestTick.store(Platform::TickCount64(), std::memory_order_relaxed);
  shell.openRequested.exchange(1, std::memory_order_release);
  Log::Print("phone: asked to open by another mod");
}
