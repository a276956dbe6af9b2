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

struct ThreadBubbles {
  std::string number;
  float scale = 0.0f;
  // The conversation's texts from `first` on, oldest first: the oldest go from the front.
  std::vector<Bubble> bubbles;
  size_t first = 0;
  // The running sums of the bubbles' steps: bubble i's top lies tops[i] - tops[first] below
  // the thread's top, and the last is the thread's end. Whole numbers, exact in a double.
  std::vector<double> tops = {0.0};
  Work work;
};
ThreadBubbles g_threadBubbles;

// A bubble's steps as the draw takes them (Below, Next), summed.
double BubbleSteps(const Bubble& bubble) {
  return static_cast<double>(bubble.height) + 4 + (bubble.undelivered ? 16 : 0) + 6;
}

// The bubble of the text a serial names. Held against the text it was laid out from when
// kept (the index built anew, the same texts come under new serials), and laid out anew only
// when that text is another.
void BubbleFor(Bubble& bubble, MessageIndex::Serial serial, const TextStyle& style, bool kept) {
  ThreadBubbles& thread = g_threadBubbles;
  const TextMessage& text = MessageIndex::Text(serial);
  bubble.serial = serial;
  bubble.outgoing = text.outgoing;
  bubble.undelivered = text.outgoing && !text.delivered;
  if (kept) {
    ++thread.work.compared;
    if (bubble.text == text.text) return;
  }
  bubble.text.assign(text.text);
  PhoneDraw::WrapLines(text.text, kBubbleTextWidth, style, bubble.lines);
  float widest = 0;
  for (const std::string& line : bubble.lines) widest = std::max(widest, PhoneCanvas::TextWidth(line, style));
  bubble.width = std::max(widest + 24, 50.0f);
  bubble.height = static_cast<float>(bubble.lines.size()) * kBubbleLineHeight + 16;
  ++thread.work.laidOut;
}

void AppendBubble(MessageIndex::Serial serial, const TextStyle& style) {
  ThreadBubbles& thread = g_threadBubbles;
  thread.bubbles.emplace_back();
  BubbleFor(thread.bubbles.back(), serial, style, false);
  thread.tops.push_back(thread.tops.back() + BubbleSteps(thread.bubbles.back()));
}

// The room before `first` is given back once it is half the bubbles: a thread followed for
// ever moves each bubble a bounded number of times.
void GiveBackDroppedBubbles() {
  ThreadBubbles& thread = g_threadBubbles;
  if (thread.first < 32 || thread.first * 2 < thread.bubbles.size()) return;
  const auto dropped = static_cast<std::ptrdiff_t>(thread.first);
  thread.bubbles.erase(thread.bubbles.begin(), thread.bubbles.begin() + dropped);
  thread.tops.erase(thread.tops.begin(), thread.tops.begin() + dropped);
  thread.first = 0;
}

// The bubbles brought to the conversation through the changes the index followed: its
// serials grow along it, the oldest go from its front and the new come at its end, so the
// bubbles are its texts once those before its first are dropped and those after the newest
// bubble's text laid out. False, nothing changed, when they are not of the conversation as
// the index followed it (built anew since, every serial is another).
bool TakeIndexedChanges(const MessageIndex::Conversation* conversation, size_t count, const TextStyle& style) {
  ThreadBubbles& thread = g_threadBubbles;
  const size_t held = thread.bubbles.size() - thread.first;
  if (held == 0 || count == 0) return held == count;
  const MessageIndex::Serial* texts = conversation->texts.data() + conversation->first;
  const MessageIndex::Serial newest = thread.bubbles.back().serial;
  if (held == count && thread.bubbles[thread.first].serial == texts[0] && newest == texts[count - 1]) return true;
  const MessageIndex::Serial* at = std::partition_point(texts, texts + count, [&, newest](MessageIndex::Serial serial) {
    ++thread.work.searched;
    return serial < newest;
  });
  if (at == texts + count || *at != newest) return false;
  const size_t kept = static_cast<size_t>(at - texts) + 1;
  if (kept > held || thread.bubbles[thread.first + held - kept].serial != texts[0]) return false;
  thread.first += held - kept;
  for (size_t i = kept; i < count; ++i) AppendBubble(texts[i], style);
  GiveBackDroppedBubbles();
  return true;
}

// Every bubble made again from the conversation's texts; those held (the index built anew for
// the same conversation) are held against them in order, as a save leaves the texts it did
// not change, and laid out anew only where their text changed.
void MakeThreadAnew(const MessageIndex::Conversation* conversation, size_t count, const TextStyle& style, bool hold) {
  ThreadBubbles& thread = g_threadBubbles;
  const size_t held = hold ? thread.bubbles.size() - thread.first : 0;
  thread.bubbles.erase(thread.bubbles.begin(), thread.bubbles.begin() + static_cast<std::ptrdiff_t>(thread.first));
  thread.first = 0;
  // The bubbles kept keep their room.
  thread.bubbles.resize(count);
  thread.tops.resize(count + 1);
  for (size_t i = 0; i < count; ++i) {
    BubbleFor(thread.bubbles[i], conversation->texts[conversation->first + i], style, i < held);
    thread.tops[i + 1] = thread.tops[i] + BubbleSteps(thread.bubbles[i]);
  }
}

// [SECTION] Placing them

double BubbleSum(size_t bubble) { return g_threadBubbles.tops[g_threadBubbles.first + bubble]; }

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
  if (same && TakeIndexedChanges(conversation, count, style)) return;
  thread.number = number;
  thread.scale = scale;
  MakeThreadAnew(conversation, count, style, same);
}

void Reset() { g_threadBubbles = ThreadBubbles{}; }

size_t Count() { return g_threadBubbles.bubbles.size() - g_threadBubbles.first; }

const Bubble& At(size_t bubble) { return g_threadBubbles.bubbles[g_threadBubbles.first + bubble]; }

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
