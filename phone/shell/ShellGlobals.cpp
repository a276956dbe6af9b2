#include "phone/shell/ShellGlobals.h"

#include "data/PhoneSettings.h"

ThemeColours ThemeFrom(const PhoneSettings& s) {
  return {s.accent, s.accentBar, s.grey,    s.dimGrey, s.panel, s.panelDark,
          s.separator, s.band,   s.bandTop, s.green,   s.red};
}

namespace {

// Built from a default record of its own, not from the settings' global: the order in
// which globals of different files are built is not defined.
ShellGlobals* MakeShell() {
  static ShellGlobals shell;
  const PhoneSettings defaults;
  shell.phoneKey = defaults.key;
  shell.phoneHeight = defaults.height;
  shell.phoneOnRight = defaults.rightSide;
  shell.theme = ThemeFrom(defaults);
  return &shell;
}

ShellGlobals* const g_shell = MakeShell();

}  // namespace

ShellGlobals& Shell() { return *g_shell; }
