// The asset packer: assembles the "OPAK" pack the DLL carries from a manifest that lists the
// pack's entries in order and a folder that holds their files. It runs on the build machine.
//
// Manifest: one entry name per line, a relative path with backslashes exactly as it will
// stand in the pack ("ostrelle-phone-tones\ringtones\Harp.wav"); blank lines and lines
// starting with '#' are skipped. An entry's file is the folder + the name with slashes; an
// entry whose file does not exist (no generator makes it yet) is left out and reported.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Packer {

struct Outcome {
  std::vector<std::string> packed;   // in pack order
  std::vector<std::string> missing;  // in manifest order
  uint64_t bytes = 0;                // the pack's size
};

// False with a reason for a manifest that cannot be read or names an entry the pack cannot
// hold: empty, absolute, with forward slashes or "..", over 65535 bytes, or twice (Windows
// file names ignore case).
bool ReadManifest(const std::string& path, std::vector<std::string>& names, std::string& error);

// Writes the pack to out (through out + ".part", so a failed run leaves no pack behind).
bool WritePack(const std::vector<std::string>& names, const std::string& from, const std::string& out, Outcome& outcome,
               std::string& error);

}  // namespace Packer
