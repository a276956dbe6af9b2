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
//   [SECTION] Named kernel objects
//   [SECTION] The game window and the keyboard
//   [SECTION] The cursor
//   [SECTION] Sound
//   [SECTION] The machine's power
//   [SECTION] Text in the ANSI code page
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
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
// GetWindowsDirectoryA (at most 260 characters): the system's Windows folder, without a
// trailing separator; empty when it cannot be had.
std::string WindowsFolder();

// [SECTION] Time
LocalTime Now();
uint64_t TickCount64();  // GetTickCount64: milliseconds
uint32_t TickCount();    // GetTickCount: the low 32 bits of the same clock
void SleepMs(uint32_t milliseconds);

// [SECTION] Files and folders
// fopen-style open. The log opens with denyWrite: others may read it while it is written.
FILE* OpenFile(const std::string& path, const char* mode, bool denyWrite = false);
// Opens an existing file to read in binary mode; others may read and write it meanwhile.
// NotFound only when the file or its folder does not exist: any other failure (the file
// held by another program, no access, a folder of that name) is Failed, with LastError.
enum class OpenResult { Opened, NotFound, Failed };
OpenResult OpenForReading(const std::string& path, FILE*& file);
// MoveFileExA with MOVEFILE_REPLACE_EXISTING.
bool MoveReplace(const std::string& from, const std::string& to);
// MoveFileExA without it: a file already at to is never replaced. TargetExists when one is
// there (ERROR_ALREADY_EXISTS or ERROR_FILE_EXISTS); Failed for any other reason, with
// LastError.
enum class MoveResult { Moved, TargetExists, Failed };
MoveResult MoveNoReplace(const std::string& from, const std::string& to);
// Which file a name leads to, as the system tells it (GetFileInformationByHandle: the volume's
// serial number and the file index; st_dev and st_ino natively), with its size and last-write
// time (in FileWriteTime's units). A file keeps its identity when it is renamed, and a file
// moved over another is another. identified is false where the file system cannot say (a
// network share whose server gives a file index of 0): size and time are told all the same.
struct FileIdentity {
  bool identified = false;
  uint64_t volume = 0;
  uint64_t index = 0;
  uint64_t size = 0;
  uint64_t writeTime = 0;
};
// What a caller that replaces a file by a move (MoveReplace) must know first, since the move
// replaces the name it is given and nothing behind it. path: the file the name stands for in
// the end: a symbolic link, or a chain of them, is followed to the file it names, a relative
// target read against its link's folder (GetFinalPathNameByHandleA; realpath natively); the
// name itself when it is no link. names: how many names (hard links) that file has
// (nNumberOfLinks; st_nlink): a move gives the new contents to one name, the others keep the
// old. identity: that file's, from the same look. A folder is found, with one name: whoever
// opens it learns it is no file.
struct NamedFile {
  std::string path;
  uint32_t names = 1;
  FileIdentity identity;
};
// NotFound when there is nothing at path, or its folder is missing; BrokenLink when path is a
// symbolic link whose file is not there; Failed for anything else (a loop of links, no
// access), with LastError.
enum class NameResult { Found, NotFound, BrokenLink, Failed };
NameResult FileBehindName(const std::string& path, NamedFile& out);
bool RemoveFile(const std::string& path);  // DeleteFileA
// What lies at path itself, a link not followed (GetFileAttributesA; lstat natively): nothing, a
// plain file, anything else (a folder, a symbolic link or junction, a device), or Unknown when
// the look itself failed with another error than "not found" (a folder that may not be
// listed, a drive gone), with LastError.
enum class EntryKind { Nothing, File, Other, Unknown };
EntryKind EntryAt(const std::string& path);
bool FileExists(const std::string& path);
// GetLastError (errno natively): why this thread's last file call failed, for the log.
uint32_t LastError();
// The size in bytes of an open file (64-bit: archives may pass 2 GiB); false when unknown.
bool FileSize(FILE* file, uint64_t& size);
// Reads exactly count bytes at a 64-bit offset of an open file; false unless all were read.
bool ReadAt(FILE* file, uint64_t offset, void* out, size_t count);
// GetFileAttributesExA: a file's last-write time, in the system's own units (only ever
// compared for equality); false when there is no such file (a folder is none).
bool FileWriteTime(const std::string& path, uint64_t& writeTime);
// GetSystemTimeAsFileTime: the time now in FileWriteTime's units, and how many of them make
// a second (the units differ between the worlds).
uint64_t FileTimeNow();
uint64_t FileTimeUnitsPerSecond();
// GetFileAttributesExA: the size of a file (not a folder); false when there is none.
bool FileSize(const std::string& path, uint64_t& size);
// CreateDirectoryA: false when it could not be made (an existing folder included).
bool MakeFolder(const std::string& path);
// GetFileAttributesA: true when path names a folder.
bool FolderExists(const std::string& path);
// CreateFileA (write, no sharing, create always) and one WriteFile that must write every
// byte; false on any failure, which may leave a partial file behind.
bool WriteNewFile(const std::string& path, const void* bytes, uint32_t size);
// The names of the files (not folders) in a folder, in no particular order; empty when the
// folder is missing. Callers filter by name themselves: a Windows pattern such as "*.wav"
// would also match a long name through its 8.3 short name ("a.wave" is "A~1.WAV").
std::vector<std::string> ListFiles(const std::string& folder);
// What FindFirstFileA and FindNextFileA give for a pattern such as "C:\Folder\*.jpg" ("*" and
// "?" in the last part only, matched without regard to case): each entry's name, whether it
// is a folder, and its last-write time in the system's own units (later is larger). "." and
// ".." are left out; empty when nothing matches or the folder is missing.
struct FoundFile {
  std::string name;
  bool folder = false;
  uint64_t writeTime = 0;
};
std::vector<FoundFile> FindFiles(const std::string& pattern);
// SHFileOperationA deleting one file with these FOF_ flags (with FOF_ALLOWUNDO the file goes
// to the Recycle Bin): the call's result, 0 when it succeeded.
int32_t MoveToRecycleBin(const std::string& path, uint32_t flags);

// [SECTION] Modules
// GetModuleHandleA / GetProcAddress: modules loaded into the game process.
bool IsModuleLoaded(const char* moduleName);
void* FindModuleExport(const char* moduleName, const char* exportName);
// GetModuleHandleA: where a loaded module is mapped in the process; 0 when it is not loaded.
uintptr_t ModuleBase(const char* moduleName);
// GetModuleFileNameA of a loaded module (at most 260 characters); empty when it is not
// loaded or the name cannot be read.
std::string ModulePath(const char* moduleName);
// The full path of the module this code is linked into (the plug-in, not the game):
// GetModuleHandleExA from one of its own addresses, without adding a reference, and
// GetModuleFileNameA. Empty when it cannot be read.
std::string OwnModulePath();

// [SECTION] Threads
// CreateThread and CloseHandle: the thread runs on its own; false when it could not start.
bool RunThread(uint32_t (*procedure)());
// The same with one argument handed to the thread; when it cannot start, the argument is
// still the caller's.
bool RunThread(uint32_t (*procedure)(void*), void* argument);

// An unnamed auto-reset event (CreateEventA): one thread sleeps until another signals it.
// A signal given while nobody waits wakes the next wait. Never closed: its threads live for
// the run.
using WakeUp = void*;
// Null when it could not be made.
WakeUp OpenWakeUp();
// SetEvent.
void Signal(WakeUp wakeUp);
// WaitForSingleObject without a time-out. False when the wait failed, or when the process is
// ending (the simulated one): the waiting thread should then end.
bool WaitForSignal(WakeUp wakeUp);

// A CRITICAL_SECTION: made ready once by the DLL entry, before any thread of the program
// runs, and never deleted. The storage holds the system's record on either backend.
struct CriticalSection {
  alignas(8) unsigned char storage[64];
};
void InitCriticalSection(CriticalSection& section);
void EnterCriticalSection(CriticalSection& section);
void LeaveCriticalSection(CriticalSection& section);

// [SECTION] Named kernel objects
// Objects every module of the game process reaches by name ("Local\..."), so sibling
// plug-ins can serialise their patching and share memory without knowing each other.
using KernelHandle = void*;

enum class MutexWait {
  Owned,      // the wait was signalled
  Abandoned,  // the last owner's thread ended without releasing: now ours all the same
  TimedOut,
  Failed,
};

// CreateMutexA (no security attributes, not initially owned): null when it failed.
KernelHandle OpenNamedMutex(const char* name);
// WaitForSingleObject with a time-out in milliseconds.
MutexWait WaitNamedMutex(KernelHandle mutex, uint32_t timeoutMs);
void ReleaseNamedMutex(KernelHandle mutex);
void CloseNamedMutex(KernelHandle mutex);

struct NamedMapping {
  KernelHandle handle = nullptr;
  void* view = nullptr;
  bool existed = false;  // another module of the process had created it already
};

// CreateFileMappingA on the paging file (read-write, size bytes, the name) and a view of
// the whole size with all access. A new mapping reads as zeros. False, with nothing left
// open, when either step fails.
bool OpenNamedMapping(const char* name, uint32_t size, NamedMapping& out);
// UnmapViewOfFile and CloseHandle.
void CloseNamedMapping(NamedMapping& mapping);

// [SECTION] The game window and the keyboard
// A window of the process (an HWND).
using WindowHandle = void*;
// A window procedure in portable clothes; the platform calls it from the system's own.
using MessageHandler = intptr_t (*)(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// IsWindow, and GetWindowThreadProcessId names this process.
bool IsWindowOfThisProcess(WindowHandle window);
// GetForegroundWindow: the window the user works in now, which may be another program's.
WindowHandle ForegroundWindow();
// GetAsyncKeyState: the key (a virtual-key code; 1 and 2 are the mouse's left and right
// buttons) is down at this moment.
bool IsKeyDown(int virtualKey);
// IsIconic: the window is minimised.
bool IsWindowMinimised(WindowHandle window);
// MapVirtualKeyA (virtual key to scan code) for the keyboard layout in use; 0 when the key
// has none.
uint32_t KeyScanCode(int virtualKey);
// GetKeyNameTextA with a 64-byte buffer: the layout's name of a key given as a key
// message's lParam (the scan code in bits 16 to 23, the extended-key bit 24); empty when
// the layout names none.
std::string KeyNameText(int32_t keyLParam);
// Hands every message of window to handler from now on (SetWindowLongPtrA with the
// procedure slot), in front of whatever procedure it had, which may be another part's
// subclass: input capture and the trainer each take the game window once, and each hands
// on to the procedure it replaced. False, with LastError, for a handler that already has a
// window, a window that is gone, more than kMaxSubclasses handlers, or when the system
// refuses.
constexpr uint32_t kMaxSubclasses = 4;
bool SubclassWindow(WindowHandle window, MessageHandler handler);
// The procedure the window had before handler's subclass (CallWindowProcA); the system's
// default procedure for a handler that subclasses nothing.
intptr_t CallPreviousProcedure(MessageHandler handler, WindowHandle window, uint32_t message, uintptr_t wParam,
                               intptr_t lParam);
// DefWindowProcA: the system's own handling, which the game's procedure never sees.
intptr_t DefaultProcedure(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// [SECTION] The cursor
// A rectangle of the screen, in pixels, right and bottom excluded (a RECT).
struct ScreenRect {
  int32_t left, top, right, bottom;
  bool operator==(const ScreenRect&) const = default;
};
// GetClipCursor: the rectangle the cursor is confined to (the whole screen when it is
// free); false when the system cannot tell.
bool CursorClip(ScreenRect& out);
// ClipCursor: confines the cursor to rect, or frees it with null. The call goes through
// user32's own entry, as the game's calls do, so a hook placed there sees it too.
bool ClipCursorTo(const ScreenRect* rect);
// GetCapture: the window of this thread that holds the mouse capture, or null.
WindowHandle MouseCaptureWindow();
// ReleaseCapture.
void ReleaseMouseCapture();
// ShellExecuteA with the verb "open", no parameters and no folder, shown normally: the
// user's browser opens address. False when the shell refused.
bool OpenLink(const char* address);

// [SECTION] Sound
// The wave-out device (the default mapper) for 16-bit mono PCM; its owner opens it once.
using SoundDevice = void*;
// waveOutOpen: null when there is no device to be had.
SoundDevice OpenWaveOut(uint32_t samplesPerSecond);
// Cuts off whatever the device still plays (waveOutReset) and lets go of its buffer; after
// this the caller may write into that buffer again.
void StopWaveOut(SoundDevice device);
// Starts count samples, cutting off whatever an earlier call still plays. The device reads
// them while they play: the caller keeps them untouched until StopWaveOut.
bool PlayOnWaveOut(SoundDevice device, const int16_t* samples, uint32_t count);
// PlaySoundA of a whole .wav image in memory: asynchronous, never the system's default
// sound, looping when asked. The image is read while it plays: the caller keeps it
// untouched until StopWaveImage. False when it could not be played.
bool PlayWaveImage(const uint8_t* image, uint32_t size, bool loop);
// PlaySoundA with no sound: stops what PlayWaveImage started.
void StopWaveImage();

// [SECTION] The machine's power
// What GetSystemPowerStatus says, its fields as the system gives them.
struct PowerStatus {
  uint8_t acLineStatus = 255;        // 0 offline, 1 online, 255 unknown
  uint8_t batteryFlag = 255;         // bits; 0x80 the machine has no system battery, 255 unknown
  uint8_t batteryLifePercent = 255;  // 0 to 100, 255 unknown
};
// GetSystemPowerStatus: false when the system cannot tell.
bool ReadPowerStatus(PowerStatus& out);

// [SECTION] Text in the ANSI code page
// The "A" calls hand text over in the system's ANSI code page (GetACP): 1252 on Western
// systems and in the simulated process, another on Russian, Greek or East Asian ones.
// WideCharToMultiByte(CP_ACP, 0): a character the code page lacks becomes its best fit or "?".
std::string ToAnsi(std::u16string_view text);
// MultiByteToWideChar(CP_ACP, 0).
std::u16string FromAnsi(std::string_view text);

}  // namespace Platform
