// The menu's icons: the weapon icons and the tab icons.
#pragma once

namespace TrainerIcons {

// Loads them once, from the tick while the menu is open.
void Load();

}  // namespace TrainerIcons
