// The machine's power status the status bar's battery is drawn from: each field as the
// system reports it.
#include <gtest/gtest.h>
#include <windows.h>

#include "host/Platform.h"

namespace {

TEST(PowerStatusOnWindows, HandsOverTheSystemsFieldsAsTheyAre) {
  SYSTEM_POWER_STATUS system{};
  ASSERT_TRUE(GetSystemPowerStatus(&system));
  Platform::PowerStatus status;
  ASSERT_TRUE(Platform::ReadPowerStatus(status));
  EXPECT_EQ(status.acLineStatus, system.ACLineStatus);
  EXPECT_EQ(status.batteryFlag, system.BatteryFlag);
  EXPECT_EQ(status.batteryLifePercent, system.BatteryLifePercent);
}

}  // namespace
