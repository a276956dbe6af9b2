// Platform services on Windows.
#include "host/Platform.h"

#include <share.h>
#include <windows.h>

namespace Platform {

std::string ExecutablePath() {
  char path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  return std::string(path, length < MAX_PATH ? length : MAX_PATH);
}

LocalTime Now() {
  SYSTEMTIME t{};
  GetLocalTime(&t);
  return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

uint64_t TickCount64() { return GetTickCount64(); }
uint32_t TickCount() { return GetTickCount(); }
void SleepMs(uint32_t milliseconds) { Sleep(milliseconds); }

FILE* OpenFile(const std::string& path, const char* mode, bool denyWrite) {
  return _fsopen(path.c_str(), mode, denyWrite ? _SH_DENYWR : _SH_DENYNO);
}

bool MoveReplace(const std::string& from, const std::string& to) {
  return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
}

bool FileExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FileWriteTime(const std::string& path, uint64_t& writeTime) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return false;
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return false;
  writeTime = (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
  return true;
}

bool IsModuleLoaded(const char* moduleName) { return GetModuleHandleA(moduleName) != nullptr; }

void* FindModuleExport(const char* moduleName, const char* exportName) {
  HMODULE module = GetModuleHandleA(moduleName);
  return module ? reinterpret_cast<void*>(GetProcAddress(module, exportName)) : nullptr;
}

namespace {
DWORD WINAPI ThreadEntry(LPVOID procedure) {
  return reinterpret_cast<uint32_t (*)()>(procedure)();
}
}  // namespace

bool StartThread(uint32_t (*procedure)()) {
  HANDLE thread = CreateThread(nullptr, 0, ThreadEntry, reinterpret_cast<LPVOID>(procedure), 0, nullptr);
  if (!thread) return false;
  CloseHandle(thread);
  return true;
}

}  // namespace Platform
