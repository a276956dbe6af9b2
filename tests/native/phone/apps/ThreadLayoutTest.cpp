// A conversation may hold any number of texts (a data file caps none until the first text of
// the session drops the oldest): a thread's frame costs what its screen shows and a change
// the texts it brings, by the thread's count of its work (ThreadLayout::LastWork) and the
// texts the index looks at (MessageIndex::TextsLooked). And its places are the draw's: the
// floats summing every bubble's steps one at a time gives, found without going through them.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "data/MessageIndex.h"
#include "data/PhoneStore.h"
#include "phone/apps/MessagesApp.h"
#include "phone/apps/SettingsApp.h"
#include "phone/apps/ThreadLayout.h"
#include "phone/kit/PhoneCanvas.h"
#include "phone/kit/PhoneDraw.h"
#include "phone/shell/PhoneState.h"
#include "tests/native/ProcessState.h"
#include "tests/native/phone/apps/CallFixtures.h"

using testsupport::CallGame;

namespace {

constexpr const char* kLaidOutThreadNumber = "5550142";

// count texts, all of the thread: of one to four lines, the two sides in turn, one outgoing
// text in five not delivered ("Not Delivered" under it); the one at megabyteAt (when under
// count) a megabyte of words. Saved, as a file read at the start is.
void ThreadOfTexts(size_t count, size_t megabyteAt = SIZE_MAX) {
  const char* const lengths[] = {"ok", "Meet me at the Ten Green Bottles after dark, and bring the van",
                                 "Ryder says the stash moved from Idlewood to the docks, so bring the van and two "
                                 "of the boys, and park it round the back of the Pig Pen",
                                 "Sweet wants the whole street at the meet tonight: the Ballas moved in on Ganton "
                                 "and Big Smoke says wait, but nobody waits when the house is on fire, CJ"};
  std::vector<TextMessage>& messages = PhoneStore::Get().messages;
  messages.clear();
  for (size_t i = 0; i < count; ++i) {
    TextMessage text;
    text.number = kLaidOutThreadNumber;
    text.text = lengths[i * 7 % 4] + std::string(" ") + std::to_string(i);
    if (i == megabyteAt) {
      text.text.clear();
      while (text.text.size() < (1u << 20)) text.text += "Ryder says the Ballas moved the stash from Idlewood to the docks, ";
    }
    text.outgoing = i % 2 == 0;
    text.delivered = i % 10 != 0;
    text.read = true;
    messages.push_back(std::move(text));
  }
  PhoneStore::Save();
}

// The screen's thread drawn until it is laid out whole, a frame's lines at a time, the game's
// clock still (a status bar's time, a caret's blink as they were).
void LaidOutWhole(CallGame& g) {
  for (int frame = 0; frame < 100000 && !ThreadLayout::Whole(); ++frame) g.Draw({}, 0);
  ASSERT_TRUE(ThreadLayout::Whole());
}

// The thread open, laid out whole and drawn warm, scrolled to offset.
void ThreadShown(CallGame& g, float offset) {
  g_phone.screen = ScreenId::Conversation;
  g_messages.conversationNumber = kLaidOutThreadNumber;
  g.Draw({}, 0);
  LaidOutWhole(g);
  g_phone.scrollOffset[ScreenId::Conversation] = offset;
  g_phone.scrollVelocity[ScreenId::Conversation] = 0;
  for (int i = 0; i < 3; ++i) g.Draw();
}

// [SECTION] Places

// Every bubble's place from start, its steps summed one at a time as the draw sums them.
std::vector<ThreadLayout::Place> PlacesStepByStep(float start) {
  std::vector<ThreadLayout::Place> places{{0, start}};
  for (size_t k = 0; k < ThreadLayout::Count(); ++k) places.push_back(ThreadLayout::Next(places.back()));
  return places;
}

// What FirstReaching must give: the first bubble whose steps end at goal or past it.
ThreadLayout::Place FirstReachingOf(const std::vector<ThreadLayout::Place>& places, float goal) {
  size_t k = 0;
  while (k + 1 < places.size() && places[k + 1].y < goal) ++k;
  return places[std::min(k, places.size() - 1)];
}

// Summing a thread's heights in a float one step at a time rounds where the sum passes into
// a larger power of two: the places found by running sums are the draw's floats, bit for bit,
// from tops scrolled by any fraction (where summing at once, rounding once, is not); and
// past a float's whole numbers, where every step would round, the sums rounded once.
TEST(ThreadPlaces, AreTheFloatsOfSummingEveryStepOneAtATime) {
  OSTRELLE_IN_RESET_PROCESS([] {
    CallGame g({}, false);
    ThreadOfTexts(3000);
    ThreadShown(g, 0);
    ASSERT_EQ(ThreadLayout::Count(), 3000u);
    const std::vector<ThreadLayout::Place> fromZero = PlacesStepByStep(0.0f);
    const float height = fromZero.back().y;
    ASSERT_GT(height, 1 << 17) << "the sums pass many powers of two";
    std::vector<float> starts = {74.0f, 74 - 123.456f, 74 - 0.001f, 1e-7f, -1e-7f, 74 - height / 2 + 0.3f,
                                 74 - height + 0.3f, 74 - height};
    uint64_t seed = 93;
    for (int i = 0; i < 100; ++i) {
      seed = seed * 6364136223846793005u + 1442695040888963407u;
      starts.push_back(74 - static_cast<float>(static_cast<double>(seed >> 11) * 0x1p-53 * height));
    }
    size_t roundedOnceDiffers = 0;
    for (const float start : starts) {
      SCOPED_TRACE(testing::Message() << "from " << start);
      const std::vector<ThreadLayout::Place> places = PlacesStepByStep(start);
      for (size_t k = 0; k < places.size(); ++k) {
        roundedOnceDiffers += places[k].y != static_cast<float>(static_cast<double>(start) + fromZero[k].y);
      }
      std::vector<float> goals = {-INFINITY, 64, 434, INFINITY};
      for (size_t k = 1; k < places.size(); k += 97) {
        goals.insert(goals.end(), {places[k].y, std::nextafter(places[k].y, -INFINITY), std::nextafter(places[k].y, INFINITY)});
      }
      for (const float goal : goals) {
        const ThreadLayout::Place expected = FirstReachingOf(places, goal);
        const ThreadLayout::Place found = ThreadLayout::FirstReaching({0, start}, goal);
        ASSERT_EQ(found.bubble, expected.bubble) << "reaching " << goal;
        ASSERT_EQ(std::bit_cast<uint32_t>(found.y), std::bit_cast<uint32_t>(expected.y)) << "reaching " << goal;
      }
      const ThreadLayout::Place end = ThreadLayout::End({0, start});
      EXPECT_EQ(end.bubble, places.size() - 1);
      EXPECT_EQ(std::bit_cast<uint32_t>(end.y), std::bit_cast<uint32_t>(places.back().y));
    }
    EXPECT_GT(roundedOnceDiffers, 0u) << "some places round otherwise summed at once: the check can fail";

    for (const float start : {-0x1p25f, 0x1p25f, -0x1p26f}) {
      SCOPED_TRACE(testing::Message() << "from " << start << ", past a float's whole numbers");
      const auto roundedOnce = [start, &fromZero](size_t k) {
        return static_cast<float>(static_cast<double>(start) + fromZero[k].y);
      };
      const ThreadLayout::Place end = ThreadLayout::End({0, start});
      EXPECT_EQ(end.bubble, fromZero.size() - 1);
      EXPECT_EQ(end.y, roundedOnce(fromZero.size() - 1));
      const float goal = roundedOnce(1500);
      const ThreadLayout::Place found = ThreadLayout::FirstReaching({0, start}, goal);
      EXPECT_EQ(found.bubble, 1499u);
      EXPECT_EQ(found.y, roundedOnce(1499));
    }
  });
}

// [SECTION] Work

// A frame of the thread: its own count of its work, the texts the index looked at in it and
// the draw kit's count of the frame's (the bytes of texts it looked at, the lines it laid out,
// the draws asked of it).
struct ThreadFrameWork {
  ThreadLayout::Work work;
  uint64_t textsLooked = 0;
  PhoneDraw::Work kit;
};

ThreadFrameWork ThreadFrame(CallGame& g) {
  const uint64_t before = MessageIndex::TextsLooked();
  PhoneDraw::ResetWork();
  g.Draw();
  return {ThreadLayout::LastWork(), MessageIndex::TextsLooked() - before, PhoneDraw::FrameWork()};
}

// The frame after three warm ones.
ThreadFrameWork SteadyThreadFrame(CallGame& g) {
  for (int i = 0; i < 3; ++i) g.Draw();
  return ThreadFrame(g);
}

// The screen, 370 high, meets at most ten bubbles (each at least 45 with its gaps); the
// bounds where a float's sum rounds are at most one a power of two the sums pass, 24 of
// them. Halving the running sums looks at 17 of 50,000 between two such bounds, for the
// first bubble on the screen and for the thread's end.
constexpr uint64_t kMostPlacedByAFrame = 10 + 24;
constexpr uint64_t kMostSearchedByAFrame = 2 * 25 * 17;
// The draw kit's, as the long texts' work test bounds a thread's screen: some 20 lines of its
// bubbles, each read a few times to its reach of some 1,100 bytes, and a hundred draws and
// more; a steady frame lays out no line.
constexpr PhoneDraw::Work kMostKitWorkOfAThreadFrame = {.bytesRead = 32 << 10, .linesLaidOut = 0, .draws = 150};

// A steady frame of a thread goes through the bubbles its screen meets and searches the
// rest, at the top, the middle and the end of its scroll: with 128 texts as with 50,000, a
// megabyte of words among them, it lays out nothing, reads no text, places and searches no
// more than its screen's bubbles and a search of the running sums, and asks the draw kit for
// no more than its screen's lines.
TEST(ThreadWork, ASteadyFrameCostsWhatTheScreenShowsWhateverTheConversationsLength) {
  OSTRELLE_IN_RESET_PROCESS([] {
    CallGame g({}, false);
    // A top scrolled by a fraction sums to floats that round at each power of two the thread
    // passes below it (the rest of its height, summed for the scroll's limit).
    const struct {
      const char* name;
      float part;  // of the scroll's limit
      float more;
    } scrolls[] = {{"at the top", 0.0f, 0.0f},
                   {"a fraction below the top", 0.0f, 0.3f},
                   {"in the middle", 0.5f, 0.0f},
                   {"at the end", 1.0f, 0.0f}};
    std::vector<std::vector<ThreadFrameWork>> frames;
    for (const size_t count : {size_t{128}, size_t{50000}}) {
      ThreadOfTexts(count, count / 3);
      ThreadShown(g, 0);
      ASSERT_EQ(ThreadLayout::Count(), count);
      const float limit = g_phone.scrollLimit[ScreenId::Conversation];
      ASSERT_GT(limit, 570000) << "the megabyte's 30,000 lines and more";
      frames.emplace_back();
      for (const auto& scroll : scrolls) {
        const float offset = limit * scroll.part + scroll.more;
        ThreadShown(g, offset);
        const ThreadFrameWork frame = SteadyThreadFrame(g);
        SCOPED_TRACE(testing::Message() << count << " texts, " << scroll.name << ": " << frame.work.placed << " placed, "
                                        << frame.work.searched << " searched; the kit read " << frame.kit.bytesRead
                                        << " bytes, laid out " << frame.kit.linesLaidOut << " lines, drew "
                                        << frame.kit.draws);
        EXPECT_EQ(g_phone.scrollOffset[ScreenId::Conversation], offset) << "stayed where it was scrolled";
        EXPECT_EQ(frame.work.laidOut, 0u);
        EXPECT_EQ(frame.textsLooked, 0u);
        EXPECT_GE(frame.work.placed, 1u) << "the screen showed a bubble";
        EXPECT_LE(frame.work.placed, kMostPlacedByAFrame);
        EXPECT_LE(frame.work.searched, kMostSearchedByAFrame);
        EXPECT_LE(frame.kit.bytesRead, kMostKitWorkOfAThreadFrame.bytesRead);
        EXPECT_EQ(frame.kit.linesLaidOut, kMostKitWorkOfAThreadFrame.linesLaidOut);
        EXPECT_LE(frame.kit.draws, kMostKitWorkOfAThreadFrame.draws);
        frames.back().push_back(frame);
      }
    }
    // The same first texts at the top: the same bubbles placed, the same work asked of the kit.
    EXPECT_EQ(frames[0][0].work.placed, frames[1][0].work.placed);
    EXPECT_EQ(frames[0][0].kit.bytesRead, frames[1][0].kit.bytesRead);
    EXPECT_EQ(frames[0][0].kit.draws, frames[1][0].kit.draws);
  });
}

// What a frame that lays a thread out does at most, whatever its length or its texts: its view
// (a view of words is two pieces at most; of letters the game lacks a piece a line, some 20)
// and what it begins once it has laid out less than a frame's share (a piece, or 40 lines).
constexpr uint64_t kMostWrappedForAView = 2 * ThreadLayout::kMostPieceBytes;
constexpr uint64_t kMostWrappedOfLettersLackedForAView = 24 * ThreadLayout::kMostPieceBytes;
constexpr uint64_t kMostLinesOfALayoutFrame = 3 * 64;
// Texts begun: the screen's ten bubbles and a frame's 40 lines, each text a line or more.
constexpr uint64_t kMostTextsBegunByAFrame = 10 + ThreadLayout::kLinesAFrame;

// The frame that opens a thread, another one drawn before it, and the frames after it, while
// the thread is laid out: the first shows the thread's end, the newest bubble's last line on
// the screen, and so do the next ones as older bubbles come above it; each lays out what its
// view shows and a frame's share more, reads no more than those lines and the screen's, and
// places and searches no more than a steady frame - with 128 texts as with 50,000, the newest
// a kilobyte or ten megabytes, of words, of one word or of letters the game lacks.
TEST(ThreadWork, TheFramesThatOpenAThreadShowItsEndAndLayOutAFramesShareWhateverItsLengthOrTexts) {
  OSTRELLE_IN_RESET_PROCESS([] {
    CallGame g({}, false);
    const struct {
      size_t count;
      const char* piece;
      size_t size;
      uint64_t mostWrapped;
    } threads[] = {{128, "Ryder says the stash moved from Idlewood to the docks, ", 1 << 10, kMostWrappedForAView},
                   {50000, "Ryder says the stash moved from Idlewood to the docks, ", 1 << 10, kMostWrappedForAView},
                   {128, "Ryder says the stash moved from Idlewood to the docks, ", 10 << 20, kMostWrappedForAView},
                   {50000, "Ryder says the stash moved from Idlewood to the docks, ", 10 << 20, kMostWrappedForAView},
                   {128, "RydersaysthestashmovedfromIdlewoodtothedocks", 10 << 20, kMostWrappedForAView},
                   {128, "\xF0\x9F\x98\x80", 10 << 20, kMostWrappedOfLettersLackedForAView}};
    // The lines wrapped, each read a few times to its reach (wrapped, measured), and the screen's.
    constexpr uint64_t kMostOpeningBytes = 192 << 10;
    for (const auto& thread : threads) {
      ThreadOfTexts(thread.count);
      std::string& newest = PhoneStore::Get().messages.back().text;
      newest.clear();
      while (newest.size() < thread.size) newest += thread.piece;
      newest.resize(thread.size);
      PhoneStore::Save();
      g_phone.screen = ScreenId::Conversation;
      g_messages.conversationNumber = "5550000";
      g.Draw();
      g_messages.conversationNumber = kLaidOutThreadNumber;
      g_phone.scrollOffset[ScreenId::Conversation] = g_phone.scrollLimit[ScreenId::Conversation] = 0;
      for (int frame = 0; frame < 4; ++frame) {
        const ThreadFrameWork work = ThreadFrame(g);
        SCOPED_TRACE(testing::Message() << thread.count << " texts, the newest " << thread.size << " bytes of "
                                        << thread.piece << ", frame " << frame << ": " << work.work.laidOut
                                        << " texts begun, " << work.work.wrapped << " bytes wrapped, "
                                        << work.kit.linesLaidOut << " lines, " << work.kit.bytesRead
                                        << " bytes read, " << work.textsLooked << " looked at");
        EXPECT_TRUE(work.work.wrapped >= ThreadLayout::kBytesAFrame || work.kit.linesLaidOut >= ThreadLayout::kLinesAFrame)
            << "a frame's share, the thread having more";
        EXPECT_LE(work.work.wrapped, std::max(thread.mostWrapped, ThreadLayout::kBytesAFrame + ThreadLayout::kMostPieceBytes));
        EXPECT_LE(work.kit.linesLaidOut, kMostLinesOfALayoutFrame);
        EXPECT_LE(work.work.laidOut, kMostTextsBegunByAFrame);
        EXPECT_EQ(work.work.moved, 0u);
        EXPECT_LE(work.textsLooked, 2 * kMostTextsBegunByAFrame);
        EXPECT_LE(work.kit.bytesRead, kMostOpeningBytes);
        EXPECT_LE(work.kit.draws, kMostKitWorkOfAThreadFrame.draws);
        EXPECT_LE(work.work.placed, kMostPlacedByAFrame);
        EXPECT_LE(work.work.searched, kMostSearchedByAFrame);
        EXPECT_FALSE(ThreadLayout::Whole());
        const size_t newest = ThreadLayout::Count() - 1;
        const std::string shown(ThreadLayout::Line(newest, ThreadLayout::At(newest).lines - 1));
        const sim::DisplayList list = g.List();
        bool drawn = false;
        for (const sim::DrawItem& item : list.items) drawn = drawn || list.Text(item) == PhoneDraw::SafeText(shown);
        // Letters the game lacks draw nothing.
        EXPECT_TRUE(drawn || PhoneDraw::SafeText(shown).empty()) << "the newest bubble's last line";
        const TextMessage& text = MessageIndex::Text(ThreadLayout::SerialOf(newest));
        EXPECT_EQ(&text, &PhoneStore::Get().messages.back()) << "the newest text laid out first";
      }
    }
  });
}

// Each change made as the app makes it, the thread on a screen that shows it; the bubbles the
// frame after it lays out.
struct ThreadChange {
  const char* name;
  ScreenId screen;
  size_t count;  // the thread's texts before it
  bool newestUnread;
  void (*make)();
  uint64_t laidOut;
};

const ThreadChange kThreadChanges[] = {
    // As the Text app stores a text, the store being over its bound (a file held 5,000): the
    // oldest goes, and the index follows.
    {"a text arrives, the oldest going, 5,000 kept", ScreenId::Conversation, 5000, false,
     [] {
       MessageIndex::Refresh();
       std::vector<TextMessage>& messages = PhoneStore::Get().messages;
       messages.push_back({.number = kLaidOutThreadNumber, .text = "Where are you?", .outgoing = false, .delivered = true,
                           .read = false, .stamp = {}});
       messages.erase(messages.begin());
       MessageIndex::Appended(1);
       MessageIndex::Save();
     },
     1},
    // As opening the conversation reads it; the New Message screen shows the thread and reads
    // nothing itself.
    {"the thread read, its newest text unread, among 5,000", ScreenId::NewMessage, 5000, true,
     [] { MessagesApp::MarkRead(kLaidOutThreadNumber); }, 0},
    {"a text received at the bound of 128, the oldest going", ScreenId::Conversation, 128, false,
     [] { MessagesApp::ReceiveText(kLaidOutThreadNumber, "Where are you?"); }, 1},
    {"a text sent at the bound of 128, the oldest going", ScreenId::Conversation, 128, false,
     [] {
       g_messages.composeText = "On my way";
       MessagesApp::Send(kLaidOutThreadNumber);
     },
     1},
};

// The thread on the screen, laid out whole, scrolled to offset, drawn warm.
void ThreadOn(CallGame& g, ScreenId screen, float offset) {
  g_phone.screen = screen;
  g_messages.conversationNumber = g_messages.newMessageNumber = kLaidOutThreadNumber;
  g.Draw({}, 0);
  LaidOutWhole(g);
  g_phone.scrollOffset[screen] = offset;
  g_phone.scrollVelocity[screen] = 0;
  for (int i = 0; i < 3; ++i) g.Draw({}, 1000);
}

// What a frame drew, item by item.
std::vector<std::tuple<int, std::string, float, float, float, uint32_t>> ThreadDrawnItems(const sim::DisplayList& list) {
  std::vector<std::tuple<int, std::string, float, float, float, uint32_t>> items;
  for (const sim::DrawItem& item : list.items) {
    items.emplace_back(static_cast<int>(item.op), std::string(list.Text(item)), item.x[0], item.y[0], item.x[1],
                       item.colour);
  }
  return items;
}

// A text received, read or sent costs the text it brings: the thread lays out that one (the
// index and the thread each look at it once), the rest of its bubbles are taken as they were
// - and they draw what laying every text out anew draws. A save that left the texts as they
// were costs nothing; one of texts changed where they stand, and another conversation drawn
// between, lay the thread out anew, a frame's lines at a time, to the same bubbles.
TEST(ThreadWork, AChangeCostsTheTextItBringsAndDrawsAsLaidOutAnew) {
  for (const ThreadChange& c : kThreadChanges) {
    SCOPED_TRACE(c.name);
    OSTRELLE_IN_RESET_PROCESS([&c] {
      CallGame g({}, false);
      ThreadOfTexts(c.count);
      if (c.newestUnread) {
        PhoneStore::Get().messages.back().read = false;
        PhoneStore::Save();
      }
      ThreadOn(g, c.screen, 0);
      ThreadOn(g, c.screen, g_phone.scrollLimit[c.screen]);
      ASSERT_EQ(ThreadLayout::LastWork().laidOut, 0u);
      const uint64_t before = MessageIndex::TextsLooked();
      c.make();
      const ThreadFrameWork frame = ThreadFrame(g);
      const ThreadLayout::Work& work = frame.work;
      EXPECT_EQ(work.laidOut, c.laidOut);
      EXPECT_EQ(frame.kit.linesLaidOut, c.laidOut) << "the text's one line";
      EXPECT_LE(frame.kit.bytesRead, kMostKitWorkOfAThreadFrame.bytesRead);
      EXPECT_LE(MessageIndex::TextsLooked() - before, 2 * c.laidOut + 1);
      EXPECT_LE(work.placed, kMostPlacedByAFrame);
      EXPECT_LE(work.searched, kMostSearchedByAFrame);
      EXPECT_EQ(ThreadLayout::Count(), c.count);

      const float end = g_phone.scrollLimit[c.screen];
      ThreadOn(g, c.screen, end);
      const auto followed = ThreadDrawnItems(g.Draw());
      // A setting's save, which says it changed no text: nothing looked at or laid out.
      SettingsApp::SetStoreFlag("autobright", false);
      const uint64_t looked = MessageIndex::TextsLooked();
      const ThreadFrameWork saved = ThreadFrame(g);
      EXPECT_EQ(saved.textsLooked, 0u);
      EXPECT_EQ(saved.work.laidOut, 0u);
      EXPECT_EQ(saved.kit.linesLaidOut, 0u);
      EXPECT_EQ(ThreadDrawnItems(g.Draw()), followed);
      // A text read where it stands and saved, as code that changes a text does: the index is
      // built anew from every text, and the thread laid out anew, a frame's lines at a time.
      PhoneStore::Get().messages.front().read = !PhoneStore::Get().messages.front().read;
      PhoneStore::Save();
      const ThreadFrameWork anew = ThreadFrame(g);
      EXPECT_GE(MessageIndex::TextsLooked() - looked, PhoneStore::Get().messages.size());
      EXPECT_GT(anew.work.laidOut, 0u);
      EXPECT_LE(anew.kit.linesLaidOut, kMostLinesOfALayoutFrame);
      ThreadOn(g, c.screen, end);
      EXPECT_EQ(ThreadDrawnItems(g.Draw()), followed);
      // Another conversation drawn between: the thread laid out anew, a frame's lines at a time.
      g_messages.conversationNumber = g_messages.newMessageNumber = "5550000";
      g.Draw();
      g_messages.conversationNumber = g_messages.newMessageNumber = kLaidOutThreadNumber;
      const ThreadFrameWork back = ThreadFrame(g);
      EXPECT_GT(back.work.laidOut, 0u);
      EXPECT_LE(back.work.laidOut, kMostTextsBegunByAFrame);
      EXPECT_GE(back.kit.linesLaidOut, ThreadLayout::kLinesAFrame) << "a frame's lines, the thread having more";
      EXPECT_LE(back.kit.linesLaidOut, kMostLinesOfALayoutFrame);
      ThreadOn(g, c.screen, end);
      EXPECT_EQ(ThreadDrawnItems(g.Draw()), followed);
    });
  }
}

// [SECTION] What shows while a thread is laid out

using BandDrawn = std::vector<std::tuple<int, std::string, float, float, float, uint32_t>>;

// What a frame drew in the thread's band (64 to 434): its bubbles, their lines and labels,
// and the scroll bar unless left out.
BandDrawn BandItems(const sim::DisplayList& list, bool withBar = true) {
  const float top = PhoneCanvas::ToScreenY(64), bottom = PhoneCanvas::ToScreenY(434);
  const float bar = PhoneCanvas::ToScreenX(313);
  BandDrawn items;
  for (const auto& item : ThreadDrawnItems(list)) {
    const float x = std::get<2>(item), y = std::get<3>(item);
    if (y >= top && y < bottom && (withBar || x < bar)) items.push_back(item);
  }
  return items;
}

// The conversation tapped open: its screen's list as going to a screen leaves it.
void Opened() {
  g_phone.screen = ScreenId::Conversation;
  g_messages.conversationNumber = kLaidOutThreadNumber;
  g_phone.scrollOffset[ScreenId::Conversation] = g_phone.scrollLimit[ScreenId::Conversation] = 0;
  g_phone.scrollVelocity[ScreenId::Conversation] = 0;
}

struct ThreadFill {
  const char* name;
  size_t count;
  size_t megabyteAt;
};
const ThreadFill kOpenedThreads[] = {
    {"128 short texts", 128, SIZE_MAX}, {"5,000 texts", 5000, SIZE_MAX}, {"a megabyte the newest", 128, 127}};

// From the frame that opens it, a thread shows its end as the thread laid out whole shows
// it: the same bubbles, lines and labels where they settle; two seconds after the tap (60
// frames), its scroll bar faded, the band is the settled one's, and stays so as the rest is
// laid out above.
TEST(ThreadOpening, ShowsTheSettledEndFromItsFirstFrame) {
  for (const ThreadFill& fill : kOpenedThreads) {
    SCOPED_TRACE(fill.name);
    OSTRELLE_IN_RESET_PROCESS([&fill] {
      CallGame g({}, false);
      ThreadOfTexts(fill.count, fill.megabyteAt);
      Opened();
      const BandDrawn first = BandItems(g.Draw(), false);
      ASSERT_FALSE(ThreadLayout::Whole()) << "the frame shows the end before the thread is laid out";
      ASSERT_FALSE(first.empty());
      for (int frame = 1; frame < 60; ++frame) {
        const BandDrawn drawn = BandItems(g.Draw(), false);
        ASSERT_EQ(drawn, first) << "frame " << frame << ": what shows did not move";
      }
      const BandDrawn twoSeconds = BandItems(g.Draw());
      EXPECT_EQ(twoSeconds, first) << "two seconds after the tap: the scroll bar faded";
      int frames = 0;
      for (; frames < 100000 && !ThreadLayout::Whole(); ++frames) {
        ASSERT_EQ(BandItems(g.Draw()), twoSeconds) << "frame " << 61 + frames;
      }
      ASSERT_TRUE(ThreadLayout::Whole());
      for (int frame = 0; frame < 60; ++frame) g.Draw();
      EXPECT_EQ(BandItems(g.Draw()), twoSeconds) << "settled after " << frames << " frames more";
    });
  }
}

// Scrolled up every frame, by a drag's nearly a screen (300 points) a frame, while the thread
// is laid out: each frame's lines are the frame before's moved down by as much, as far as
// they still show - nothing waits for the layout, nothing jumps - whatever the texts.
TEST(ThreadScrolling, MovesAsFarAsAskedEveryFrameWhileTheThreadIsLaidOut) {
  const struct {
    const char* name;
    size_t count;
    size_t size;  // of every text, 0 as the thread's own
  } threads[] = {{"5,000 texts", 5000, 0}, {"128 texts of 16 kilobytes", 128, 16 << 10}};
  for (const auto& thread : threads) {
    SCOPED_TRACE(thread.name);
    OSTRELLE_IN_RESET_PROCESS([&thread] {
      CallGame g({}, false);
      ThreadOfTexts(thread.count);
      if (thread.size > 0) {
        for (TextMessage& text : PhoneStore::Get().messages) {
          const std::string words = text.text + " ";
          while (text.text.size() < thread.size) text.text += words;
        }
        PhoneStore::Save();
      }
      Opened();
      g.Draw();
      constexpr float kMove = 300;
      const float moved = kMove * PhoneCanvas::Scale();
      const float top = PhoneCanvas::ToScreenY(64), bottom = PhoneCanvas::ToScreenY(434) - 19 * PhoneCanvas::Scale();
      BandDrawn before = BandItems(g.Draw(), false);
      int frames = 0;
      for (; frames < 200 && !ThreadLayout::Whole(); ++frames) {
        g_phone.scrollOffset[ScreenId::Conversation] -= kMove;
        const BandDrawn after = BandItems(g.Draw(), false);
        size_t kept = 0;
        for (const auto& item : before) {
          if (std::get<0>(item) != static_cast<int>(sim::DrawOp::Text)) continue;
          auto shifted = item;
          std::get<3>(shifted) += moved;
          if (std::get<3>(shifted) < top || std::get<3>(shifted) >= bottom) continue;
          ASSERT_NE(std::find(after.begin(), after.end(), shifted), after.end())
              << "frame " << frames << ": \"" << std::get<1>(item) << "\" moved otherwise";
          ++kept;
        }
        ASSERT_GT(kept, 0u) << "frame " << frames << ": a line stayed on the screen";
        before = after;
      }
      EXPECT_GE(frames, 10) << "scrolled while laid out";
    });
  }
}

// A thread flicked up as fast as the list goes (a flick every sixth frame, at 20,000 points a
// second) from the frame that opens it reaches its oldest text in no more frames than the
// same flicks take over the thread laid out whole; and each of those frames, opening, laying
// out and scrolling, does no more than a frame's share and its view, the same bound from 128
// short texts to 50,000 and to a newest text of ten megabytes, and moves nothing it keeps.
TEST(ThreadScrolling, ReachesTheOldestTextAsFastAsTheThreadLaidOutWholeAFramesShareAFrame) {
  const struct {
    const char* name;
    size_t count;
    size_t newest;  // bytes of words, 0 for the thread's own
  } threads[] = {{"128 short texts", 128, 0}, {"50,000 texts", 50000, 0}, {"a newest text of ten megabytes", 128, 10 << 20}};
  for (const auto& thread : threads) {
    SCOPED_TRACE(thread.name);
    OSTRELLE_IN_RESET_PROCESS([&thread] {
      CallGame g({}, false);
      ThreadOfTexts(thread.count);
      if (thread.newest > 0) {
        std::string& newest = PhoneStore::Get().messages.back().text;
        while (newest.size() < thread.newest) newest += "Ryder says the Ballas moved the stash from Idlewood to the docks, ";
        PhoneStore::Save();
      }
      const auto flickedToTheOldest = [&g](bool counted) {
        int frames = 0;
        for (; frames < 400000; ++frames) {
          if (frames % 6 == 0) g_phone.scrollVelocity[ScreenId::Conversation] = -20000;
          const ThreadFrameWork work = ThreadFrame(g);
          const ThreadLayout::Work& done = work.work;
          const bool share = ThreadLayout::Whole() || done.wrapped >= ThreadLayout::kBytesAFrame ||
                             work.kit.linesLaidOut >= ThreadLayout::kLinesAFrame;
          if (counted &&
              (done.wrapped > std::max(kMostWrappedForAView, ThreadLayout::kBytesAFrame + ThreadLayout::kMostPieceBytes) ||
               work.kit.linesLaidOut > kMostLinesOfALayoutFrame || done.laidOut > kMostTextsBegunByAFrame ||
               done.placed > kMostPlacedByAFrame || done.searched > kMostSearchedByAFrame || done.moved != 0 || !share)) {
            ADD_FAILURE() << "frame " << frames << ": " << done.wrapped << " bytes wrapped, " << work.kit.linesLaidOut
                          << " lines, " << done.laidOut << " texts begun, " << done.placed << " placed, "
                          << done.searched << " searched, " << done.moved << " bytes moved";
            return -1;
          }
          if (ThreadLayout::Whole() && g_phone.scrollOffset[ScreenId::Conversation] <= 0) break;
        }
        return frames;
      };
      Opened();
      const int whileLaidOut = flickedToTheOldest(true);
      ASSERT_GE(whileLaidOut, 0);
      ASSERT_EQ(ThreadLayout::SerialOf(0), MessageIndex::Find(kLaidOutThreadNumber)->texts.front());
      // The same flicks over the thread laid out whole, from its end.
      g_messages.conversationNumber = "5550000";
      g.Draw();
      Opened();
      g.Draw();
      LaidOutWhole(g);
      g_phone.scrollOffset[ScreenId::Conversation] = g_phone.scrollLimit[ScreenId::Conversation];
      g.Draw();
      const int laidOutWhole = flickedToTheOldest(false);
      EXPECT_LE(whileLaidOut, laidOutWhole);
      EXPECT_GT(whileLaidOut, 0);
    });
  }
}

// A text that arrives while the thread is laid out slides in as in the thread laid out whole:
// the same band, frame by frame, from the one it arrives in (drawn where the list was, the
// new bubble below the end) to the one it has slid in.
TEST(ThreadChanges, ATextArrivingWhileTheThreadIsLaidOutSlidesInAsInTheThreadLaidOutWhole) {
  OSTRELLE_IN_RESET_PROCESS([] {
    CallGame g({}, false);
    const auto arriving = [&g](bool whole) {
      ThreadOfTexts(120);
      Opened();
      g.Draw();
      if (whole) LaidOutWhole(g);
      EXPECT_EQ(ThreadLayout::Whole(), whole);
      MessagesApp::ReceiveText(kLaidOutThreadNumber, "Where are you?");
      std::vector<BandDrawn> frames;
      for (int frame = 0; frame < 12; ++frame) frames.push_back(BandItems(g.Draw(), false));
      return frames;
    };
    const std::vector<BandDrawn> whileLaidOut = arriving(false);
    const std::vector<BandDrawn> laidOutWhole = arriving(true);
    ASSERT_EQ(whileLaidOut.size(), laidOutWhole.size());
    for (size_t frame = 0; frame < whileLaidOut.size(); ++frame) {
      EXPECT_EQ(whileLaidOut[frame], laidOutWhole[frame]) << "frame " << frame;
    }
    EXPECT_NE(whileLaidOut[1], whileLaidOut[11]) << "the bubble slid";
  });
}

// The session's first text trims a long open thread to 128 texts: the frame it arrives in
// shows the thread's end - never a frame with no bubble - and the next one the text that
// came. Where the index follows the trim (a file of 129), that frame is the one before, the
// oldest texts gone above it; where it is built anew (a file of 5,000), the thread's new end.
TEST(ThreadChanges, ATrimShowsTheThreadsNewEndInTheFrameItComes) {
  for (const size_t count : {size_t{129}, size_t{5000}}) {
    SCOPED_TRACE(testing::Message() << count << " texts");
    OSTRELLE_IN_RESET_PROCESS([count] {
      CallGame g({}, false);
      ThreadOfTexts(count);
      Opened();
      for (int frame = 0; frame < 40; ++frame) g.Draw();
      const BandDrawn before = BandItems(g.Draw(), false);
      const auto shows = [](const BandDrawn& items, const std::string& end) {
        return std::any_of(items.begin(), items.end(), [&end](const auto& item) { return std::get<1>(item).ends_with(end); });
      };
      // The newest text's last line ends with its number.
      const std::string newest = " " + std::to_string(count - 1);
      ASSERT_TRUE(shows(before, newest));
      MessagesApp::ReceiveText(kLaidOutThreadNumber, "Where are you?");
      ASSERT_EQ(PhoneStore::Get().messages.size(), 128u) << "trimmed";
      const BandDrawn arrived = BandItems(g.Draw(), false);
      EXPECT_TRUE(shows(arrived, newest)) << "the frame it arrives in";
      if (count == 129) {
        EXPECT_EQ(arrived, before) << "the frame it arrives in";
      }
      EXPECT_TRUE(shows(BandItems(g.Draw(), false), "Where are you?")) << "the frame after";
    });
  }
}

}  // namespace
