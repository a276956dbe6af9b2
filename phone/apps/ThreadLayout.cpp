// Index
//   [SECTION] The bubbles
//   [SECTION] Placing them
#include "phone/apps/ThreadLayout.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "phone/kit/PhoneCanvas.h"

namespace ThreadLayout {
namespace {

// [SECTION] The bubbles

constexpr float kBubbleTextWidth = 200.0f;
constexpr float kBubbleLineHeight = 19.0f;

// The bubbles in two runs that meet where the layout began, at the newest text it found: the
// older, laid out from there back, newest first, and the newer, the texts that came since,
// oldest first. The oldest texts go from the older's end, or once it has none, from the
// newer's front.
struct ThreadBubbles {
  std::string number;
  float scale = 0.0f;
  std::vector<Bubble> older;
  // The running sums of the older bubbles' steps from the meeting point: olderSums[j] is the
  // steps of older[0] to older[j], so older[j]'s top lies the last sum less olderSums[j] below
  // the thread's top. Whole numbers, exact in a double.
  std::vector<double> olderSums;
  std::vector<Bubble> newer;
  size_t newerFirst = 0;
  // newerSums[k] is the steps of newer[0] to newer[k - 1]: newer[k]'s top lies the older's
  // height and newerSums[k] - newerSums[newerFirst] below the thread's top.
  std::vector<double> newerSums = {0.0};
  // The layout under way: the conversation's texts older than the oldest bubble not laid out
  // yet, and whether the oldest bubble's text is wrapped only as far as `resume`.
  size_t waiting = 0;
  bool partial = false;
  size_t resume = 0;
  float addedAbove = 0.0f;
  Work work;
};
ThreadBubbles g_threadBubbles;

// A bubble's steps as the draw takes them (Below, Next), summed.
double BubbleSteps(const Bubble& bubble) {
  return static_cast<double>(bubble.height) + 4 + (bubble.undelivered ? 16 : 0) + 6;
}

double OlderHeight() { return g_threadBubbles.olderSums.empty() ? 0.0 : g_threadBubbles.olderSums.back(); }

size_t NewerCount() { return g_threadBubbles.newer.size() - g_threadBubbles.newerFirst; }

// A bubble begun for a text: its sides, no line yet.
void BeginBubble(Bubble& bubble, MessageIndex::Serial serial, const TextMessage& text) {
  bubble.serial = serial;
  bubble.outgoing = text.outgoing;
  bubble.undelivered = text.outgoing && !text.delivered;
  bubble.lines.clear();
  bubble.width = 50.0f;
  bubble.height = 16.0f;
  ++g_threadBubbles.work.laidOut;
}

// Up to most more lines of the bubble's text, from where its wrap stopped (from); where the
// next would start, the text's length once its last line is made. The bubble is as wide as
// its widest line and as tall as its lines.
size_t WrapMore(Bubble& bubble, const std::string& text, size_t from, const TextStyle& style, size_t most,
                size_t& made) {
  const size_t before = bubble.lines.size();
  size_t next = 0;
  made = PhoneDraw::WrapMoreLines(text, from, before > 0, kBubbleTextWidth, style, bubble.lines, most, next);
  for (size_t i = before; i < bubble.lines.size(); ++i) {
    bubble.width = std::max(bubble.width, PhoneCanvas::TextWidth(bubble.lines[i], style) + 24);
  }
  bubble.height = static_cast<float>(bubble.lines.size()) * kBubbleLineHeight + 16;
  return std::min(next, text.size());
}

// A text that came after the newest bubble, laid out whole: the app's texts are a line or
// two (a text sent holds 128 characters at most).
void AppendBubble(MessageIndex::Serial serial, const TextStyle& style) {
  ThreadBubbles& thread = g_threadBubbles;
  const TextMessage& text = MessageIndex::Text(serial);
  thread.newer.emplace_back();
  Bubble& bubble = thread.newer.back();
  BeginBubble(bubble, serial, text);
  size_t from = 0, made = 0;
  do {
    from = WrapMore(bubble, text.text, from, style, SIZE_MAX, made);
  } while (from < text.text.size());
  thread.newerSums.push_back(thread.newerSums.back() + BubbleSteps(bubble));
}

// The oldest count bubbles gone with their texts. The room before newerFirst is given back
// once it is half the run: a thread followed for ever moves each bubble a bounded number of
// times.
void DropOldest(size_t count) {
  ThreadBubbles& thread = g_threadBubbles;
  for (; count > 0 && !thread.older.empty(); --count) {
    thread.older.pop_back();
    thread.olderSums.pop_back();
    thread.partial = false;
  }
  thread.newerFirst += count;
  if (thread.newerFirst < 32 || thread.newerFirst * 2 < thread.newer.size()) return;
  const auto dropped = static_cast<std::ptrdiff_t>(thread.newerFirst);
  thread.newer.erase(thread.newer.begin(), thread.newer.begin() + dropped);
  thread.newerSums.erase(thread.newerSums.begin(), thread.newerSums.begin() + dropped);
  thread.newerFirst = 0;
}

const Bubble& NewestBubble() {
  const ThreadBubbles& thread = g_threadBubbles;
  return NewerCount() > 0 ? thread.newer.back() : thread.older.front();
}

const Bubble& OldestBubble() {
  const ThreadBubbles& thread = g_threadBubbles;
  return !thread.older.empty() ? thread.older.back() : thread.newer[thread.newerFirst];
}

// The bubbles brought to the conversation through the changes the index followed: its
// serials grow along it, the oldest go from its front and the new come at its end, so the
// bubbles are a run of its texts once those before its first are dropped and those after the
// newest bubble's text laid out; the texts before the oldest bubble wait to be laid out.
// False, nothing changed, when they are not of the conversation as the index followed it
// (built anew since, every serial is another).
bool TakeIndexedChanges(const MessageIndex::Conversation* conversation, size_t count, const TextStyle& style) {
  ThreadBubbles& thread = g_threadBubbles;
  const size_t held = Count();
  if (held == 0) {
    thread.waiting = count;
    return true;
  }
  if (count == 0) return false;
  const MessageIndex::Serial* texts = conversation->texts.data() + conversation->first;
  const MessageIndex::Serial newest = NewestBubble().serial;
  const MessageIndex::Serial* at = texts + count - 1;
  if (*at != newest) {
    at = std::partition_point(texts, texts + count, [&, newest](MessageIndex::Serial serial) {
      ++thread.work.searched;
      return serial < newest;
    });
    if (at == texts + count || *at != newest) return false;
  }
  const size_t upToNewest = static_cast<size_t>(at - texts) + 1;
  if (upToNewest >= held) {
    // Every bubble still has its text: those before them wait.
    if (texts[upToNewest - held] != OldestBubble().serial) return false;
    thread.waiting = upToNewest - held;
  } else {
    // The oldest bubbles' texts are gone, and nothing waits before them.
    DropOldest(held - upToNewest);
    if (OldestBubble().serial != texts[0]) return false;
    thread.waiting = 0;
  }
  for (size_t i = upToNewest; i < count; ++i) AppendBubble(texts[i], style);
  return true;
}

// No bubble: the conversation's texts all wait, the newest to be laid out first.
void StartAnew(size_t count) {
  ThreadBubbles& thread = g_threadBubbles;
  thread.older.clear();
  thread.olderSums.clear();
  thread.newer.clear();
  thread.newerFirst = 0;
  thread.newerSums.assign(1, 0.0);
  thread.waiting = count;
  thread.partial = false;
  thread.resume = 0;
}

// Up to kLinesAFrame lines of what waits: the oldest bubble's text on from where its wrap
// stopped, then the texts before it, newest first; each text looked at once a frame.
void LayOutWaiting(const MessageIndex::Conversation* conversation, const TextStyle& style) {
  ThreadBubbles& thread = g_threadBubbles;
  size_t lines = 0;
  while (lines < kLinesAFrame && (thread.partial || thread.waiting > 0)) {
    if (!thread.partial) {
      thread.older.emplace_back();
      thread.older.back().serial = conversation->texts[conversation->first + --thread.waiting];
      thread.olderSums.push_back(OlderHeight());
    }
    Bubble& bubble = thread.older.back();
    const TextMessage& message = MessageIndex::Text(bubble.serial);
    if (!thread.partial) {
      BeginBubble(bubble, bubble.serial, message);
      thread.partial = true;
      thread.resume = 0;
    }
    size_t made = 0;
    thread.resume = WrapMore(bubble, message.text, thread.resume, style, kLinesAFrame - lines, made);
    lines += made;
    thread.partial = thread.resume < message.text.size();
    const double before = thread.olderSums.size() > 1 ? thread.olderSums[thread.olderSums.size() - 2] : 0.0;
    thread.olderSums.back() = before + BubbleSteps(bubble);
  }
}

// [SECTION] Placing them

// Bubble's top from the thread's top (the oldest bubble's), as a running sum; Count gives the
// thread's end.
double BubbleSum(size_t bubble) {
  const ThreadBubbles& thread = g_threadBubbles;
  const size_t older = thread.older.size();
  if (bubble < older) return OlderHeight() - thread.olderSums[older - 1 - bubble];
  const size_t k = thread.newerFirst + (bubble - older);
  return OlderHeight() + (thread.newerSums[k] - thread.newerSums[thread.newerFirst]);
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
  const size_t count = conversation ? conversation->Count() : 0;
  const bool same = thread.number == number && thread.scale == scale;
  const bool followed = same && TakeIndexedChanges(conversation, count, style);
  if (!followed) {
    thread.number = number;
    thread.scale = scale;
    StartAnew(count);
  }
  const double before = OlderHeight();
  LayOutWaiting(conversation, style);
  thread.addedAbove = followed ? static_cast<float>(OlderHeight() - before) : 0.0f;
}

void Reset() { g_threadBubbles = ThreadBubbles{}; }

size_t Count() { return g_threadBubbles.older.size() + NewerCount(); }

const Bubble& At(size_t bubble) {
  const ThreadBubbles& thread = g_threadBubbles;
  const size_t older = thread.older.size();
  return bubble < older ? thread.older[older - 1 - bubble] : thread.newer[thread.newerFirst + bubble - older];
}

bool Whole() { return g_threadBubbles.waiting == 0 && !g_threadBubbles.partial; }

float AddedAbove() { return g_threadBubbles.addedAbove; }

// [SECTION] Placing them

float Below(const Bubble& bubble, float y) { return y + (bubble.height + 4); }

Place Next(const Place& place) {
  const Bubble& bubble = At(place.bubble);
  ++g_threadBubbles.work.placed;
  float y = Below(bubble, place.y);
  if (bubble.undelivered) y += 16;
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
