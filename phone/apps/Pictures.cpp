#include "phone/apps/Pictures.h"

#include "host/Log.h"
#include "phone/shell/PhoneDraw.h"

namespace Pictures {

// Waiting for the picture code's own issue: there is no decoder yet, so every picture reads
// as missing and its callers draw their placeholders. Said once, as a missing decoder is.
PictureTexture LoadSquareTexture(const std::string&, int32_t) {
  static bool said = false;
  if (!said) Log::Print("picture: no image decoder");
  said = true;
  return {};
}

void ReleaseTexture(PictureTexture& picture) {
  PhoneDraw::DestroyTexture(picture.texture);
  picture = PictureTexture{};
}

}  // namespace Pictures
