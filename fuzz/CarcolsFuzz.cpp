// carcols.dat files as the paint catalogue reads them.
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "trainer/catalogues/PaintCatalog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PaintCatalog catalog;
  PaintCatalog::Read(fuzz::WriteInput("carcols.dat", data, size), catalog);
  return 0;
}
