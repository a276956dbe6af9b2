// The notes app: the stored table ("note.0" on up to the first gap, the newest first) as the
// editor's Done, back, Delete Note and Discard leave it in the data file, with a second game
// process reading it back; the title rule; the list's rows and the editor's typing.
//
// Index
//   [SECTION] The stored table
//   [SECTION] Screens
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "host/Platform.h"
#include "phone/apps/NotesApp.h"
#include "phone/kit/PhoneDraw.h"
#include "tests/native/ProcessState.h"
#include "tests/native/phone/apps/OrganizerFixtures.h"

using testsupport::FindText;
using testsupport::kOrganizerData;
using testsupport::OrganizerGame;
using testsupport::Tap;
using testsupport::TempDir;

namespace {

// [SECTION] The stored table

TEST(NotesTitle, FirstLineOrNewNote) {
  EXPECT_EQ(NotesApp::Title("Milk\nEggs"), "Milk");
  EXPECT_EQ(NotesApp::Title("Milk"), "Milk");
  EXPECT_EQ(NotesApp::Title("\nEggs"), "New Note");
  EXPECT_EQ(NotesApp::Title(""), "New Note");
  // A note of one long line: its title is as much of the line as a row cuts from.
  const std::string line(1 << 20, 'w');
  EXPECT_EQ(NotesApp::Title(line + "\nEggs"), PhoneDraw::MeasuredStart(line));
}

struct NoteCase {
  const char* name;
  const char* data;    // the notes' lines in the data file
  int32_t index;       // the edited note; -1 new
  const char* text;    // the editor's
  bool remove;         // Delete Note / Discard rather than Done
  const char* after;   // the "note." lines after, joined by '|'
};

const NoteCase kNotes[] = {
    {"a gap at 2: two notes read, note.3 left alone", "store\tnote.0\tA\nstore\tnote.1\tB\nstore\tnote.3\tD\n", 1, "B2",
     false, "note.0\tA|note.1\tB2|note.3\tD"},
    {"a new note goes first and the others move up", "store\tnote.0\tA\nstore\tnote.1\tB\n", -1, "Milk\nEggs", false,
     "note.0\tMilk\\nEggs|note.1\tA|note.2\tB"},
    {"a blank new note is dropped", "store\tnote.0\tA\n", -1, " \n  \n", false, "note.0\tA"},
    {"clearing a stored note deletes it and the later ones move down",
     "store\tnote.0\tA\nstore\tnote.1\tB\nstore\tnote.2\tC\n", 1, "", false, "note.0\tA|note.1\tC"},
    {"Delete Note shifts the later ones down", "store\tnote.0\tA\nstore\tnote.1\tB\nstore\tnote.2\tC\n", 0, "A", true,
     "note.0\tB|note.1\tC"},
    {"a stale index commits as a new note", "store\tnote.0\tA\n", 4, "Z", false, "note.0\tZ|note.1\tA"},
    {"a stale index deletes nothing", "store\tnote.0\tA\n", 4, "Z", true, "note.0\tA"},
    {"Discard of a new note stores nothing", "", -1, "draft", true, ""},
};

std::string NoteLines() {
  std::string joined;
  for (const std::string& line : OrganizerGame::StoreLines("note.")) joined += (joined.empty() ? "" : "|") + line;
  return joined;
}

class NotesTable : public ::testing::TestWithParam<NoteCase> {};

TEST_P(NotesTable, LeavingTheEditorStoresTheTableAndASecondProcessReadsIt) {
  const NoteCase c = GetParam();
  const TempDir shared;
  const std::string data = shared / "ostrelle-phone.dat";
  OSTRELLE_IN_RESET_PROCESS([c, data] {
    OrganizerGame g(std::string(kOrganizerData) + c.data, data);
    g_phone.screen = ScreenId::NoteEditor;
    g_notes.noteIndex = c.index;
    g_notes.noteText = c.text;
    g.Draw(NotesApp::Editor, c.remove ? Tap(160, 445) : Tap(300, 44));
    EXPECT_EQ(g_phone.screen, ScreenId::Notes);
    EXPECT_EQ(NoteLines(), c.after);
  });
  OSTRELLE_IN_RESET_PROCESS([c, data] {
    OrganizerGame g(testsupport::ReadFile(data), data);
    EXPECT_EQ(NoteLines(), c.after);
  });
}

INSTANTIATE_TEST_SUITE_P(Table, NotesTable, ::testing::ValuesIn(kNotes), testsupport::RowName<NoteCase>);

TEST(NotesLoad, StopsAtTheFirstGap) {
  OSTRELLE_IN_RESET_PROCESS([] {
    OrganizerGame g(std::string(kOrganizerData) + "store\tnote.1\tB\nstore\tnote.0\tA\nstore\tnote.3\tD\n");
    EXPECT_EQ(NotesApp::Load(), (std::vector<std::string>{"A", "B"}));
  });
}

// [SECTION] Screens

TEST(NotesList, RowsShowTitlesNewestFirstAndOpenTheEditor) {
  OSTRELLE_IN_RESET_PROCESS([] {
    OrganizerGame g(std::string(kOrganizerData) + "store\tnote.0\tMilk\\nEggs\nstore\tnote.1\t\\nhidden\n");
    g_phone.screen = ScreenId::Notes;
    const sim::DisplayList list = g.Draw(NotesApp::List);
    const sim::DrawItem* milk = FindText(list, "Milk");
    const sim::DrawItem* untitled = FindText(list, "New Note");
    ASSERT_NE(milk, nullptr);
    ASSERT_NE(untitled, nullptr);
    EXPECT_LT(milk->y[0], untitled->y[0]);
    EXPECT_EQ(FindText(list, "No Notes"), nullptr);
    g.Draw(NotesApp::List, Tap(160, 64 + 44 + 22));
    EXPECT_EQ(g_phone.screen, ScreenId::NoteEditor);
    EXPECT_EQ(g_notes.noteIndex, 1);
    EXPECT_EQ(g_notes.noteText, "\nhidden");
  });
}

TEST(NotesList, EmptyShowsNoNotesAndComposeOpensANewNote) {
  OSTRELLE_IN_RESET_PROCESS([] {
    OrganizerGame g;
    g_phone.screen = ScreenId::Notes;
    g_notes.noteText = "left over";
    EXPECT_NE(FindText(g.Draw(NotesApp::List), "No Notes"), nullptr);
    g.Draw(NotesApp::List, Tap(300, 44));
    EXPECT_EQ(g_phone.screen, ScreenId::NoteEditor);
    EXPECT_EQ(g_notes.noteIndex, -1);
    EXPECT_TRUE(g_notes.noteText.empty());
  });
}

// A stored note may be of any length (a data file caps nothing): the page wraps and draws
// the lines that reach into the glass, down to its bottom at 480, and nothing below it,
// where the screen's clip would hide them. The same note twice as long asks the game
// exactly as much.
TEST(NotesEditor, ALongNoteWrapsAndDrawsOnlyTheLinesAboveTheGlassBottom) {
  OSTRELLE_IN_RESET_PROCESS([] {
    OrganizerGame g;
    g_phone.screen = ScreenId::NoteEditor;
    g_notes.noteIndex = -1;
    std::string note = "Ledger";
    while (note.size() < 20000) {
      note += '\n';
      for (int word = 0; word < 60; ++word) note += "paint the lowrider ";
    }
    constexpr uint32_t kInk = 0xFF2A2A2A;
    const auto page = [&g](const std::string& text, uint64_t& calls) {
      g_notes.noteText = text;
      const uint64_t before = g.game.SeamStats().calls;
      const sim::DisplayList list = g.Draw(NotesApp::Editor);
      calls = g.game.SeamStats().calls - before;
      std::vector<float> rows;
      for (const sim::DrawItem& item : list.items) {
        if (item.op == sim::DrawOp::Text && item.colour == kInk) rows.push_back(item.y[0]);
      }
      return rows;
    };
    uint64_t calls = 0, twiceCalls = 0;
    page(note, calls);  // the font's narrowest characters measured once, the sprites found
    const std::vector<float> rows = page(note, calls);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front(), 76.0f);
    EXPECT_EQ(rows.back(), 472.0f) << "the last line whose top is above the glass's bottom";
    EXPECT_EQ(rows.size(), 19u) << "one a row, 22 apart";
    EXPECT_EQ(page(note + '\n' + note, twiceCalls), rows);
    EXPECT_EQ(twiceCalls, calls);
    EXPECT_TRUE(g.game.Faults().empty());
  });
}

// The page reads the note where it lies, as far as its lines need, and the caret after the
// note's last character: it shows what wrapping the whole note with its caret shows, each
// paragraph starting above the buttons and each line whose top is above the glass's bottom,
// with the caret on and off. The notes: every length of a few paragraphs (the caret pushing
// a word to the next line among them), and paragraphs that run past how far the page looks
// for their end (a long word, runs of blanks, bytes the font has no character for).
TEST(NotesEditor, ThePageIsTheWholeNoteWrappedWithItsCaret) {
  OSTRELLE_IN_RESET_PROCESS([] {
    OrganizerGame g;
    g_phone.screen = ScreenId::NoteEditor;
    g_notes.noteIndex = -1;
    const TextStyle ink{.font = 1, .size = 16, .colour = 0xFF2A2A2A, .align = 1, .edge = 0};
    using Row = std::pair<float, std::string>;
    const auto wholeWrap = [&ink](const std::string& note, char caret) {
      const std::string shown = note + caret;
      std::vector<Row> rows;
      float y = 76;
      for (size_t start = 0; start <= shown.size() && y < 410;) {
        const size_t end = std::min(shown.find('\n', start), shown.size());
        if (end == start) y += 22;
        const std::vector<std::string> lines =
            end == start ? std::vector<std::string>{} : PhoneDraw::WrapLines(shown.substr(start, end - start), 284, ink);
        for (const std::string& line : lines) {
          // Every line with bytes in it is printed, as the game is handed it (a line of bytes
          // its font lacks as nothing).
          if (y < 480 && !line.empty()) rows.emplace_back(y, PhoneDraw::SafeText(line));
          y += 22;
        }
        start = end + 1;
      }
      return rows;
    };
    const auto page = [&g](const std::string& note) {
      g_notes.noteText = note;
      std::vector<Row> rows;
      for (const sim::DrawItem& item : g.Draw(NotesApp::Editor, {}, 500).items) {
        if (item.op != sim::DrawOp::Text || item.colour != 0xFF2A2A2A) continue;
        rows.emplace_back(item.y[0], g.List().Text(item));
      }
      return rows;
    };
    std::vector<std::string> notes = {"",
                                      "\n",
                                      "Milk\n",
                                      "\n\nTop",
                                      std::string(9000, 'w'),
                                      std::string(20000, ' ') + "end",
                                      std::string(20000, ' ') + "end\nnext",
                                      std::string(20000, '\x01') + " end",
                                      "Ledger\n" + std::string(12000, 'x') + " end"};
    const std::string words = "Milk\nPick up Ryder from the barber, then paint the lowrider before Sweet sees it";
    for (size_t length = 1; length <= words.size(); ++length) notes.push_back(words.substr(0, length));
    for (const std::string& note : notes) {
      for (int blink = 0; blink < 2; ++blink) {
        const std::vector<Row> shown = page(note);
        const char caret = Platform::TickCount64() / 500 % 2 == 0 ? '_' : ' ';
        EXPECT_TRUE(shown == wholeWrap(note, caret))
            << note.size() << " bytes: " << PhoneDraw::SafeText(note.substr(0, 40));
      }
    }
    EXPECT_TRUE(g.game.Faults().empty());
  });
}

// What the page reads of a note, by the draw kit's count of the frame's work, worked out a
// paragraph at a time: a paragraph of one word above the last costs its bytes and its newline
// looked through for its end, the word made safe to wrap and again to print, and the title's
// measured start passing over it (the note being shorter than that start). So each paragraph
// more on the page counts exactly that much more, a line and a draw: a page that found a
// paragraph's end by a search of its own would count less than it read.
TEST(NotesEditor, EachParagraphMoreCountsWhatThePageReadsOfIt) {
  OSTRELLE_IN_RESET_PROCESS([] {
    OrganizerGame g;
    g_phone.screen = ScreenId::NoteEditor;
    g_notes.noteIndex = -1;
    const std::string word = "Milk";
    const auto pageWork = [&g, &word](size_t paragraphs) {
      g_notes.noteText = "Ledger\n";
      for (size_t i = 0; i < paragraphs; ++i) g_notes.noteText += word + '\n';
      g_notes.noteText += "end";
      g.Draw(NotesApp::Editor);
      // A second on: the caret shows as it did, and so does the clock.
      g.Draw(NotesApp::Editor, {}, 1000);
      PhoneDraw::ResetWork();
      g.Draw(NotesApp::Editor, {}, 1000);
      return PhoneDraw::FrameWork();
    };
    const uint64_t perParagraph = (word.size() + 1) + word.size() + word.size() + (word.size() + 1);
    PhoneDraw::Work before = pageWork(0);
    for (size_t paragraphs = 1; paragraphs <= 6; ++paragraphs) {
      const PhoneDraw::Work work = pageWork(paragraphs);
      EXPECT_EQ(work.bytesRead - before.bytesRead, perParagraph) << paragraphs << " paragraphs";
      EXPECT_EQ(work.linesLaidOut - before.linesLaidOut, 1u) << paragraphs << " paragraphs";
      EXPECT_EQ(work.draws - before.draws, 1u) << paragraphs << " paragraphs";
      before = work;
    }
    EXPECT_TRUE(g.game.Faults().empty());
  });
}

TEST(NotesEditor, TypedLinesWithEnterBecomeNoteZeroTitledByTheFirst) {
  const TempDir shared;
  const std::string data = shared / "ostrelle-phone.dat";
  OSTRELLE_IN_RESET_PROCESS([data] {
    OrganizerGame g(kOrganizerData, data);
    g_phone.screen = ScreenId::NoteEditor;
    g_notes.noteIndex = -1;
    g.Draw(NotesApp::Editor);
    EXPECT_NE(FindText(g.List(), "Discard"), nullptr);
    OrganizerGame::Type("Milk");
    g_phone.enterPressed = true;
    g.Draw(NotesApp::Editor);
    g_phone.enterPressed = false;
    OrganizerGame::Type("Eggs");
    const sim::DisplayList list = g.Draw(NotesApp::Editor);
    EXPECT_EQ(g_notes.noteText, "Milk\nEggs");
    EXPECT_NE(FindText(list, "Milk"), nullptr) << "the title";
    g.Draw(NotesApp::Editor, Tap(15, 44));  // back, "Notes"
    EXPECT_EQ(NoteLines(), "note.0\tMilk\\nEggs");
  });
  OSTRELLE_IN_RESET_PROCESS([data] {
    OrganizerGame g(testsupport::ReadFile(data), data);
    EXPECT_EQ(NotesApp::Load(), std::vector<std::string>{"Milk\nEggs"});
  });
}

}  // namespace
