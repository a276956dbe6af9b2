// Platform services on Windows.
#include "host/Platform.h"

#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <stdint.h>
#include <windows.h>
// After windows.h, which leaves the multimedia calls out when kept lean.
#include <mmsystem.h>
#include <shellapi.h>

#include <atomic>
#include <mutex>
#include <new>

namespace Platform {

// A failed call returns length 0, which gives an empty string. A name that fills the buffer comes
// back cut at MAX_PATH characters, where ModulePath and OwnModulePath would return an empty string
// instead.
std::string ExecutablePath() {
  char path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  return std::string(path, length < MAX_PATH ? length : MAX_PATH);
}

// On success the system returns the length without the closing NUL. When the buffer is too small
// it returns the size it needs, so a length above MAX_PATH means that nothing usable was written
// and the answer is empty.
std::string TempFolder() {
  char path[MAX_PATH + 1] = {};
  const DWORD length = GetTempPathA(MAX_PATH, path);
  if (length == 0 || length > MAX_PATH) return std::string();
  return std::string(path, length);
}

std::string WindowsFolder() {
  char path[MAX_PATH + 1] = {};
  const UINT length = GetWindowsDirectoryA(path, MAX_PATH);
  if (length == 0 || length > MAX_PATH) return std::string();
  return std::string(path, length);
}

// Local wall-clock time, which jumps when the user or daylight saving changes the clock. Measure
// durations with the tick counts instead.
LocalTime Now() {
  SYSTEMTIME t{};
  GetLocalTime(&t);
  return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

uint64_t TickCount64() { return GetTickCount64(); }
// Wraps to 0 after about 49.7 days. Subtracting two readings as uint32_t stays right across the
// wrap: from 0xFFFFFFF0 to 0x00000010 gives 0x20, or 32 ms.
uint32_t TickCount() { return GetTickCount(); }
void SleepMs(uint32_t milliseconds) { Sleep(milliseconds); }

// The share flag limits what other opens may do while this stream is open: _SH_DENYWR refuses
// writers and still admits readers, _SH_DENYNO refuses nobody. Null when the open fails.
FILE* OpenFile(const std::string& path, const char* mode, bool denyWrite) {
  return _fsopen(path.c_str(), mode, denyWrite ? _SH_DENYWR : _SH_DENYNO);
}

// Ownership climbs from the system handle to a C descriptor to the FILE, and a failure at either
// later step closes whichever level owns the file by then. After Opened, a single fclose releases
// the whole chain. Delete sharing is not granted, so others cannot rename or delete the file while
// it is open.
OpenResult OpenForReading(const std::string& path, FILE*& file) {
  // Cleared first, so the caller holds null after any result but Opened.
  file = nullptr;
  // CreateFileA rather than fopen: only its error tells a missing file from a locked one.
  HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? OpenResult::NotFound : OpenResult::Failed;
  }
  const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
  if (descriptor == -1) {
    CloseHandle(handle);
    // The C runtime reports its failures through errno, and CloseHandle may change the last error.
    // An error is set by hand here so that LastError has something fitting to tell after Failed.
    SetLastError(ERROR_TOO_MANY_OPEN_FILES);
    return OpenResult::Failed;
  }
  file = _fdopen(descriptor, "rb");
  if (!file) {
    _close(descriptor);  // closes the handle too
    SetLastError(ERROR_TOO_MANY_OPEN_FILES);
    return OpenResult::Failed;
  }
  return OpenResult::Opened;
}

// Without MOVEFILE_COPY_ALLOWED a file cannot be moved to another volume: the call fails instead
// of falling back to copy and delete.
bool MoveReplace(const std::string& from, const std::string& to) {
  return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
}

// The system tests for the target and moves in one call, so no other program can slip a file in
// between, as it could between a FileExists and a MoveReplace.
MoveResult MoveNoReplace(const std::string& from, const std::string& to) {
  if (MoveFileExA(from.c_str(), to.c_str(), 0)) return MoveResult::Moved;
  const DWORD error = GetLastError();
  return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? MoveResult::TargetExists : MoveResult::Failed;
}

// Opens the name, which follows any links, asks the open handle for the file's identity and final
// path, then turns that path into a form the other calls take. The identity and the path come from
// the same handle, so they describe one file even if the name is redirected meanwhile.
NameResult FileBehindName(const std::string& path, NamedFile& out) {
  // No access asked: only the name is opened, which no other program's sharing refuses. Backup
  // semantics let a folder open too, as a folder in the file's place is not this call's to judge.
  HANDLE handle = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    // Kept in a variable because the attribute look below may overwrite the thread's last error;
    // it is put back before returning, so LastError reports why the open failed.
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) return NameResult::Failed;
    // The open followed a link to nothing; the name's own attributes are the link's.
    const DWORD attributes = GetFileAttributesA(path.c_str());
    SetLastError(error);
    const bool link = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
    return link ? NameResult::BrokenLink : NameResult::NotFound;
  }
  BY_HANDLE_FILE_INFORMATION information{};
  const bool known = GetFileInformationByHandle(handle, &information) != FALSE;
  // Each error is read right after its own call, since the next call and CloseHandle may replace
  // it. The two values mean something only when the matching call failed.
  const DWORD informationError = GetLastError();
  // The 8 extra characters make room for the longest prefix removed below, "\\?\UNC\", so a path
  // of ordinary length still fits with it.
  char final[MAX_PATH + 8] = {};
  const DWORD length = GetFinalPathNameByHandleA(handle, final, sizeof final, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  const DWORD finalError = GetLastError();
  CloseHandle(handle);
  if (!known) {
    SetLastError(informationError);
    return NameResult::Failed;
  }
  // A folder is reported with one name whatever its link count says; the count matters only for
  // hard-linked files.
  out.names = (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? 1 : information.nNumberOfLinks;
  out.path = path;
  // Some network redirectors give every file the index 0: the file is then not identified.
  const uint64_t index = (static_cast<uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
  // Volume and index together identify the file; the index alone may occur again on another
  // volume.
  out.identity.identified = index != 0;
  out.identity.volume = information.dwVolumeSerialNumber;
  out.identity.index = index;
  out.identity.size = (static_cast<uint64_t>(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
  out.identity.writeTime = (static_cast<uint64_t>(information.ftLastWriteTime.dwHighDateTime) << 32) |
                           information.ftLastWriteTime.dwLowDateTime;
  // On success the length excludes the NUL. When the buffer is too small it is the size needed,
  // which is not below sizeof final, so that case goes on to the fallback together with a length
  // of 0.
  if (length > 0 && length < sizeof final) {
    // "\\?\C:\..." or "\\?\UNC\server\share\...": the plain forms the "A" calls take.
    std::string name(final, length);
    // The UNC prefix is tested first because it also begins with the shorter "\\?\".
    // "\\?\UNC\srv\share\a.txt" becomes "\\srv\share\a.txt", and "\\?\C:\Game\a.txt" becomes
    // "C:\Game\a.txt". Dropping just four characters from the first would leave "UNC\srv\...", a
    // relative path.
    if (name.rfind("\\\\?\\UNC\\", 0) == 0) {
      name.replace(0, 8, "\\\\");
    } else if (name.rfind("\\\\?\\", 0) == 0) {
      name.erase(0, 4);
    }
    // The caller's own spelling where it names the same place (another case, a short 8.3
    // name or a folder of the path that is a junction may spell it otherwise).
    char full[MAX_PATH + 1] = {};
    const DWORD fullLength = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    // The given path is made absolute before comparing, since the final name is absolute. For a
    // link the two differ, so out.path becomes the target; for a plain file that differs only in
    // letter case, the caller's spelling stays.
    const bool same = fullLength > 0 && fullLength < sizeof full && lstrcmpiA(full, name.c_str()) == 0;
    if (!same) out.path = name;
    return NameResult::Found;
  }
  // Some network redirectors cannot name the file: a name that is no link is the file all the
  // same; a link that cannot be followed is not to be replaced.
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return NameResult::Found;
  // A length of 0 means that the name query itself failed, so its own error is passed on;
  // otherwise the name was too long for the buffer.
  SetLastError(length == 0 ? finalError : ERROR_FILENAME_EXCED_RANGE);
  return NameResult::Failed;
}

bool RemoveFile(const std::string& path) { return DeleteFileA(path.c_str()) != FALSE; }

// Any of the three attributes in kNoFile rules out a plain file, so a symbolic link to a file is
// Other here, although FileExists answers true for it.
EntryKind EntryAt(const std::string& path) {
  // The attributes of a symbolic link or junction are its own, not its target's.
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? EntryKind::Nothing : EntryKind::Unknown;
  }
  constexpr DWORD kNoFile = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
  return (attributes & kNoFile) ? EntryKind::Other : EntryKind::File;
}

// Call it straight after the failure: another system call on the same thread may overwrite the
// value.
uint32_t LastError() { return GetLastError(); }

// Any failure of the look counts as absent, a refused access included; EntryAt tells those cases
// apart. A link is judged by its own attributes, so one whose target is gone still counts as a
// file.
bool FileExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FileWriteTime(const std::string& path, uint64_t& writeTime) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return false;
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return false;
  // The system splits the time into two 32-bit halves. Joined, high 1 and low 5 give 4294967301,
  // and later times compare larger. writeTime is left untouched when the function returns false.
  writeTime = (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
  return true;
}

// UTC, like the last-write times, so the two can be subtracted whatever the time zone: a
// difference of 25,000,000 units is 2.5 seconds.
uint64_t FileTimeNow() {
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  return (static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

uint64_t FileTimeUnitsPerSecond() { return 10000000u; }  // 100-ns units

// Reads the size from the file's attributes without opening it, unlike the overload that takes a
// FILE and moves its position.
bool FileSize(const std::string& path, uint64_t& size) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return false;
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return false;
  size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  return true;
}

bool MakeFolder(const std::string& path) { return CreateDirectoryA(path.c_str(), nullptr) != FALSE; }

bool FolderExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// CREATE_ALWAYS empties a file that is already there, so its old contents are lost even if the
// write then fails.
bool WriteNewFile(const std::string& path, const void* bytes, uint32_t size) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const BOOL ok = WriteFile(file, bytes, size, &written, nullptr);
  // Closed before the result is worked out, so the handle is released after a failed write too,
  // and a failing close also makes the result false.
  const BOOL closed = CloseHandle(file);
  return ok && closed && written == size;
}

std::vector<std::string> ListFiles(const std::string& folder) {
  std::vector<std::string> names;
  std::string pattern = folder;
  // Adds a separator only where one is missing: "C:\Game" and "C:\Game\" both search "C:\Game\*".
  // An empty folder stays without one, and "*" then searches the current folder.
  if (!pattern.empty() && pattern.back() != '\\' && pattern.back() != '/') pattern += '\\';
  pattern += '*';
  WIN32_FIND_DATAA found{};
  HANDLE search = FindFirstFileA(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    // Leaving out folders also drops the "." and ".." entries, which FindFiles must skip by name
    // because it reports folders.
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.emplace_back(found.cFileName);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return names;
}

std::vector<FoundFile> FindFiles(const std::string& pattern) {
  std::vector<FoundFile> files;
  WIN32_FIND_DATAA found{};
  HANDLE search = FindFirstFileA(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return files;
  do {
    const std::string_view name = found.cFileName;
    // In a do-while loop, continue jumps to the condition, so FindNextFileA still moves on to the
    // next entry.
    if (name == "." || name == "..") continue;
    const uint64_t written = (uint64_t{found.ftLastWriteTime.dwHighDateTime} << 32) | found.ftLastWriteTime.dwLowDateTime;
    files.push_back({found.cFileName, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0, written});
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return files;
}

int32_t MoveToRecycleBin(const std::string& path, uint32_t flags) {
  // The shell reads a list of paths, each ended by a zero and the list by another.
  std::string from = path;
  // c_str adds the second zero after this one, which ends the list. With a single zero the shell
  // would read on past the string for further paths.
  from.push_back('\0');
  SHFILEOPSTRUCTA operation{};
  operation.wFunc = FO_DELETE;
  operation.pFrom = from.c_str();
  operation.fFlags = static_cast<FILEOP_FLAGS>(flags);
  return SHFileOperationA(&operation);
}

bool IsModuleLoaded(const char* moduleName) { return GetModuleHandleA(moduleName) != nullptr; }

// Looking up the module adds no reference to it, so the returned address holds only as long as the
// module stays loaded.
void* FindModuleExport(const char* moduleName, const char* exportName) {
  HMODULE module = GetModuleHandleA(moduleName);
  return module ? reinterpret_cast<void*>(GetProcAddress(module, exportName)) : nullptr;
}

// Null is caught here because GetModuleHandleA takes it to mean the game executable and would
// return that module's base.
uintptr_t ModuleBase(const char* moduleName) {
  return moduleName ? reinterpret_cast<uintptr_t>(GetModuleHandleA(moduleName)) : 0;
}

std::string ModulePath(const char* moduleName) {
  HMODULE module = moduleName ? GetModuleHandleA(moduleName) : nullptr;
  if (!module) return std::string();
  char path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameA(module, path, MAX_PATH);
  // A name cut off at the buffer's end is no path to open.
  if (length == 0 || length >= MAX_PATH) return std::string();
  return std::string(path, length);
}

std::string OwnModulePath() {
  HMODULE self = nullptr;
  // Any address inside this module names it; no reference is added, none is to be dropped.
  if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCSTR>(&OwnModulePath), &self)) {
    return std::string();
  }
  char path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameA(self, path, MAX_PATH);
  return length > 0 && length < MAX_PATH ? std::string(path, length) : std::string();
}

namespace {
// Adapts a plain function to the signature and calling convention CreateThread demands; in 32-bit
// code the two conventions differ. The function pointer itself travels as the thread's parameter.
DWORD WINAPI ThreadEntry(LPVOID procedure) {
  return reinterpret_cast<uint32_t (*)()>(procedure)();
}
}  // namespace

bool RunThread(uint32_t (*procedure)()) {
  HANDLE thread = CreateThread(nullptr, 0, ThreadEntry, reinterpret_cast<LPVOID>(procedure), 0, nullptr);
  if (!thread) return false;
  // Gives up only this handle; the thread runs on, but nobody can wait for it through RunThread.
  CloseHandle(thread);
  return true;
}

namespace {
// CreateThread passes a single pointer, so procedure and argument travel together. The record
// lives on the heap because RunThread may return before the new thread has read it.
struct ThreadStart {
  uint32_t (*procedure)(void*);
  void* argument;
};
DWORD WINAPI ThreadEntryWith(LPVOID start) {
  // Copied and freed before the procedure runs, so the record does not linger for the thread's
  // whole life, or leak if the procedure ends the thread itself.
  const ThreadStart s = *static_cast<ThreadStart*>(start);
  delete static_cast<ThreadStart*>(start);
  return s.procedure(s.argument);
}
}  // namespace

// Once the thread has started, the record belongs to it and must not be touched here. If creation
// fails, it is deleted here and the argument stays with the caller.
bool RunThread(uint32_t (*procedure)(void*), void* argument) {
  auto* start = new (std::nothrow) ThreadStart{procedure, argument};
  if (!start) return false;
  HANDLE thread = CreateThread(nullptr, 0, ThreadEntryWith, start, 0, nullptr);
  if (!thread) {
    delete start;
    return false;
  }
  CloseHandle(thread);
  return true;
}

// The two FALSE values select auto-reset and an unsignalled start. Signals are not counted: two
// given before one wait wake it once, so a woken thread should handle all the work it finds.
WakeUp OpenWakeUp() { return CreateEventA(nullptr, FALSE, FALSE, nullptr); }

void Signal(WakeUp wakeUp) {
  if (wakeUp) SetEvent(wakeUp);
}

// A null event answers false at once, so a thread whose event could not be made ends its loop
// instead of spinning.
bool WaitForSignal(WakeUp wakeUp) { return wakeUp && WaitForSingleObject(wakeUp, INFINITE) == WAIT_OBJECT_0; }

static_assert(sizeof(CRITICAL_SECTION) <= sizeof(CriticalSection::storage), "room for the system's record");

// The system's record is built in place inside storage. Once initialised, the section must not be
// copied or moved.
void InitCriticalSection(CriticalSection& section) {
  InitializeCriticalSection(reinterpret_cast<CRITICAL_SECTION*>(section.storage));
}
// The thread that holds the section may enter it again without blocking, but must then leave it as
// many times.
void EnterCriticalSection(CriticalSection& section) {
  ::EnterCriticalSection(reinterpret_cast<CRITICAL_SECTION*>(section.storage));
}
void LeaveCriticalSection(CriticalSection& section) {
  ::LeaveCriticalSection(reinterpret_cast<CRITICAL_SECTION*>(section.storage));
}

// Opens the mutex if the name exists already and creates it otherwise. Either way the caller does
// not own it until WaitNamedMutex says so.
KernelHandle OpenNamedMutex(const char* name) { return CreateMutexA(nullptr, FALSE, name); }

MutexWait WaitNamedMutex(KernelHandle mutex, uint32_t timeoutMs) {
  switch (WaitForSingleObject(mutex, timeoutMs)) {
    case WAIT_OBJECT_0:
      return MutexWait::Owned;
    case WAIT_ABANDONED:
      // The caller owns the mutex here as after Owned and must release it too, but what it
      // protects may have been left half changed.
      return MutexWait::Abandoned;
    case WAIT_TIMEOUT:
      return MutexWait::TimedOut;
    default:
      return MutexWait::Failed;
  }
}

// Must be called by the thread that waited, once for each wait that ended in Owned or Abandoned.
void ReleaseNamedMutex(KernelHandle mutex) { ::ReleaseMutex(mutex); }

void CloseNamedMutex(KernelHandle mutex) { CloseHandle(mutex); }

// If the name exists already, the system returns that mapping with its original size and ignores
// the size given here; asking for a larger view than it holds makes the second step fail. out is
// written only after both steps succeeded.
bool OpenNamedMapping(const char* name, uint32_t size, NamedMapping& out) {
  HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size, name);
  if (!mapping) return false;
  // Read before anything else can touch the thread's last error.
  const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
  void* view = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, size);
  if (!view) {
    CloseHandle(mapping);
    return false;
  }
  out.handle = mapping;
  out.view = view;
  out.existed = existed;
  return true;
}

// Resetting the record at the end makes a second call do nothing, and the null checks let an
// unopened record through.
void CloseNamedMapping(NamedMapping& mapping) {
  if (mapping.view) UnmapViewOfFile(mapping.view);
  if (mapping.handle) CloseHandle(mapping.handle);
  mapping = NamedMapping{};
}

// [SECTION] The game window and the keyboard

namespace {

// One slot per subclassing handler, each with a procedure of its own that the window is
// given: the system calls a procedure without any context, so the slot is in the code.
struct SubclassSlot {
  // Null marks a free slot. Once set for a window it is not cleared again, except when the
  // subclassing itself fails.
  std::atomic<MessageHandler> handler{nullptr};
  std::atomic<WNDPROC> previous{nullptr};
};
SubclassSlot g_subclasses[kMaxSubclasses];
std::mutex g_subclassMutex;  // taking a slot; never held while a message is handled

// Each N yields a separate function with its own address, so the window's procedure alone tells
// which slot a message belongs to. It calls the handler without a null check, so the slot must be
// filled before the window is given this procedure.
template <uint32_t N>
LRESULT CALLBACK SlotProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return g_subclasses[N].handler.load(std::memory_order_acquire)(window, message, wParam, lParam);
}
// Entry N must be SlotProcedure<N>. Raising kMaxSubclasses needs a new entry here as well;
// otherwise the added places would hold null procedures.
constexpr WNDPROC kSlotProcedures[kMaxSubclasses] = {SlotProcedure<0>, SlotProcedure<1>, SlotProcedure<2>,
                                                     SlotProcedure<3>};

// Runs without the mutex while messages are handled. SubclassWindow stores previous before it
// stores handler with release order, so a thread that finds the handler here also sees a previous
// procedure.
SubclassSlot* SlotOf(MessageHandler handler) {
  for (SubclassSlot& slot : g_subclasses) {
    if (slot.handler.load(std::memory_order_acquire) == handler) return &slot;
  }
  return nullptr;
}

}  // namespace

bool IsWindowOfThisProcess(WindowHandle window) {
  HWND handle = static_cast<HWND>(window);
  if (!handle || !IsWindow(handle)) return false;
  DWORD process = 0;
  return GetWindowThreadProcessId(handle, &process) != 0 && process == GetCurrentProcessId();
}

WindowHandle ForegroundWindow() { return GetForegroundWindow(); }

// The top bit tells that the key is down now. The lowest bit, which may tell of an earlier press,
// is masked off: 0x8001 counts as down, 0x0001 does not.
bool IsKeyDown(int virtualKey) { return (GetAsyncKeyState(virtualKey) & 0x8000) != 0; }

bool IsWindowMinimised(WindowHandle window) { return IsIconic(static_cast<HWND>(window)) != FALSE; }

uint32_t KeyScanCode(int virtualKey) { return MapVirtualKeyA(static_cast<UINT>(virtualKey), MAPVK_VK_TO_VSC); }

std::string KeyNameText(int32_t keyLParam) {
  char name[64] = {};
  const int length = GetKeyNameTextA(keyLParam, name, sizeof name);
  return length > 0 ? std::string(name, static_cast<size_t>(length)) : std::string();
}

// Reserves a slot under the mutex, fills it completely, and only then swaps the window's
// procedure. A handler keeps its slot for good, as nothing here undoes a successful subclass.
bool SubclassWindow(WindowHandle window, MessageHandler handler) {
  HWND handle = static_cast<HWND>(window);
  if (!handler || !handle || !IsWindow(handle)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  std::lock_guard<std::mutex> lock(g_subclassMutex);
  // One window per handler: a second would hand its messages to the first one's procedure.
  if (SlotOf(handler)) {
    SetLastError(ERROR_ALREADY_EXISTS);
    return false;
  }
  uint32_t free = 0;
  while (free < kMaxSubclasses && g_subclasses[free].handler.load(std::memory_order_acquire)) ++free;
  if (free == kMaxSubclasses) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  SubclassSlot& slot = g_subclasses[free];
  // The window's own thread may deliver a message the moment the procedure changes, before
  // SetWindowLongPtrA returns what it replaced: the previous procedure is known before that.
  slot.previous.store(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(handle, GWLP_WNDPROC)), std::memory_order_release);
  slot.handler.store(handler, std::memory_order_release);
  // SetWindowLongPtrA returns the old value, and 0 may be either a failure or a genuine old value.
  // Clearing the error first makes the test below tell them apart.
  SetLastError(ERROR_SUCCESS);
  const LONG_PTR replaced = SetWindowLongPtrA(handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(kSlotProcedures[free]));
  if (replaced == 0 && GetLastError() != ERROR_SUCCESS) {
    const DWORD error = GetLastError();
    // Frees the slot for a later attempt. The error was saved beforehand and is set again last, so
    // the caller's LastError sees the system's reason.
    slot.handler.store(nullptr, std::memory_order_release);
    SetLastError(error);
    return false;
  }
  // The same value, unless another module changed the procedure in between.
  slot.previous.store(reinterpret_cast<WNDPROC>(replaced), std::memory_order_release);
  return true;
}

intptr_t CallPreviousProcedure(MessageHandler handler, WindowHandle window, uint32_t message, uintptr_t wParam,
                               intptr_t lParam) {
  const SubclassSlot* slot = SlotOf(handler);
  if (!slot) return DefWindowProcA(static_cast<HWND>(window), message, wParam, lParam);
  // CallWindowProcA is required rather than a direct call: the stored value may be a special
  // handle instead of a function address, for instance when the window's procedure is a Unicode
  // one.
  return CallWindowProcA(slot->previous.load(std::memory_order_acquire), static_cast<HWND>(window), message, wParam,
                         lParam);
}

intptr_t DefaultProcedure(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  return DefWindowProcA(static_cast<HWND>(window), message, wParam, lParam);
}

// [SECTION] The cursor

bool CursorClip(ScreenRect& out) {
  RECT rect{};
  if (!GetClipCursor(&rect)) return false;
  out = {rect.left, rect.top, rect.right, rect.bottom};
  return true;
}

bool ClipCursorTo(const ScreenRect* rect) {
  if (!rect) return ClipCursor(nullptr) != 0;
  const RECT r{rect->left, rect->top, rect->right, rect->bottom};
  return ClipCursor(&r) != 0;
}

WindowHandle MouseCaptureWindow() { return GetCapture(); }

void ReleaseMouseCapture() { ReleaseCapture(); }

bool OpenLink(const char* address) {
  // Above 32 is success; the value is a handle only by name.
  const INT_PTR result = reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, "open", address, nullptr, nullptr, SW_SHOWNORMAL));
  return result > 32;
}

// [SECTION] Sound

namespace {

// The device with its one header: a header stays prepared while the device plays from it.
struct WaveOut {
  HWAVEOUT handle = nullptr;
  WAVEHDR header{};
  // Records that waveOutUnprepareHeader is still owed for the header, whether or not the sound has
  // finished by itself.
  bool prepared = false;
};

}  // namespace

// The block size is 1 channel of 16 bits, so 2 bytes per sample; at 22050 samples a second that
// makes 44100 bytes a second. No callback is registered, so the end of a sound is not reported.
SoundDevice OpenWaveOut(uint32_t samplesPerSecond) {
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = 1;
  format.nSamplesPerSec = samplesPerSecond;
  format.wBitsPerSample = 16;
  format.nBlockAlign = 2;
  format.nAvgBytesPerSec = samplesPerSecond * 2;
  HWAVEOUT handle = nullptr;
  if (waveOutOpen(&handle, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) return nullptr;
  WaveOut* device = new (std::nothrow) WaveOut;
  if (!device) {
    // Without a WaveOut to hold it, the open handle would be lost and the device kept busy.
    waveOutClose(handle);
    return nullptr;
  }
  device->handle = handle;
  return device;
}

void StopWaveOut(SoundDevice device) {
  WaveOut* out = static_cast<WaveOut*>(device);
  if (!out) return;
  // Reset comes first: it makes the device hand the header back, and a header still queued cannot
  // be unprepared.
  waveOutReset(out->handle);
  if (out->prepared) waveOutUnprepareHeader(out->handle, &out->header, sizeof out->header);
  out->prepared = false;
  // Preparing a header expects its flags to be zero, so the used one is wiped before it serves
  // again.
  out->header = WAVEHDR{};
}

bool PlayOnWaveOut(SoundDevice device, const int16_t* samples, uint32_t count) {
  WaveOut* out = static_cast<WaveOut*>(device);
  if (!out) return false;
  // The one header is reused: one still playing is let go first.
  if (out->prepared) StopWaveOut(device);
  out->header.lpData = reinterpret_cast<LPSTR>(const_cast<int16_t*>(samples));
  // The length is in bytes: 1000 samples make 2000.
  out->header.dwBufferLength = count * sizeof(int16_t);
  if (waveOutPrepareHeader(out->handle, &out->header, sizeof out->header) != MMSYSERR_NOERROR) return false;
  // Set before the write, so that if the write fails the next StopWaveOut or PlayOnWaveOut still
  // unprepares the header.
  out->prepared = true;
  return waveOutWrite(out->handle, &out->header, sizeof out->header) == MMSYSERR_NOERROR;
}

// SND_ASYNC returns at once while the sound plays on, and SND_NODEFAULT keeps the system from
// playing its own sound when the image cannot be played.
bool PlayWaveImage(const uint8_t* image, uint32_t /*size: PlaySoundA reads it from the image*/, bool loop) {
  const DWORD flags = SND_MEMORY | SND_ASYNC | SND_NODEFAULT | (loop ? SND_LOOP : 0);
  return PlaySoundA(reinterpret_cast<LPCSTR>(image), nullptr, flags) != FALSE;
}

void StopWaveImage() { PlaySoundA(nullptr, nullptr, 0); }

// [SECTION] The machine's power

bool ReadPowerStatus(PowerStatus& out) {
  SYSTEM_POWER_STATUS status{};
  // On failure out is untouched, so a fresh PowerStatus keeps its 255 values, which mean unknown.
  if (!GetSystemPowerStatus(&status)) return false;
  out.acLineStatus = status.ACLineStatus;
  out.batteryFlag = status.BatteryFlag;
  out.batteryLifePercent = status.BatteryLifePercent;
  return true;
}

// [SECTION] Text in the ANSI code page

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows' wide characters are UTF-16 units");

std::string ToAnsi(std::u16string_view text) {
  // The system call treats a length of 0 as an error, so empty text would otherwise be taken for a
  // failed conversion.
  if (text.empty()) return {};
  const wchar_t* wide = reinterpret_cast<const wchar_t*>(text.data());
  const int count = static_cast<int>(text.size());
  // The first call only measures, and the second fills a string of exactly that size. Because the
  // count is explicit, no closing NUL is counted or written. The size may exceed count, since some
  // code pages use two bytes for one character.
  const int size = WideCharToMultiByte(CP_ACP, 0, wide, count, nullptr, 0, nullptr, nullptr);
  // When the conversion fails, one "?" stands for each UTF-16 unit, so the text keeps its length
  // instead of vanishing.
  if (size <= 0) return std::string(text.size(), '?');
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide, count, out.data(), size, nullptr, nullptr);
  return out;
}

// Measures and then fills, as ToAnsi does. The result may be shorter than the input, because a
// two-byte character of an East Asian code page becomes one UTF-16 unit.
std::u16string FromAnsi(std::string_view text) {
  if (text.empty()) return {};
  const int count = static_cast<int>(text.size());
  const int size = MultiByteToWideChar(CP_ACP, 0, text.data(), count, nullptr, 0);
  if (size <= 0) return std::u16string(text.size(), u'?');
  std::u16string out(static_cast<size_t>(size), u'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), count, reinterpret_cast<wchar_t*>(out.data()), size);
  return out;
}

}  // namespace Platform
