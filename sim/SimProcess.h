// The simulated game's process as the platform layer sees it: where the executable and the
// plug-in's own file are, the other modules loaded beside it and their exports, the
// plug-in's resources, and what other programs and the disk do to its files.
//
// Index
//   [SECTION] Folders
//   [SECTION] Modules and the plug-in's resources
//   [SECTION] The process's files: other programs, a full disk, refused calls, drives
//   [SECTION] The Recycle Bin and the imaging component
//   [SECTION] The machine's power
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/Platform.h"

namespace sim {

class SimProcess {
 public:
  // gameDir: where gta_sa.exe "is" (empty: the current folder); userDir: the game's user
  // files folder (empty: gameDir + "user").
  SimProcess(std::string gameDir, std::string userDir);
  SimProcess(const SimProcess&) = delete;
  SimProcess& operator=(const SimProcess&) = delete;

  // [SECTION] Folders
  const std::string& GameDir() const { return gameDir_; }
  const std::string& UserDir() const { return userDir_; }
  std::string ExecutablePath() const;
  // The system's Windows folder (GetWindowsDirectoryA), without a trailing separator:
  // gameDir + "windows" unless set, so a test can lay fonts in its Fonts folder. Set to ""
  // when the system cannot tell it.
  std::string WindowsDir() const;
  void SetWindowsDir(std::string path);
  // The plug-in's own file in the simulated process; gameDir + "ostrelle-phone.asi" unless
  // set. Set to "" when the system cannot tell it.
  std::string PluginPath() const;
  void SetPluginPath(std::string path);

  // A file of the disk read whole, in large blocks: the simulated game reads its own files
  // (the plug-in's resources, the texture dictionaries, the files a stream opens) so, never
  // byte by byte. False when it cannot be opened or read (a folder opens, but its read fails).
  static bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes);

  // [SECTION] Modules and the plug-in's resources
  void LoadModule(const std::string& name, std::map<std::string, void*> exports = {});
  bool IsModuleLoaded(const std::string& name) const;
  void* FindExport(const std::string& module, const std::string& name) const;
  // Where a module's image lies in the game's memory and the file it was loaded from, as
  // GetModuleHandleA and GetModuleFileNameA tell them: base 0 for a module not loaded; a
  // loaded module without an image of its own (SimGame::MapModuleImage) is at base 1, so
  // that it is found, and names no file.
  struct Image {
    uintptr_t base = 0;
    std::string file;
  };
  void SetModuleImage(const std::string& name, Image image);
  Image ModuleImage(const std::string& name) const;
  // The plug-in's RT_RCDATA resources (LoadModuleResource); null when it has no such id.
  void SetPluginResource(uint16_t id, std::vector<uint8_t> bytes);
  // The same from a file, read whole (ReadWholeFile); false, with no resource set, when the
  // file cannot be read.
  bool SetPluginResourceFromFile(uint16_t id, const std::string& path);
  const std::vector<uint8_t>* PluginResource(uint16_t id) const;

  // [SECTION] The process's files: other programs, a full disk, refused calls, drives
  // Paths as the plug-in names them (either separator). Files are real files; these only
  // make the platform layer fail where Windows would.
  // Another program (a backup or antivirus tool) holds the file open without sharing:
  // opening it fails, and nothing can replace or delete it. held = false lets it go.
  void HoldFile(const std::string& path, bool held = true);
  // Another program (a picture viewer) has the file open and lets others read it: reading
  // works, but nothing can replace or delete it until HoldFile(path, false).
  void HoldFileSharingReads(const std::string& path);
  // The disk fills up while this file is written: the first room bytes reach it, the
  // writes after them fail with "no space". Each write of the file from its start finds that
  // room, until FreeDiskRoom(path) gives it the disk's again.
  void FillDiskWhileWriting(const std::string& path, uint64_t room);
  void FreeDiskRoom(const std::string& path);
  // The calls on a name that the system may refuse, each on its own, as Windows refuses one
  // where a folder's permissions deny it, a file system or a network fails, a drive is gone,
  // or another program's handle forbids just that.
  enum class FileCall {
    Attributes,   // what lies at the name (EntryAt: GetFileAttributesA)
    Identify,     // which file the name leads to (FileBehindName: the name opened for no access)
    OpenToWrite,  // making or opening a file there to write (OpenFile to write, WriteNewFile)
    MoveAway,     // moving what lies there to another name (MoveReplace, MoveNoReplace)
    MoveOnto,     // moving another file onto the name
  };
  // The next count calls of that kind on path fail with error (an errno value: what the
  // platform layer's LastError then tells), every one when count is kEveryCall; error 0 lets
  // them through again.
  static constexpr int kEveryCall = -1;
  void FailFileCalls(FileCall call, const std::string& path, int error, int count = kEveryCall);
  // What the platform layer asks before each such call: the error it fails with, one of
  // its count used up; 0 when it goes through.
  int FileCallFailure(FileCall call, const std::string& path);
  // Another program acts at a chosen moment: act runs once, just before the next call of that
  // kind on path (and before any refusal of it), as a program working beside the plug-in may
  // change a folder between two of its calls.
  void ActBeforeFileCall(FileCall call, const std::string& path, std::function<void()> act);
  // What the platform layer runs before each such call: the act waiting for it, if any. It
  // counts the call too.
  void RunActBefore(FileCall call, const std::string& path);
  // How many calls of that kind the plug-in made on path (refused ones too).
  int FileCallsMade(FileCall call, const std::string& path) const;
  // A drive of the FAT family attached at folder, with that volume serial number: the files
  // under it lie on that volume (FileBehindName), each with the file index FAT derives from
  // where its entry lies, its path on the drive, so a file at the same place on two drives
  // laid out alike has one index on both (a copy of a folder on a second stick), and a file
  // moved gets another.
  void AttachFatDrive(const std::string& folder, uint64_t serial);
  struct DrivePlace {
    uint64_t serial = 0;
    std::string pathOnDrive;  // from the drive's folder, with slashes
  };
  // nullopt for a file on no attached drive.
  std::optional<DrivePlace> FatDriveOf(const std::string& path) const;
  // The files lie on a network share whose server gives no file ids (Windows reads a file
  // index of 0): FileBehindName tells a file's size and time but not which file it is.
  void ServeFilesWithoutIdentity(bool without = true);
  bool FilesWithoutIdentity() const;
  // reading: the file is only to be read, which a hold that shares reads allows.
  bool IsFileHeld(const std::string& path, bool reading = false) const;
  std::optional<uint64_t> DiskRoomFor(const std::string& path) const;
  // How often the plug-in asked to open the file for reading (the platform layer counts).
  void CountReadOpen(const std::string& path);
  int ReadOpens(const std::string& path) const;
  // How often the file was replaced whole by a move onto it (how the plug-in rewrites a file).
  void CountReplace(const std::string& path);
  int Replaces(const std::string& path) const;

  // [SECTION] The Recycle Bin and the imaging component
  // A file the shell moved to the Recycle Bin: where it was, the FOF_ flags it was asked
  // with, and its bytes.
  struct Recycled {
    std::string path;
    uint32_t flags = 0;
    std::string bytes;
  };
  // From now on the shell answers every deletion with this code and leaves the file where it
  // is; 0 lets it take files again.
  void RefuseRecycling(int32_t code);
  // SHFileOperationA's deletion: 0 with the file in the bin, 2 when there is no such file,
  // else the refusal's code.
  int32_t Recycle(const std::string& path, uint32_t flags);
  std::vector<Recycled> RecycleBin() const;
  // The system's imaging component (WIC): without it no imaging factory can be made.
  void SetImagingAvailable(bool available);
  bool ImagingAvailable() const;

  // [SECTION] The machine's power
  // What GetSystemPowerStatus answers; a desktop on mains power without a battery unless
  // set. nullopt: the call fails. Reads counts the calls.
  void SetPowerStatus(std::optional<Platform::PowerStatus> status);
  bool ReadPowerStatus(Platform::PowerStatus& out);
  int PowerStatusReads() const;

 private:
  std::string gameDir_;
  std::string userDir_;
  mutable std::mutex mutex_;
  std::optional<std::string> pluginPath_;
  std::optional<std::string> windowsDir_;
  std::map<std::string, std::map<std::string, void*>> modules_;
  std::map<std::string, Image> images_;
  std::map<uint16_t, std::vector<uint8_t>> pluginResources_;
  std::map<std::string, bool> heldFiles_;
  std::map<std::string, bool> readableHeldFiles_;
  std::map<std::string, uint64_t> diskRoom_;
  struct FileCallFault {
    int error = 0;
    int count = kEveryCall;
  };
  std::map<std::pair<FileCall, std::string>, FileCallFault> fileCallFaults_;
  std::map<std::pair<FileCall, std::string>, std::function<void()>> actsBefore_;
  std::map<std::pair<FileCall, std::string>, int> fileCallsMade_;
  std::map<std::string, uint64_t> fatDrives_;  // folder, without its trailing slash: serial
  bool filesWithoutIdentity_ = false;
  std::map<std::string, int> readOpens_;
  std::map<std::string, int> replaces_;
  int32_t recycleRefusal_ = 0;
  std::vector<Recycled> recycleBin_;
  bool imagingAvailable_ = true;
  std::optional<Platform::PowerStatus> powerStatus_ = Platform::PowerStatus{1, 128, 255};
  int powerStatusReads_ = 0;
};

}  // namespace sim
