// The Text app's thread laid out: each text of the conversation shown as a bubble (its lines
// wrapped to the bubble, its size, whether "Not Delivered" goes under it), and where the
// thread's draw puts each one. A conversation may hold any number of texts (a data file caps
// none until the first text of the session drops the oldest), of any length, so no frame goes
// through them all, nor through all of one text:
// - a thread is laid out from its end, newest text first, and a long text from its end too:
//   a text longer than a piece (kPieceBytes) is wrapped a piece at a time, each piece alone,
//   from its last. Each piece starts a line: the bubble breaks a line there (after a blank,
//   or a newline, where one is near) as a text wrapped whole would not, and it is as wide as
//   a bubble goes. Texts not laid out yet are above the bubbles laid out, their height
//   estimated (Above); a text laid out in part has its pieces not laid out yet estimated
//   inside its bubble;
// - a frame lays out first what its view shows (LayOut: the view's top, or the thread's end
//   when the screen follows it), then up to kBytesAFrame more of the texts above, newest
//   first. Each height laid out in place of an estimate is above what the view shows: the
//   view moves down by as much and keeps showing what it showed. So the frame that opens a
//   conversation shows its end, a view scrolled up is laid out as it comes, and a thread of
//   a few short texts (every session's) is laid out whole in the frame that opens it;
// - a text is laid out once, named by the index's serial (MessageIndex::Serial), which names
//   the same text for as long as the index follows the store and is never given again: a
//   text received or sent costs that text, the oldest it drops costs nothing, a text read
//   nothing, a save that left the texts as they were nothing. After the index was built anew
//   (a load, a reset, a trim of many, a save of texts changed where they stand: every serial
//   another), for another conversation or at another scale, or for a text that came longer
//   than a piece, the thread is laid out anew;
// - the layout keeps a bubble's height and sides, and a long text's lines a piece; the lines
//   themselves only of what the screen showed last (Line): a thread holds a small record a
//   text, whatever its length, kept in blocks that never move;
// - the bubbles' tops are kept as running sums, so the first bubble that meets the screen is
//   found by halving them, and the thread's height is the last one.
//
// The draw has always placed a thread's bubbles by summing their heights in a float from the
// scrolled top, one step at a time (the bubble and its gap, the label, the space after), and
// its pictures are what that sum gives. A float rounds such a sum only where it passes into a
// larger power of two than the top's lowest bit allows: every step is a whole number of
// units, so up to that bound the running sums give exactly the floats of summing step by
// step, and at it the step is taken as the draw takes it. A thread meets a few dozen such
// bounds at most, so a frame costs the bubbles it shows and a few dozen searches. Past
// 16,777,216 units from the top (a float's last whole numbers), where every step would round,
// the places are the sums rounded once: a thread that tall (some 300,000 texts) is placed to
// within the float there, where summing each height drifted.
//
// Game's main thread only.
//
// Index
//   [SECTION] The bubbles
//   [SECTION] Laying out what shows
//   [SECTION] Placing them
//   [SECTION] What the thread drawn last did
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "data/MessageIndex.h"
#include "phone/kit/PhoneDraw.h"

namespace ThreadLayout {

// [SECTION] The bubbles

// A long text's pieces: kPieceBytes apart, each from the first newline among the
// kPieceNewlineSeek bytes there (where the text wrapped whole starts a line too), else from
// the first blank among the kPieceSeek bytes there (or the first letter's start), wrapped
// alone. A piece of words is some 45 lines, a wrap of some 35 us; a piece of blanks is a line
// at least, as blanks that run past a line's reach (some 1,100 bytes) end it.
constexpr size_t kPieceBytes = 1536;
constexpr size_t kPieceSeek = 64;
constexpr size_t kPieceNewlineSeek = 512;
constexpr size_t kMostPieceBytes = kPieceBytes + kPieceNewlineSeek;
// What a frame lays out beyond what its view shows: nothing more is begun once it has wrapped
// a piece's bytes or made some 40 lines (some 30 us of wrapping), what its view needed
// included.
constexpr size_t kBytesAFrame = kPieceBytes;
constexpr size_t kLinesAFrame = 40;
// What a frame lays out for its view at most: a view scrolled further than that in a frame
// (no gesture moves one that far) stops at what was laid out.
constexpr size_t kMostBytesForAView = 48 * kPieceBytes;

struct Bubble {
  float width = 0.0f;   // the widest line and its margins, at least 50; a text of pieces 224
  float height = 0.0f;  // 19 a line and 16 of margins
  size_t lines = 0;     // a text laid out in part: its pieces not laid out yet estimated
  bool outgoing = false;
  bool undelivered = false;  // an outgoing text nobody took: "Not Delivered" under it
};

// Brings the bubbles to the conversation's texts (none when null), laid out in the style at
// the canvas's scale: the texts that came (laid out whole) and the oldest that went when the
// index followed the change; a thread laid out anew for another number, scale or index.
void Follow(const std::string& number, const MessageIndex::Conversation* conversation, const TextStyle& style,
            float scale);
// Whether the last Follow laid the thread out anew: there is nothing shown to keep.
bool Anew();
// The height the last Follow took from above the bubbles it kept (the oldest texts gone),
// and the steps of the texts it added at the end.
double DroppedAbove();
double AddedAtEnd();
// No bubble: the next thread is laid out anew (the Text app's reset).
void Reset();
// The bubbles laid out, oldest first: bubble 0 is the oldest of them. Every text of the
// conversation once the layout is whole; until then its newest texts, the oldest of them
// perhaps laid out only in part (its last pieces).
size_t Count();
// The bubble's sides, from what the layout keeps of it (a text of one piece is wrapped anew
// when it was not on the screen the frame before).
Bubble At(size_t bubble);
// Its line (0 its first): wrapped when it was not on the screen the frame before; empty for
// a line of a piece not laid out yet.
std::string_view Line(size_t bubble, size_t line);
// The text it was laid out from.
MessageIndex::Serial SerialOf(size_t bubble);
// Whether every text of the conversation has its whole bubble.
bool Whole();
// The estimated height of the texts not laid out yet, above bubble 0.
double Above();

// [SECTION] Laying out what shows
// The thread's places from its top (Above and the bubbles' steps), as in a screen's list
// without its margins. Lays out what a view from viewTop, height tall, shows: the texts above
// the bubbles laid out, newest first, until the bubbles reach its top (and two lines more, as
// the draw looks at them), kMostBytesForAView a frame at most; toEnd, the view at the
// thread's end before the texts the last Follow added. Then, for a view where it is, up to a
// frame's share more (kBytesAFrame, kLinesAFrame). Returns where the view's top lies after
// them, to keep showing what it showed (the heights laid out above it), or the top of what
// was laid out when the view went further than a frame lays out.
double LayOut(double viewTop, double height, bool toEnd);
// The thread's height: Above and the bubbles' steps.
double Height();

// [SECTION] Placing them
// A bubble's top as the draw sums it: from the thread's top (the scrolled top and its
// margin), each bubble before it added step by step.
struct Place {
  size_t bubble = 0;
  float y = 0.0f;
};

// Where a bubble's label goes ("Not Delivered"): under it and its gap, y + height + 4.
float Below(const Bubble& bubble, float y);
// The next bubble's place: the label's height when it has one, and the space after it.
Place Next(const Place& place);
// The first bubble, from the place on, whose steps end at goal or past it, at its place; the
// place after the last bubble (Count) when none does. Nothing the draw would show at goal or
// below lies in the bubbles it passes: their bubbles and labels end above.
Place FirstReaching(const Place& from, float goal);
// The place after the last bubble: the thread's end.
Place End(const Place& from);

// [SECTION] What the thread drawn last did
// Counted from its Follow: the texts whose bubbles it began, the bytes of texts it wrapped
// (pieces and texts laid out, and lines wrapped again for the screen: the draw kit counts
// their lines, PhoneDraw::Work), the bubbles placed one step at a time (those drawn, and
// those at a bound where a float rounds), the running sums and serials looked at in halving
// them, and the bytes of its records it moved. A frame of a thread costs what it shows when
// the first ones are bounded by its view and the layout's bytes a frame, the searches by the
// logarithm of the conversation's length, and nothing is moved as the thread grows.
struct Work {
  uint64_t laidOut = 0;
  uint64_t wrapped = 0;
  uint64_t placed = 0;
  uint64_t searched = 0;
  uint64_t moved = 0;
};
const Work& LastWork();

}  // namespace ThreadLayout
