// The test program can start itself again as a second process: a child mode chosen by its
// first argument, for what only two processes can show.
#pragma once

namespace wintest {

// Starts this program again with childSwitch as its only argument and waits for it: its
// exit code, or -1 when it could not be started or did not end within a minute (it is
// then ended).
int RunChild(const char* childSwitch);

// The child modes; main picks one by its switch.
constexpr const char* kInstrumentChild = "--instrument-child";
int InstrumentChild();
constexpr const char* kDeviceHooksChild = "--device-hooks-child";
int DeviceHooksChild();
constexpr const char* kStackOverflowChild = "--stack-overflow-child";
int StackOverflowChild();
constexpr const char* kLogFaultChild = "--log-fault-child";
int LogFaultChild();
constexpr const char* kTrainerMenuChild = "--trainer-menu-child";
int TrainerMenuChild();

}  // namespace wintest
