// Pictures as textures of the game. The decoding and the photo cropper arrive with the
// picture code; the record is here already because the phone's state keeps a few of them,
// and the widget kit's icons ask for contact pictures through LoadSquareTexture.
#pragma once

#include <cstdint>
#include <string>

#include "host/HostTable.h"

// A picture file as a square texture (N by N), with the picture's own size.
struct PictureTexture {
  HostAddr texture = 0;  // a RenderWare texture; 0 when loading failed
  int32_t width = 0;     // the source picture's, in pixels; 0 when loading failed
  int32_t height = 0;
};

namespace Pictures {

// The picture file at path scaled into a size x size texture, with the picture's own width
// and height; the empty record when it cannot be read. Game's main thread.
PictureTexture LoadSquareTexture(const std::string& path, int32_t size);
// Destroys the picture's texture and empties the record.
void ReleaseTexture(PictureTexture& picture);

}  // namespace Pictures
