// The asset pack: any bytes as the pack the DLL carries, unpacked into a temporary folder
// of the target's own, which is emptied after every input.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "data/AssetBundle.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The bundle unpacks under the user's temporary folder, which natively is TMPDIR.
  setenv("TMPDIR", fuzz::Folder().c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > UINT32_MAX) return 0;
  AssetBundle::ExtractPack(data, static_cast<uint32_t>(size));
  for (const auto& entry : std::filesystem::directory_iterator(fuzz::Folder())) std::filesystem::remove_all(entry);
  return 0;
}
