// What a frame costs with a long text on the screen, by the draw kit's count of the frame's
// work (PhoneDraw::Work): the bytes of texts it looked at, the lines it laid out and the
// draws asked of it. A data file caps no note's or text's length, and another program may
// write any bytes into it: the note editor, the Notes list, the Text list, a thread, the
// home screen and the event editor, each with a text of a kilobyte and of ten megabytes, of
// words, of one word, of four-byte letters and of invalid UTF-8, do no more work than their
// screen shows; and the count is the whole of what the frame read of the texts, by the pages
// it touched (benchmarks/ReadWatch.h).
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <tuple>
#include <vector>

#include "benchmarks/ReadWatch.h"
#include "benchmarks/TextScreenWork.h"
#include "data/PhoneStore.h"
#include "phone/apps/CalendarApp.h"
#include "phone/apps/MessagesApp.h"
#include "phone/apps/NotesApp.h"
#include "phone/apps/ThreadLayout.h"
#include "phone/kit/PhoneDraw.h"
#include "phone/shell/HomeScreen.h"
#include "phone/shell/PhoneState.h"
#include "tests/native/ProcessState.h"
#include "tests/native/phone/apps/CallFixtures.h"

using testsupport::CallGame;
using testsupport::DrawScreen;

namespace {

// [SECTION] The texts

struct TextKind {
  const char* name;
  const char* piece;  // repeated to the text's size
};

const TextKind kKinds[] = {
    {"words", "Ryder says the stash moved from Idlewood to the docks, "},
    {"one word", "RydersaysthestashmovedfromIdlewoodtothedocks"},
    {"four-byte letters", "\xF0\x9F\x98\x80"},
    {"invalid UTF-8", "\xFF\xC3\x28\x80\xFE"},
};

std::string TextOf(const TextKind& kind, size_t size) {
  std::string text;
  text.reserve(size);
  while (text.size() < size) text += kind.piece;
  text.resize(size);
  return text;
}

constexpr size_t kKilobyte = 1 << 10;
constexpr size_t kTenMegabytes = 10 << 20;

// [SECTION] The screens

const char* const kLongNumber = "5550142";

void StoreNotes(const std::string& text) {
  StoreValues& values = PhoneStore::Get().values;
  values["note.0"] = text;
  values["note.1"] = "Milk\nEggs";
  values["note.2"] = "Call Sweet about the meet";
}

void InTheEditor(const std::string& text) {
  StoreNotes(text);
  g_notes.noteIndex = 0;
  g_notes.noteText = text;
}

// The long text the newest of its thread, from the other side, with short ones before it
// and another conversation's.
void StoreTexts(const std::string& text, bool read) {
  std::vector<TextMessage>& messages = PhoneStore::Get().messages;
  messages.clear();
  for (int i = 0; i < 6; ++i) {
    messages.push_back({.number = i % 3 ? kLongNumber : "5550199",
                        .text = "See you at the Ten Green Bottles " + std::to_string(i),
                        .outgoing = i % 2 == 0,
                        .delivered = true,
                        .read = true,
                        .stamp = {}});
  }
  messages.push_back({.number = kLongNumber, .text = text, .outgoing = false, .delivered = true, .read = read, .stamp = {}});
  // Saved, as code that changes the texts does: the screens drawn from them see the change.
  PhoneStore::Save();
  g_messages.conversationNumber = kLongNumber;
}

// An event of the data file open in its editor, whose field shows the end of what is typed.
void InTheEventEditor(const std::string& text) {
  g_calendar.calendarYear = 2026;
  g_calendar.calendarMonth = 12;
  g_calendar.calendarDay = 14;
  g_calendar.calendarEvent = 0;
  g_calendar.calendarText = text;
}

void ReadTexts(const std::string& text) { StoreTexts(text, true); }
void UnreadTexts(const std::string& text) { StoreTexts(text, false); }

struct WorkScreen {
  const char* name;
  ScreenId id;
  void (*draw)();
  void (*fill)(const std::string& text);
  PhoneDraw::Work most;  // bounded by what the screen shows
};

// Each held to its bound (benchmarks/TextScreenWork.h).
const WorkScreen kWorkScreens[] = {
    {"the note editor", ScreenId::NoteEditor, NotesApp::Editor, InTheEditor, TextScreenWork::kNoteEditor.most},
    {"the Notes list", ScreenId::Notes, NotesApp::List, StoreNotes, TextScreenWork::kNotesList.most},
    {"the Text list", ScreenId::Messages, MessagesApp::List, ReadTexts, TextScreenWork::kTextList.most},
    {"a thread", ScreenId::Conversation, MessagesApp::Conversation, ReadTexts, TextScreenWork::kThread.most},
    {"the home screen", ScreenId::Home, HomeScreen::Draw, UnreadTexts, TextScreenWork::kHome.most},
    {"the event editor", ScreenId::CalendarEvent, CalendarApp::EventEditor, InTheEventEditor,
     TextScreenWork::kEventEditor.most},
};

using WorkCase = std::tuple<WorkScreen, TextKind>;

std::string WorkCaseName(const testing::TestParamInfo<WorkCase>& info) {
  std::string name = std::string(std::get<0>(info.param).name) + " with " + std::get<1>(info.param).name;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

class TextWork : public ::testing::TestWithParam<WorkCase> {};

std::string Counted(const PhoneDraw::Work& work) {
  return std::to_string(work.bytesRead) + " bytes read, " + std::to_string(work.linesLaidOut) + " lines laid out, " +
         std::to_string(work.draws) + " draws";
}

// The frame after the first few (a thread lays out its bubbles once, when its texts change, a
// frame's lines at a time), its texts flushed: the same work, or work bounded by the screen,
// at every size.
TEST_P(TextWork, IsBoundedByWhatTheScreenShowsWhateverTheTextsLengthAndBytes) {
  OSTRELLE_IN_RESET_PROCESS([] {
    const auto& [screen, kind] = GetParam();
    CallGame g;
    g_phone.screen = screen.id;
    for (const size_t size : {kKilobyte, kTenMegabytes}) {
      screen.fill(TextOf(kind, size));
      for (int frame = 0; frame < 3; ++frame) DrawScreen(g, screen.draw);
      // A thread is laid out a frame's share at a time: each of those frames reads no more than
      // the pieces it wraps (each line read a few times to its reach) and its screen's.
      for (int frame = 0; frame < 1000000 && !ThreadLayout::Whole(); ++frame) {
        PhoneDraw::ResetWork();
        DrawScreen(g, screen.draw);
        ASSERT_LE(ThreadLayout::LastWork().wrapped, ThreadLayout::kBytesAFrame + ThreadLayout::kMostPieceBytes);
        ASSERT_LE(PhoneDraw::FrameWork().bytesRead, screen.most.bytesRead + 4 * ThreadLayout::kMostPieceBytes * 4);
      }
      PhoneDraw::ResetWork();
      DrawScreen(g, screen.draw);
      const PhoneDraw::Work work = PhoneDraw::FrameWork();
      SCOPED_TRACE(testing::Message() << "a text of " << size << " bytes: " << Counted(work));
      EXPECT_LE(work.bytesRead, screen.most.bytesRead);
      EXPECT_LE(work.linesLaidOut, screen.most.linesLaidOut);
      EXPECT_LE(work.draws, screen.most.draws);
      EXPECT_GT(work.draws, 0u) << "the screen drew";
    }
    EXPECT_TRUE(g.game.Faults().empty());
  });
}

// And the count sees every byte of them the frame read, whatever code read it: the frame
// touches no more of the ten megabytes than the kit counted, by the processor's account of the
// pages it touched (ReadWatch::WatchPhoneTexts). A search of the note's own
// (std::string_view::find for a paragraph's end, say) reads the note where no count sees it,
// and whole.
TEST_P(TextWork, SeesEveryByteOfTheTextsTheFrameReads) {
  OSTRELLE_IN_RESET_PROCESS([] {
    const auto& [screen, kind] = GetParam();
    CallGame g;
    g_phone.screen = screen.id;
    screen.fill(TextOf(kind, kTenMegabytes));
    for (int frame = 0; frame < 3; ++frame) DrawScreen(g, screen.draw);
    const ReadWatch::PhoneTextsRead read = ReadWatch::WatchPhoneTexts([&g, draw = screen.draw] { DrawScreen(g, draw); });
    ASSERT_TRUE(read.watched);
    EXPECT_LE(read.touched, read.counted) << "touched " << read.touched << " bytes of the texts; "
                                          << Counted(PhoneDraw::FrameWork());
  });
}

INSTANTIATE_TEST_SUITE_P(Table, TextWork, ::testing::Combine(::testing::ValuesIn(kWorkScreens), ::testing::ValuesIn(kKinds)),
                         WorkCaseName);

}  // namespace
