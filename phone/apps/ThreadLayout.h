// The Text app's thread laid out: each text of the conversation shown as a bubble (its lines
// wrapped to the bubble, its size, whether "Not Delivered" goes under it), and where the
// thread's draw puts each one. A conversation may hold any number of texts (a data file caps
// none until the first text of the session drops the oldest), of any length, so no frame goes
// through them all:
// - a thread is laid out a few lines a frame (kLinesAFrame), newest text first, the newest
//   text's own lines from its start: the frame that opens a conversation lays out the bubbles
//   of its newest lines, which the screen shows once it follows the thread's end, and each
//   frame after it lays out older ones above them until every text has its bubble. A thread
//   of a few short texts (every session's) is laid out in the frame that opens it, as a
//   thread laid out whole. The height laid out above the bubbles a frame began with is told
//   (AddedAbove), so that the screen keeps showing what it showed;
// - a text is laid out once, named by the index's serial (MessageIndex::Serial), which names
//   the same text for as long as the index follows the store and is never given again: a
//   text received or sent costs that text, the oldest it drops costs nothing, a text read
//   nothing, a save that left the texts as they were nothing. After the index was built anew
//   (a load, a reset, a trim of many, a save of texts changed where they stand: every serial
//   another), for another conversation or at another scale, the thread is laid out anew;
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
//   [SECTION] Placing them
//   [SECTION] What the thread drawn last did
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "data/MessageIndex.h"
#include "phone/kit/PhoneDraw.h"

namespace ThreadLayout {

// [SECTION] The bubbles

// The lines a frame lays out at most: some 50 us of wrapping, the bubbles of a screen and more.
constexpr size_t kLinesAFrame = 40;

struct Bubble {
  MessageIndex::Serial serial = 0;  // the text it was laid out from
  std::vector<std::string> lines;   // wrapped to 200 units
  float width = 0.0f;               // the widest line and its margins, at least 50
  float height = 0.0f;              // 19 a line and 16 of margins
  bool outgoing = false;
  bool undelivered = false;  // an outgoing text nobody took: "Not Delivered" under it
};

// Brings the bubbles to the conversation's texts (none when null), laid out in the style at
// the canvas's scale: the texts that came and the oldest that went when the index followed
// the change, a thread laid out anew for another number, scale or index; then lays out up to
// kLinesAFrame lines of the texts not laid out yet, the newest first.
void Follow(const std::string& number, const MessageIndex::Conversation* conversation, const TextStyle& style,
            float scale);
// No bubble: the next thread is laid out anew (the Text app's reset).
void Reset();
// The bubbles laid out, oldest first: bubble 0 is the oldest of them. Every text of the
// conversation once the layout is whole; until then its newest texts, the oldest of them
// perhaps wrapped only in part (its first lines).
size_t Count();
const Bubble& At(size_t bubble);
// Whether every text of the conversation has its whole bubble.
bool Whole();
// The height the last Follow laid out above the bubbles the thread had before it (none for a
// thread laid out anew): a screen that keeps showing what it showed scrolls down by as much.
float AddedAbove();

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
// Counted from its Follow: the texts whose bubbles it began (their lines are the draw kit's
// count, PhoneDraw::Work), the bubbles placed one step at a time (those drawn, and those at a
// bound where a float rounds), and the running sums and serials looked at in halving them. A
// frame of a thread costs what it shows when the first two are bounded by its screen and the
// layout's lines a frame, and the last by the logarithm of the conversation's length.
struct Work {
  uint64_t laidOut = 0;
  uint64_t placed = 0;
  uint64_t searched = 0;
};
const Work& LastWork();

}  // namespace ThreadLayout
