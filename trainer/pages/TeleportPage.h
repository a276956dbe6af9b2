// The menu's "Teleport" tab: travel destinations and the way back.
#pragma once

namespace TeleportPage {

void Draw();

}  // namespace TeleportPage
