#include "radar3d/CaptureState.h"

namespace radar3d {

CaptureState& CaptureState::Get() {
  // Never destroyed: its texture lives on the game's device, which may be gone before our
  // globals at the game's exit (see IsolatedRenderer).
  static CaptureState& state = *new CaptureState;
  return state;
}

void ClearCaptureValid() { CaptureState::Get().valid = false; }

}  // namespace radar3d
