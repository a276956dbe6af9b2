// The operating-system services that product logic needs, behind one thin layer:
// Win32 in the DLL (host/Platform_win32.cpp), the simulated process natively (sim/).
// Paths are the program's own strings; either separator may appear in them (the game
// folder ends in a backslash on Windows), and each backend opens them as its system wants.
//
// Index
//   [SECTION] Process and paths
//   [SECTION] Time
//   [SECTION] Files and folders
//   [SECTION] Modules
//   [SECTION] Threads
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace Platform {

struct LocalTime {
  int year, month, day, hour, minute, second;
};

// [SECTION] Process and paths
// GetModuleFileNameA of the process (the game executable), at most 260 characters.
std::string ExecutablePath();
// The folder part of a path, up to and including its last separator; empty when none.
std::string FolderOf(const std::string& path);
// GetTempPathA (at most 260 characters): the user's temporary folder with its trailing
// separator; empty when it cannot be had.
std::string TempFolder();

// [SECTION] Time
LocalTime Now();
uint64_t TickCount64();  // GetTickCount64: milliseconds
uint32_t TickCount();    // GetTickCount: the low 32 bits of the same clock
void SleepMs(uint32_t milliseconds);

// [SECTION] Files and folders
// fopen-style open. The log opens with denyWrite: others may read it while it is written.
FILE* OpenFile(const std::string& path, const char* mode, bool denyWrite = false);
// MoveFileExA with MOVEFILE_REPLACE_EXISTING.
bool MoveReplace(const std::string& from, const std::string& to);
bool FileExists(const std::string& path);
// GetFileAttributesExA: a file's last-write time, in the system's own units (only ever
// compared for equality); false when there is no such file (a folder is none).
bool FileWriteTime(const std::string& path, uint64_t& writeTime);
// GetFileAttributesExA: the size of a file (not a folder); false when there is none.
bool FileSize(const std::string& path, uint64_t& size);
// CreateDirectoryA: false when it could not be made (an existing folder included).
bool MakeFolder(const std::string& path);
// CreateFileA (write, no sharing, create always) and one WriteFile that must write every
// byte; false on any failure, which may leave a partial file behind.
bool WriteNewFile(const std::string& path, const void* bytes, uint32_t size);
// DeleteFileA.
bool RemoveFile(const std::string& path);
// The names of the files (not folders) in a folder, in no particular order; empty when the
// folder is missing. Callers filter by name themselves: a Windows pattern such as "*.wav"
// would also match a long name through its 8.3 short name ("a.wave" is "A~1.WAV").
std::vector<std::string> ListFiles(const std::string& folder);

// [SECTION] Modules
// GetModuleHandleA / GetProcAddress: modules loaded into the game process.
bool IsModuleLoaded(const char* moduleName);
void* FindModuleExport(const char* moduleName, const char* exportName);

// [SECTION] Threads
// CreateThread and CloseHandle: the thread runs on its own; false when it could not start.
bool StartThread(uint32_t (*procedure)());

}  // namespace Platform
