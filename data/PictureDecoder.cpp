// The decoder's portable rule: how much of a photo a crop keeps.
#include "data/PictureDecoder.h"

#include <cmath>

namespace PictureDecoder {

int32_t CropWidth(int32_t width, int32_t height, float aspect) {
  if (width < 1 || height < 1 || !(aspect > 0.0f)) return 0;
  const double wanted = std::floor(static_cast<double>(height) * static_cast<double>(aspect) + 0.5);
  // Nothing is cut from a picture already narrow enough, nor down to no width at all.
  if (wanted >= static_cast<double>(width) || wanted < 1.0) return 0;
  return static_cast<int32_t>(wanted);
}

}  // namespace PictureDecoder
