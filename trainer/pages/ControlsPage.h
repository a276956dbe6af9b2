// The menu's "Controls" tab: a searchable table of every action with its key binding, the
// window that waits for a key to bind, and the right-click popup every checkbox and button
// of the menu offers when its caption is an action label.
#pragma once

namespace ControlsPage {

void Draw();
// The window that waits for a key to bind, drawn after the menu window, outside it; nothing
// unless a capture is under way.
void DrawBindPopup();

}  // namespace ControlsPage

// The widget kit's item hook (installed when the action table is built): called with the
// caption of each checkbox and button just drawn, it offers "Bind key" and "Unbind" on a
// right click when the caption is an action label.
void ActionContextMenu(const char* label);
