// The platform layer natively. With a simulated game running, it is that game's process:
// its executable path, its loaded modules, its clock and its threads. Without one (plain
// unit tests of portable code) it is this Linux process. Files are real files either way;
// backslashes in the program's paths become slashes here.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>

#include "host/Platform.h"
#include "sim/SimGame.h"

namespace Platform {
namespace {

std::string NativePath(std::string path) {
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

uint64_t MonotonicMs() {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

std::string ExecutablePath() {
  if (sim::SimGame* game = sim::SimGame::Current()) return game->ExecutablePath();
  char path[4096] = {};
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
}

LocalTime Now() {
  if (sim::SimGame* game = sim::SimGame::Current()) return game->LocalNow();
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

uint64_t TickCount64() {
  if (sim::SimGame* game = sim::SimGame::Current()) return game->Ticks();
  return MonotonicMs();
}

uint32_t TickCount() { return static_cast<uint32_t>(TickCount64()); }

void SleepMs(uint32_t milliseconds) {
  if (sim::SimGame* game = sim::SimGame::Current()) {
    game->Sleep(milliseconds);
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

FILE* OpenFile(const std::string& path, const char* mode, bool /*denyWrite*/) {
  return std::fopen(NativePath(path).c_str(), mode);
}

bool MoveReplace(const std::string& from, const std::string& to) {
  return std::rename(NativePath(from).c_str(), NativePath(to).c_str()) == 0;
}

bool FileExists(const std::string& path) {
  struct stat info {};
  return stat(NativePath(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool FileWriteTime(const std::string& path, uint64_t& writeTime) {
  struct stat info {};
  if (stat(NativePath(path).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  writeTime = static_cast<uint64_t>(info.st_mtim.tv_sec) * 1000000000u + static_cast<uint64_t>(info.st_mtim.tv_nsec);
  return true;
}

bool IsModuleLoaded(const char* moduleName) {
  sim::SimGame* game = sim::SimGame::Current();
  return game && moduleName && game->IsModuleLoaded(moduleName);
}

void* FindModuleExport(const char* moduleName, const char* exportName) {
  sim::SimGame* game = sim::SimGame::Current();
  return game && moduleName && exportName ? game->FindExport(moduleName, exportName) : nullptr;
}

bool StartThread(uint32_t (*procedure)()) {
  if (sim::SimGame* game = sim::SimGame::Current()) return game->StartThread(procedure);
  std::thread([procedure] { procedure(); }).detach();
  return true;
}

}  // namespace Platform
