// The Windows decoder: GDI+'s flat interface over the shell's read-only memory stream, or
// over a file named in wide characters.
#include <windows.h>
#include <objidl.h>
#include <shlwapi.h>
#include <gdiplus.h>

#include <cstring>

#include "data/PictureDecoder.h"
#include "host/Platform.h"

namespace PictureDecoder {
namespace {

ULONG_PTR g_token = 0;

// Size, then pixels when the size is allowed; the bitmap is the caller's to dispose of.
bool ReadBitmap(Gdiplus::GpBitmap* bitmap, uint32_t maxWidth, uint32_t maxHeight, Picture& out) {
  UINT width = 0, height = 0;
  if (Gdiplus::DllExports::GdipGetImageWidth(bitmap, &width) != Gdiplus::Ok ||
      Gdiplus::DllExports::GdipGetImageHeight(bitmap, &height) != Gdiplus::Ok) {
    return false;
  }
  out.width = width;
  out.height = height;
  if (width < 1 || height < 1 || width > maxWidth || height > maxHeight) return true;
  Gdiplus::Rect rect(0, 0, static_cast<INT>(width), static_cast<INT>(height));
  Gdiplus::BitmapData data{};
  if (Gdiplus::DllExports::GdipBitmapLockBits(bitmap, &rect, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB,
                                               &data) != Gdiplus::Ok) {
    return false;
  }
  // 32-bit ARGB lies in memory as blue, green, red, alpha: rows copy as they are, each at
  // GDI+'s own stride (which may be negative for a bottom-up bitmap).
  const size_t row = size_t{width} * 4;
  out.pixels.resize(row * height);
  for (UINT y = 0; y < height; ++y) {
    const auto* source = static_cast<const uint8_t*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride;
    std::memcpy(out.pixels.data() + row * y, source, row);
  }
  Gdiplus::DllExports::GdipBitmapUnlockBits(bitmap, &data);
  return true;
}

bool Finish(Gdiplus::GpBitmap* bitmap, Gdiplus::GpStatus status, uint32_t maxWidth, uint32_t maxHeight, Picture& out) {
  if (status != Gdiplus::Ok || !bitmap) return false;
  const bool read = ReadBitmap(bitmap, maxWidth, maxHeight, out);
  Gdiplus::DllExports::GdipDisposeImage(bitmap);
  return read;
}

}  // namespace

bool Begin() {
  Gdiplus::GdiplusStartupInput input;
  return Gdiplus::GdiplusStartup(&g_token, &input, nullptr) == Gdiplus::Ok;
}

void End() {
  Gdiplus::GdiplusShutdown(g_token);
  g_token = 0;
}

bool DecodeMemory(const void* bytes, uint32_t size, uint32_t maxSide, Picture& out) {
  return DecodeMemory(bytes, size, maxSide, maxSide, out);
}

bool DecodeMemory(const void* bytes, uint32_t size, uint32_t maxWidth, uint32_t maxHeight, Picture& out) {
  out = {};
  IStream* stream = SHCreateMemStream(static_cast<const BYTE*>(bytes), size);
  if (!stream) return false;
  Gdiplus::GpBitmap* bitmap = nullptr;
  const Gdiplus::GpStatus status = Gdiplus::DllExports::GdipCreateBitmapFromStream(stream, &bitmap);
  const bool decoded = Finish(bitmap, status, maxWidth, maxHeight, out);
  stream->Release();
  return decoded;
}

bool DecodeFile(const std::string& path, uint32_t maxSide, Picture& out) {
  out = {};
  const std::u16string wide = Platform::FromAnsi(path);
  Gdiplus::GpBitmap* bitmap = nullptr;
  const Gdiplus::GpStatus status =
      Gdiplus::DllExports::GdipCreateBitmapFromFile(reinterpret_cast<const WCHAR*>(wide.c_str()), &bitmap);
  return Finish(bitmap, status, maxSide, maxSide, out);
}

}  // namespace PictureDecoder
