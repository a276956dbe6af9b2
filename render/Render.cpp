// The backend-independent part of render/Render.h.
#include "render/Render.h"

namespace render {

uint32_t BytesPerPixel(Format format) {
  switch (format) {
    case Format::A8R8G8B8:
    case Format::X8R8G8B8:
      return 4;
    case Format::A32B32G32R32F:
      return 16;
    default:
      return 0;  // depth formats and anything else: never read through a lock
  }
}

}  // namespace render
