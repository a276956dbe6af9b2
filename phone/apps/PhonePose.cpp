#include "phone/apps/PhonePose.h"

namespace PhonePose {

PoseRecord& Pose() {
  static PoseRecord pose;
  return pose;
}

// Waiting for the phone pose's and the hand-held phone's own issues: CJ acts out nothing
// with the phone yet, and no game provides a phone weapon to this.
void Update() {}

bool PedStateBusy(HostAddr) { return false; }

}  // namespace PhonePose
