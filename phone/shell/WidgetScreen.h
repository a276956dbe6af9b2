// A screen built from the widget kit, shown on the phone until its own screens are painted
// there: a navigation bar, a tab bar, a kinetic list of fifty rows of every kind (settings
// rows, icon rows, a choice, plain two-line rows) with a paragraph, a text field, buttons,
// icons from each of their sources and a sweeping caption, the status bar over it all, and a
// toast and an alert box the buttons bring up. It is what the pictures of the widget kit
// show and what its benchmark draws.
#pragma once

namespace WidgetScreen {

// The rows of the list, of every kind together.
constexpr int kRows = 50;

void Draw();

}  // namespace WidgetScreen
