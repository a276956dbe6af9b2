// A locked texture level or surface whose rows can be trusted. Direct3D answers a lock with
// a pointer and a pitch; a driver (or another hook between us and it) can answer with a
// pitch narrower than the rows or a level of another format than the one we made. The
// rows are handed out only after the format matches what the caller asked for and the
// pitch holds a whole row; otherwise the lock is undone and the pixels "could not be read",
// never copied out of bounds. Unlocked when it goes out of scope.
//
// Threads: the device's thread only (see render/Render.h).
#pragma once

#include <cstdint>

#include "render/Render.h"

class PixelLock {
 public:
  PixelLock() = default;
  ~PixelLock() { Unlock(); }
  PixelLock(const PixelLock&) = delete;
  PixelLock& operator=(const PixelLock&) = delete;

  // Locks level of texture, expecting format; false when the pixels cannot be trusted.
  bool Level(render::Texture* texture, uint32_t level, render::Format expected, uint32_t flags);
  bool Whole(render::Surface* surface, render::Format expected, uint32_t flags);
  void Unlock();

  bool Locked() const { return bits_ != nullptr; }
  uint32_t Width() const { return width_; }
  uint32_t Height() const { return height_; }
  uint32_t RowBytes() const { return rowBytes_; }
  // Bytes from one row to the next; at least RowBytes() while locked.
  uint32_t Pitch() const { return pitch_; }
  // Row y (below Height()), RowBytes() long; null when not locked or out of range.
  uint8_t* Row(uint32_t y) const;
  // Copies every row out to (or in from) a buffer with rows of pitch bytes (at least
  // RowBytes()); false, with nothing copied, when not locked or the pitch is too small.
  bool CopyOut(void* out, uint32_t pitch) const;
  bool CopyIn(const void* in, uint32_t pitch);

 private:
  bool Check(const render::SurfaceDesc& desc, render::Format expected, const render::LockedRect& rect);

  render::Texture* texture_ = nullptr;
  render::Surface* surface_ = nullptr;
  uint32_t level_ = 0;
  uint8_t* bits_ = nullptr;
  uint32_t pitch_ = 0;
  uint32_t width_ = 0;
  uint32_t height_ = 0;
  uint32_t rowBytes_ = 0;
};
