#include "radar3d/DeviceSteps.h"

#include "host/DeviceHooks.h"

namespace radar3d {

bool RegisterDeviceSteps() {
  if (DeviceHooks::CurrentStatus() == DeviceHooks::Status::Refused) return false;
  return DeviceHooks::Add(DeviceHooks::Moment::Present, PresentStep) &&
         DeviceHooks::Add(DeviceHooks::Moment::Lost, LostStep);
}

void PresentStep(HostWord) {}

void LostStep(HostWord) {}

}  // namespace radar3d
