// Texture dictionaries as the simulated game loads them: all of the file or nothing, and a
// refusal names what was wrong.
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "tools/txd/TxdReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Txd::Dictionary dictionary;
  std::string error;
  if (TxdReader::Read(data, size, dictionary, error)) return 0;
  fuzz::Require(dictionary.textures.empty(), "a refused dictionary hands back no texture");
  fuzz::Require(error.rfind("txd: ", 0) == 0, "a refusal is one line beginning \"txd: \"");
  return 0;
}
