/*
 * Renders sprite drawings with an outside program and turns them into textures with a full mip
 * chain. BuildAll picks the sprites and shares them out among a few threads; each thread runs
 * RenderSvg, which waits for the child process and reads its PNG back, then FromPixels, which
 * checks the pixels, fills in colour where it is needed and halves level after level. The threads
 * share the index of the next sprite, the output slots and the first error, and a failed build
 * leaves the caller an empty dictionary.
 */
#include "tools/txd/SpriteTextures.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <thread>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

// posix_spawnp takes the child's environment as an argument, and POSIX leaves this declaration to
// the program.
extern char** environ;

namespace {

using PhoneSprites::Pixels;

uint32_t Channel(uint32_t pixel, int shift) { return (pixel >> shift) & 0xFF; }

// Clear pixels take the mean colour of the coloured pixels around them, ring by ring, so
// filtering at an edge blends towards the edge's own colour rather than black.
void BleedColour(std::vector<uint32_t>& pixels, int width, int height) {
  std::vector<uint8_t> known(pixels.size());
  uint64_t sum[3] = {}, count = 0;
  for (size_t i = 0; i < pixels.size(); ++i) {
    // Any alpha above zero counts as coloured, so a faint edge pixel passes its colour on as fully
    // as an opaque one.
    known[i] = pixels[i] >> 24 != 0;
    if (!known[i]) continue;
    for (int c = 0; c < 3; ++c) sum[c] += Channel(pixels[i], 16 - 8 * c);
    ++count;
  }
  if (count == 0) return;
  for (bool grew = true; grew;) {
    grew = false;
    // Newly filled pixels are marked in a copy, so they do not serve as neighbours within the same
    // pass. Colour therefore grows one ring a pass on all sides alike, instead of smearing along
    // the scan order.
    std::vector<uint8_t> next = known;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const size_t i = static_cast<size_t>(y) * width + x;
        if (known[i]) continue;
        uint32_t s[3] = {}, n = 0;
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
            const size_t j = static_cast<size_t>(ny) * width + nx;
            if (!known[j]) continue;
            for (int c = 0; c < 3; ++c) s[c] += Channel(pixels[j], 16 - 8 * c);
            ++n;
          }
        }
        if (n == 0) continue;
        // The alpha byte stays 0: only the hidden colour changes, and the pixel remains clear.
        pixels[i] = (s[0] / n) << 16 | (s[1] / n) << 8 | (s[2] / n);
        next[i] = 1;
        grew = true;
      }
    }
    known.swap(next);
  }
}

// Averages 2 x 2 source pixels into one, rounding to nearest. One opaque pixel of red 200 beside
// three clear black ones gives (200 * 255 + 127) / 255 = 200 when weighted, but (200 + 2) / 4 = 50
// when not; alpha becomes (255 + 2) / 4 = 64 either way.
std::vector<uint32_t> HalfLevel(const std::vector<uint32_t>& source, uint32_t width, uint32_t height, bool weighted) {
  const uint32_t w = std::max(1u, width / 2), h = std::max(1u, height / 2);
  std::vector<uint32_t> out(static_cast<size_t>(w) * h);
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      uint32_t four[4];
      for (int k = 0; k < 4; ++k) {
        // The min acts only where a side is already 1: there 2 * x + 1 would fall outside, so the
        // single column or row is read twice.
        const uint32_t sx = std::min(2 * x + (k & 1), width - 1), sy = std::min(2 * y + (k >> 1), height - 1);
        four[k] = source[static_cast<size_t>(sy) * width + sx];
      }
      uint32_t alpha = 0;
      for (uint32_t p : four) alpha += p >> 24;
      uint32_t pixel = ((alpha + 2) / 4) << 24;
      for (int shift = 0; shift <= 16; shift += 8) {
        uint32_t value;
        // Four clear pixels have no weight to divide by, so they take the plain average, which
        // keeps the colour BleedColour gave them.
        if (weighted && alpha > 0) {
          uint64_t sum = 0;
          for (uint32_t p : four) sum += static_cast<uint64_t>(Channel(p, shift)) * (p >> 24);
          value = static_cast<uint32_t>((sum + alpha / 2) / alpha);
        } else {
          uint32_t sum = 0;
          for (uint32_t p : four) sum += Channel(p, shift);
          value = (sum + 2) / 4;
        }
        pixel |= value << shift;
      }
      out[static_cast<size_t>(y) * w + x] = pixel;
    }
  }
  return out;
}

bool RunRsvg(const std::string& svg, const std::string& png, uint32_t width, uint32_t height, std::string& error) {
  const std::string w = std::to_string(width), h = std::to_string(height);
  std::vector<std::string> args = {"rsvg-convert", "--width", w, "--height", h, "--output", png, svg};
  std::vector<char*> argv;
  // These pointers lead into the strings of args, which must stay unchanged until the child has
  // started. No shell is involved, so spaces in a path need no quoting.
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  if (posix_spawnp(&child, "rsvg-convert", nullptr, nullptr, argv.data(), environ) != 0) {
    error = "rsvg-convert could not be started (Debian's librsvg2-bin)";
    return false;
  }
  int status = 0;
  // A child ended by a signal has no exit code, so WIFEXITED is asked before WEXITSTATUS.
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    error = "rsvg-convert failed on " + svg;
    return false;
  }
  return true;
}

bool LoadPng(const std::string& path, uint32_t wantedWidth, uint32_t wantedHeight, std::vector<uint32_t>& pixels,
             std::string& error) {
  int width = 0, height = 0, channels = 0;
  // The final 4 makes stb_image deliver RGBA whatever the file holds; channels only reports the
  // file's own count.
  stbi_uc* rgba = stbi_load(path.c_str(), &width, &height, &channels, 4);
  if (!rgba) {
    error = "cannot read " + path;
    return false;
  }
  pixels.resize(static_cast<size_t>(width) * height);
  for (size_t i = 0; i < pixels.size(); ++i) {
    const stbi_uc* p = rgba + 4 * i;
    pixels[i] = static_cast<uint32_t>(p[3]) << 24 | p[0] << 16 | p[1] << 8 | p[2];
  }
  stbi_image_free(rgba);
  if (static_cast<uint32_t>(width) != wantedWidth || static_cast<uint32_t>(height) != wantedHeight) {
    error = path + " is " + std::to_string(width) + "x" + std::to_string(height) + ", not the size asked for";
    return false;
  }
  return true;
}

}  // namespace

namespace SpriteTextures {

bool RenderSvg(const std::string& svg, const std::string& png, uint32_t width, uint32_t height,
               std::vector<uint32_t>& pixels, std::string& error) {
  return RunRsvg(svg, png, width, height, error) && LoadPng(png, width, height, pixels, error);
}

// Every check comes before out is touched, so a refused picture leaves it as it was.
bool FromPixels(const PhoneSprites::Sprite& sprite, std::vector<uint32_t> pixels, Txd::Texture& out, std::string& error) {
  const std::string name(sprite.name);
  if (pixels.size() != static_cast<size_t>(sprite.width) * sprite.height) {
    error = name + ": the picture is not the sprite's size";
    return false;
  }
  if (sprite.pixels == Pixels::Opaque &&
      std::any_of(pixels.begin(), pixels.end(), [](uint32_t p) { return p >> 24 != 0xFF; })) {
    error = name + ": the picture has clear pixels, but the sprite is listed as opaque";
    return false;
  }
  if (sprite.storage == PhoneSprites::Storage::Dxt1 && sprite.pixels != Pixels::Opaque) {
    error = name + ": only an opaque sprite can be stored as DXT1";
    return false;
  }
  // Only Alpha pictures have their colours bled and weighted; the channels of any other kind are
  // averaged independently of alpha.
  const bool picture = sprite.pixels == Pixels::Alpha;
  out = {};
  out.name = name;
  out.alpha = sprite.pixels != Pixels::Opaque;
  out.storage = sprite.storage == PhoneSprites::Storage::Dxt1 ? Txd::Storage::Dxt1 : Txd::Storage::Argb32;
  if (out.alpha) out.mask = name + "a";
  out.width = sprite.width;
  out.height = sprite.height;
  // This must precede the chain, since each smaller level is made from the one before it.
  if (picture) BleedColour(pixels, sprite.width, sprite.height);
  uint32_t width = sprite.width, height = sprite.height;
  out.levels.push_back(std::move(pixels));
  // A 64 x 16 sprite gets 7 levels: 64x16, 32x8, 16x4, 8x2, 4x1, 2x1 and 1x1. HalfLevel needs the
  // size of its source, so width and height are halved only after the call.
  while (width > 1 || height > 1) {
    std::vector<uint32_t> next = HalfLevel(out.levels.back(), width, height, picture);
    width = std::max(1u, width / 2);
    height = std::max(1u, height / 2);
    out.levels.push_back(std::move(next));
  }
  return true;
}

bool BuildAll(const std::string& svgFolder, const std::string& workFolder, Txd::Dictionary& out, std::string& error,
              const std::vector<std::string>& only) {
  std::error_code ignored;
  std::filesystem::create_directories(workFolder, ignored);
  out = {};
  std::vector<const PhoneSprites::Sprite*> sprites;
  for (const PhoneSprites::Sprite& sprite : PhoneSprites::kSprites) {
    if (only.empty() || std::find(only.begin(), only.end(), sprite.name) != only.end()) sprites.push_back(&sprite);
  }
  // A name that matches no sprite leaves sprites shorter than only. A repeated name also fails,
  // since it lengthens only but adds no sprite.
  if (sprites.size() != (only.empty() ? PhoneSprites::kCount : only.size())) {
    error = "a sprite asked for is not in the list";
    return false;
  }
  // Sized before the threads start: each writes only the slot of its own index, so the slots need
  // no lock and the order does not depend on which thread finishes first.
  out.textures.resize(sprites.size());
  std::atomic<size_t> next{0};
  std::mutex failure;
  std::string firstError;
  auto work = [&]() {
    // The atomic increment hands each index to exactly one thread.
    for (size_t i; (i = next++) < sprites.size();) {
      const PhoneSprites::Sprite& sprite = *sprites[i];
      const std::string name(sprite.name), svg = svgFolder + "/" + name + ".svg", png = workFolder + "/" + name + ".png";
      std::string problem;
      std::vector<uint32_t> pixels;
      if (!std::filesystem::exists(svg)) problem = "no picture " + svg + " for the sprite \"" + name + "\"";
      else if (RenderSvg(svg, png, sprite.width, sprite.height, pixels, problem) &&
               FromPixels(sprite, std::move(pixels), out.textures[i], problem)) {
        continue;
      }
      std::lock_guard<std::mutex> lock(failure);
      // The error kept is the first to be recorded in time, not the first in the list; the threads
      // still work through the remaining sprites.
      if (firstError.empty()) firstError = problem;
    }
  };
  // hardware_concurrency may return 0 when the count is unknown, hence the lower bound of 1.
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) pool.emplace_back(work);
  // After the joins no thread can write any more, so firstError and out are used without the lock.
  for (std::thread& thread : pool) thread.join();
  if (!firstError.empty()) {
    error = firstError;
    out = {};
    return false;
  }
  return true;
}

}  // namespace SpriteTextures
