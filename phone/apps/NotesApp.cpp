// Index
//   [SECTION] Stored notes
//   [SECTION] The list
//   [SECTION] The editor
#include "phone/apps/NotesApp.h"

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "data/PhoneStore.h"
#include "host/Platform.h"
#include "phone/kit/PhoneCanvas.h"
#include "phone/kit/PhoneDraw.h"
#include "phone/kit/PhoneUi.h"
#include "phone/shell/PhoneShell.h"
#include "phone/shell/PhoneState.h"
#include "phone/shell/ShellGlobals.h"

namespace NotesApp {
namespace {

constexpr int32_t kMaxText = 2000;
constexpr float kListTop = 64.0f;
constexpr float kListBottom = 480.0f;
constexpr float kRowHeight = 44.0f;
// The editor's lines: the first's top, the rows' pitch, the row under which no paragraph
// starts (the buttons are below it), and the glass's bottom, below which nothing shows.
constexpr float kPageTop = 76.0f;
constexpr float kLinePitch = 22.0f;
constexpr float kPageEnd = 410.0f;
constexpr float kGlassBottom = 480.0f;

std::string Key(size_t n) { return "note." + std::to_string(n); }

bool Blank(const std::string& text) { return text.find_first_not_of(" \n") == std::string::npos; }

bool Valid(int32_t index, const std::vector<std::string>& notes) {
  return index >= 0 && static_cast<size_t>(index) < notes.size();
}

}  // namespace

// [SECTION] Stored notes

std::vector<std::string> Load() {
  std::vector<std::string> notes;
  Load(notes);
  return notes;
}

void Load(std::vector<std::string>& notes) {
  const StoreValues& values = PhoneStore::Get().values;
  size_t n = 0;
  for (auto found = values.find(Key(n)); found != values.end(); found = values.find(Key(++n))) {
    if (n == notes.size()) notes.emplace_back();
    notes[n].assign(found->second);
  }
  notes.resize(n);
}

void Save(const std::vector<std::string>& notes) {
  StoreValues& values = PhoneStore::Get().values;
  for (size_t n = 0; values.erase(Key(n)) != 0; ++n) {
  }
  for (size_t n = 0; n < notes.size(); ++n) values[Key(n)] = notes[n];
  PhoneStore::Save(TextsChanged::No);
}

std::string_view Title(std::string_view text) {
  // The list's rows and the editor's bar cut the title to their width, which reads no more of
  // it than this: a note of one long line is not searched whole every frame.
  const std::string_view start = PhoneDraw::MeasuredStart(text);
  const std::string_view first = start.substr(0, PhoneDraw::LineEnd(start));
  return first.empty() ? "New Note" : first;
}

void Commit(int32_t index, const std::string& text) {
  std::vector<std::string> notes = Load();
  const bool blank = Blank(text);
  if (!Valid(index, notes)) {
    if (!blank) notes.insert(notes.begin(), text);
  } else if (blank) {
    notes.erase(notes.begin() + index);
  } else {
    notes[static_cast<size_t>(index)] = text;
  }
  Save(notes);
}

void Delete(int32_t index) {
  std::vector<std::string> notes = Load();
  if (Valid(index, notes)) notes.erase(notes.begin() + index);
  Save(notes);
}

// [SECTION] The list

namespace {

void Open(int32_t index, const std::string& text) {
  g_notes.noteIndex = index;
  g_notes.noteText = text;
  PhoneShell::GoToScreen(ScreenId::NoteEditor);
}

}  // namespace

void List() {
  // The notes are read where the store keeps them, Load's way: a row shows its note's title
  // alone, so a long note is not copied every frame.
  static std::vector<const std::string*> notes;
  notes.clear();
  const StoreValues& values = PhoneStore::Get().values;
  for (auto found = values.find(Key(0)); found != values.end(); found = values.find(Key(notes.size()))) {
    notes.push_back(&found->second);
  }
  PhoneUi::Wallpaper(0xFF6E6E6E);
  PhoneCanvas::FillRect(0, 0, 320, 480, 0x96000000);
  const float y0 = PhoneUi::KineticScroll(kListTop, kListBottom);
  int32_t clicked = -1;
  for (size_t i = 0; i < notes.size(); ++i) {
    if (PhoneUi::TwoLineRow(y0 + kRowHeight * static_cast<float>(i), kRowHeight, Title(*notes[i]), "", 0xFFFFFFFF)) {
      clicked = static_cast<int32_t>(i);
    }
  }
  if (notes.empty()) PhoneUi::EmptyLabel("No Notes");
  PhoneUi::ScrollArea(kListTop, kListBottom, kRowHeight * static_cast<float>(notes.size()));
  PhoneCanvas::FlushText();
  PhoneUi::StatusBar();
  if (PhoneUi::NavBar("Notes", nullptr, "g_compose") == 1) Open(-1, {});
  else if (clicked >= 0) Open(clicked, *notes[static_cast<size_t>(clicked)]);
}

// [SECTION] The editor

namespace {

constexpr float kPageWidth = 284.0f;

// The lines of the paragraph that starts rest (up to its newline, or all of rest, the caret
// after it, where it is the note's last), as many as showing; returns how much of rest to
// step over to the next paragraph. The note is read where it lies and only as far as the
// lines need: a note of any length and any bytes costs what the page shows.
size_t LayNoteParagraph(std::string_view rest, char caret, size_t showing, const TextStyle& ink,
                        std::vector<std::string>& lines) {
  static std::string last;  // the note's last paragraph with the caret, when its lines reach it
  const size_t read = PhoneDraw::WrapParagraph(rest, kPageWidth, ink, lines, showing);
  if (read < rest.size()) {
    // The paragraph's end, or its lines filled the page before it: the rest of the note is
    // below the glass.
    return rest[read] == '\n' ? read + 1 : rest.size() + 1;
  }
  // The caret follows the note's last character: it is laid out with the paragraph only when
  // the paragraph's lines reach its end.
  last.assign(rest);
  last += caret;
  PhoneDraw::WrapLines(last, kPageWidth, ink, lines, showing);
  return rest.size() + 1;
}

}  // namespace

void Editor() {
  PhoneState& p = g_phone;
  PhoneCanvas::FillRect(0, 0, 320, 480, 0xFFF3E08A);
  for (float y = 94; y < 420; y += 22) PhoneCanvas::FillRect(12, y, 296, 1, 0x505A78AA);
  if (p.enterPressed) g_notes.noteText += '\n';
  p.keyboardTarget = KeyboardTarget{&g_notes.noteText, kMaxText, false};

  // One list of lines per paragraph on the page: each keeps its room from frame to frame.
  static std::vector<std::vector<std::string>> wrapped;
  const std::string& note = g_notes.noteText;
  const char caret = Platform::TickCount64() / 500 % 2 == 0 ? '_' : ' ';
  const TextStyle ink{.font = 1, .size = 16, .colour = 0xFF2A2A2A, .align = 1, .edge = 0};
  float y = kPageTop;
  size_t start = 0;
  for (size_t paragraph = 0; start <= note.size() && y < kPageEnd; ++paragraph) {
    const std::string_view rest(note.data() + start, note.size() - start);
    if (rest.starts_with('\n')) {
      y += kLinePitch;
      ++start;
      continue;
    }
    if (paragraph >= wrapped.size()) wrapped.resize(paragraph + 1);
    std::vector<std::string>& lines = wrapped[paragraph];
    // A paragraph that runs past the glass is wrapped only as far as its lines show: one
    // whose top is at the glass's bottom or below it is cut off whole.
    const size_t showing = static_cast<size_t>(std::ceil((kGlassBottom - y) / kLinePitch));
    start += LayNoteParagraph(rest, caret, showing, ink, lines);
    for (const std::string& line : lines) {
      PhoneCanvas::Text(18, y, line, ink);
      y += kLinePitch;
    }
  }

  const bool stored = g_notes.noteIndex >= 0;
  if (PhoneUi::PushButton(20, 424, 280, 42, Shell().theme.red, stored ? "Delete Note" : "Discard", 17)) {
    Delete(g_notes.noteIndex);
    PhoneShell::GoToScreen(ScreenId::Notes);
    return;
  }
  PhoneCanvas::FlushText();
  PhoneUi::StatusBar();
  if (PhoneUi::NavBar(Title(g_notes.noteText), "Notes", "Done") != 0) {
    Commit(g_notes.noteIndex, g_notes.noteText);
    PhoneShell::GoToScreen(ScreenId::Notes);
  }
}

}  // namespace NotesApp

NotesState g_notes;

void NotesApp::ResetState() { g_notes = NotesState{}; }
