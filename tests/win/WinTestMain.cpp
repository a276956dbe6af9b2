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
  DWORD code = static_cast<DWORD>(-1);
  if (WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0) {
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
