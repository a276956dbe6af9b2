// Index
//   [SECTION] Rectangles and textures
//   [SECTION] Clipping
//   [SECTION] Text
//   [SECTION] Textures from pixels
//   [SECTION] Work
#include "phone/kit/PhoneDraw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>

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

// The frame's work so far.
Work g_work;

// Whether the game's font is handed a character for the byte, and which.
bool Kept(char c) {
  const unsigned char byte = static_cast<unsigned char>(c);
  return byte >= 0x20 && byte <= 0x7E;
}

char SafeCharacter(char c) { return c == '~' ? '-' : c == '*' ? 'x' : c; }

// Where the run of bytes from 0x80 up (letters the font lacks, invalid UTF-8: all dropped)
// that starts at from ends, counted in whole eight-byte blocks before to: such a text is
// skipped a block at a time. Asked only at such a byte, so plain text pays nothing for it.
size_t SkipHighBlocks(std::string_view text, size_t from, size_t to) {
  constexpr uint64_t kHighBits = 0x8080808080808080u;
  for (; from + 8 <= to; from += 8) {
    uint64_t block;
    std::memcpy(&block, text.data() + from, sizeof block);
    if ((block & kHighBits) != kHighBits) break;
  }
  return from;
}

// Where the first blank or newline of text from from to to lies; to when there is none.
// Looked for eight bytes at a time: a long word is passed over quickly.
size_t BlankOrNewline(std::string_view text, size_t from, size_t to) {
  constexpr uint64_t kOnes = 0x0101010101010101u, kHighBits = 0x8080808080808080u;
  // Whether a block holds the byte (a byte of the block and the byte's copies give 0).
  const auto holds = [](uint64_t block, char byte) {
    const uint64_t x = block ^ (kOnes * static_cast<unsigned char>(byte));
    return ((x - kOnes) & ~x & kHighBits) != 0;
  };
  for (; from + 8 <= to; from += 8) {
    uint64_t block;
    std::memcpy(&block, text.data() + from, sizeof block);
    if (holds(block, ' ') || holds(block, '\n')) break;
  }
  for (; from < to; ++from) {
    if (text[from] == ' ' || text[from] == '\n') return from;
  }
  return to;
}

// How many bytes of a text a bound of most characters reads at most: those characters and
// the bytes the game is not handed among them, up to kMostDroppedBytes of those.
size_t ReachOf(size_t most) {
  return most > std::numeric_limits<size_t>::max() - kMostDroppedBytes ? std::numeric_limits<size_t>::max()
                                                                        : most + kMostDroppedBytes;
}

// The safe text of text's start, at most most characters of it, read no further than their
// reach: a text is read only as far as a line can show of it. Returns whether that was the
// whole text, with fewer characters than most: only then may what was read stand for it.
bool MakeSafe(std::string_view text, std::string& out, size_t most = std::string::npos) {
  const size_t reach = std::min(text.size(), ReachOf(most));
  // Never longer than what is read: written in place, then cut to what was kept.
  out.resize(std::min(reach, most));
  size_t kept = 0, i = 0;
  while (i < reach && kept < most) {
    const char c = text[i];
    if (static_cast<unsigned char>(c) >= 0x80) {
      const size_t past = SkipHighBlocks(text, i, reach);
      if (past != i) {
        i = past;
        continue;
      }
    }
    // Written whether kept or not, then kept or written over: no branch on the byte.
    ++i;
    out[kept] = SafeCharacter(c);
    kept += Kept(c);
  }
  out.resize(kept);
  g_work.bytesRead += i;
  return kept < most && i == text.size();
}

// The length of text's longest start that holds at most count characters the game is
// handed (the bytes it drops after them included).
size_t PrefixHolding(std::string_view text, size_t count) {
  size_t i = 0;
  while (i < text.size()) {
    if (static_cast<unsigned char>(text[i]) >= 0x80) {
      const size_t past = SkipHighBlocks(text, i, text.size());
      if (past != i) {
        i = past;
        continue;
      }
    }
    if (Kept(text[i]) && count-- == 0) break;
    ++i;
  }
  g_work.bytesRead += std::min(i + 1, text.size());
  return i;
}

// The same from the end: the length of text's longest end holding at most count of them,
// read no further back than their reach.
size_t SuffixHolding(std::string_view text, size_t count) {
  const size_t reach = std::min(text.size(), ReachOf(count));
  size_t length = 0;
  for (; length < reach; ++length) {
    if (Kept(text[text.size() - 1 - length]) && count-- == 0) break;
  }
  g_work.bytesRead += std::min(length + 1, reach);
  return length;
}

// How many characters of text the game is handed.
size_t CharactersIn(std::string_view text) {
  size_t count = 0;
  for (const char c : text) count += Kept(c);
  g_work.bytesRead += text.size();
  return count;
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

// [SECTION] What a line can show
// The game measures a text by adding up its characters' widths, so a text of n characters
// is at least n times its font's narrowest character wide: a line of a given width shows
// fewer than width / narrowest + 1 of them. Nothing past that is ever handed to the game's
// text routines (which copy what they are given onto the stack): a text is cut there before
// it is measured or drawn, and a text within it is measured and drawn as it is.

// Where no narrowest character bounds a line (a style scaled to nothing, a game without its
// screen's size yet), a line still stops here: more than a line of the phone's smallest text
// holds on the widest screen.
constexpr size_t kMostCharacters = 4096;

// The narrowest character of each font and outline the phone has printed in, at an x scale
// of 1: the game's widths grow in proportion to its x scale, so one measure serves every
// size. The game's font table is loaded once, before the phone ever draws.
struct Narrowest {
  uint16_t font = 0;
  uint16_t edge = 0;
  float width = 0.0f;
};
struct NarrowestTable {
  Narrowest entries[16];
  size_t count = 0;
  size_t next = 0;  // the entry a new one takes when all are in use
};
NarrowestTable g_narrowest;

float ScaleX(const TextStyle& style) { return style.size / kFontLineHeight * style.widthFactor; }

// The narrowest character's width in pixels with the style, which the game's font holds
// now; 0 when none can be told. Measured through the game the first time a font and outline
// are met: each character the font is handed, alone.
float NarrowestWidth(const TextStyle& style) {
  const float scaleX = ScaleX(style);
  // Below this the game's widths round away what a unit measure would be taken from.
  constexpr float kSmallestScale = 1.0f / 1024.0f;
  if (!(scaleX >= kSmallestScale) || !std::isfinite(scaleX)) return 0.0f;
  NarrowestTable& table = g_narrowest;
  for (size_t i = 0; i < table.count; ++i) {
    const Narrowest& entry = table.entries[i];
    if (entry.font == style.font && entry.edge == style.edge) return entry.width * scaleX;
  }
  float narrowest = std::numeric_limits<float>::infinity();
  char one[2] = {};
  for (int c = 0x20; c <= 0x7D; ++c) {
    if (c == '*') continue;  // printed as an x
    one[0] = static_cast<char>(c);
    narrowest = std::min(narrowest, Host::FontStringWidth(one));
  }
  Narrowest& entry = table.count < std::size(table.entries) ? table.entries[table.count++]
                                                             : table.entries[table.next++ % std::size(table.entries)];
  entry = {style.font, style.edge, narrowest >= 0.0f && std::isfinite(narrowest) ? narrowest / scaleX : 0.0f};
  return entry.width * scaleX;
}

// How many characters make a text surely wider than width: no text of this many of them
// fits, and none longer is handed to the game. Two past the quotient, so that the game's
// rounding of a long sum cannot bring such a text back within the width.
size_t LineBound(float width, float narrowest) {
  if (!(narrowest > 0.0f)) return kMostCharacters;
  const double room = width > 0.0f ? static_cast<double>(width) : 0.0;
  const double count = std::floor(room / narrowest) + 2.0;
  return count >= static_cast<double>(kMostCharacters) ? kMostCharacters : static_cast<size_t>(count);
}

// The bound for a text laid in width with the style, the style applied: no wider than the
// game's line (line, as ApplyStyle gave it; 0 before the game knows its screen's size)
// either.
size_t BoundFor(float width, float line, const TextStyle& style) {
  if (line > 0.0f && !(width <= line)) width = line;
  return LineBound(width, NarrowestWidth(style));
}

// The bound for a text printed or measured without a width: the game's line.
size_t LineBoundFor(float line, const TextStyle& style) {
  return line > 0.0f ? LineBound(line, NarrowestWidth(style)) : kMostCharacters;
}

// The game's width of a text already made safe; no call for an empty one, which the game
// measures as nothing.
float MeasureSafe(const std::string& safe) { return safe.empty() ? 0.0f : Host::FontStringWidth(safe.c_str()); }

}  // namespace

// [SECTION] Rectangles and textures

void GradientRect(float x1, float y1, float x2, float y2, uint32_t top, uint32_t bottom) {
  ++g_work.draws;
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
  ++g_work.draws;
  if (!texture || !(x1 < x2) || !(y1 < y2)) return;
  Host::DrawSprite(texture, x1, y1, x2 - x1, y2 - y1, colour);
}

void TexturedQuad(HostAddr texture, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                  uint32_t colour) {
  ++g_work.draws;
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

namespace {

// ApplyFontStyle; the width of the line it gives the game to lay a text in.
float ApplyStyle(const TextStyle& style) {
  const float scale = style.size / kFontLineHeight;
  const float noWrap = kNoWrapScreens * Host::ScreenSize().width;
  if (g_batch.depth > 0) {
    if (g_batch.applied && g_batch.noWrap == noWrap && SameStyle(g_batch.style, style)) return noWrap;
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
  return noWrap;
}

}  // namespace

void ApplyFontStyle(const TextStyle& style) { ApplyStyle(style); }

void BeginFontBatch() {
  if (g_batch.depth++ == 0) g_batch.applied = false;
}

void EndFontBatch() {
  if (g_batch.depth > 0 && --g_batch.depth == 0) g_batch.applied = false;
}

void PrintText(float x, float y, std::string_view text, const TextStyle& style) {
  if (text.empty()) return;
  ++g_work.draws;
  const size_t most = LineBoundFor(ApplyStyle(style), style);
  // Past the game's line the part near the anchor is kept: a line's start where it starts
  // at x, its end where it ends there, its middle where it is centred on x.
  if (style.align == 2) {
    text.remove_prefix(text.size() - SuffixHolding(text, most));
  } else if (style.align == 0 && text.size() > most) {
    // Counting a text's characters reads it whole: past twice the line's reach its middle is
    // found by its bytes, as its characters find it when the game is handed every byte.
    if (text.size() > 2 * ReachOf(most)) {
      text.remove_prefix((text.size() - most) / 2);
    } else if (const size_t characters = CharactersIn(text); characters > most) {
      text.remove_prefix(PrefixHolding(text, (characters - most) / 2));
    }
  }
  std::string& safe = SafeBuffer();
  MakeSafe(text, safe, most);
  Host::FontPrint(x, y, safe.c_str());
}

float TextWidth(std::string_view text, const TextStyle& style) {
  if (text.empty()) return 0.0f;
  const float line = ApplyStyle(style);
  std::string& safe = SafeBuffer();
  MakeSafe(text, safe, LineBoundFor(line, style));
  return MeasureSafe(safe);
}

std::string Ellipsize(std::string_view text, float width, const TextStyle& style) {
  std::string out;
  Ellipsize(text, width, style, out);
  return out;
}

void Ellipsize(std::string_view text, float width, const TextStyle& style, std::string& out) {
  // The cut the text's characters dropped one at a time from before the dots would find, by
  // halving: a text grows wider with each character, so the counts of characters kept before
  // the dots that fit are all those below the first that does not.
  static std::string safe, probe;
  if (std::isnan(width)) {
    // No width compares: the steps would stop at once, the dots after the whole text, which
    // is as much of it as any cut reads.
    out.assign(MeasuredStart(text));
    out.append("...");
    return;
  }
  const size_t most = BoundFor(width, ApplyStyle(style), style);
  // Within the bound the whole text is here, and it is measured as it is.
  const bool whole = MakeSafe(text, safe, most);
  if (whole && MeasureSafe(safe) <= width) {
    out.assign(text);
    return;
  }
  const auto fits = [&](size_t kept) {
    probe.assign(safe, 0, kept);
    probe.append("...");
    return MeasureSafe(probe) <= width;
  };
  // Every count below fitting fits; none from fitting on does. The whole text with its dots
  // is no narrower than the text, which did not fit; but a text read to its reach before its
  // bound's characters is cut there, and all it read may fit with the dots.
  const bool cutAtReach = !whole && safe.size() < most;
  size_t fitting = 0, failing = safe.size() + (cutAtReach ? 1 : 0);
  while (fitting < failing) {
    const size_t middle = fitting + (failing - fitting) / 2;
    if (fits(middle)) fitting = middle + 1;
    else failing = middle;
  }
  // The longest start of the text with that many characters, the bytes the game is not
  // handed after them included, as dropping bytes one by one from its end leaves it: no
  // further than what was read.
  const size_t kept = fitting == 0 ? 0 : fitting - 1;
  const size_t length = fitting == 0 ? 0 : kept == safe.size() ? ReachOf(most) : PrefixHolding(text, kept);
  out.assign(text.substr(0, length));
  out.append("...");
}

// Every bound above is at most kMostCharacters characters, whose reach this start holds, and
// a byte more: a text read to that reach is still longer than what was read.
std::string_view MeasuredStart(std::string_view text) {
  const std::string_view look = text.substr(0, ReachOf(kMostCharacters) + 1);
  return look.substr(0, PrefixHolding(look, kMostCharacters));
}

std::string_view MeasuredEnd(std::string_view text) {
  return text.substr(text.size() - SuffixHolding(text, kMostCharacters));
}

size_t LineEnd(std::string_view text) {
  const size_t at = std::min(text.find('\n'), text.size());
  g_work.bytesRead += std::min(at + 1, text.size());
  return at;
}

std::vector<std::string> WrapLines(std::string_view text, float width, const TextStyle& style) {
  std::vector<std::string> lines;
  WrapLines(text, width, style, lines);
  return lines;
}

void WrapLines(std::string_view text, float width, const TextStyle& style, std::vector<std::string>& lines) {
  WrapLines(text, width, style, lines, std::numeric_limits<size_t>::max());
}

namespace {

// The wrap's way: what it makes of the text, and where a wrap taken up again goes on.
struct WrapGoing {
  bool toNewline = false;  // the first paragraph alone (WrapParagraph)
  bool more = false;       // lines were made before the text, which is what follows them
  size_t kept = 0;         // the lines the list holds before those made, which stay
  size_t next = 0;         // out: where the line after those made starts, or the text's end
};

// WrapLines, WrapParagraph or WrapMoreLines, as the way says.
size_t Wrap(std::string_view text, float width, const TextStyle& style, std::vector<std::string>& lines,
            size_t mostLines, WrapGoing& going) {
  const bool toNewline = going.toNewline;
  // The line being built keeps its room from one call to the next, and so do the lines a
  // list lets go: a list shared by texts of different lengths (a thread's bubbles) takes
  // them back as it grows again. lineSafe is what the game is handed of the line.
  static std::string line, lineSafe, candidate, safe, probe;
  static std::vector<std::string> spare;
  const size_t most = BoundFor(width, ApplyStyle(style), style);
  const size_t reach = ReachOf(most);
  const size_t kept = going.kept;
  size_t count = 0;
  // Where the line being built takes its bytes from: its first word, or while it has none,
  // past the newline or the line before it (its leading blanks).
  size_t lineStart = 0;
  const auto newLine = [&](size_t at) {
    line.clear();
    lineSafe.clear();
    lineStart = at;
  };
  newLine(0);
  const auto emit = [&](std::string_view done) {
    if (kept + count == lines.size()) {
      if (spare.empty()) {
        lines.emplace_back();
      } else {
        lines.push_back(std::move(spare.back()));
        spare.pop_back();
      }
    }
    lines[kept + count].assign(done);
    ++count;
    ++g_work.linesLaidOut;
  };
  const auto full = [&] { return count >= mostLines; };
  // The start of a word that is no line of its own that a line takes, safe holding what was
  // read of the word (whole or not): its longest start that fits, found by halving as in
  // Ellipsize, but never less than one byte. A word read to its reach before its bound's
  // characters is broken there, where all it read may fit.
  const auto piece = [&](std::string_view word, bool whole) {
    const bool cutAtReach = !whole && safe.size() < most;
    size_t fitting = 0, failing = safe.size() + (cutAtReach ? 1 : 0);
    while (fitting < failing) {
      const size_t middle = fitting + (failing - fitting) / 2;
      probe.assign(safe, 0, middle);
      if (MeasureSafe(probe) <= width) fitting = middle + 1;
      else failing = middle;
    }
    // Dropping bytes one by one from the word's end would stop at the longest start with
    // that many characters (never the whole word, which does not fit), or at two bytes;
    // then one byte is taken, fitting or not.
    const size_t kept = fitting == 0 ? 0 : fitting - 1;
    size_t length = fitting == 0 ? 0 : kept == safe.size() ? reach : PrefixHolding(word, kept);
    if (length < 2) length = 1;
    return length;
  };
  // A word that no line reads whole whatever follows it (its start, read so far, is longer
  // than a line's reach): the line before it ends, and its starts are broken off while what
  // is left of it is longer still, as its end would find them. Returns the bytes taken.
  const auto breakOff = [&](std::string_view word, size_t at) {
    if (!line.empty()) emit(line);
    newLine(at);
    size_t taken = 0;
    while (word.size() - taken > reach && !full()) {
      const std::string_view rest = word.substr(taken);
      const size_t length = piece(rest, MakeSafe(rest, safe, most));
      emit(rest.substr(0, length));
      taken += length;
    }
    lineStart = at + taken;
    return taken;
  };
  // The word that lies at at, ended by a blank, a newline or the text's end.
  const auto endWord = [&](std::string_view word, size_t at) {
    if (word.empty()) return;
    if (!line.empty() && at + word.size() - lineStart <= reach) {
      // The line and the word together, measured only when they may fit: a line holds fewer
      // than most characters, its blank one of them.
      if (MakeSafe(word, safe, most - std::min(most, lineSafe.size() + 1))) {
        candidate.assign(lineSafe);
        candidate.push_back(' ');
        candidate.append(safe);
        if (MeasureSafe(candidate) <= width) {
          line.push_back(' ');
          line.append(word);
          lineSafe.swap(candidate);
          return;
        }
      }
    }
    if (!line.empty()) emit(line);
    newLine(at);
    // A word wider than the line is broken, one line at a time.
    while (!word.empty() && !full()) {
      const bool whole = MakeSafe(word, safe, most);
      if (whole && MeasureSafe(safe) <= width) {
        line.assign(word);
        lineSafe.assign(safe);
        lineStart = at;
        return;
      }
      const size_t length = piece(word, whole);
      emit(word.substr(0, length));
      word.remove_prefix(length);
      at += length;
    }
    lineStart = at;
  };
  // The word being read starts at start; the text is read as far as i.
  size_t start = 0, i = 0;
  bool paragraphEnds = false;
  while (i < text.size() && !full()) {
    // The word's end is looked for only as far as a line could read it whole.
    const size_t limit = text.size() - start > reach ? start + reach + 1 : text.size();
    i = BlankOrNewline(text, i, limit);
    if (i == text.size()) break;
    if (i == limit) {
      start += breakOff(text.substr(start, i - start), start);
      continue;
    }
    const char c = text[i];
    endWord(text.substr(start, i - start), start);
    if (c == '\n' && toNewline) {
      paragraphEnds = true;
      break;
    }
    start = ++i;
    if (full()) break;
    // A newline ends the line, empty or not, so blank lines stay; blanks that run on past
    // the line's reach end it too.
    if (c == '\n' || i - lineStart > reach) {
      emit(line);
      newLine(i);
    }
  }
  if (!paragraphEnds && i == text.size() && !full()) endWord(text.substr(start), start);
  // The paragraph's last line, as at the text's end. Stopped short of it, the line after the
  // last one made starts where the line being built would (every line made, it is empty).
  going.next = lineStart;
  if ((paragraphEnds || i == text.size()) && !full()) {
    if (!line.empty() || (count == 0 && !going.more)) emit(line);
    going.next = text.size();
  }
  g_work.bytesRead += i + (paragraphEnds ? 1 : 0);
  while (lines.size() > kept + count) {
    spare.push_back(std::move(lines.back()));
    lines.pop_back();
  }
  // Nothing past the first i bytes (and a newline found there) was looked at: they alone
  // decided the lines.
  return i;
}

}  // namespace

size_t WrapLines(std::string_view text, float width, const TextStyle& style, std::vector<std::string>& lines,
                 size_t mostLines) {
  WrapGoing going;
  return Wrap(text, width, style, lines, mostLines, going);
}

size_t WrapMoreLines(std::string_view text, size_t from, bool more, float width, const TextStyle& style,
                     std::vector<std::string>& lines, size_t mostLines, size_t& next) {
  WrapGoing going{.toNewline = false, .more = more, .kept = lines.size(), .next = 0};
  // Where a line starts nothing before it is looked at again: the wrap goes on from there as
  // it would have.
  from = std::min(from, text.size());
  Wrap(text.substr(from), width, style, lines, std::max<size_t>(mostLines, 1), going);
  next = from + going.next;
  return lines.size() - going.kept;
}

void WrapFollowing(std::string_view text, float width, const TextStyle& style, std::vector<std::string>& lines) {
  WrapGoing going{.toNewline = false, .more = true};
  Wrap(text, width, style, lines, std::numeric_limits<size_t>::max(), going);
}

size_t WrapParagraph(std::string_view text, float width, const TextStyle& style, std::vector<std::string>& lines,
                     size_t mostLines) {
  WrapGoing going{.toNewline = true};
  return Wrap(text, width, style, lines, mostLines, going);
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

// [SECTION] Work

const Work& FrameWork() { return g_work; }

void ResetWork() { g_work = Work{}; }

void CountDrawLeftOut() { ++g_work.draws; }

void Reset() {
  ClipStack().clear();
  SafeBuffer().clear();
  g_narrowest = NarrowestTable{};
  g_work = Work{};
}

}  // namespace PhoneDraw
