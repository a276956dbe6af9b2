// The platform layer natively. With a simulated game running, it is that game's process:
// its executable path, its loaded modules, its clock and its threads. Without one (plain
// unit tests of portable code) it is this Linux process. Files are real files either way;
// backslashes in the program's paths become slashes here.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "data/ModuleResource.h"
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

// As GetTempPathA reads TMP and TEMP, this reads TMPDIR: tests point it at a folder of their own.
std::string TempFolder() {
  const char* folder = std::getenv("TMPDIR");
  std::string path = folder && *folder ? folder : "/tmp";
  if (path.back() != '/') path += '/';
  return path;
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

std::vector<std::string> ListFiles(const std::string& folder) {
  std::vector<std::string> names;
  std::string base = NativePath(folder);
  if (!base.empty() && base.back() != '/') base += '/';
  DIR* dir = opendir(base.c_str());
  if (!dir) return names;
  while (const dirent* entry = readdir(dir)) {
    struct stat info {};
    if (stat((base + entry->d_name).c_str(), &info) == 0 && S_ISREG(info.st_mode)) names.emplace_back(entry->d_name);
  }
  closedir(dir);
  return names;
}

bool FileSize(const std::string& path, uint64_t& size) {
  struct stat info {};
  if (stat(NativePath(path).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  size = static_cast<uint64_t>(info.st_size);
  return true;
}

bool MakeFolder(const std::string& path) { return mkdir(NativePath(path).c_str(), 0777) == 0; }

bool WriteNewFile(const std::string& path, const void* bytes, uint32_t size) {
  const int file = open(NativePath(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (file < 0) return false;
  const ssize_t written = write(file, bytes, size);
  const bool closed = close(file) == 0;
  return closed && written >= 0 && static_cast<uint64_t>(written) == size;
}

bool RemoveFile(const std::string& path) { return unlink(NativePath(path).c_str()) == 0; }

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

// The plug-in's own module and its resources: the simulated process holds them, as the DLL
// would carry them. A plain Linux process has none.
void* OwnModuleHandle() {
  return sim::SimGame::Current() ? reinterpret_cast<void*>(uintptr_t{sim::Layout::PluginBegin}) : nullptr;
}

ModuleResource LoadModuleResource(uint16_t id) {
  sim::SimGame* game = sim::SimGame::Current();
  const std::vector<uint8_t>* bytes = game ? game->PluginResource(id) : nullptr;
  if (!bytes || bytes->empty()) return {};
  return {bytes->data(), static_cast<uint32_t>(bytes->size())};
}
