#include "trainer/animation/AnimationCatalogue.h"

#include <algorithm>
#include <cstdio>

#include "host/Log.h"
#include "host/Platform.h"
#include "host/Text.h"
#include "trainer/catalogues/GameFiles.h"
#include "trainer/catalogues/ImgDirectory.h"

namespace AnimationCatalogue {
namespace {

constexpr size_t kExtensionLength = 4;  // ".ifp"

enum class PedFile { Missing, Unreadable, Read, Refused, TooLarge };

const char* PedFileText(PedFile state) {
  switch (state) {
    case PedFile::Missing:
      return "missing";
    case PedFile::Unreadable:
      return "unreadable";
    case PedFile::Read:
      return "read";
    case PedFile::Refused:
      return "refused";
    case PedFile::TooLarge:
      return "over 64 MiB, nothing read";
  }
  return "?";
}

PedFile ReadPedFile(const std::string& path, std::vector<AnimationEntry>& catalogue) {
  FILE* file = Platform::OpenFile(path, "rb");
  if (!file) return PedFile::Missing;
  uint64_t size = 0;
  if (!Platform::FileSize(file, size)) {
    std::fclose(file);
    return PedFile::Unreadable;
  }
  if (size > MaxFileBytes) {
    std::fclose(file);
    return PedFile::TooLarge;
  }
  // A read that fails leaves zeros, which the reader refuses.
  std::vector<uint8_t> bytes(static_cast<size_t>(size), 0);
  Platform::ReadAt(file, 0, bytes.data(), bytes.size());
  std::fclose(file);
  return IfpReader::ReadNames(bytes.data(), bytes.size(), "ped", catalogue) ? PedFile::Read : PedFile::Refused;
}

struct ArchiveCount {
  bool opened = false;
  unsigned members = 0;   // ".ifp" members in the directory
  unsigned accepted = 0;  // of those, read and accepted whole
};

ArchiveCount ReadArchive(const std::string& path, std::vector<AnimationEntry>& catalogue) {
  ArchiveCount count;
  FILE* file = Platform::OpenFile(path, "rb");
  if (!file) return count;
  count.opened = true;
  const std::vector<ImgDirectoryEntry> directory = ImgDirectory::Read(file);
  // Taken after the directory, which is read from the stream's start. While it is unknown,
  // no member can be shown to lie inside the archive.
  uint64_t archiveSize = 0;
  Platform::FileSize(file, archiveSize);
  std::vector<uint8_t> bytes;
  for (const ImgDirectoryEntry& entry : directory) {
    if (!Text::EndsWithNoCase(entry.name, ".ifp")) continue;
    ++count.members;
    const std::string library = entry.name.substr(0, entry.name.size() - kExtensionLength);
    const uint64_t size = entry.size * ImgDirectory::SectorSize;
    const uint64_t offset = entry.offset * ImgDirectory::SectorSize;
    // A member must lie inside the archive before its buffer is made: a damaged directory
    // of a few kilobytes could otherwise have 64 MiB zeroed for each of its entries.
    if (size == 0 || size > MaxFileBytes || offset + size > archiveSize) continue;
    // One member at a time, its buffer released before the next one.
    bytes.assign(static_cast<size_t>(size), 0);
    if (Platform::ReadAt(file, offset, bytes.data(), bytes.size()) &&
        IfpReader::ReadNames(bytes.data(), bytes.size(), library, catalogue)) {
      ++count.accepted;
    }
    std::vector<uint8_t>().swap(bytes);
  }
  std::fclose(file);
  return count;
}

}  // namespace

std::vector<AnimationEntry> Build(const std::string& gameFolder) {
  std::vector<AnimationEntry> catalogue;
  const PedFile ped = ReadPedFile(gameFolder + "anim\\ped.ifp", catalogue);
  ArchiveCount archive;
  // An oversized ped.ifp is no game we know: its archive is not trusted either.
  if (ped != PedFile::TooLarge) archive = ReadArchive(gameFolder + "anim\\anim.img", catalogue);

  std::sort(catalogue.begin(), catalogue.end(), [](const AnimationEntry& a, const AnimationEntry& b) {
    return a.library != b.library ? a.library < b.library : a.animation < b.animation;
  });
  catalogue.erase(std::unique(catalogue.begin(), catalogue.end(),
                              [](const AnimationEntry& a, const AnimationEntry& b) {
                                return a.library == b.library && a.animation == b.animation;
                              }),
                  catalogue.end());

  char archiveText[96];
  if (archive.opened) {
    std::snprintf(archiveText, sizeof archiveText, "%u of %u animation files accepted", archive.accepted,
                  archive.members);
  } else {
    std::snprintf(archiveText, sizeof archiveText, "%s", ped == PedFile::TooLarge ? "not read" : "missing");
  }
  Log::Print("Animation catalogue: %u animations under %s (ped.ifp %s; anim.img %s)",
             static_cast<unsigned>(catalogue.size()),
             gameFolder.empty() ? "the current folder" : gameFolder.c_str(), PedFileText(ped), archiveText);
  return catalogue;
}

const std::vector<AnimationEntry>& Get() {
  static const std::vector<AnimationEntry> catalogue = Build(GameFiles::Folder());
  return catalogue;
}

}  // namespace AnimationCatalogue
