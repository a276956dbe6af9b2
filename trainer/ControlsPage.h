// The menu's "Controls" tab: the actions' key bindings.
#pragma once

namespace ControlsPage {

void Draw();
// The window that waits for a key to bind, drawn after the menu window, outside it.
void DrawBindPopup();

}  // namespace ControlsPage
