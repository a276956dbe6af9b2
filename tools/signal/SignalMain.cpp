// ostrelle-signal --description <coverage.txt> --out <ostrelle-signal.bin> [--pictures <folder>]
// Makes the phone's signal grids from their description, and a picture of each grid in the
// pictures folder when one is given. Exits 1 when the description is wrong or a file cannot
// be written.
#include <cstdio>
#include <string>

#include "tools/signal/SignalMap.h"

int main(int argc, char** argv) {
  std::string description, out, pictures;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--description") description = argv[i + 1];
    if (option == "--out") out = argv[i + 1];
    if (option == "--pictures") pictures = argv[i + 1];
  }
  if (description.empty() || out.empty()) {
    std::fprintf(stderr, "usage: ostrelle-signal --description <file> --out <file> [--pictures <folder>]\n");
    return 2;
  }
  std::string error;
  if (!SignalMap::WriteAll(description, out, pictures, error)) {
    std::fprintf(stderr, "signal: %s\n", error.c_str());
    return 1;
  }
  std::printf("signal: %s\n", out.c_str());
  if (!pictures.empty()) std::printf("signal: pictures in %s\n", pictures.c_str());
  return 0;
}
