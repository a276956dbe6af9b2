// Auto-lock and dimming: when a phone left alone dims, locks or stays dim, and how fast the
// veil comes and goes.
#include <gtest/gtest.h>

#include "phone/shell/AutoLock.h"
#include "tests/native/TestSupport.h"

namespace {

// Feeds AutoLock::Judge a fixed clock with varying idle times, and AutoLock::EaseDim single frame
// steps. Judge's dimTarget is the level that EaseDim then moves the veil towards. A restart
// verdict means that the idle count begins again.
constexpr uint64_t kNow = 1000000;

struct Row {
  const char* name;
  uint64_t idleMs;  // since the last activity; the last activity is now - idle
  int32_t minutes;
  bool held, unlockOn;
  float dim;
  bool lock, restart;
};

class AutoLockVerdict : public ::testing::TestWithParam<Row> {};

TEST_P(AutoLockVerdict, DimsTenSecondsBeforeTheLockAndLocksOrStaysDim) {
  const Row& row = GetParam();
  // The fixed time exceeds the longest idle time, 600000, so the unsigned subtraction cannot wrap.
  const AutoLock::Verdict v = AutoLock::Judge(kNow, kNow - row.idleMs, row.minutes, row.held, row.unlockOn);
  EXPECT_EQ(v.dimTarget, row.dim);
  EXPECT_EQ(v.lock, row.lock);
  EXPECT_EQ(v.restart, row.restart);
}

// Two minutes are 120000 ms, so dimming starts past 110000. Both limits are exclusive: exactly
// 110000 stays bright and exactly 120000 does not lock yet.
INSTANTIATE_TEST_SUITE_P(
    Frames, AutoLockVerdict,
    ::testing::Values(Row{"in_use", 1000, 2, false, true, 0, false, false},
                      Row{"just_before_dimming", 110000, 2, false, true, 0, false, false},
                      Row{"dimming", 110001, 2, false, true, 1, false, false},
                      Row{"at_the_period", 120000, 2, false, true, 1, false, false},
                      Row{"past_the_period_locks", 120001, 2, false, true, 0, true, true},
                      Row{"past_the_period_stays_dim_without_unlock", 600000, 2, false, false, 1, false, false},
                      Row{"held_awake", 600000, 2, true, true, 0, false, true},
                      Row{"never", 600000, 0, false, true, 0, false, true}),
    ::testsupport::RowName<Row>);

TEST(AutoLockVerdict, NoActivitySeenYetStartsTheCountRatherThanLocking) {
  // A last activity of 0 means none was seen. Taken as a time, it would be 1000000 ms of idling,
  // far past one minute.
  const AutoLock::Verdict v = AutoLock::Judge(kNow, 0, 1, false, true);
  EXPECT_FALSE(v.lock);
  EXPECT_TRUE(v.restart);
  EXPECT_EQ(v.dimTarget, 0.0f);
}

TEST(Dimming, DarkensSlowlyBrightensFastAndVanishesBelowAHundredth) {
  // Darkening runs at 2.5 a second: 0.1 s gives 0.25, and a whole second stops at the target of 1.
  EXPECT_FLOAT_EQ(AutoLock::EaseDim(0.0f, 1.0f, 0.1f), 0.25f);
  EXPECT_FLOAT_EQ(AutoLock::EaseDim(0.0f, 1.0f, 1.0f), 1.0f);
  EXPECT_NEAR(AutoLock::EaseDim(1.0f, 0.0f, 0.05f), 0.4f, 1e-6f);
  EXPECT_EQ(AutoLock::EaseDim(0.2f, 0.0f, 0.1f), 0.0f);  // 12 a second: gone in a tenth
  EXPECT_EQ(AutoLock::EaseDim(0.011f, 0.0f, 0.01f), 0.0f);
  EXPECT_FLOAT_EQ(AutoLock::EaseDim(0.5f, 0.5f, 0.1f), 0.5f);
}

}  // namespace
