// Pictures (PNG and whatever else the system decodes) into 32-bit pixels: GDI+ over a
// memory stream or a file in the Windows builds (data/PictureDecoder_win32.cpp), stb_image
// natively (data/PictureDecoder_stb.cpp). Nothing logs: the caller decides what a picture
// that will not decode means.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace PictureDecoder {

struct Picture {
  uint32_t width = 0;
  uint32_t height = 0;
  // width x 4 bytes per row, rows packed tight, each pixel blue, green, red, alpha (the
  // order of Direct3D's A8R8G8B8 in memory). Empty when the size was refused.
  std::vector<uint8_t> pixels;
};

// Around a run of decodes: GDI+'s start-up and shut-down in the Windows builds. Begin false:
// nothing can be decoded, and End need not be called.
bool Begin();
void End();

// The picture's size once it decoded, and its pixels only when both sides are between 1 and
// maxSide. False when the bytes or the file do not decode.
bool DecodeMemory(const void* bytes, uint32_t size, uint32_t maxSide, Picture& out);
// path in the system's ANSI code page.
bool DecodeFile(const std::string& path, uint32_t maxSide, Picture& out);

}  // namespace PictureDecoder
