// Index
//   [SECTION] The bubbles
//   [SECTION] Laying out what shows
//   [SECTION] Placing them
#include "phone/apps/ThreadLayout.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <vector>

#include "phone/kit/PhoneCanvas.h"

namespace ThreadLayout {
namespace {

// [SECTION] The bubbles

constexpr float kBubbleTextWidth = 200.0f;
constexpr float kBubbleLineHeight = 19.0f;
constexpr float kPiecesWidth = kBubbleTextWidth + 24;
// What a text not laid out yet is taken for: a bubble of two lines and its gaps; a piece of a
// long text, a piece of words. Above the texts not laid out, room a frame's scroll does not
// cross: a view scrolled up into them meets their laid out heights, never the thread's top,
// until they are all laid out.
constexpr double kEstimatedSteps = 64;
constexpr uint32_t kEstimatedPieceLines = 40;
constexpr double kEstimatedRoom = 1024;
// The draw looks at a line or two above the view's top: so much more is laid out above it.
constexpr double kLookedAbove = 8 + 2 * kBubbleLineHeight;
constexpr size_t kBlock = 1024;  // records a block

// A bubble as the layout keeps it: its top as a running sum from the run's origin, which
// never moves (a bubble before them takes the sum less its steps), and what its steps and
// sides are made of.
struct Record {
  double top = 0.0;
  MessageIndex::Serial serial = 0;
  uint32_t lines = 0;  // a text laid out in part: its pieces not laid out yet estimated
  bool outgoing = false;
  bool undelivered = false;
  bool pieces = false;  // longer than a piece
};

// A text longer than a piece: its pieces' lines, laid out from its last. fromEnd[t] is the
// lines of its last t + 1 pieces; it never grows past its room, reserved for every piece.
struct Pieces {
  size_t count = 0;
  std::vector<uint32_t> fromEnd;
};

// A text's or a piece's lines, wrapped for the screen: kept while the screen shows them.
struct Wrapped {
  MessageIndex::Serial serial = 0;
  size_t piece = 0;
  std::vector<std::string> lines;
  float width = 0.0f;  // of a text of one piece
  uint64_t used = 0;   // the frame that last looked at it
};
constexpr size_t kScreensLines = 64;  // texts and pieces whose lines a screen keeps, before it grows
constexpr MessageIndex::Serial kNoText = std::numeric_limits<MessageIndex::Serial>::max();

// The bubbles laid out are the texts at positions first to end of the run, the conversation's
// first text at base: the texts from base to first wait to be laid out, newest first. Records
// live in blocks of kBlock that are made as the run reaches them and freed as it leaves them.
struct ThreadBubbles {
  std::string number;
  float scale = 0.0f;
  TextStyle style;
  const MessageIndex::Conversation* conversation = nullptr;
  std::vector<std::unique_ptr<Record[]>> blocks;
  size_t base = 0;
  size_t first = 0;
  size_t end = 0;
  double endTop = 0.0;  // where a bubble after the newest would start
  bool partial = false;  // bubble 0 has pieces not laid out yet
  std::map<MessageIndex::Serial, Pieces> pieces;
  std::vector<Wrapped> wrapped;
  std::vector<std::string> scratch;  // lines wrapped for their count alone
  uint64_t frame = 0;
  bool anew = false;
  double droppedAbove = 0.0;
  double addedAtEnd = 0.0;
  size_t lines = 0;  // made by the frame's layout
  Work work;
};
ThreadBubbles g_threadBubbles;

Record& RecordAt(size_t position) {
  ThreadBubbles& thread = g_threadBubbles;
  std::unique_ptr<Record[]>& block = thread.blocks[position / kBlock];
  if (!block) block = std::make_unique<Record[]>(kBlock);
  return block[position % kBlock];
}

// Room in the blocks' list for the position (it grows only with texts that come).
void ReachPosition(size_t position) {
  ThreadBubbles& thread = g_threadBubbles;
  const size_t needed = position / kBlock + 1;
  if (thread.blocks.size() >= needed) return;
  if (thread.blocks.capacity() < needed) thread.work.moved += thread.blocks.size() * sizeof thread.blocks[0];
  thread.blocks.resize(needed);
}

float HeightOf(const Record& record) { return static_cast<float>(record.lines) * kBubbleLineHeight + 16; }

// A bubble's steps as the draw takes them (Below, Next), summed.
double StepsOf(const Record& record) {
  return static_cast<double>(HeightOf(record)) + 4 + (record.undelivered ? 16 : 0) + 6;
}

// The record's top from the bubble after it, or the run's end.
void PlaceAbove(size_t position) {
  ThreadBubbles& thread = g_threadBubbles;
  const double below = position + 1 < thread.end ? RecordAt(position + 1).top : thread.endTop;
  Record& record = RecordAt(position);
  record.top = below - StepsOf(record);
}

size_t PieceCount(size_t size) {
  return size > kPieceNewlineSeek ? 1 + (size - kPieceNewlineSeek - 1) / kPieceBytes : 1;
}

// Where piece k of a text of count pieces starts: past the first newline among the
// kPieceNewlineSeek bytes from k pieces in (the line the text wrapped whole starts there), else
// past the first blank among the kPieceSeek bytes there, else at the first letter's start. The
// count keeps every piece's start inside the text, the last piece a byte at least.
size_t PieceStart(std::string_view text, size_t piece, size_t count) {
  if (piece == 0) return 0;
  if (piece >= count) return text.size();
  const size_t from = piece * kPieceBytes;
  const std::string_view look = text.substr(from, std::min(kPieceNewlineSeek, text.size() - 1 - from));
  if (const size_t newline = PhoneDraw::LineEnd(look); newline < look.size()) return from + newline + 1;
  for (size_t i = from; i < from + kPieceSeek; ++i) {
    if (text[i] == ' ') return i + 1;
  }
  size_t at = from;
  while (at < from + 3 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
  return at;
}

// The lines of a text's piece (its only one, or one of a long text's, wrapped alone), and for
// a text of one piece the width its widest line makes; counted.
void WrapPiece(const std::string& text, size_t piece, size_t count, std::vector<std::string>& lines, float* width) {
  ThreadBubbles& thread = g_threadBubbles;
  const size_t from = PieceStart(text, piece, count), to = PieceStart(text, piece + 1, count);
  const std::string_view part = std::string_view(text).substr(from, to - from);
  if (piece == 0) {
    PhoneDraw::WrapLines(part, kBubbleTextWidth, thread.style, lines);
  } else {
    PhoneDraw::WrapFollowing(part, kBubbleTextWidth, thread.style, lines);
  }
  thread.work.wrapped += part.size();
  if (!width) return;
  *width = 50.0f;
  for (const std::string& line : lines) *width = std::max(*width, PhoneCanvas::TextWidth(line, thread.style) + 24);
}

// The screen's lines of a text's piece: those kept, or wrapped now in the room of lines the
// screen no longer shows (fresh room only when it shows more than ever).
Wrapped& Shown(MessageIndex::Serial serial, size_t piece, const TextMessage* text = nullptr) {
  ThreadBubbles& thread = g_threadBubbles;
  Wrapped* room = nullptr;
  for (Wrapped& w : thread.wrapped) {
    if (w.serial == serial && w.piece == piece) {
      w.used = thread.frame;
      return w;
    }
    if (w.used != thread.frame && (!room || w.used < room->used)) room = &w;
  }
  if (!room) {
    // Room for the lines of a screen of pieces from the start: growing moves what is kept.
    if (thread.wrapped.capacity() == 0) thread.wrapped.reserve(kScreensLines);
    if (thread.wrapped.size() == thread.wrapped.capacity()) thread.work.moved += thread.wrapped.size() * sizeof(Wrapped);
    room = &thread.wrapped.emplace_back();
  }
  const TextMessage& message = text ? *text : MessageIndex::Text(serial);
  const size_t count = PieceCount(message.text.size());
  room->serial = serial;
  room->piece = piece;
  room->used = thread.frame;
  WrapPiece(message.text, piece, count, room->lines, count == 1 ? &room->width : nullptr);
  return *room;
}

// The lines of a text's piece laid out: into the screen's lines when the screen shows it, else
// counted and let go.
uint32_t LinesOf(MessageIndex::Serial serial, const TextMessage& text, size_t piece, bool shown) {
  ThreadBubbles& thread = g_threadBubbles;
  if (shown) return static_cast<uint32_t>(Shown(serial, piece, &text).lines.size());
  WrapPiece(text.text, piece, PieceCount(text.text.size()), thread.scratch, nullptr);
  return static_cast<uint32_t>(thread.scratch.size());
}

Record& BeginRecord(size_t position, MessageIndex::Serial serial, const TextMessage& text) {
  Record& record = RecordAt(position);
  record.serial = serial;
  record.outgoing = text.outgoing;
  record.undelivered = text.outgoing && !text.delivered;
  record.pieces = PieceCount(text.text.size()) > 1;
  ++g_threadBubbles.work.laidOut;
  return record;
}

// The newest of what waits laid out: the next piece of the text laid out in part, else the
// text before bubble 0 (a long one's last piece). Returns the lines made.
uint32_t LayOutNext(bool shown) {
  ThreadBubbles& thread = g_threadBubbles;
  if (thread.partial) {
    Record& record = RecordAt(thread.first);
    Pieces& pieces = thread.pieces[record.serial];
    const TextMessage& text = MessageIndex::Text(record.serial);
    const size_t piece = pieces.count - 1 - pieces.fromEnd.size();
    const uint32_t lines = LinesOf(record.serial, text, piece, shown);
    pieces.fromEnd.push_back(pieces.fromEnd.back() + lines);
    record.lines = pieces.fromEnd.back() + static_cast<uint32_t>(piece) * kEstimatedPieceLines;
    thread.partial = piece > 0;
    PlaceAbove(thread.first);
    return lines;
  }
  const size_t position = thread.first - 1;
  const MessageIndex::Conversation& conversation = *thread.conversation;
  const MessageIndex::Serial serial = conversation.texts[conversation.first + (position - thread.base)];
  const TextMessage& text = MessageIndex::Text(serial);
  Record& record = BeginRecord(position, serial, text);
  thread.first = position;
  uint32_t lines = 0;
  if (!record.pieces) {
    lines = LinesOf(serial, text, 0, shown);
    record.lines = lines;
  } else {
    Pieces& pieces = thread.pieces[serial];
    pieces.count = PieceCount(text.text.size());
    pieces.fromEnd.clear();
    pieces.fromEnd.reserve(pieces.count);
    lines = LinesOf(serial, text, pieces.count - 1, shown);
    pieces.fromEnd.push_back(lines);
    record.lines = lines + static_cast<uint32_t>(pieces.count - 1) * kEstimatedPieceLines;
    thread.partial = true;
  }
  PlaceAbove(position);
  return lines;
}

// A text that came after the newest bubble, of one piece (the app's texts are a line or two:
// a text sent holds 128 characters at most), laid out whole, for the screen.
void AppendBubble(MessageIndex::Serial serial, const TextMessage& text) {
  ThreadBubbles& thread = g_threadBubbles;
  ReachPosition(thread.end);
  Record& record = BeginRecord(thread.end, serial, text);
  record.lines = LinesOf(serial, text, 0, true);
  record.top = thread.endTop;
  thread.endTop += StepsOf(record);
  thread.addedAtEnd += StepsOf(record);
  ++thread.end;
}

// The oldest count bubbles gone with their texts, and their blocks once no bubble is left in
// them; the pieces of texts gone let go.
void DropOldest(size_t count) {
  ThreadBubbles& thread = g_threadBubbles;
  thread.first += count;
  thread.partial = false;
  for (size_t block = 0; (block + 1) * kBlock <= thread.first && block < thread.blocks.size(); ++block) {
    thread.blocks[block].reset();
  }
}

// No bubble: the conversation's texts all wait, the newest to be laid out first; the screen's
// lines of another thread let go.
void StartAnew(size_t count) {
  ThreadBubbles& thread = g_threadBubbles;
  thread.blocks.clear();
  thread.blocks.resize((count + kBlock - 1) / kBlock);
  thread.pieces.clear();
  thread.base = 0;
  thread.first = thread.end = count;
  thread.endTop = 0.0;
  thread.partial = false;
  for (Wrapped& w : thread.wrapped) w.serial = kNoText;
}

// The bubbles brought to the conversation through the changes the index followed: its
// serials grow along it, the oldest go from its front and the new come at its end, so the
// bubbles are a run of its texts once those before its first are dropped and those after the
// newest bubble's text laid out; the texts before the oldest bubble wait to be laid out.
// False when they are not of the conversation as the index followed it (built anew since,
// every serial is another), or a text came that is longer than a piece: laid out anew.
bool TakeIndexedChanges(const MessageIndex::Conversation* conversation, size_t count) {
  ThreadBubbles& thread = g_threadBubbles;
  const size_t held = Count();
  if (held == 0 || count == 0) return held == 0 && count == 0;
  const MessageIndex::Serial* texts = conversation->texts.data() + conversation->first;
  const MessageIndex::Serial newest = RecordAt(thread.end - 1).serial;
  const MessageIndex::Serial* at = texts + count - 1;
  if (*at != newest) {
    at = std::partition_point(texts, texts + count, [newest](MessageIndex::Serial serial) {
      ++g_threadBubbles.work.searched;
      return serial < newest;
    });
    if (at == texts + count || *at != newest) return false;
  }
  const size_t upToNewest = static_cast<size_t>(at - texts) + 1;
  const double before = Height();
  if (upToNewest >= held) {
    // Every bubble still has its text: those before them wait.
    if (texts[upToNewest - held] != RecordAt(thread.first).serial) return false;
    thread.base = thread.first - (upToNewest - held);
  } else {
    // The oldest bubbles' texts are gone, and nothing waits before them.
    DropOldest(held - upToNewest);
    thread.base = thread.first;
    if (RecordAt(thread.first).serial != texts[0]) return false;
  }
  thread.pieces.erase(thread.pieces.begin(), thread.pieces.lower_bound(texts[0]));
  thread.droppedAbove = before - Height();
  for (size_t i = upToNewest; i < count; ++i) {
    const TextMessage& text = MessageIndex::Text(texts[i]);
    if (PieceCount(text.text.size()) > 1) return false;
    AppendBubble(texts[i], text);
  }
  return true;
}

// Where the lines laid out start, from the thread's top: bubble 0's top, or its first line
// laid out when its text is laid out in part; the thread's end when nothing is laid out.
double LaidTop() {
  const ThreadBubbles& thread = g_threadBubbles;
  if (Whole()) return -INFINITY;
  if (thread.first == thread.end) return Height();
  if (!thread.partial) return Above();
  const Record& record = RecordAt(thread.first);
  const Pieces& pieces = thread.pieces.at(record.serial);
  const double estimated = static_cast<double>(record.lines - pieces.fromEnd.back());
  return Above() + 8 + kBubbleLineHeight * estimated;
}

// [SECTION] Placing them

// Bubble's top from the thread's top (the oldest bubble's), as a running sum; Count gives the
// thread's end.
double BubbleSum(size_t bubble) {
  const ThreadBubbles& thread = g_threadBubbles;
  if (thread.first == thread.end) return 0.0;
  const size_t position = thread.first + bubble;
  const double top = position < thread.end ? RecordAt(position).top : thread.endTop;
  return top - RecordAt(thread.first).top;
}

// The float the draw's steps from a place to a bubble's top give when summed at once: the
// same as summing them one at a time while no sum on the way is rounded.
float SummedAhead(const Place& from, size_t bubble) {
  return static_cast<float>(static_cast<double>(from.y) + (BubbleSum(bubble) - BubbleSum(from.bubble)));
}

// How far from zero the sums of y and whole steps stay exact in a float: each is a multiple
// of y's lowest bit, or of 1 when y is whole, and a float holds every multiple of 2^k up to
// 2^(24 + k).
double ExactSumsWithin(float y) {
  if (y == 0.0f) return 0x1p24;
  int exponent = 0;
  const float fraction = std::frexp(y, &exponent);  // y = fraction 2^exponent, |fraction| in [1/2, 1)
  const auto digits = static_cast<uint32_t>(std::fabs(std::ldexp(fraction, 24)));  // y = digits 2^(exponent - 24)
  const int lowest = exponent - 24 + std::countr_zero(digits);
  return std::ldexp(1.0, 24 + std::min(lowest, 0));
}

}  // namespace

// [SECTION] The bubbles

void Follow(const std::string& number, const MessageIndex::Conversation* conversation, const TextStyle& style,
            float scale) {
  ThreadBubbles& thread = g_threadBubbles;
  thread.work = {};
  thread.lines = 0;
  ++thread.frame;
  thread.droppedAbove = thread.addedAtEnd = 0.0;
  thread.conversation = conversation;
  thread.style = style;
  const size_t count = conversation ? conversation->Count() : 0;
  const bool same = thread.number == number && thread.scale == scale;
  thread.anew = !(same && TakeIndexedChanges(conversation, count));
  if (thread.anew) {
    thread.number = number;
    thread.scale = scale;
    thread.droppedAbove = thread.addedAtEnd = 0.0;
    StartAnew(count);
  }
}

bool Anew() { return g_threadBubbles.anew; }

double DroppedAbove() { return g_threadBubbles.droppedAbove; }

double AddedAtEnd() { return g_threadBubbles.addedAtEnd; }

void Reset() { g_threadBubbles = ThreadBubbles{}; }

size_t Count() { return g_threadBubbles.end - g_threadBubbles.first; }

Bubble At(size_t bubble) {
  const Record& record = RecordAt(g_threadBubbles.first + bubble);
  Bubble sides{.width = kPiecesWidth,
               .height = HeightOf(record),
               .lines = record.lines,
               .outgoing = record.outgoing,
               .undelivered = record.undelivered};
  if (!record.pieces) sides.width = Shown(record.serial, 0).width;
  return sides;
}

std::string_view Line(size_t bubble, size_t line) {
  ThreadBubbles& thread = g_threadBubbles;
  const Record& record = RecordAt(thread.first + bubble);
  if (!record.pieces) {
    const Wrapped& whole = Shown(record.serial, 0);
    return line < whole.lines.size() ? std::string_view(whole.lines[line]) : std::string_view();
  }
  const Pieces& pieces = thread.pieces.at(record.serial);
  const uint32_t laid = pieces.fromEnd.back();
  const size_t estimated = record.lines - laid;
  if (line < estimated || line >= record.lines) return {};
  // The line's distance from the bubble's end, and the piece it lies in by halving the lines
  // of the pieces from the end.
  const uint32_t fromEnd = laid - static_cast<uint32_t>(line - estimated);
  const auto piece = std::lower_bound(pieces.fromEnd.begin(), pieces.fromEnd.end(), fromEnd);
  thread.work.searched += std::bit_width(pieces.fromEnd.size());
  const size_t t = static_cast<size_t>(piece - pieces.fromEnd.begin());
  const Wrapped& wrapped = Shown(record.serial, pieces.count - 1 - t);
  const size_t within = *piece - fromEnd;
  return within < wrapped.lines.size() ? std::string_view(wrapped.lines[within]) : std::string_view();
}

MessageIndex::Serial SerialOf(size_t bubble) { return RecordAt(g_threadBubbles.first + bubble).serial; }

bool Whole() { return g_threadBubbles.first == g_threadBubbles.base && !g_threadBubbles.partial; }

double Above() {
  const ThreadBubbles& thread = g_threadBubbles;
  const size_t waiting = thread.first - thread.base;
  return static_cast<double>(waiting) * kEstimatedSteps + (waiting > 0 || thread.partial ? kEstimatedRoom : 0.0);
}

// [SECTION] Laying out what shows

double Height() { return Above() + BubbleSum(Count()); }

double LayOut(double viewTop, double height, bool toEnd) {
  ThreadBubbles& thread = g_threadBubbles;
  const double before = Height();
  const auto top = [&] { return toEnd ? Height() - AddedAtEnd() - height : viewTop + (Height() - before); };
  while (!Whole() && LaidTop() > top() - kLookedAbove && thread.work.wrapped < kMostBytesForAView) {
    thread.lines += LayOutNext(true);
  }
  // Gone further than a frame lays out: the view stops at what was laid out.
  const double stop = LaidTop() + kLookedAbove;
  const double clamp = !toEnd && !Whole() && stop > top() ? stop - top() : 0.0;
  while (!toEnd && !Whole() && thread.work.wrapped < kBytesAFrame && thread.lines < kLinesAFrame) {
    thread.lines += LayOutNext(false);
  }
  return top() + clamp;
}

// [SECTION] Placing them

float Below(const Bubble& bubble, float y) { return y + (bubble.height + 4); }

Place Next(const Place& place) {
  const Record& record = RecordAt(g_threadBubbles.first + place.bubble);
  ++g_threadBubbles.work.placed;
  float y = place.y + (HeightOf(record) + 4);
  if (record.undelivered) y += 16;
  y += 6;
  return {place.bubble + 1, y};
}

Place FirstReaching(const Place& from, float goal) {
  ThreadBubbles& thread = g_threadBubbles;
  const size_t count = Count();
  Place at = from;
  while (at.bubble < count) {
    const double within = ExactSumsWithin(at.y);
    // Past a float's whole numbers every step rounds: the sums are taken rounded once.
    const bool exact = std::fabs(at.y) <= within;
    const auto sum = [&at](size_t bubble) { return static_cast<double>(at.y) + (BubbleSum(bubble) - BubbleSum(at.bubble)); };
    // The first bubble whose steps end at goal, or pass where a float would round them.
    size_t low = at.bubble, high = count;
    while (low < high) {
      const size_t middle = low + (high - low) / 2;
      ++thread.work.searched;
      if (SummedAhead(at, middle + 1) >= goal || (exact && sum(middle + 1) > within)) {
        high = middle;
      } else {
        low = middle + 1;
      }
    }
    if (low == count) return {count, SummedAhead(at, count)};
    const Place here{low, SummedAhead(at, low)};
    if (!exact || sum(low + 1) <= within) return here;
    // Its steps pass a bound where the float rounds: taken one at a time, as the draw does.
    const Place next = Next(here);
    if (next.y >= goal) return here;
    at = next;
  }
  return at;
}

Place End(const Place& from) { return FirstReaching(from, INFINITY); }

const Work& LastWork() { return g_threadBubbles.work; }

}  // namespace ThreadLayout
