// The menu's "Extras" tab: quick tools and the quick state.
#pragma once

namespace ExtrasPage {

void Draw();

}  // namespace ExtrasPage
