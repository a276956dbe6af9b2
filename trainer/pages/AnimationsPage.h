// The menu's "Animations" tab: the animation catalogue and its playback panel.
#pragma once

namespace AnimationsPage {

void Draw();

}  // namespace AnimationsPage
