#include "phone/kit/Pictures.h"

#include "data/PictureDecoder.h"
#include "host/Log.h"
#include "phone/kit/PhoneDraw.h"

namespace Pictures {
namespace {

// The largest texture a caller asks for is the viewer's 1024.
constexpr int32_t kLargestSide = 4096;

// The imaging component is looked for once: a machine without it stays without it.
enum class Imaging : uint8_t { NotLooked, Ready, Missing };
Imaging g_imaging = Imaging::NotLooked;

bool ImagingReady() {
  if (g_imaging == Imaging::NotLooked) {
    const bool opened = PictureDecoder::OpenImaging();
    if (!opened) Log::Print("picture: no image decoder");
    g_imaging = opened ? Imaging::Ready : Imaging::Missing;
  }
  return g_imaging == Imaging::Ready;
}

}  // namespace

PictureTexture LoadSquareTexture(const std::string& path, int32_t size) {
  if (!ImagingReady() || size < 1 || size > kLargestSide) return {};
  PictureDecoder::Picture picture;
  const auto side = static_cast<uint32_t>(size);
  if (!PictureDecoder::DecodeSquare(path, side, picture) || picture.pixels.size() != size_t{side} * side * 4) {
    Log::Print("picture: could not read %s", path.c_str());
    return {};
  }
  // Blue, green, red, alpha in memory: the texture's own 8888 words on a little-endian machine.
  const auto* pixels = reinterpret_cast<const uint32_t*>(picture.pixels.data());
  const HostAddr texture = PhoneDraw::TextureFromPixels(side, side, pixels, side);
  if (!texture) return {};
  return {texture, static_cast<int32_t>(picture.width), static_cast<int32_t>(picture.height)};
}

void Reset() { g_imaging = Imaging::NotLooked; }

bool ImagingLookedFor() { return g_imaging != Imaging::NotLooked; }

void ReleaseTexture(PictureTexture& picture) {
  PhoneDraw::DestroyTexture(picture.texture);
  picture = PictureTexture{};
}

}  // namespace Pictures
