// ostrelle-pack --manifest <file> --from <folder> --out <pack> [--missing <list>]
// Prints what it packed and which entries are still missing; the list file, when asked
// for, holds the missing names one per line. Exits 1 on a bad manifest or a failed write;
// missing entries are no failure: they are assets no one has made yet.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "tools/pack/Packer.h"

int main(int argc, char** argv) {
  std::string manifest, from, out, missingList;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--manifest") manifest = argv[i + 1];
    else if (option == "--from") from = argv[i + 1];
    else if (option == "--out") out = argv[i + 1];
    else if (option == "--missing") missingList = argv[i + 1];
  }
  if (manifest.empty() || from.empty() || out.empty()) {
    std::fprintf(stderr, "usage: ostrelle-pack --manifest <file> --from <folder> --out <pack> [--missing <list>]\n");
    return 2;
  }

  std::vector<std::string> names;
  std::string error;
  Packer::Outcome outcome;
  if (!Packer::ReadManifest(manifest, names, error) || !Packer::WritePack(names, from, out, outcome, error)) {
    std::fprintf(stderr, "pack: %s\n", error.c_str());
    return 1;
  }
  std::printf("pack: %zu of %zu entries in %s (%llu bytes)\n", outcome.packed.size(), names.size(), out.c_str(),
              static_cast<unsigned long long>(outcome.bytes));
  for (const std::string& name : outcome.missing) std::printf("pack: missing %s - no asset made for it yet\n", name.c_str());
  if (!missingList.empty()) {
    std::ofstream list(missingList, std::ios::trunc);
    for (const std::string& name : outcome.missing) list << name << '\n';
    if (!list) {
      std::fprintf(stderr, "pack: cannot write %s\n", missingList.c_str());
      return 1;
    }
  }
  return 0;
}
