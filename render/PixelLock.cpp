/*
 * Locks a texture level or a surface, checks the answer, and copies pixels row by row. Level and
 * Whole record what they locked before Check runs, so that Unlock can undo a refused lock. Only a
 * passed Check sets bits_, and Row and both copies refuse while it is null.
 */
#include "render/PixelLock.h"

#include <cstring>

bool PixelLock::Level(render::Texture* texture, uint32_t level, render::Format expected, uint32_t flags) {
  // Ends any earlier lock first, since the fields can describe only one.
  Unlock();
  render::SurfaceDesc desc;
  if (!render::LevelDesc(texture, level, desc)) return false;
  render::LockedRect rect;
  if (!render::LockRawLevel(texture, level, flags, rect)) return false;
  texture_ = texture;
  level_ = level;
  if (!Check(desc, expected, rect)) {
    Unlock();
    return false;
  }
  return true;
}

bool PixelLock::Whole(render::Surface* surface, render::Format expected, uint32_t flags) {
  Unlock();
  render::SurfaceDesc desc;
  if (!render::Desc(surface, desc)) return false;
  render::LockedRect rect;
  if (!render::LockRawSurface(surface, flags, rect)) return false;
  surface_ = surface;
  if (!Check(desc, expected, rect)) {
    Unlock();
    return false;
  }
  return true;
}

bool PixelLock::Check(const render::SurfaceDesc& desc, render::Format expected, const render::LockedRect& rect) {
  const uint32_t bytesPerPixel = render::BytesPerPixel(expected);
  if (desc.format != expected || bytesPerPixel == 0 || !rect.bits) return false;
  // In 64 bits: a hostile width times the pixel size must not wrap round to a small row.
  const uint64_t rowBytes = static_cast<uint64_t>(desc.width) * bytesPerPixel;
  // For example, 100 pixels of 4 bytes need 400, so a pitch of 512 passes and one of 256 is
  // refused. The pitch has 32 bits, so a row that passes also fits the narrowing cast below.
  if (desc.width == 0 || desc.height == 0 || rowBytes > rect.pitch) return false;
  bits_ = rect.bits;
  pitch_ = rect.pitch;
  width_ = desc.width;
  height_ = desc.height;
  rowBytes_ = static_cast<uint32_t>(rowBytes);
  return true;
}

void PixelLock::Unlock() {
  if (texture_) render::UnlockLevel(texture_, level_);
  if (surface_) render::UnlockSurface(surface_);
  texture_ = nullptr;
  surface_ = nullptr;
  bits_ = nullptr;
  pitch_ = width_ = height_ = rowBytes_ = 0;
}

uint8_t* PixelLock::Row(uint32_t y) const {
  if (!bits_ || y >= height_) return nullptr;
  return bits_ + static_cast<size_t>(y) * pitch_;
}

bool PixelLock::CopyOut(void* out, uint32_t pitch) const {
  if (!bits_ || pitch < rowBytes_) return false;
  for (uint32_t y = 0; y < height_; ++y) {
    std::memcpy(static_cast<uint8_t*>(out) + static_cast<size_t>(y) * pitch, Row(y), rowBytes_);
  }
  return true;
}

bool PixelLock::CopyIn(const void* in, uint32_t pitch) {
  if (!bits_ || pitch < rowBytes_) return false;
  for (uint32_t y = 0; y < height_; ++y) {
    // Each side steps by its own pitch, but only rowBytes_ are written, so padding after the
    // pixels keeps its bytes.
    std::memcpy(Row(y), static_cast<const uint8_t*>(in) + static_cast<size_t>(y) * pitch, rowBytes_);
  }
  return true;
}
