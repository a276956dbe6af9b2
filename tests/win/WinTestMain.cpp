// The Windows test program's entry: the test suite, or a child mode when started with one.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "tests/win/ChildProcess.h"

namespace wintest {

int RunChild(const char* childSwitch) {
  char path[MAX_PATH] = {};
  if (!GetModuleFileNameA(nullptr, path, MAX_PATH)) return -1;
  std::string commandLine = std::string("\"") + path + "\" " + childSwitch;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(path, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    return -1;
  }
  // Only a guard against a hung child, never a measure of its speed: the trainer menu's child
  // takes 8 s alone but went past 60 s on a loaded machine (wine's software rasteriser shares
  // the cores), so the guard sits far above any honest run; ctest's own limit on the suite
  // ends a hang first where it is shorter.
  DWORD code = static_cast<DWORD>(-1);
  if (WaitForSingleObject(process.hProcess, 300000) == WAIT_OBJECT_0) {
    GetExitCodeProcess(process.hProcess, &code);
  } else {
    TerminateProcess(process.hProcess, code);  // a hung child must not outlive the test
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(code);
}

}  // namespace wintest

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], wintest::kInstrumentChild) == 0) return wintest::InstrumentChild();
  if (argc == 2 && std::strcmp(argv[1], wintest::kDeviceHooksChild) == 0) return wintest::DeviceHooksChild();
  if (argc == 2 && std::strcmp(argv[1], wintest::kStackOverflowChild) == 0) return wintest::StackOverflowChild();
  if (argc == 2 && std::strcmp(argv[1], wintest::kLogFaultChild) == 0) return wintest::LogFaultChild();
  if (argc == 2 && std::strcmp(argv[1], wintest::kTrainerMenuChild) == 0) return wintest::TrainerMenuChild();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
