// The draw kit: the thin layer between the phone (and the mini-games) and the game's own 2D
// routines (host/Draw2D.h). Everything here is in screen pixels: the phone's screens reach
// it through PhoneCanvas, which maps canvas points to pixels; the mini-games call it with
// pixels of their own playfield. Filled and gradient rectangles, textured rectangles and
// quads, text printed and measured with the game's font, word wrap and ellipsis, a scissor
// stack on the game's Direct3D 9 device, and textures made from pixels in memory.
//
// Text is queued in the game's font buffer and drawn when FlushText runs, with the scissor
// in force then: a screen that clips its text flushes before it pops the clip. Each text
// sets the game font's whole state first; inside a font batch a text in the style of the
// one before sets nothing again, which spares most of a screen's calls into the game.
//
// Game's main thread only, inside the HUD draw (the clip stack and the game's font state are
// not protected). Drawing allocates nothing: the printed text's safe copy lives in a buffer
// that keeps its room, and the layouts have forms that write into the caller's strings.
//
// What the kit reads and draws is counted for the frame (PhoneDraw::Work): a frame's cost is
// held to what it shows by counts that tests and benchmarks hold flat whatever the texts.
//
// Index
//   [SECTION] Text style
//   [SECTION] Rectangles and textures
//   [SECTION] Clipping
//   [SECTION] Text
//   [SECTION] Textures from pixels
//   [SECTION] Work
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/HostTable.h"

// [SECTION] Text style
// The phone's text style, the one record the canvas, the screens and the mini-games fill in.
// Through PhoneCanvas its size is in canvas points (the canvas scales it to pixels); handed
// to PhoneDraw directly it is in pixels. Fields in this order, as the mini-games build it.
struct TextStyle {
  uint16_t font = 1;         // the game font: 1 the phone's texts, 3 its big numbers
  float size = 18.0f;        // text height; the game font's height scale is size / 18
  uint32_t colour = 0xFFFFFFFF;  // 0xAARRGGBB
  uint8_t align = 1;         // 0 centred on x, 1 left edge at x, 2 right edge at x
  bool shadow = false;       // a drop shadow one pixel away
  uint16_t edge = 0;         // outline thickness in pixels, 0 for none
  float widthFactor = 0.5f;  // the font's width scale is size / 18 times this
  uint32_t dropColour = 0xC0000000;  // the shadow's or outline's
};

namespace PhoneDraw {

// No clip pushed, as at load.
void Reset();

// [SECTION] Rectangles and textures
// A vertical gradient from top to bottom over x1..x2, y1..y2: one rectangle when the colours
// are equal, otherwise one band per two pixels of height (1 to 96 bands), each in the colour
// at its middle.
void GradientRect(float x1, float y1, float x2, float y2, uint32_t top, uint32_t bottom);
// The texture (a RenderWare texture) stretched over the rectangle, tinted with colour
// (white leaves it as it is). Nothing for a null texture or an empty rectangle.
void TexturedRect(HostAddr texture, float x1, float y1, float x2, float y2, uint32_t colour);
// The texture on a quad whose corners are, in this order, its bottom-left, bottom-right,
// top-left and top-right corners. Nothing for a null texture.
void TexturedQuad(HostAddr texture, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                  uint32_t colour);

// [SECTION] Clipping
// Pushes the scissor in force (on or off, and its rectangle) and sets the rectangle, cut to
// whole pixels and to the one in force when the scissor was on; the scissor is then on.
// Nothing at all, not even a push, while the game has no device. Users balance pushes and
// pops within the frame.
void PushClip(float x1, float y1, float x2, float y2);
// Restores the scissor pushed last; nothing when none is pushed or there is no device.
void PopClip();
// How many clips are pushed now.
size_t ClipDepth();

// [SECTION] Text
// Sets the game font's state from the style, every setter in the game's order. Inside a font
// batch, a style equal to the one the batch applied last is already the game's: nothing is
// set again.
void ApplyFontStyle(const TextStyle& style);
// A font batch: a stretch of drawing in which nothing but the kit sets the game font's state
// (the phone's screen painted inside the HUD draw), so the kit may remember what it applied.
// Batches nest; the outermost forgets when it opens and closes, and a flush forgets too (the
// game's drawing of the queued texts may leave the font's state as it likes).
void BeginFontBatch();
void EndFontBatch();
//
// A text costs what its line can show. The game measures a text by adding up its
// characters' widths, so no line shows more characters than its width over the font's
// narrowest character (measured through the game once per font and outline, each character
// alone): the game's text routines are never handed more than that, here or in the layouts
// below. A line laid out to a width is bounded by that width; a text printed or measured
// without one by the line the kit gives the game, four screens wide, past which it would
// wrap.
//
// The bound counts bytes read, not only characters handed on: a line reads no more of a text
// than its bound's characters and kMostDroppedBytes bytes the game is not handed on the way
// (the bytes of letters its font lacks - accented, Cyrillic, CJK, emoji - invalid UTF-8,
// control bytes, and in a wrap the blanks that collapse). A text that reaches its bound
// within those bytes, or ends before, is printed, measured, cut and wrapped as it is. One that
// does not is taken as far as that reach, as if its line were full there: a cut keeps what
// fits of that start before the dots, a wrap ends the line there and breaks a word there, a
// text printed or measured without a width is that start. So a note of emoji, of invalid
// bytes or of one word costs a page what a page of plain words costs.
constexpr size_t kMostDroppedBytes = 1024;
//
// Queues the text, made safe, with its anchor at (x, y), y the top of the line. An empty
// text queues nothing. Past the game's line only the characters near the anchor are handed
// on: the line's start for a text left-aligned at x, its end for one right-aligned there,
// its middle for one centred (a centred text longer than twice the line's reach is centred
// by its bytes, which is by its characters where the game is handed every byte).
void PrintText(float x, float y, std::string_view text, const TextStyle& style);
// The width in pixels the safe text takes with the style, as the game measures it; 0 for an
// empty text. A text longer than the game's line is measured as far as the line: it is
// already wider than any screen.
float TextWidth(std::string_view text, const TextStyle& style);
// The text when it fits the width; otherwise as much of it as fits followed by "...": the
// longest start of it that fits with the dots, dropping bytes from its end, the bytes the
// game is not handed counting as nothing. Found by halving, in time that grows with the
// line's length times its logarithm; a width past the game's line is taken as the line.
std::string Ellipsize(std::string_view text, float width, const TextStyle& style);
// The same into out. A screen that lays out every frame keeps out from frame to frame: it
// keeps its room, so laying out the same texts again allocates nothing.
void Ellipsize(std::string_view text, float width, const TextStyle& style, std::string& out);
// The start of text that measuring it or cutting it to a width (a number) reads: its first
// 4,096 characters the game is handed, the bytes it drops among them included, and no more
// than kMostDroppedBytes of those (and a byte, so that a text cut there is still longer than
// what was read). The start measures and cuts as the whole text does, so a caller that would
// search a long text (for its first line, say) before cutting it need search no further.
std::string_view MeasuredStart(std::string_view text);
// The same at the text's end: its last 4,096 characters the game is handed and the bytes it
// drops among them, no more than kMostDroppedBytes of those. No end of a text longer than it
// fits any width, so a field that shows as much of a text's end as fits need look no further.
std::string_view MeasuredEnd(std::string_view text);
// Where text's first newline is, or its length when it has none: a search of a text in a
// frame, counted as read (Work).
size_t LineEnd(std::string_view text);
// The text broken into lines no wider than width at blanks and newlines; a word wider than
// the width is broken where it must: its longest start that fits (found by halving), but
// never less than one byte. Runs of blanks collapse; blank lines stay. A line takes no more of
// the text than its reach (its bound's characters and kMostDroppedBytes) from its first word
// on: a word that would take it further goes to the next line, a word longer is broken there,
// and blanks that run on past it end the line (as do blanks before its first word).
std::vector<std::string> WrapLines(std::string_view text, float width, const TextStyle& style);
// The same into lines, which ends up holding exactly the lines; the strings it already held
// are written over and keep their room, and those it no longer needs are kept for the next
// list that grows, so a list kept from frame to frame allocates nothing once it has grown to
// its texts, even one list shared by texts of different lengths.
void WrapLines(std::string_view text, float width, const TextStyle& style, std::vector<std::string>& lines);
// The same, up to mostLines lines: the text past them is neither measured nor wrapped (a
// page that shows a text's first lines asks for those alone), whatever its bytes: as a line
// takes at most twice its reach and the byte that ends it, the wrap reads at most mostLines
// + 1 times that. Returns how much of the text's start was read: its whole length, or less
// when mostLines lines were made first, and then nothing after that start, nor anything
// added to the text's end, changes the lines.
size_t WrapLines(std::string_view text, float width, const TextStyle& style, std::vector<std::string>& lines,
                 size_t mostLines);
// The same taken up where a wrap stopped, so that a long text is wrapped a few lines at a
// time: the lines of text from `from` on, made as WrapLines makes them from the text's start,
// when from is 0 (more false) or the `next` an earlier call gave back (more true: lines were
// made before it). At most mostLines of them (one or more), appended to those lines holds,
// which keep theirs. next: where the line after them starts, or the text's length once its
// last line is made. Returns how many lines were made.
size_t WrapMoreLines(std::string_view text, size_t from, bool more, float width, const TextStyle& style,
                     std::vector<std::string>& lines, size_t mostLines, size_t& next);
// The same for a text that goes on from lines made before it, and is wrapped alone (a piece
// of a long text, each piece wrapped on its own): as WrapLines makes them into lines, but a
// text that makes no line (a few blanks) makes none, where WrapLines gives it one empty line.
void WrapFollowing(std::string_view text, float width, const TextStyle& style, std::vector<std::string>& lines);
// The same for text's first paragraph alone, the bytes up to its first newline: the lines
// wrapping that paragraph alone makes. Returns how much of text was read: the newline's
// place when the lines reached it (text holds a newline there), or as the wrap above says.
// A page that shows a text's paragraphs one under another reads no further into a paragraph
// than its lines do, whatever its length, and needs no search for its end.
size_t WrapParagraph(std::string_view text, float width, const TextStyle& style, std::vector<std::string>& lines,
                     size_t mostLines);
// The game draws every text queued so far, now (only once the executable is recognised).
void FlushText();
// What the game's font is given instead of the text: "~" (which starts the game's format
// codes) becomes "-", "*" becomes "x", the other bytes from 0x20 to 0x7D stay and every
// other byte is dropped.
std::string SafeText(std::string_view text);

// [SECTION] Textures from pixels
// A texture of its own made from 0xAARRGGBB pixels (rows stride pixels apart), filtered
// linearly and clamped; 0 when the game cannot make it. Its owner destroys it.
HostAddr TextureFromPixels(uint32_t width, uint32_t height, const uint32_t* pixels, uint32_t stride);
void DestroyTexture(HostAddr texture);

// [SECTION] Work
// What the kit did since ResetWork, which the phone's HUD draw calls as it starts: the
// frame's work. A frame's cost is bounded by what it shows when these are, whatever the
// lengths of the texts it shows: tests and benchmarks hold them so. The screens read the
// bytes of the texts they show only through the calls above, so the count is all a frame
// read of them: the tests and benchmarks hold it against the pages of the texts a frame
// touched (benchmarks/ReadWatch.h).
struct Work {
  uint64_t bytesRead = 0;     // bytes of texts looked at: made safe, counted, cut, wrapped or searched
  uint64_t linesLaidOut = 0;  // lines the wraps made
  // Rectangles, sprites, quads and texts asked for, those a clip band left out whole
  // included: a screen that asks for every line of a long text pays for the asking.
  uint64_t draws = 0;
};
const Work& FrameWork();
void ResetWork();
// A draw the canvas's clip band left out whole, before it reached the kit's drawing.
void CountDrawLeftOut();

}  // namespace PhoneDraw
