// Pictures decoded natively (PNG and JPEG through stb_image), as the browser's pages, the
// photos and the apps' icons are: bytes that do not decode give nothing, a picture larger
// than the caller allows gives its size but no pixels, and any other gives exactly four bytes
// for each of its pixels.
#include <cstdint>

#include "data/PictureDecoder.h"
#include "fuzz/FuzzSupport.h"

namespace {

// Room for the seeds' pictures and more, small enough that a decode stays quick.
constexpr uint32_t kWidest = 1024, kTallest = 768;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PictureDecoder::Picture picture;
  const bool decoded = PictureDecoder::DecodeMemory(data, static_cast<uint32_t>(size), kWidest, kTallest, picture);
  if (!decoded) {
    fuzz::Require(picture.pixels.empty(), "a picture that does not decode has no pixels");
    return 0;
  }
  const bool allowed =
      picture.width >= 1 && picture.height >= 1 && picture.width <= kWidest && picture.height <= kTallest;
  if (!allowed) {
    fuzz::Require(picture.pixels.empty(), "a picture past the limits is refused before its pixels");
    return 0;
  }
  fuzz::Require(picture.pixels.size() == size_t{picture.width} * picture.height * 4,
                "a decoded picture has four bytes a pixel");
  return 0;
}
