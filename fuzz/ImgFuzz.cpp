// IMG archives as the animation catalogue reads anim\anim.img: its directory, then every
// ".ifp" member it names, wherever the directory says it is.
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "trainer/animation/AnimationCatalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteInput("anim/anim.img", data, size);
  AnimationCatalogue::Build(fuzz::Folder());
  return 0;
}
