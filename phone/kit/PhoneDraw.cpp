// Index
//   [SECTION] Rectangles and textures
//   [SECTION] Clipping
//   [SECTION] Text
//   [SECTION] Textures from pixels
#include "phone/kit/PhoneDraw.h"

#include <algorithm>
#include <cmath>

#include "host/Draw2D.h"
#include "host/GameState.h"
#include "host/HostMemory.h"
#include "host/Log.h"
#include "render/GameDevice.h"
#include "render/Render.h"

namespace PhoneDraw {
namespace {

constexpr int kMaxBands = 96;
constexpr float kFontLineHeight = 18.0f;  // a font scale of 1 draws text this many pixels high
// Wrap and centre widths this many screens wide: the game then never wraps or re-centres a
// line of ours.
constexpr float kNoWrapScreens = 4.0f;
constexpr int16_t kShadowOffset = 1;

// The scissor as it was before a push.
struct ClipEntry {
  bool on;
  render::Rect rect;
};

std::vector<ClipEntry>& ClipStack() {
  static std::vector<ClipEntry> stack;
  return stack;
}

// The safe copy of the text being printed or measured: it keeps its room from one text to
// the next, so printing allocates only while the longest text so far grows.
std::string& SafeBuffer() {
  static std::string buffer;
  return buffer;
}

void MakeSafe(std::string_view text, std::string& out) {
  // Never longer than the text: written in place, then cut to what was kept.
  out.resize(text.size());
  size_t kept = 0;
  for (const char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (c == '~') out[kept++] = '-';
    else if (c == '*') out[kept++] = 'x';
    else if (byte >= 0x20 && byte <= 0x7D) out[kept++] = c;
  }
  out.resize(kept);
}

// A pixel coordinate cut towards zero, held within what a 32-bit rectangle can say.
int32_t Truncate(float value) {
  constexpr float kLimit = 2147483520.0f;  // the largest float below 2^31
  if (!(value == value)) return 0;
  return static_cast<int32_t>(std::clamp(value, -kLimit, kLimit));
}

uint32_t Channel(uint32_t colour, int shift) { return (colour >> shift) & 0xFFu; }

// What the open font batch applied last, while the game's font still holds it.
struct FontBatch {
  int depth = 0;
  bool applied = false;
  TextStyle style;
  float noWrap = 0.0f;
};
FontBatch g_batch;

bool SameStyle(const TextStyle& a, const TextStyle& b) {
  return a.font == b.font && a.size == b.size && a.colour == b.colour && a.align == b.align && a.shadow == b.shadow &&
         a.edge == b.edge && a.widthFactor == b.widthFactor && a.dropColour == b.dropColour;
}

}  // namespace

// [SECTION] Rectangles and textures

void GradientRect(float x1, float y1, float x2, float y2, uint32_t top, uint32_t bottom) {
  if (top == bottom) {
    Host::FillRect(x1, y1, x2, y2, top);
    return;
  }
  const float half = (y2 - y1) * 0.5f;
  const int bands = !(half >= 1.0f) ? 1 : half >= kMaxBands ? kMaxBands : static_cast<int>(half);
  for (int i = 0; i < bands; ++i) {
    const float from = y1 + (y2 - y1) * static_cast<float>(i) / static_cast<float>(bands);
    const float to = y1 + (y2 - y1) * static_cast<float>(i + 1) / static_cast<float>(bands);
    const float middle = (static_cast<float>(i) + 0.5f) / static_cast<float>(bands);
    uint32_t colour = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      const float a = static_cast<float>(Channel(top, shift)), b = static_cast<float>(Channel(bottom, shift));
      colour |= static_cast<uint32_t>(a + (b - a) * middle + 0.5f) << shift;
    }
    Host::FillRect(x1, from, x2, to, colour);
  }
}

void TexturedRect(HostAddr texture, float x1, float y1, float x2, float y2, uint32_t colour) {
  if (!texture || !(x1 < x2) || !(y1 < y2)) return;
  Host::DrawSprite(texture, x1, y1, x2 - x1, y2 - y1, colour);
}

void TexturedQuad(HostAddr texture, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                  uint32_t colour) {
  if (!texture) return;
  const float corners[8] = {x1, y1, x2, y2, x3, y3, x4, y4};
  Host::DrawSpriteQuad(texture, corners, colour);
}

// [SECTION] Clipping

void PushClip(float x1, float y1, float x2, float y2) {
  const HostWord native = Host::GameDevice();
  if (!native) return;
  render::Device& device = GameDevice::Bind(native);
  ClipEntry saved{render::GetRenderState(device, render::RenderState::ScissorTestEnable) != 0, {}};
  render::GetScissor(device, saved.rect);
  ClipStack().push_back(saved);
  render::Rect rect{Truncate(x1), Truncate(y1), Truncate(x2), Truncate(y2)};
  if (saved.on) {
    // Inside the clip in force; one that misses it collapses to an empty rectangle.
    rect.left = std::max(rect.left, saved.rect.left);
    rect.top = std::max(rect.top, saved.rect.top);
    rect.right = std::max(std::min(rect.right, saved.rect.right), rect.left);
    rect.bottom = std::max(std::min(rect.bottom, saved.rect.bottom), rect.top);
  }
  render::SetScissor(device, rect);
  render::SetRenderState(device, render::RenderState::ScissorTestEnable, 1);
}

void PopClip() {
  const HostWord native = Host::GameDevice();
  std::vector<ClipEntry>& stack = ClipStack();
  if (!native || stack.empty()) return;
  render::Device& device = GameDevice::Bind(native);
  const ClipEntry saved = stack.back();
  stack.pop_back();
  render::SetScissor(device, saved.rect);
  render::SetRenderState(device, render::RenderState::ScissorTestEnable, saved.on ? 1 : 0);
}

size_t ClipDepth() { return ClipStack().size(); }

// [SECTION] Text

void ApplyFontStyle(const TextStyle& style) {
  const float scale = style.size / kFontLineHeight;
  const float noWrap = kNoWrapScreens * Host::ScreenSize().width;
  if (g_batch.depth > 0) {
    if (g_batch.applied && g_batch.noWrap == noWrap && SameStyle(g_batch.style, style)) return;
    // Every setter, whichever fields differ: the game's setters are only known to leave the
    // font as the style says when all of them run in this order.
    g_batch.applied = true;
    g_batch.style = style;
    g_batch.noWrap = noWrap;
  }
  Host::FontSetStyle(style.font);
  Host::FontSetScale(scale * style.widthFactor, scale);
  Host::FontSetProportional(true);
  Host::FontSetBackground(false, false);
  Host::FontSetJustify(false);
  Host::FontSetOrientation(style.align);
  Host::FontSetDropShadow(style.shadow ? kShadowOffset : 0);
  Host::FontSetEdge(static_cast<int16_t>(style.edge));
  Host::FontSetDropColour(style.dropColour);
  Host::FontSetColour(style.colour);
  Host::FontSetWrapx(noWrap);
  Host::FontSetCentreSize(noWrap);
  Host::FontSetRightWrap(0.0f);
}

void BeginFontBatch() {
  if (g_batch.depth++ == 0) g_batch.applied = false;
}

void EndFontBatch() {
  if (g_batch.depth > 0 && --g_batch.depth == 0) g_batch.applied = false;
}

void PrintText(float x, float y, std::string_view text, const TextStyle& style) {
  if (text.empty()) return;
  ApplyFontStyle(style);
  std::string& safe = SafeBuffer();
  MakeSafe(text, safe);
  Host::FontPrint(x, y, safe.c_str());
}

float TextWidth(std::string_view text, const TextStyle& style) {
  if (text.empty()) return 0.0f;
  ApplyFontStyle(style);
  std::string& safe = SafeBuffer();
  MakeSafe(text, safe);
  return Host::FontStringWidth(safe.c_str());
}

std::string Ellipsize(std::string_view text, float width, const TextStyle& style) {
  std::string out;
  Ellipsize(text, width, style, out);
  return out;
}

void Ellipsize(std::string_view text, float width, const TextStyle& style, std::string& out) {
  out.assign(text);
  if (TextWidth(out, style) <= width) return;
  // The remainder and its "..." in one string: each step drops the character before the dots.
  out.append("...");
  while (out.size() > 3 && TextWidth(out, style) > width) out.erase(out.size() - 4, 1);
}

std::vector<std::string> WrapLines(std::string_view text, float width, const TextStyle& style) {
  std::vector<std::string> lines;
  WrapLines(text, width, style, lines);
  return lines;
}

void WrapLines(std::string_view text, float width, const TextStyle& style, std::vector<std::string>& lines) {
  // The line and word being built keep their room from one call to the next, and so do the
  // lines a list lets go: a list shared by texts of different lengths (a thread's bubbles)
  // takes them back as it grows again.
  static std::string line, word, candidate;
  static std::vector<std::string> spare;
  line.clear();
  word.clear();
  size_t count = 0;
  const auto emit = [&](std::string_view done) {
    if (count == lines.size()) {
      if (spare.empty()) {
        lines.emplace_back();
      } else {
        lines.push_back(std::move(spare.back()));
        spare.pop_back();
      }
    }
    lines[count].assign(done);
    ++count;
  };
  const auto fits = [&](std::string_view s) { return TextWidth(s, style) <= width; };
  const auto endWord = [&] {
    if (word.empty()) return;
    candidate.assign(line);
    if (!candidate.empty()) candidate.push_back(' ');
    candidate.append(word);
    if (fits(candidate)) {
      line.swap(candidate);
    } else {
      if (!line.empty()) emit(line);
      // A word wider than the line is broken: its longest prefix that fits, but never less
      // than one character, one line at a time.
      while (!word.empty() && !fits(word)) {
        size_t length = word.size() - 1;
        while (length > 1 && !fits(std::string_view(word).substr(0, length))) --length;
        length = std::max<size_t>(length, 1);
        emit(std::string_view(word).substr(0, length));
        word.erase(0, length);
      }
      line.swap(word);
    }
    word.clear();
  };
  for (const char c : text) {
    if (c == ' ' || c == '\n') {
      endWord();
      if (c == '\n') {
        emit(line);
        line.clear();
      }
    } else {
      word.push_back(c);
    }
  }
  endWord();
  if (!line.empty() || count == 0) emit(line);
  while (lines.size() > count) {
    spare.push_back(std::move(lines.back()));
    lines.pop_back();
  }
}

void FlushText() {
  g_batch.applied = false;
  Host::DrawFonts();
}

std::string SafeText(std::string_view text) {
  std::string safe;
  MakeSafe(text, safe);
  return safe;
}

// [SECTION] Textures from pixels

HostAddr TextureFromPixels(uint32_t width, uint32_t height, const uint32_t* pixels, uint32_t stride) {
  if (!width || !height || !pixels) return 0;
  const HostAddr raster = HostCall::Cdecl<HostAddr>(HostAddress::RasterCreate, static_cast<int32_t>(width),
                                                    static_cast<int32_t>(height), 32, HostAddress::RasterTexture8888);
  if (!raster) {
    Log::Print("sprite: no raster of %u x %u for a texture", width, height);
    return 0;
  }
  const HostAddr bits = HostCall::Cdecl<HostAddr>(HostAddress::RasterLock, raster, 0, HostAddress::RasterLockWrite);
  if (!bits) {
    // A texture on a raster we could not write would show whatever the memory held.
    HostCall::Cdecl<bool>(HostAddress::RasterDestroy, raster);
    Log::Print("sprite: the %u x %u raster could not be locked - no texture", width, height);
    return 0;
  }
  const uint32_t rasterStride = HostMem::Read32(raster + HostOffset::RasterStride);
  for (uint32_t row = 0; row < height; ++row) {
    HostMem::WriteBytes(bits + row * rasterStride, pixels + static_cast<size_t>(row) * stride, width * 4);
  }
  HostCall::Cdecl<HostAddr>(HostAddress::RasterUnlock, raster);
  const HostAddr texture = HostCall::Cdecl<HostAddr>(HostAddress::TextureCreate, raster);
  if (!texture) {
    HostCall::Cdecl<bool>(HostAddress::RasterDestroy, raster);
    Log::Print("sprite: no texture on the %u x %u raster", width, height);
    return 0;
  }
  HostMem::Write32(texture + HostOffset::TextureFilterAddressing, HostAddress::TextureLinearClamp);
  return texture;
}

void DestroyTexture(HostAddr texture) {
  if (texture) HostCall::Cdecl<bool>(HostAddress::TextureDestroy, texture);
}

void Reset() {
  ClipStack().clear();
  SafeBuffer().clear();
}

}  // namespace PhoneDraw
