// ostrelle-tones --out <folder>
// Renders the phone's ringtones and text tones into folder, each at its pack entry's path
// with slashes. Exits 1 when a file cannot be written.
#include <cstdio>
#include <string>

#include "tools/tones/ToneFiles.h"

int main(int argc, char** argv) {
  std::string out;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::string(argv[i]) == "--out") out = argv[i + 1];
  }
  if (out.empty()) {
    std::fprintf(stderr, "usage: ostrelle-tones --out <folder>\n");
    return 2;
  }
  std::string error;
  if (!ToneFiles::WriteAll(out, error)) {
    std::fprintf(stderr, "tones: %s\n", error.c_str());
    return 1;
  }
  std::printf("tones: %zu tones in %s\n", ToneFiles::Catalogue().size(), out.c_str());
  return 0;
}
