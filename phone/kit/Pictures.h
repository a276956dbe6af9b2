// Picture files as square textures of the game for the phone's screens (the Camera Roll,
// the viewer, contact pictures, the camera's thumbnail), each with the picture's real size
// so that callers keep its proportions when they draw it. The imaging component decodes and
// scales in one pass (data/PictureDecoder). Game's main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "host/HostTable.h"

// A picture file as a square texture (N by N), with the picture's own size.
struct PictureTexture {
  bool operator==(const PictureTexture&) const = default;
  HostAddr texture = 0;  // a RenderWare texture; 0 when loading failed
  int32_t width = 0;     // the source picture's, in pixels; 0 when loading failed
  int32_t height = 0;
};

namespace Pictures {

// The picture file at path (ANSI code page) scaled into a size x size texture, with the
// picture's own width and height. The empty record when it cannot be read ("picture: could
// not read %s", every time) or when the system has no image decoder (said once for the run).
PictureTexture LoadSquareTexture(const std::string& path, int32_t size);
// Destroys the picture's texture and empties the record.
void ReleaseTexture(PictureTexture& picture);
// The imaging component not looked for yet, as at loading: for a game that ended.
void Reset();
// Whether the imaging component has been looked for (found or not).
bool ImagingLookedFor();

}  // namespace Pictures
