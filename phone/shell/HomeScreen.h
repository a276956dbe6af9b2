// The home screen: the apps as a grid and a dock, and the edit mode in which they are
// rearranged. Its drawing comes with the home screen itself; ending the edit mode is here
// already because the home button and Escape end it.
#pragma once

namespace HomeScreen {

// Ends the edit mode when it is on (the arrangement was saved as it changed); otherwise
// nothing.
void EndEdit();

}  // namespace HomeScreen
