// The values of the phone's data file that the apps read again after the store has read them:
// the games' high-score tables, the home screen's arrangement, a calendar day's events, the
// notes, the hidden config contacts and the numbers kept as text. Each input is one value,
// stored under every key at once:
//   - a high-score table is ten entries, and the text written from it reads back with the
//     same scores and levels;
//   - the home screen places known apps once each, every one of them while the grid has room;
//   - a day's events are its non-empty lines;
//   - the notes are the values, in their keys' order;
//   - a config contact hidden after whatever list was stored is hidden;
//   - a number is within its range.
#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "data/PhoneSettings.h"
#include "data/PhoneStore.h"
#include "fuzz/FuzzSupport.h"
#include "games/HighScoreTable.h"
#include "phone/apps/CalendarApp.h"
#include "phone/apps/ContactsApp.h"
#include "phone/apps/NotesApp.h"
#include "phone/shell/HomeScreen.h"
#include "phone/shell/PhoneShell.h"

namespace {

using games::HighScoreRules;
using games::HighScoreTable;

// The keys the home screen keeps its arrangement under.
constexpr const char* kGridKey = "home.grid";
constexpr const char* kDockKey = "home.dock";
constexpr int32_t kYear = 1992, kMonth = 7, kDay = 4;

const HighScoreRules* const kTables[] = {&games::HighScores::kZarozirLight, &games::HighScores::kZarozirDark,
                                         &games::HighScores::kBumble, &games::HighScores::kUranus,
                                         &games::HighScores::kSpaceMonkey};

void HighScores(const std::string& text) {
  for (const HighScoreRules* rules : kTables) {
    PhoneStore::Get().values[rules->key] = text;
    games::Random random(1);
    const HighScoreTable table = games::HighScores::Load(*rules, random);
    HighScoreTable again;
    fuzz::Require(games::HighScores::Parse(games::HighScores::Format(table, *rules), *rules, again),
                  "a written table reads back whole");
    for (size_t i = 0; i < table.size(); ++i) {
      fuzz::Require(again[i].score == table[i].score && again[i].level == table[i].level,
                    "a written table reads back with its scores and levels");
    }
  }
}

void HomeLayout(const std::string& text) {
  StoreValues& values = PhoneStore::Get().values;
  values[kGridKey] = text;
  values[kDockKey] = text;
  HomeList grid, dock;
  HomeScreen::BuildLayout(grid, dock);
  fuzz::Require(grid.size() <= kHomeGridSize && dock.size() <= kHomeDockSize, "the lists keep to their room");
  std::set<std::string> placed;
  for (const HomeList* list : {&grid, &dock}) {
    for (const AppEntry* app : *list) {
      fuzz::Require(app && placed.insert(app->name).second, "an app has one place");
    }
  }
  std::set<std::string> known;
  for (const AppEntry& app : PhoneSettings::Get().apps) known.insert(app.name);
  for (const AppEntry& app : PhoneSettings::Get().dock) known.insert(app.name);
  fuzz::Require(std::includes(known.begin(), known.end(), placed.begin(), placed.end()), "only known apps are placed");
  fuzz::Require(grid.size() == kHomeGridSize || placed == known, "every app has its place while the grid has room");
}

void CalendarDay(const std::string& text) {
  PhoneStore::Get().values[CalendarApp::DayKey(kYear, kMonth, kDay)] = text;
  const std::vector<std::string> events = CalendarApp::LoadDay(kYear, kMonth, kDay);
  std::string lines;
  for (const std::string& event : events) {
    fuzz::Require(!event.empty() && event.find('\n') == std::string::npos, "an event is one line, not empty");
    lines += event + '\n';
  }
  std::string expected;
  for (size_t start = 0; start <= text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) expected += text.substr(start, end - start) + '\n';
    start = end + 1;
  }
  fuzz::Require(lines == expected, "a day's events are its non-empty lines");
}

void Notes(const std::string& text) {
  StoreValues& values = PhoneStore::Get().values;
  values["note.0"] = text;
  values["note.1"] = "second";
  values["note.3"] = "after a gap, not read";
  const std::vector<std::string> notes = NotesApp::Load();
  fuzz::Require(notes == std::vector<std::string>{text, "second"}, "the notes are the values up to the first gap");
  const std::string_view title = NotesApp::Title(text);
  fuzz::Require(!title.empty() && title.find('\n') == std::string_view::npos, "a note's title is one line");
}

void HiddenContacts(const std::string& text) {
  PhoneStore& store = PhoneStore::Get();
  store.values[ContactsApp::kHiddenKey] = text;
  const Contact contact{"Big " + text.substr(0, 16), "5550003", ""};
  store.configContacts = {{"Sweet", "5550001", ""}, contact};
  ContactsApp::IsHidden(store.configContacts[0]);
  ContactsApp::Hide(1);
  fuzz::Require(ContactsApp::IsHidden(contact), "a contact hidden after any stored list is hidden");
}

void Numbers(const std::string& text) {
  PhoneStore::Get().values["autolock"] = text;
  const int32_t minutes = PhoneShell::AutoLockMinutes();
  fuzz::Require(minutes >= 0 && minutes <= 60, "the auto-lock's minutes are 0 to 60");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The settings' apps, read once from the default file a first start writes.
  static const bool settings = [] {
    PhoneSettings::Load(fuzz::Folder());
    PhoneStore::SetPath(fuzz::Folder() + "ostrelle-phone.dat");
    return true;
  }();
  fuzz::Require(settings && !PhoneSettings::Get().apps.empty(), "the settings know the apps");
  const std::string text(reinterpret_cast<const char*>(data), size);
  PhoneStore::Get().values.clear();
  HighScores(text);
  HomeLayout(text);
  CalendarDay(text);
  Notes(text);
  HiddenContacts(text);
  Numbers(text);
  return 0;
}
