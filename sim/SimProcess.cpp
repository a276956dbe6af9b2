// Index
//   [SECTION] Folders
//   [SECTION] Modules and the plug-in's resources
//   [SECTION] The process's files
//   [SECTION] The Recycle Bin and the imaging component
#include "sim/SimProcess.h"

#include <cstdio>
#include <filesystem>

#include "host/Text.h"

namespace sim {
namespace {

// GetModuleHandleA accepts a name with or without folder.
std::string ModuleKey(const std::string& name) {
  // Keeps only what follows the last separator and lowers its case, so
  // "C:\Windows\System32\D3D9.dll" and "d3d9.dll" meet at one key. No extension is added: "d3d9"
  // stays a different key from "d3d9.dll".
  const size_t cut = name.find_last_of("\\/");
  return Text::ToLower(cut == std::string::npos ? name : name.substr(cut + 1));
}

// The process's file names, with either separator, as one key.
std::string FileKey(std::string path) {
  // Only the separators are made alike: "data\a.txt" and "data/a.txt" share a key, while letter
  // case and relative or absolute form still tell two paths apart.
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

}  // namespace

// [SECTION] Folders

SimProcess::SimProcess(std::string gameDir, std::string userDir)
    : gameDir_(std::move(gameDir)), userDir_(std::move(userDir)) {
  // An empty folder stays empty, so the names joined to it are relative to the current folder;
  // adding a slash would point them at the root instead.
  if (!gameDir_.empty() && gameDir_.back() != '/') gameDir_ += '/';
  // Comes after the slash is in place: "game" has become "game/", which gives "game/user".
  if (userDir_.empty()) userDir_ = gameDir_ + "user";
}

// Needs no lock, since gameDir_ is not changed after the constructor.
std::string SimProcess::ExecutablePath() const { return gameDir_ + "gta_sa.exe"; }

std::string SimProcess::WindowsDir() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // The optional tells "never set" from "set to an empty string"; testing the text instead would
  // turn a deliberate "" back into the default folder.
  return windowsDir_ ? *windowsDir_ : gameDir_ + "windows";
}

void SimProcess::SetWindowsDir(std::string path) {
  std::lock_guard<std::mutex> lock(mutex_);
  windowsDir_ = std::move(path);
}

std::string SimProcess::PluginPath() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return pluginPath_ ? *pluginPath_ : gameDir_ + "ostrelle-phone.asi";
}

void SimProcess::SetPluginPath(std::string path) {
  std::lock_guard<std::mutex> lock(mutex_);
  pluginPath_ = std::move(path);
}

// [SECTION] Modules and the plug-in's resources

void SimProcess::LoadModule(const std::string& name, std::map<std::string, void*> exports) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Loading a name again replaces its whole export table; the two are not merged.
  modules_[ModuleKey(name)] = std::move(exports);
}

bool SimProcess::IsModuleLoaded(const std::string& name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return modules_.count(ModuleKey(name)) != 0;
}

void* SimProcess::FindExport(const std::string& module, const std::string& name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = modules_.find(ModuleKey(module));
  // A module that is not loaded and an export it lacks both give null; IsModuleLoaded tells the
  // two apart.
  if (it == modules_.end()) return nullptr;
  auto entry = it->second.find(name);  // export names are case-sensitive
  return entry == it->second.end() ? nullptr : entry->second;
}

void SimProcess::SetModuleImage(const std::string& name, Image image) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Images are kept apart from modules_, so setting one does not load the module: ModuleImage
  // answers base 0 until LoadModule has been called for the same name.
  images_[ModuleKey(name)] = std::move(image);
}

SimProcess::Image SimProcess::ModuleImage(const std::string& name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::string key = ModuleKey(name);
  if (!modules_.count(key)) return {};
  const auto found = images_.find(key);
  return found == images_.end() ? Image{1, {}} : found->second;
}

bool SimProcess::ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes) {
  // Emptied before the open, so a file that cannot be opened leaves no bytes of an earlier read
  // behind.
  bytes.clear();
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  // Read to its end, not to where a seek to the end lands: a folder opens too (only its read
  // fails), and on some file systems a seek to its end lands past anything a vector can hold.
  // A plain file's size makes its room at once and the read goes straight into it (more
  // room is made if it has grown): read in blocks and appended, the 31 MB asset pack left
  // the plug-in's start-up that follows taking 94 ms of processor time where it takes 39
  // (Startup/first), the simulated game's side counted in the plug-in's figure.
  std::error_code error;
  size_t size = 0;
  if (std::filesystem::is_regular_file(path, error)) {
    const uintmax_t found = std::filesystem::file_size(path, error);
    // The size is only a hint for the first room. When it cannot be told, size stays 0 and the
    // loop grows the buffer from a single byte.
    if (!error && found < bytes.max_size()) size = static_cast<size_t>(found);
  }
  // The extra byte lets the end be found without growing: a file of 100 bytes gets room for 101,
  // the first read brings 100, and the second asks for 1 and gets 0, which ends the loop.
  bytes.resize(size + 1);
  size_t have = 0;
  for (size_t got = 0; (got = std::fread(bytes.data() + have, 1, bytes.size() - have, file)) > 0;) {
    have += got;
    // Doubling as soon as the buffer is full keeps at least one byte free. A read into no room
    // would return 0 and pass for the end of the file.
    if (have == bytes.size()) bytes.resize(bytes.size() * 2);
  }
  bytes.resize(have);
  // Asked before fclose, after which the stream may not be used. A read that fails midway returns
  // false with the bytes read so far still in the vector.
  const bool read = !std::ferror(file);
  std::fclose(file);
  return read;
}

bool SimProcess::SetPluginResourceFromFile(uint16_t id, const std::string& path) {
  std::vector<uint8_t> bytes;
  // Read before any lock is taken; SetPluginResource locks mutex_ itself, and that mutex cannot be
  // locked twice by one thread.
  if (!ReadWholeFile(path, bytes)) return false;
  SetPluginResource(id, std::move(bytes));
  return true;
}

void SimProcess::SetPluginResource(uint16_t id, std::vector<uint8_t> bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  pluginResources_[id] = std::move(bytes);
}

const std::vector<uint8_t>* SimProcess::PluginResource(uint16_t id) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = pluginResources_.find(id);
  // The pointer leads into the map and outlives the lock. Adding other ids does not move the entry
  // and no method erases one, but setting the same id again replaces the bytes behind the pointer.
  return it == pluginResources_.end() ? nullptr : &it->second;
}

// [SECTION] The process's files

void SimProcess::HoldFile(const std::string& path, bool held) {
  std::lock_guard<std::mutex> lock(mutex_);
  heldFiles_[FileKey(path)] = held;
  // A plain hold also ends an earlier sharing of reads, so the last of the two hold calls on a
  // path decides.
  readableHeldFiles_[FileKey(path)] = false;
}

void SimProcess::HoldFileSharingReads(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  heldFiles_[FileKey(path)] = true;
  readableHeldFiles_[FileKey(path)] = true;
}

void SimProcess::FillDiskWhileWriting(const std::string& path, uint64_t room) {
  std::lock_guard<std::mutex> lock(mutex_);
  diskRoom_[FileKey(path)] = room;
}

void SimProcess::FreeDiskRoom(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  diskRoom_.erase(FileKey(path));
}

void SimProcess::FailFileCalls(FileCall call, const std::string& path, int error, int count) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto key = std::make_pair(call, FileKey(path));
  // A count of 0 has to clear the entry: if stored, FileCallFailure would take it from 0 to -1,
  // which is kEveryCall, and the calls would then fail without end.
  if (error == 0 || count == 0) {
    fileCallFaults_.erase(key);
  } else {
    fileCallFaults_[key] = {error, count};
  }
}

int SimProcess::FileCallFailure(FileCall call, const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto found = fileCallFaults_.find(std::make_pair(call, FileKey(path)));
  if (found == fileCallFaults_.end()) return 0;
  // Copied out first, because the erase below ends the entry that found points to.
  const int error = found->second.error;
  // With a count of 2, the first call leaves 1, the second reaches 0 and removes the entry, and
  // the third goes through. kEveryCall is tested first, so it is never counted down.
  if (found->second.count != kEveryCall && --found->second.count == 0) fileCallFaults_.erase(found);
  return error;
}

void SimProcess::ActBeforeFileCall(FileCall call, const std::string& path, std::function<void()> act) {
  std::lock_guard<std::mutex> lock(mutex_);
  // One act waits per kind of call and path; a later one replaces it.
  actsBefore_[std::make_pair(call, FileKey(path))] = std::move(act);
}

void SimProcess::RunActBefore(FileCall call, const std::string& path) {
  std::function<void()> act;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto key = std::make_pair(call, FileKey(path));
    // Counted before the early return, so calls with no act waiting are counted too.
    ++fileCallsMade_[key];
    const auto found = actsBefore_.find(key);
    if (found == actsBefore_.end()) return;
    // Taken out of the map before it runs, so it runs once and may itself set the next act for the
    // same call and path.
    act = std::move(found->second);
    actsBefore_.erase(found);
  }
  act();  // outside the lock: the act may use the process's files too
}

int SimProcess::FileCallsMade(FileCall call, const std::string& path) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto found = fileCallsMade_.find(std::make_pair(call, FileKey(path)));
  return found == fileCallsMade_.end() ? 0 : found->second;
}

void SimProcess::AttachFatDrive(const std::string& folder, uint64_t serial) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Trailing slashes are dropped because FatDriveOf expects the slash right after the stored
  // folder: "E:/stick/" is kept as "E:/stick".
  std::string key = FileKey(folder);
  while (key.size() > 1 && key.back() == '/') key.pop_back();
  fatDrives_[key] = serial;
}

std::optional<SimProcess::DrivePlace> SimProcess::FatDriveOf(const std::string& path) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::string key = FileKey(path);
  for (const auto& [folder, serial] : fatDrives_) {
    // For the folder "E:/stick" (8 characters), "E:/stick/a.txt" has its slash at index 8 and
    // gives "a.txt", while "E:/stick2/a.txt" has a "2" there and is passed over. The length test
    // comes first: it keeps that index in range and leaves out the folder itself.
    if (key.size() > folder.size() + 1 && key.compare(0, folder.size(), folder) == 0 && key[folder.size()] == '/') {
      return DrivePlace{serial, key.substr(folder.size() + 1)};
    }
  }
  return std::nullopt;
}

void SimProcess::ServeFilesWithoutIdentity(bool without) {
  std::lock_guard<std::mutex> lock(mutex_);
  filesWithoutIdentity_ = without;
}

bool SimProcess::FilesWithoutIdentity() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return filesWithoutIdentity_;
}

bool SimProcess::IsFileHeld(const std::string& path, bool reading) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::string key = FileKey(path);
  auto it = heldFiles_.find(key);
  // A released file keeps its entry with the value false, so finding the entry is not enough.
  if (it == heldFiles_.end() || !it->second) return false;
  auto readable = readableHeldFiles_.find(key);
  return !(reading && readable != readableHeldFiles_.end() && readable->second);
}

void SimProcess::CountReadOpen(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  ++readOpens_[FileKey(path)];
}

int SimProcess::ReadOpens(const std::string& path) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = readOpens_.find(FileKey(path));
  return it == readOpens_.end() ? 0 : it->second;
}

void SimProcess::CountReplace(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  ++replaces_[FileKey(path)];
}

int SimProcess::Replaces(const std::string& path) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = replaces_.find(FileKey(path));
  return it == replaces_.end() ? 0 : it->second;
}

std::optional<uint64_t> SimProcess::DiskRoomFor(const std::string& path) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = diskRoom_.find(FileKey(path));
  if (it == diskRoom_.end()) return std::nullopt;
  return it->second;
}

// [SECTION] The Recycle Bin and the imaging component

void SimProcess::RefuseRecycling(int32_t code) {
  std::lock_guard<std::mutex> lock(mutex_);
  recycleRefusal_ = code;
}

int32_t SimProcess::Recycle(const std::string& path, uint32_t flags) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Tested before the file is touched, so a refused deletion leaves it where it is.
  if (recycleRefusal_ != 0) return recycleRefusal_;
  std::vector<uint8_t> bytes;
  // The bytes must be taken before the removal, the last moment they can be read. ReadWholeFile is
  // static and takes no lock, so calling it with mutex_ held is fine.
  if (!ReadWholeFile(path, bytes)) return 2;  // ERROR_FILE_NOT_FOUND
  Recycled recycled{path, flags, std::string(bytes.begin(), bytes.end())};
  if (std::remove(path.c_str()) != 0) return 5;  // ERROR_ACCESS_DENIED
  // Reached only once the file is gone from its place; a failed removal adds nothing to the bin.
  recycleBin_.push_back(std::move(recycled));
  return 0;
}

std::vector<SimProcess::Recycled> SimProcess::RecycleBin() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Returns a copy, so a caller's list does not change with later deletions.
  return recycleBin_;
}

void SimProcess::SetImagingAvailable(bool available) {
  std::lock_guard<std::mutex> lock(mutex_);
  imagingAvailable_ = available;
}

bool SimProcess::ImagingAvailable() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return imagingAvailable_;
}

void SimProcess::SetPowerStatus(std::optional<Platform::PowerStatus> status) {
  std::lock_guard<std::mutex> lock(mutex_);
  powerStatus_ = status;
}

bool SimProcess::ReadPowerStatus(Platform::PowerStatus& out) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Counted before the test, so calls that fail count as well; on failure out is left as it was.
  ++powerStatusReads_;
  if (!powerStatus_) return false;
  out = *powerStatus_;
  return true;
}

int SimProcess::PowerStatusReads() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return powerStatusReads_;
}

}  // namespace sim
