/*
 * Turns a game texture into a Direct3D texture of our own on the first request for its name and
 * answers later requests from a cache. ForTexture enters the name, ReadRaster copies the pixels
 * out under a RasterLock, and MakeTexture uploads them level by level, with Halve deriving each
 * smaller level from the one before. The name is entered before the copy is tried, so an empty
 * result is remembered just like a finished one. Callers borrow the pointer; the cache keeps the
 * reference until Reset.
 */
#include "phone/shell/RasterTexture.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "host/GameState.h"
#include "host/HostMemory.h"
#include "host/Log.h"
#include "phone/kit/SpriteCache.h"
#include "render/GameDevice.h"
#include "render/PixelLock.h"

namespace RasterTexture {
namespace {

constexpr uint32_t kBytesPerPixel = 4;
constexpr int32_t kCopiedDepth = 32;

// Ordered by name; a name maps to its copy or to nothing when the copy failed.
using Cache = std::map<std::string, render::Com<render::Texture>, std::less<>>;

// Never destroyed, as the copies are never released: at the game's exit Direct3D may be
// gone before our globals.
Cache& TheCache() {
  static Cache& cache = *new Cache;
  return cache;
}

// The raster's level 0 locked for reading, unlocked when it goes.
class RasterLock {
 public:
  explicit RasterLock(HostAddr raster) : raster_(raster) {
    bits_ = HostCall::Cdecl<HostAddr>(HostAddress::RasterLock, raster, 0, HostAddress::RasterLockRead);
  }
  ~RasterLock() {
    // Unlocks only what was locked: a failed lock left bits_ at 0.
    if (bits_) HostCall::Cdecl<HostAddr>(HostAddress::RasterUnlock, raster_);
  }
  // A copy would unlock the same raster a second time.
  RasterLock(const RasterLock&) = delete;
  RasterLock& operator=(const RasterLock&) = delete;
  HostAddr Bits() const { return bits_; }

 private:
  HostAddr raster_;
  HostAddr bits_ = 0;
};

enum class Copy { Ready, Failed, Skipped };

// Level 0 of the raster into pixels, rows packed; Skipped (nothing to log) when there is no
// raster to read, Failed when it is not one we can read whole.
Copy ReadRaster(HostAddr texture, std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height) {
  const HostAddr raster = texture ? HostMem::Read32(texture + HostOffset::TextureRaster) : 0;
  if (!raster) return Copy::Skipped;
  const int32_t w = HostMem::ReadInt32(raster + HostOffset::RasterWidth);
  const int32_t h = HostMem::ReadInt32(raster + HostOffset::RasterHeight);
  // Checked while still signed; a negative size cast to unsigned would pass as an enormous one.
  if (w <= 0 || h <= 0) return Copy::Skipped;
  // Tested before locking, so a raster of another depth is turned down without being touched.
  if (HostMem::ReadInt32(raster + HostOffset::RasterDepth) != kCopiedDepth) return Copy::Failed;
  // Held to the end of the function, so the returns below unlock too, and the stride is read while
  // the lock is in force.
  RasterLock lock(raster);
  if (!lock.Bits()) return Copy::Skipped;
  width = static_cast<uint32_t>(w);
  height = static_cast<uint32_t>(h);
  const uint64_t rowBytes = static_cast<uint64_t>(width) * kBytesPerPixel;
  const int32_t stride = HostMem::ReadInt32(raster + HostOffset::RasterStride);
  // A 100-pixel row needs 400 bytes: a stride of 512 passes, one of 256 fails, since reading whole
  // rows would run into the next ones.
  if (stride <= 0 || static_cast<uint64_t>(stride) < rowBytes) return Copy::Failed;
  pixels.resize(static_cast<size_t>(width) * height);
  for (uint32_t y = 0; y < height; ++y) {
    // Rows are copied singly because the raster may pad them. With width 100 and stride 512, row 1
    // starts at byte 512 in the raster but at pixel 100 in the vector.
    HostMem::ReadBytes(lock.Bits() + y * static_cast<uint32_t>(stride), &pixels[static_cast<size_t>(y) * width],
                       static_cast<uint32_t>(rowBytes));
  }
  return Copy::Ready;
}

// The managed texture with a full chain made from the pixels; null when it or a level
// cannot be made.
render::Texture* MakeTexture(render::Device& device, std::vector<uint32_t>& pixels, uint32_t width, uint32_t height) {
  // A level count of 0 asks Direct3D for the full chain down to 1 x 1. The holder releases the
  // texture if a return below gives up halfway.
  render::Com<render::Texture> texture(render::CreateTexture(device, width, height, 0, render::Usage::None,
                                                             render::Format::A8R8G8B8, render::Pool::Managed));
  if (!texture) return nullptr;
  std::vector<uint32_t> smaller;
  const uint32_t levels = render::LevelCount(texture.Get());
  for (uint32_t level = 0; level < levels; ++level) {
    PixelLock lock;
    if (!lock.Level(texture.Get(), level, render::Format::A8R8G8B8, render::LockFlag::None) ||
        lock.Width() != width || lock.Height() != height || !lock.CopyIn(pixels.data(), width * kBytesPerPixel)) {
      return nullptr;
    }
    lock.Unlock();
    // The last level has nothing below it, so no further halving is done.
    if (level + 1 == levels) break;
    smaller.resize(static_cast<size_t>(std::max(1u, width / 2)) * std::max(1u, height / 2));
    Halve(pixels.data(), width, height, smaller.data());
    // The two vectors trade places, so the next round reads the level just made and reuses the
    // other's storage. The caller's pixels are used up by this.
    pixels.swap(smaller);
    width = std::max(1u, width / 2);
    height = std::max(1u, height / 2);
  }
  // Hands the reference to the caller, who must keep or release it.
  return texture.Detach();
}

}  // namespace

void Halve(const uint32_t* pixels, uint32_t width, uint32_t height, uint32_t* out) {
  const uint32_t w = std::max(1u, width / 2), h = std::max(1u, height / 2);
  for (uint32_t y = 0; y < h; ++y) {
    // The clamps matter for a side of 1, where both samples fall on the same row or column. With
    // an odd side of 5 the result is 2 wide, and the fifth column is not sampled.
    const uint32_t y0 = std::min(2 * y, height - 1), y1 = std::min(2 * y + 1, height - 1);
    for (uint32_t x = 0; x < w; ++x) {
      const uint32_t x0 = std::min(2 * x, width - 1), x1 = std::min(2 * x + 1, width - 1);
      const uint32_t four[4] = {pixels[y0 * width + x0], pixels[y0 * width + x1], pixels[y1 * width + x0],
                                pixels[y1 * width + x1]};
      uint32_t pixel = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        // Starting at 2 rounds to nearest: 10, 10, 11 and 11 give 44 / 4 = 11, where a plain sum
        // would give 10. Four times 255 gives 1022 / 4 = 255, so a channel cannot spill into the
        // next.
        uint32_t sum = 2;
        for (const uint32_t p : four) sum += (p >> shift) & 0xFF;
        pixel |= (sum / 4) << shift;
      }
      out[y * w + x] = pixel;
    }
  }
}

render::Texture* ForTexture(HostAddr texture, std::string_view name) {
  Cache& cache = TheCache();
  if (const auto found = cache.find(name); found != cache.end()) return found->second.Get();
  // The reference stays good through the function, as a map does not move its entries. From here
  // on the name counts as asked for, whichever return is taken.
  render::Com<render::Texture>& entry = cache[std::string(name)];
  const HostWord native = Host::GameDevice();
  if (!native) return nullptr;
  std::vector<uint32_t> pixels;
  uint32_t width = 0, height = 0;
  const Copy read = ReadRaster(texture, pixels, width, height);
  if (read == Copy::Skipped) return nullptr;
  // A null from MakeTexture leaves the entry empty, which the log line below reports.
  if (read == Copy::Ready) entry.Reset(MakeTexture(GameDevice::Bind(native), pixels, width, height));
  Log::Print("phone: %.*s %s for the light", static_cast<int>(name.size()), name.data(),
             entry ? "ready" : "could not be copied");
  return entry.Get();
}

render::Texture* Get(std::string_view name) { return ForTexture(SpriteCache::Get(name), name); }

void Reset() {
  // Detached first, so clearing the map has no reference left to release on a device that is gone.
  for (auto& [name, copy] : TheCache()) copy.Detach();
  TheCache().clear();
}

size_t KeptCount() { return TheCache().size(); }

}  // namespace RasterTexture
