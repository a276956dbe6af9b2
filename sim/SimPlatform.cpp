// The platform layer natively. With a simulated game running, it is that game's process:
// its executable path, its loaded modules, its clock and its threads. Without one (plain
// unit tests of portable code) it is this Linux process. Files are real files either way;
// backslashes in the program's paths become slashes here. The simulated process adds what
// Windows and the disk do to files: a file another program holds, a disk that fills up, a
// call the system refuses on one name, another program acting between two calls, a FAT
// drive's volume and file indices.
// Named kernel objects exist only in the simulated process: a plain Linux process has none
// to share.
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

bool IsHeld(const std::string& nativePath, bool reading = false) {
  sim::SimGame* game = sim::SimGame::Current();
  return game && game->Process().IsFileHeld(nativePath, reading);
}

// What another program of the simulated process was to do just before this call on this name.
void ActBefore(sim::SimProcess::FileCall call, const std::string& nativePath) {
  if (sim::SimGame* game = sim::SimGame::Current()) game->Process().RunActBefore(call, nativePath);
}

// True, with errno set as the system's error, when the simulated process was told to refuse
// this call on this name.
bool Refused(sim::SimProcess::FileCall call, const std::string& nativePath) {
  sim::SimGame* game = sim::SimGame::Current();
  const int error = game ? game->Process().FileCallFailure(call, nativePath) : 0;
  if (error == 0) return false;
  errno = error;
  return true;
}

// Where FAT derives a file's index from: where its entry lies. A hash of its path on the
// drive stands for that place; 0 is no index at all.
uint64_t FatFileIndex(const std::string& pathOnDrive) {
  uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (const char c : pathOnDrive) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return hash | 1;
}

// A file on a disk that fills up: the stream writes into the real file until the room is
// used, then fails with ENOSPC as a full disk would.
struct FillingFile {
  FILE* file;
  uint64_t room;
};

ssize_t FillingWrite(void* cookie, const char* data, size_t size) {
  auto* filling = static_cast<FillingFile*>(cookie);
  const size_t fits = size < filling->room ? size : static_cast<size_t>(filling->room);
  const size_t written = fits ? std::fwrite(data, 1, fits, filling->file) : 0;
  filling->room -= written;
  if (written < size) errno = ENOSPC;
  return static_cast<ssize_t>(written);  // short: the stream marks itself failed
}

int FillingClose(void* cookie) {
  auto* filling = static_cast<FillingFile*>(cookie);
  const int result = std::fclose(filling->file);
  delete filling;
  return result;
}

FILE* OpenOnFillingDisk(const std::string& nativePath, const char* mode, uint64_t room) {
  FILE* file = std::fopen(nativePath.c_str(), mode);
  if (!file) return nullptr;
  cookie_io_functions_t functions{};
  functions.write = FillingWrite;
  functions.close = FillingClose;
  FILE* stream = fopencookie(new FillingFile{file, room}, mode, functions);
  if (!stream) std::fclose(file);
  return stream;
}

}  // namespace

std::string ExecutablePath() {
  if (sim::SimGame* game = sim::SimGame::Current()) return game->Process().ExecutablePath();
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

std::string WindowsFolder() {
  sim::SimGame* game = sim::SimGame::Current();
  return game ? game->Process().WindowsDir() : std::string();
}

LocalTime Now() {
  if (sim::SimGame* game = sim::SimGame::Current()) return game->Clock().LocalNow();
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

uint64_t TickCount64() {
  if (sim::SimGame* game = sim::SimGame::Current()) return game->Clock().Ticks();
  return MonotonicMs();
}

uint32_t TickCount() { return static_cast<uint32_t>(TickCount64()); }

void SleepMs(uint32_t milliseconds) {
  if (sim::SimGame* game = sim::SimGame::Current()) {
    game->Clock().Sleep(milliseconds);
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

FILE* OpenFile(const std::string& path, const char* mode, bool /*denyWrite*/) {
  const std::string native = NativePath(path);
  const bool writing = mode[0] == 'w' || mode[0] == 'a' || std::strchr(mode, '+');
  if (writing) ActBefore(sim::SimProcess::FileCall::OpenToWrite, native);
  if (IsHeld(native, mode[0] == 'r' && !std::strchr(mode, '+'))) {
    errno = EBUSY;
    return nullptr;
  }
  if (writing && Refused(sim::SimProcess::FileCall::OpenToWrite, native)) return nullptr;
  if (sim::SimGame* game = sim::SimGame::Current(); game && mode[0] == 'r') game->Process().CountReadOpen(native);
  if (sim::SimGame* game = sim::SimGame::Current(); game && (mode[0] == 'w' || mode[0] == 'a')) {
    if (const std::optional<uint64_t> room = game->Process().DiskRoomFor(native)) {
      return OpenOnFillingDisk(native, mode, *room);
    }
  }
  return std::fopen(native.c_str(), mode);
}

OpenResult OpenForReading(const std::string& path, FILE*& file) {
  const std::string native = NativePath(path);
  file = nullptr;
  if (IsHeld(native, true)) {
    errno = EBUSY;
    return OpenResult::Failed;
  }
  if (sim::SimGame* game = sim::SimGame::Current()) game->Process().CountReadOpen(native);
  file = std::fopen(native.c_str(), "rb");
  if (file) return OpenResult::Opened;
  return errno == ENOENT ? OpenResult::NotFound : OpenResult::Failed;
}

bool MoveReplace(const std::string& from, const std::string& to) {
  const std::string nativeFrom = NativePath(from);
  const std::string nativeTo = NativePath(to);
  ActBefore(sim::SimProcess::FileCall::MoveAway, nativeFrom);
  ActBefore(sim::SimProcess::FileCall::MoveOnto, nativeTo);
  if (IsHeld(nativeFrom) || IsHeld(nativeTo)) {
    errno = EBUSY;
    return false;
  }
  if (Refused(sim::SimProcess::FileCall::MoveAway, nativeFrom) || Refused(sim::SimProcess::FileCall::MoveOnto, nativeTo)) {
    return false;
  }
  if (std::rename(nativeFrom.c_str(), nativeTo.c_str()) != 0) return false;
  if (sim::SimGame* game = sim::SimGame::Current()) game->Process().CountReplace(nativeTo);
  return true;
}

// rename() would replace a file already at to: a second name first, which the system refuses
// when to exists, then the first name goes.
MoveResult MoveNoReplace(const std::string& from, const std::string& to) {
  const std::string nativeFrom = NativePath(from);
  const std::string nativeTo = NativePath(to);
  ActBefore(sim::SimProcess::FileCall::MoveAway, nativeFrom);
  ActBefore(sim::SimProcess::FileCall::MoveOnto, nativeTo);
  if (IsHeld(nativeFrom) || IsHeld(nativeTo)) {
    errno = EBUSY;
    return MoveResult::Failed;
  }
  if (Refused(sim::SimProcess::FileCall::MoveAway, nativeFrom) || Refused(sim::SimProcess::FileCall::MoveOnto, nativeTo)) {
    return errno == EEXIST ? MoveResult::TargetExists : MoveResult::Failed;
  }
  if (link(nativeFrom.c_str(), nativeTo.c_str()) != 0) {
    return errno == EEXIST ? MoveResult::TargetExists : MoveResult::Failed;
  }
  if (unlink(nativeFrom.c_str()) != 0) {
    const int error = errno;
    unlink(nativeTo.c_str());
    errno = error;
    return MoveResult::Failed;
  }
  return MoveResult::Moved;
}

// Nothing the simulated process holds stands in the way: on Windows the name is opened for
// no access at all, which no other program's sharing refuses.
NameResult FileBehindName(const std::string& path, NamedFile& out) {
  const std::string native = NativePath(path);
  ActBefore(sim::SimProcess::FileCall::Identify, native);
  if (Refused(sim::SimProcess::FileCall::Identify, native)) return NameResult::Failed;
  struct stat info {};
  if (lstat(native.c_str(), &info) != 0) {
    return errno == ENOENT || errno == ENOTDIR ? NameResult::NotFound : NameResult::Failed;
  }
  out.path = path;
  if (S_ISLNK(info.st_mode)) {
    // realpath reads each link's target against the folder of that link, as Windows does.
    char* resolved = realpath(native.c_str(), nullptr);
    if (!resolved) return errno == ENOENT || errno == ENOTDIR ? NameResult::BrokenLink : NameResult::Failed;
    out.path = resolved;
    std::free(resolved);
    if (stat(out.path.c_str(), &info) != 0) return NameResult::Failed;
  }
  out.names = S_ISDIR(info.st_mode) ? 1 : static_cast<uint32_t>(info.st_nlink);
  sim::SimGame* game = sim::SimGame::Current();
  out.identity.identified = !(game && game->Process().FilesWithoutIdentity());
  out.identity.volume = out.identity.identified ? static_cast<uint64_t>(info.st_dev) : 0;
  out.identity.index = out.identity.identified ? static_cast<uint64_t>(info.st_ino) : 0;
  out.identity.size = static_cast<uint64_t>(info.st_size);
  out.identity.writeTime =
      static_cast<uint64_t>(info.st_mtim.tv_sec) * 1000000000u + static_cast<uint64_t>(info.st_mtim.tv_nsec);
  if (const auto drive = game ? game->Process().FatDriveOf(out.path) : std::nullopt; drive && out.identity.identified) {
    out.identity.volume = drive->serial;
    out.identity.index = FatFileIndex(drive->pathOnDrive);
  }
  return NameResult::Found;
}

EntryKind EntryAt(const std::string& path) {
  const std::string native = NativePath(path);
  ActBefore(sim::SimProcess::FileCall::Attributes, native);
  if (Refused(sim::SimProcess::FileCall::Attributes, native)) return EntryKind::Unknown;
  struct stat info {};
  if (lstat(native.c_str(), &info) != 0) {
    return errno == ENOENT || errno == ENOTDIR ? EntryKind::Nothing : EntryKind::Unknown;
  }
  return S_ISREG(info.st_mode) ? EntryKind::File : EntryKind::Other;
}

bool RemoveFile(const std::string& path) {
  const std::string native = NativePath(path);
  if (IsHeld(native)) {
    errno = EBUSY;
    return false;
  }
  return unlink(native.c_str()) == 0;  // files only, as DeleteFileA
}

uint32_t LastError() { return static_cast<uint32_t>(errno); }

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

// The files' own clock: the test writes photos with times of the machine it runs on.
uint64_t FileTimeNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

uint64_t FileTimeUnitsPerSecond() { return 1000000000u; }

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

namespace {

// FindFirstFileA's matching of one name against the pattern's last part: "*" any run of
// characters, "?" any one, letters without regard to case.
bool MatchesPattern(const char* pattern, const char* name) {
  if (*pattern == '\0') return *name == '\0';
  if (*pattern == '*') return MatchesPattern(pattern + 1, name) || (*name && MatchesPattern(pattern, name + 1));
  if (*name == '\0') return false;
  const bool same = *pattern == '?' || std::tolower(static_cast<unsigned char>(*pattern)) ==
                                           std::tolower(static_cast<unsigned char>(*name));
  return same && MatchesPattern(pattern + 1, name + 1);
}

}  // namespace

std::vector<FoundFile> FindFiles(const std::string& pattern) {
  std::vector<FoundFile> files;
  const std::string native = NativePath(pattern);
  const size_t slash = native.find_last_of('/');
  const std::string base = slash == std::string::npos ? "./" : native.substr(0, slash + 1);
  const std::string part = slash == std::string::npos ? native : native.substr(slash + 1);
  DIR* dir = opendir(base.c_str());
  if (!dir) return files;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == ".." || !MatchesPattern(part.c_str(), entry->d_name)) continue;
    struct stat info {};
    if (stat((base + entry->d_name).c_str(), &info) != 0) continue;
    const uint64_t written =
        static_cast<uint64_t>(info.st_mtim.tv_sec) * 1000000000u + static_cast<uint64_t>(info.st_mtim.tv_nsec);
    files.push_back({entry->d_name, S_ISDIR(info.st_mode), written});
  }
  closedir(dir);
  return files;
}

// The simulated shell: the process's Recycle Bin takes the file, unless it was told to refuse.
int32_t MoveToRecycleBin(const std::string& path, uint32_t flags) {
  sim::SimGame* game = sim::SimGame::Current();
  if (!game) return ENOSYS;
  const std::string native = NativePath(path);
  if (IsHeld(native)) return EBUSY;
  return game->Process().Recycle(native, flags);
}

bool FileSize(const std::string& path, uint64_t& size) {
  struct stat info {};
  if (stat(NativePath(path).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  size = static_cast<uint64_t>(info.st_size);
  return true;
}

bool MakeFolder(const std::string& path) { return mkdir(NativePath(path).c_str(), 0777) == 0; }

bool FolderExists(const std::string& path) {
  struct stat info {};
  return stat(NativePath(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Through OpenFile, so a file another program holds or a disk that fills up fails here too.
bool WriteNewFile(const std::string& path, const void* bytes, uint32_t size) {
  FILE* file = OpenFile(path, "wb");
  if (!file) return false;
  const size_t written = size ? std::fwrite(bytes, 1, size, file) : 0;
  const bool closed = std::fclose(file) == 0;
  return closed && written == size;
}

bool IsModuleLoaded(const char* moduleName) {
  sim::SimGame* game = sim::SimGame::Current();
  return game && moduleName && game->Process().IsModuleLoaded(moduleName);
}

void* FindModuleExport(const char* moduleName, const char* exportName) {
  sim::SimGame* game = sim::SimGame::Current();
  return game && moduleName && exportName ? game->Process().FindExport(moduleName, exportName) : nullptr;
}

uintptr_t ModuleBase(const char* moduleName) {
  sim::SimGame* game = sim::SimGame::Current();
  return game && moduleName ? game->Process().ModuleImage(moduleName).base : 0;
}

std::string ModulePath(const char* moduleName) {
  sim::SimGame* game = sim::SimGame::Current();
  return game && moduleName ? game->Process().ModuleImage(moduleName).file : std::string();
}

// Outside a simulated process the plug-in is not loaded as a module of anything.
std::string OwnModulePath() {
  sim::SimGame* game = sim::SimGame::Current();
  return game ? game->Process().PluginPath() : std::string();
}

static_assert(sizeof(pthread_mutex_t) <= sizeof(CriticalSection::storage), "room for the mutex");

// Like a CRITICAL_SECTION, the same thread may enter again.
void InitCriticalSection(CriticalSection& section) {
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(reinterpret_cast<pthread_mutex_t*>(section.storage), &attributes);
  pthread_mutexattr_destroy(&attributes);
}
void EnterCriticalSection(CriticalSection& section) {
  pthread_mutex_lock(reinterpret_cast<pthread_mutex_t*>(section.storage));
}
void LeaveCriticalSection(CriticalSection& section) {
  pthread_mutex_unlock(reinterpret_cast<pthread_mutex_t*>(section.storage));
}

bool RunThread(uint32_t (*procedure)()) {
  if (sim::SimGame* game = sim::SimGame::Current()) return game->Clock().RunThread(procedure);
  std::thread([procedure] { procedure(); }).detach();
  return true;
}

bool RunThread(uint32_t (*procedure)(void*), void* argument) {
  if (sim::SimGame* game = sim::SimGame::Current()) return game->Clock().RunThread(procedure, argument);
  std::thread([procedure, argument] { procedure(argument); }).detach();
  return true;
}

WakeUp OpenWakeUp() {
  sim::SimGame* game = sim::SimGame::Current();
  return game ? game->Clock().OpenWakeUp() : nullptr;
}

void Signal(WakeUp wakeUp) {
  if (sim::SimGame* game = sim::SimGame::Current()) game->Clock().Signal(wakeUp);
}

bool WaitForSignal(WakeUp wakeUp) {
  sim::SimGame* game = sim::SimGame::Current();
  return game && game->Clock().WaitForSignal(wakeUp);
}

KernelHandle OpenNamedMutex(const char* name) {
  sim::SimGame* game = sim::SimGame::Current();
  return game ? game->Kernel().OpenMutex(name) : nullptr;
}

MutexWait WaitNamedMutex(KernelHandle mutex, uint32_t timeoutMs) {
  sim::SimGame* game = sim::SimGame::Current();
  return game ? game->Kernel().WaitMutex(mutex, timeoutMs) : MutexWait::Failed;
}

void ReleaseNamedMutex(KernelHandle mutex) {
  if (sim::SimGame* game = sim::SimGame::Current()) game->Kernel().ReleaseMutex(mutex);
}

void CloseNamedMutex(KernelHandle mutex) {
  if (sim::SimGame* game = sim::SimGame::Current()) game->Kernel().CloseMutex(mutex);
}

bool OpenNamedMapping(const char* name, uint32_t size, NamedMapping& out) {
  sim::SimGame* game = sim::SimGame::Current();
  return game && game->Kernel().OpenMapping(name, size, out);
}

void CloseNamedMapping(NamedMapping& mapping) {
  if (sim::SimGame* game = sim::SimGame::Current()) game->Kernel().CloseMapping(mapping);
  mapping = NamedMapping{};
}

// The game window, its keys and its sound belong to the simulated process; a plain Linux
// process has no window, no key down and no sound device.
bool IsWindowOfThisProcess(WindowHandle window) {
  sim::SimGame* game = sim::SimGame::Current();
  return game && game->Input().IsWindowOfThisProcess(window);
}

WindowHandle ForegroundWindow() {
  sim::SimGame* game = sim::SimGame::Current();
  return game ? game->Input().Foreground() : nullptr;
}

bool IsKeyDown(int virtualKey) {
  sim::SimGame* game = sim::SimGame::Current();
  return game && game->Input().IsKeyDown(virtualKey);
}

bool IsWindowMinimised(WindowHandle window) {
  sim::SimGame* game = sim::SimGame::Current();
  return game && game->Input().IsMinimised(window);
}

uint32_t KeyScanCode(int virtualKey) {
  sim::SimGame* game = sim::SimGame::Current();
  return game ? game->Input().KeyScanCode(virtualKey) : 0;
}

std::string KeyNameText(int32_t keyLParam) {
  sim::SimGame* game = sim::SimGame::Current();
  return game ? game->Input().KeyNameText(keyLParam) : std::string();
}

bool SubclassWindow(WindowHandle window, MessageHandler handler) {
  if (sim::SimGame* game = sim::SimGame::Current()) return game->Input().Subclass(window, handler);
  errno = ENOSYS;
  return false;
}

intptr_t CallPreviousProcedure(MessageHandler handler, WindowHandle window, uint32_t message, uintptr_t wParam,
                               intptr_t lParam) {
  sim::SimGame* game = sim::SimGame::Current();
  return game ? game->Input().CallPrevious(handler, window, message, wParam, lParam) : 0;
}

intptr_t DefaultProcedure(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  sim::SimGame* game = sim::SimGame::Current();
  return game ? game->Input().DefaultProcedure(window, message, wParam, lParam) : 0;
}

// The cursor is user32's: its calls reach the simulated module through its exports.
bool CursorClip(ScreenRect& out) {
  sim::SimGame* game = sim::SimGame::Current();
  if (!game) return false;
  const sim::ClipRect clip = game->User32().CurrentClip();
  out = {clip.left, clip.top, clip.right, clip.bottom};
  return true;
}

bool ClipCursorTo(const ScreenRect* rect) {
  sim::SimGame* game = sim::SimGame::Current();
  if (!game) return false;
  std::optional<sim::ClipRect> clip;
  if (rect) clip = sim::ClipRect{rect->left, rect->top, rect->right, rect->bottom};
  return game->User32().CallClipCursor(clip) != 0;
}

WindowHandle MouseCaptureWindow() {
  sim::SimGame* game = sim::SimGame::Current();
  return game ? game->User32().CaptureWindow() : nullptr;
}

void ReleaseMouseCapture() {
  if (sim::SimGame* game = sim::SimGame::Current()) game->User32().ReleaseCapture();
}

bool OpenLink(const char* address) {
  sim::SimGame* game = sim::SimGame::Current();
  if (!game) return false;
  game->User32().OpenLink(address);
  return true;
}

SoundDevice OpenWaveOut(uint32_t samplesPerSecond) {
  sim::SimGame* game = sim::SimGame::Current();
  return game ? game->Audio().OpenWaveOut(samplesPerSecond) : nullptr;
}

void StopWaveOut(SoundDevice device) {
  if (sim::SimGame* game = sim::SimGame::Current()) game->Audio().StopWaveOut(device);
}

bool PlayOnWaveOut(SoundDevice device, const int16_t* samples, uint32_t count) {
  sim::SimGame* game = sim::SimGame::Current();
  return game && game->Audio().PlayOnWaveOut(device, samples, count);
}

bool PlayWaveImage(const uint8_t* image, uint32_t size, bool loop) {
  sim::SimGame* game = sim::SimGame::Current();
  return game && game->Audio().PlayWaveImage(image, size, loop);
}

void StopWaveImage() {
  if (sim::SimGame* game = sim::SimGame::Current()) game->Audio().StopWaveImage();
}

// The machine's power is the simulated process's; a plain Linux process cannot tell.
bool ReadPowerStatus(PowerStatus& out) {
  sim::SimGame* game = sim::SimGame::Current();
  return game && game->Process().ReadPowerStatus(out);
}

// Text in the ANSI code page. The simulated system's code page is 1252: Latin-1 but for 0x80
// to 0x9F, which hold the euro sign, the curly quotes, the dashes and a few letters. Five of
// those bytes have no character and stand for the control character of their own number, as
// on Windows. Best fits (an A for an A with a macron, say) are not simulated: what 1252
// lacks becomes "?".
namespace {

constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char16_t FromCp1252(unsigned char byte) { return byte >= 0x80 && byte < 0xA0 ? kCp1252High[byte - 0x80] : byte; }

}  // namespace

std::string ToAnsi(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char16_t unit : text) {
    char byte = '?';
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) byte = static_cast<char>(unit);
    for (size_t i = 0; i < std::size(kCp1252High); ++i) {
      if (kCp1252High[i] == unit) byte = static_cast<char>(0x80 + i);
    }
    out += byte;
  }
  return out;
}

std::u16string FromAnsi(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (const char byte : text) out += FromCp1252(static_cast<unsigned char>(byte));
  return out;
}

}  // namespace Platform

// The plug-in's own module and its resources: the simulated process holds them, as the DLL
// would carry them. A plain Linux process has none.
void* OwnModuleHandle() {
  return sim::SimGame::Current() ? reinterpret_cast<void*>(uintptr_t{sim::Layout::PluginBegin}) : nullptr;
}

ModuleResource LoadModuleResource(uint16_t id) {
  sim::SimGame* game = sim::SimGame::Current();
  const std::vector<uint8_t>* bytes = game ? game->Process().PluginResource(id) : nullptr;
  if (!bytes || bytes->empty()) return {};
  return {bytes->data(), static_cast<uint32_t>(bytes->size())};
}
