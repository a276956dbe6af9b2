// Pictures (PNG, JPEG and whatever else the system decodes) into 32-bit pixels, and the
// photo cropper's JPEG writer. In the Windows builds GDI+ decodes bytes and files whole
// (data/PictureDecoder_win32.cpp) and the Windows Imaging Component decodes photos straight
// to a square and writes crops (data/PictureDecoder_wic.cpp); natively stb_image decodes
// (data/PictureDecoder_stb.cpp) and the simulated system plays the imaging component with
// stb's scaler and JPEG writer (sim/SimImaging.cpp). Nothing logs: the caller decides what a
// picture that will not decode means.
//
// Index
//   [SECTION] Whole pictures
//   [SECTION] The imaging component: squares and crops
//   [SECTION] A worker thread's imaging
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace PictureDecoder {

// [SECTION] Whole pictures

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
// The same with a limit for each side.
bool DecodeMemory(const void* bytes, uint32_t size, uint32_t maxWidth, uint32_t maxHeight, Picture& out);
// path in the system's ANSI code page.
bool DecodeFile(const std::string& path, uint32_t maxSide, Picture& out);

// [SECTION] The imaging component: squares and crops
// The game thread's imaging: its COM apartment (single-threaded) and one imaging factory kept
// for the run, made on the first call. False when no factory can be made; the first answer
// stands for the run. Game's main thread only.
bool OpenImaging();
// The picture file at path (ANSI code page) scaled in one pass to side x side pixels
// (Fant's filter, the proportions not kept) into out.pixels, with the picture's own width
// and height. False when it cannot be read or decoded, or when OpenImaging has no factory.
// Game's main thread only.
bool DecodeSquare(const std::string& path, uint32_t side, Picture& out);

enum class CropResult {
  Written,       // the crop is in tmpPath
  NothingToCut,  // the picture is no wider than the proportions want: nothing written
  Failed,        // something failed; tmpPath may hold a part of a file
};
// On a thread of the caller's own, which this enters into COM's multi-threaded apartment for
// the call: the picture at path cut to aspect (width / height) around its centre - the new
// width is the integer part of height x aspect + 0.5, taken from x = (width - new width) / 2 -
// and written to tmpPath as a JPEG of quality 0.92. A new width below 1 cuts nothing. The
// picture's file is read whole before tmpPath is written and is never written itself.
CropResult WriteCrop(const std::string& path, const std::string& tmpPath, float aspect);
// The width a crop keeps, or 0 when it keeps the whole picture (the rule above).
int32_t CropWidth(int32_t width, int32_t height, float aspect);

// [SECTION] A worker thread's imaging
// A long-lived thread of the plug-in (the browser's page worker) with a factory of its own:
// the thread enters COM's multi-threaded apartment for as long as it keeps the imaging.
struct ThreadImaging;
// Null when no factory can be made (the apartment is left again then). Closed on the same
// thread by CloseThreadImaging.
ThreadImaging* OpenThreadImaging();
void CloseThreadImaging(ThreadImaging* imaging);
// A whole picture from encoded bytes into 32-bit pixels (blue, green, red, alpha). A picture
// wider than maxWidth or taller than maxHeight is refused before its pixels are allocated;
// so is one with a side of 0. False when it does not decode, is refused, or the pixels cannot
// be allocated.
bool DecodeBytes(ThreadImaging* imaging, const void* bytes, uint32_t size, uint32_t maxWidth, uint32_t maxHeight,
                 Picture& out);

}  // namespace PictureDecoder
