// The simulated game's input scripts: what each line becomes, the lines it refuses (among them
// whatever no player can do), and the events played into the game's key state, window and
// mouse on their frames.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "sim/SimGame.h"
#include "tests/native/TestSupport.h"

namespace {

using Kind = sim::InputEvent::Kind;

// One row of kParsed: a script text and the events it must become, in the order they are played.
// ScriptLines feeds the script to LoadScript and compares the outcome with the events one by one.
struct Parsed {
  const char* name;
  const char* script;
  std::vector<sim::InputEvent> events;
};

// The base of the expected events: Event, Said and Pictured all build on it. Fields it doesn't set
// keep the defaults of sim::InputEvent, so a row also claims that the parser leaves them alone.
// For button events the key holds the button, 1 for left and 2 for right.
sim::InputEvent SimInputScriptKey(uint64_t frame, Kind kind, int key) {
  sim::InputEvent e;
  e.frame = frame;
  e.kind = kind;
  e.key = key;
  return e;
}

// For kinds that carry no key. The key is still set, to 0, and compared like the rest.
sim::InputEvent Event(uint64_t frame, Kind kind) { return SimInputScriptKey(frame, kind, 0); }

// The key default suits kinds that only carry text. File events use it as a flag: 0 for an
// unreadable line, 1 for a readable one.
sim::InputEvent Said(uint64_t frame, Kind kind, const char* text, int key = 0) {
  sim::InputEvent e = SimInputScriptKey(frame, kind, key);
  e.text = text;
  return e;
}

// A picture named, and what the screen must show in it.
sim::InputEvent Pictured(uint64_t frame, const char* name, const char* shown) {
  // The picture's name travels in the text and the expected screen in its own field, so a picture
  // without an expectation is a plain Said with the screen left at its default.
  sim::InputEvent e = Said(frame, Kind::Picture, name);
  e.screen = shown;
  return e;
}

bool SimInputScriptSame(const sim::InputEvent& a, const sim::InputEvent& b) {
  return a.frame == b.frame && a.kind == b.kind && a.key == b.key && a.dx == b.dx && a.dy == b.dy &&
         a.steps == b.steps && a.text == b.text && a.screen == b.screen && a.values == b.values;
}

// Events are listed as ScriptEvents returns them: sorted by frame, with lines of the same frame in
// script order. A press or click counts as two, so "20 press P\n3 press Q" gives Q at 3 and 4,
// then P at 20 and 21. Letters become their upper-case code ("up q" is 'Q'), while file names and
// typed text keep their case. An unnamed picture is named after its frame, as frame-3.
const Parsed kParsed[] = {
    {"a press is down, then up a frame later", "5 press P",
     {SimInputScriptKey(5, Kind::KeyDown, 'P'), SimInputScriptKey(6, Kind::KeyUp, 'P')}},
    {"named keys, codes and any case", "1 down escape\n2 down F12\n3 down 0x41\n4 up PageDown",
     {SimInputScriptKey(1, Kind::KeyDown, 0x1B), SimInputScriptKey(2, Kind::KeyDown, 0x7B), SimInputScriptKey(3, Kind::KeyDown, 0x41),
      SimInputScriptKey(4, Kind::KeyUp, 0x22)}},
    {"comments and blank lines", "# the player waits\n\n  7 up q  # let go\n", {SimInputScriptKey(7, Kind::KeyUp, 'Q')}},
    {"typing keeps the text's blanks", "0 type hi there", {[] {
       // The helpers set no more than frame, kind, key and texts, so rows that need another field,
       // or just one text, build the event in a lambda called on the spot.
       sim::InputEvent e = Event(0, Kind::Type);
       e.text = "hi there";
       return e;
     }()}},
    {"mouse movement and the wheel", "2 move 12 -3.5\n2 wheel -2", {[] {
                                                                       // Movements may be fractions and negative; they stay
                                                                       // floats in the event.
                                                                       sim::InputEvent e = Event(2, Kind::Move);
                                                                       e.dx = 12;
                                                                       e.dy = -3.5f;
                                                                       return e;
                                                                     }(),
                                                                     [] {
                                                                       // Wheel steps are signed, up positive, so -2 is two
                                                                       // steps down. It shares frame 2 with the move and
                                                                       // must follow it, as in the script.
                                                                       sim::InputEvent e = Event(2, Kind::Wheel);
                                                                       e.steps = -2;
                                                                       return e;
                                                                     }()}},
    {"a click is down, then up a frame later; buttons by hand",
     "4 click right\n9 button left down\n9 button left up",
     {SimInputScriptKey(4, Kind::ButtonDown, 2), SimInputScriptKey(5, Kind::ButtonUp, 2), SimInputScriptKey(9, Kind::ButtonDown, 1), SimInputScriptKey(9, Kind::ButtonUp, 1)}},
    {"the rain's amount", "8 rain 0.5", {[] {
       // Rain has no field of its own: its amount travels in dx, which Move uses for the sideways
       // movement.
       sim::InputEvent e = Event(8, Kind::Rain);
       e.dx = 0.5f;
       return e;
     }()}},
    {"events are played in frame order", "20 press P\n3 press Q",
     {SimInputScriptKey(3, Kind::KeyDown, 'Q'), SimInputScriptKey(4, Kind::KeyUp, 'Q'), SimInputScriptKey(20, Kind::KeyDown, 'P'), SimInputScriptKey(21, Kind::KeyUp, 'P')}},
    {"a change of the world", "8 world mission on  ", {[] {
       // The two blanks at the end of the line are dropped, and the blank between the words stays.
       sim::InputEvent e = Event(8, Kind::World);
       e.text = "mission on";
       return e;
     }()}},
    {"the player put somewhere", "9 world place -620 -2150.5 12", {[] {
       // The coordinates stay in the text as they were written; they are not split into values as
       // those of clock and date are.
       sim::InputEvent e = Event(9, Kind::World);
       e.text = "place -620 -2150.5 12";
       return e;
     }()}},
    {"money, health and the wanted level", "3 world money 250\n3 world health 50.5\n3 world wanted 2",
     {Said(3, Kind::World, "money 250"), Said(3, Kind::World, "health 50.5"), Said(3, Kind::World, "wanted 2")}},
    {"a crew member killed and the mission audio", "4 world kill crew\n5 world audio loaded\n6 world audio finished",
     {Said(4, Kind::World, "kill crew"), Said(5, Kind::World, "audio loaded"), Said(6, Kind::World, "audio finished")}},
    {"a file held and let go", "6 file unreadable ostrelle-phone.dat\n9 file Readable Gallery/gallery_1.jpg",
     {Said(6, Kind::File, "ostrelle-phone.dat", 0), Said(9, Kind::File, "Gallery/gallery_1.jpg", 1)}},
    {"exports with their arguments", "7 export OstrellePhoneOpen\n7 export OstrelleTrainerListName 0 3\n"
                                     "8 export HoltmereRadar3DSetGpsRoute 1 2 3 4.5 5 6\n8 export HoltmereRadar3DSetGpsRoute",
     {Said(7, Kind::Export, "OstrellePhoneOpen"), Said(7, Kind::Export, "OstrelleTrainerListName 0 3"),
      Said(8, Kind::Export, "HoltmereRadar3DSetGpsRoute 1 2 3 4.5 5 6"), Said(8, Kind::Export, "HoltmereRadar3DSetGpsRoute")}},
    {"pictures: unnamed, named, and named with what they must show, its words one space apart",
     "3 picture\n4 picture home-2\n5 picture home-3 Home\n6 picture dark ScreenOff\n"
     "7 picture game MiniGame \tSpace  Monkey # the row's short name\n"
     "8 picture text Conversation 5550*1012344\n9 picture menu InCall Choose Cluckin' Bell",
     {Said(3, Kind::Picture, "frame-3"), Said(4, Kind::Picture, "home-2"), Pictured(5, "home-3", "Home"),
      Pictured(6, "dark", "ScreenOff"), Pictured(7, "game", "MiniGame Space Monkey"),
      Pictured(8, "text", "Conversation 5550*1012344"), Pictured(9, "menu", "InCall Choose Cluckin' Bell")}},
    {"the clock's and the calendar's last minute and day", "1 clock 7 23 59\n1 date 29 2\n1 date 31 12",
     {[] {
        // The numbers keep the order of the line: day of the week, hour, minute.
        sim::InputEvent e = Event(1, Kind::Clock);
        e.values = {7, 23, 59};
        return e;
      }(),
      [] {
        // Day first, then month. The line gives no year, so 29 February is accepted, while 30
        // February is among the refused rows.
        sim::InputEvent e = Event(1, Kind::Date);
        e.values = {29, 2};
        return e;
      }(),
      [] {
        sim::InputEvent e = Event(1, Kind::Date);
        e.values = {31, 12};
        return e;
      }()}},
};

// Adds nothing to the base; it gives the test below its own suite name and the row through
// GetParam.
class ScriptLines : public ::testing::TestWithParam<Parsed> {};

// Each row runs in a game of its own, so no events of an earlier script can be counted.
TEST_P(ScriptLines, BecomeEvents) {
  sim::SimGame game;
  std::string error;
  ASSERT_TRUE(game.Input().LoadScript(GetParam().script, error)) << error;
  const std::vector<sim::InputEvent> events = game.Input().ScriptEvents();
  // This has to stop the test on a mismatch: the loop below indexes both lists by the length of
  // the first.
  ASSERT_EQ(events.size(), GetParam().events.size());
  for (size_t i = 0; i < events.size(); ++i) EXPECT_TRUE(SimInputScriptSame(events[i], GetParam().events[i])) << "event " << i;
}

INSTANTIATE_TEST_SUITE_P(Table, ScriptLines, ::testing::ValuesIn(kParsed), testsupport::RowName<Parsed>);

// One script that must be refused, with the exact message expected for it.
struct SimInputScriptRefused {
  const char* script;
  const char* error;
  // A count of frames, not the last one: with 300 the frames are 0 to 299, so a line on frame 299
  // is accepted and one on 300 refused.
  uint64_t runFrames = 0;  // the run's length the script is read for; 0: no end
};

constexpr const char* kMove = "line 1: move takes finite movements of at most 100000 each way";
constexpr const char* kSimInputScriptClock = "line 1: clock takes a day of the week 1 to 7, an hour 0 to 23 and a minute 0 to 59";
// The day is checked against its month: 31 4 is refused though 31 12 is a date. Day 0 and month 13
// get the same message.
constexpr const char* kDate = "line 1: date takes a day of the month and a month 1 to 12 that has it";
// The name and the shown words allow different characters: a hyphen is fine in home-2 but not in
// Space-Monkey, and neither takes a dot, which keeps "../home" out of the names.
constexpr const char* kPicture =
    "line 1: picture takes at most a name of letters, digits, - and _ and what it shows, in words of letters, "
    "digits, ', * and +";
// One message covers four mistakes: a path that climbs out with "..", an absolute path, a missing
// name and an unknown verb.
constexpr const char* kFile = "line 1: file takes unreadable or readable and a file's name within the game or user folder";

const SimInputScriptRefused kSimInputScriptRefused[] = {
    {"P 5", "line 1: a line starts with its frame, a count from 0"},
    {"-1 press P", "line 1: a line starts with its frame, a count from 0"},
    {"5", "line 1: the frame has no event"},
    {"1 press P\n5 press Nope", "line 2: a key name, such as P, Escape or 0x50"},
    {"5 press F13", "line 1: a key name, such as P, Escape or 0x50"},
    {"5 down 0x100", "line 1: a key name, such as P, Escape or 0x50"},
    {"5 move 1", "line 1: move takes the mouse's two movements"},
    {"5 button middle down", "line 1: button takes left or right and down or up"},
    {"5 click left twice", "line 1: click takes left or right"},
    {"5 wheel up", "line 1: wheel takes a count of steps, up positive"},
    {"5 type", "line 1: type needs the text to type"},
    {"5 rain", "line 1: rain takes an amount from 0 to 10"},
    {"5 rain -1", "line 1: rain takes an amount from 0 to 10"},
    {"\n\n5 jump", "line 3: unknown event jump"},
    {"5 world rain", "line 1: world needs vehicle, foot, place X Y Z, mission on or mission off, money N, health N, "
                     "wanted N, kill crew, audio loaded or audio finished"},
    {"5 world place 1 2", "line 1: world needs vehicle, foot, place X Y Z, mission on or mission off, money N, health N, "
                          "wanted N, kill crew, audio loaded or audio finished"},
    {"5 world place 1 2 3 4", "line 1: world needs vehicle, foot, place X Y Z, mission on or mission off, money N, "
                              "health N, wanted N, kill crew, audio loaded or audio finished"},
    // What no player can do.
    {"5 move nan 0", kMove},
    {"5 move 0 nan", kMove},
    {"5 move 0 -inf", kMove},
    {"5 move 1e30 0", kMove},
    {"5 clock 1 25 61", kSimInputScriptClock},
    {"5 clock 1 24 0", kSimInputScriptClock},
    {"5 clock 1 23 60", kSimInputScriptClock},
    {"5 clock 0 12 0", kSimInputScriptClock},
    {"5 clock 8 12 0", kSimInputScriptClock},
    {"5 date 30 2", kDate},
    {"5 date 31 4", kDate},
    {"5 date 1 13", kDate},
    {"5 date 0 1", kDate},
    {"5 world place nan 0 0", "line 1: world place takes X Y Z within the game's world"},
    {"5 world place 0 1e9 0", "line 1: world place takes X Y Z within the game's world"},
    {"5 world money lots", "line 1: world money takes whole dollars, at most 999999999 either way"},
    {"5 world money 1e3", "line 1: world money takes whole dollars, at most 999999999 either way"},
    {"5 world health -1", "line 1: world health takes CJ's health from 0 to 1000"},
    {"5 world health nan", "line 1: world health takes CJ's health from 0 to 1000"},
    {"5 world wanted 7", "line 1: world wanted takes a level from 0 to 6"},
    {"5 world kill everyone", "line 1: world kill takes crew"},
    {"5 world audio playing", "line 1: world audio takes loaded or finished"},
    {"5 file unreadable ../ostrelle-phone.dat", kFile},
    {"5 file unreadable /etc/passwd", kFile},
    {"5 file unreadable", kFile},
    {"5 file gone ostrelle-phone.dat", kFile},
    {"5 export", "line 1: export needs an export's name"},
    {"5 export OstrelleNothing", "line 1: no export OstrelleNothing in the plug-in's family"},
    {"5 export OstrelleTrainerActionLabel", "line 1: OstrelleTrainerActionLabel takes one whole number"},
    {"5 export OstrelleTrainerActionLabel 1.5", "line 1: OstrelleTrainerActionLabel takes one whole number"},
    {"5 export OstrellePhoneOpen now", "line 1: OstrellePhoneOpen takes no arguments"},
    {"5 export HoltmereRadar3DSetGpsRoute 1 2", "line 1: HoltmereRadar3DSetGpsRoute takes points as X Y Z, none to cancel"},
    {"5 export OstrelleRadarPhoneMapProject 1 2 nan", "line 1: OstrelleRadarPhoneMapProject takes a point X Y Z"},
    // A line the run never reaches is said, not dropped; the run's last frame is played.
    {"10 press P\n300 press Q", "line 2: frame 300 is past the run's last frame, 299", 300},
    {"3000 picture late", "line 1: frame 3000 is past the run's last frame, 299", 300},
    {"5 picture ../home Home", kPicture},
    {"5 picture home Home.", kPicture},
    {"5 picture game MiniGame Space-Monkey", kPicture},
    {"5 picture text Conversation 555,1234", kPicture},
};

class ScriptRefusal : public ::testing::TestWithParam<SimInputScriptRefused> {};

// Loads a good script first, then the bad one into the same game, to show that a refusal names the
// offending line and leaves the loaded events in place.
TEST_P(ScriptRefusal, NamesTheLineAndKeepsNothing) {
  sim::SimGame game;
  std::string error;
  // One press makes two events, down on frame 1 and up on frame 2; that is the count looked for
  // after the refusal.
  ASSERT_TRUE(game.Input().LoadScript("1 press A", error));
  EXPECT_FALSE(game.Input().LoadScript(GetParam().script, error, GetParam().runFrames));
  EXPECT_EQ(error, GetParam().error);
  EXPECT_EQ(game.Input().ScriptEvents().size(), 2u);  // the script before stays
}

// No name function is given here, so GoogleTest names the rows by their index; a row put in the
// middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Table, ScriptRefusal, ::testing::ValuesIn(kSimInputScriptRefused));

// Follows keys through both ways the game can learn of them: the key state it polls and the
// messages its window receives.
TEST(ScriptPlay, KeysReachTheKeyStateAndTheWindowOnTheirFrame) {
  sim::SimGame game;
  std::string error;
  // On frame 4 shift must come before A: the character that reaches the window is then 'A', while
  // P pressed without shift gives 'p'.
  ASSERT_TRUE(game.Input().LoadScript("2 press P\n3 type ok\n4 down shift\n4 press A", error));
  // Frames count from 0, so this plays frames 0 and 1 and stops just short of the first event. The
  // tests below step up to their events in the same way.
  game.RunFrames(2);
  EXPECT_FALSE(game.Input().IsKeyDown('P'));
  EXPECT_TRUE(game.Input().GameSaw().empty());
  game.RunFrames(1);
  EXPECT_TRUE(game.Input().IsKeyDown('P'));
  // Plays frames 3, 4 and 5: P goes up and "ok" is typed, then shift and A go down, then A goes
  // up. Shift has no up line, so it is still held afterwards.
  game.RunFrames(3);
  EXPECT_FALSE(game.Input().IsKeyDown('P'));
  EXPECT_TRUE(game.Input().IsKeyDown(0x10));
  using M = sim::WindowMessage;
  // A pressed letter gives 0x100 with the key and 0x102 with the character, and its release 0x101
  // with the top two bits of the last value set. Typed text gives 0x102 alone, with no key going
  // down or up, and shift gives no character.
  EXPECT_EQ(game.Input().GameSaw(),
            (std::vector<M>{{0x100, 'P', 1}, {0x102, 'p', 1}, {0x101, 'P', static_cast<intptr_t>(0xC0000001u)},
                            {0x102, 'o', 1}, {0x102, 'k', 1}, {0x100, 0x10, 1}, {0x100, 'A', 1}, {0x102, 'A', 1},
                            {0x101, 'A', static_cast<intptr_t>(0xC0000001u)}}));
}

// The amount holds until another line changes it: set on frame 2, it is left alone on frame 3 and
// goes back to 0 on frame 4.
TEST(ScriptPlay, TheRainChangesOnItsFrame) {
  sim::SimGame game;
  std::string error;
  ASSERT_TRUE(game.Input().LoadScript("2 rain 0.75\n4 rain 0", error));
  game.RunFrames(2);
  EXPECT_EQ(game.PeekFloat(HostAddress::RainAmount), 0.0f);
  game.RunFrames(1);
  EXPECT_EQ(game.PeekFloat(HostAddress::RainAmount), 0.75f);
  game.RunFrames(2);
  EXPECT_EQ(game.PeekFloat(HostAddress::RainAmount), 0.0f);
}

// Movement and wheel belong to a single frame, while a button is a state that lasts until its up
// line.
TEST(ScriptPlay, TheMouseIsWhatTheGameReadsThatFrame) {
  sim::SimGame game;
  std::string error;
  ASSERT_TRUE(game.Input().LoadScript("1 move 10 -4\n1 button left down\n2 wheel 1", error));
  game.RunFrames(2);
  EXPECT_EQ(game.PeekFloat(HostAddress::MouseCurrent + HostOffset::MouseDeltaX), 10.0f);
  EXPECT_EQ(game.PeekFloat(HostAddress::MouseCurrent + HostOffset::MouseDeltaY), -4.0f);
  EXPECT_EQ(game.Peek8(HostAddress::MouseCurrent + HostOffset::MouseLeft), 1);
  // Frame 2 has no move line, so the movement must read 0 again rather than keep the 10 of the
  // frame before.
  game.RunFrames(1);
  EXPECT_EQ(game.PeekFloat(HostAddress::MouseCurrent + HostOffset::MouseDeltaX), 0.0f);
  EXPECT_EQ(game.Peek8(HostAddress::MouseCurrent + HostOffset::MouseWheelUp), 1);
  EXPECT_EQ(game.Peek8(HostAddress::MouseCurrent + HostOffset::MouseLeft), 1);  // still held
}

// The system's cursor goes with the mouse, a pixel a unit, and stays within the rectangle it
// is confined to (the whole screen while it is free).
TEST(ScriptPlay, AMoveMovesTheSystemCursorWithinItsConfinement) {
  sim::SimGame game;
  std::string error;
  ASSERT_TRUE(game.Input().LoadScript("1 move 100 50.4\n2 move -5000 20\n4 move 5000 5000", error)) << error;
  // The cursor starts at 0, 0 and lands on whole pixels: 50.4 down becomes 50.
  game.RunFrames(2);
  EXPECT_EQ(std::make_pair(game.User32().CursorX(), game.User32().CursorY()), std::make_pair(100, 50));
  // 100 - 5000 is held at the left edge, 0, while the other axis still moves freely, from 50 to
  // 70.
  game.RunFrames(1);
  EXPECT_EQ(std::make_pair(game.User32().CursorX(), game.User32().CursorY()), std::make_pair(0, 70));
  // The right and bottom edges lie outside the rectangle, so the furthest pixel within 300 by 200
  // is 299, 199.
  game.User32().CallClipCursor(sim::ClipRect{10, 20, 300, 200});
  game.RunFrames(2);
  EXPECT_EQ(std::make_pair(game.User32().CursorX(), game.User32().CursorY()), std::make_pair(299, 199));
}

TEST(ScriptPlay, WorldLinesSetTheClockCalendarAndWeatherOnTheirFrame) {
  sim::SimGame game;
  std::string error;
  ASSERT_TRUE(game.Input().LoadScript("2 clock 6 22 15\n2 date 31 12\n3 weather 8\n5 weather -1", error)) << error;
  game.RunFrames(2);
  // Shows that the hour checked below comes from the script and was not there from the start.
  EXPECT_NE(game.Peek8(HostAddress::ClockHour), 22);
  game.RunFrames(1);
  EXPECT_EQ(game.Peek8(HostAddress::ClockWeekday), 6);
  EXPECT_EQ(game.Peek8(HostAddress::ClockHour), 22);
  EXPECT_EQ(game.Peek8(HostAddress::ClockMinute), 15);
  EXPECT_EQ(game.Peek8(HostAddress::ClockDayOfMonth), 31);
  EXPECT_EQ(game.Peek8(HostAddress::ClockMonth), 12);
  // The forced weather is a signed 16-bit value, so it is read as two bytes into an int16_t; read
  // as unsigned, -1 would come out as 65535.
  const auto forced = [&] {
    int16_t type = 0;
    game.PeekBytes(HostAddress::WeatherForcedType, &type, 2);
    return type;
  };
  // The clock and date lines of frame 2 leave the weather unforced, which is -1; the line on frame
  // 5 brings it back to that.
  EXPECT_EQ(forced(), -1);
  game.RunFrames(1);
  EXPECT_EQ(forced(), 8);
  game.RunFrames(2);
  EXPECT_EQ(forced(), -1);
}

// The reader on its own, as a fuzz target meets it: text in, the events or one line out.
TEST(ScriptRead, ParsesWithoutAGameAndPlaysTheLastFrame) {
  std::vector<sim::InputEvent> events;
  std::string error;
  // The press is on the last frame of a 300-frame run, so its release falls on frame 300, past the
  // end. The limit applies to the line's own frame, and both events are kept.
  ASSERT_TRUE(sim::SimInput::ParseScript("299 press P\n", 300, events, error)) << error;
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].frame, 299u);
  // The same events and error are passed in again on purpose: the message must be written, and the
  // two events of the first call must survive.
  EXPECT_FALSE(sim::SimInput::ParseScript("299 move nan 1\n", 300, events, error));
  EXPECT_EQ(error, kMove);
  EXPECT_EQ(events.size(), 2u) << "a refused script leaves what was read before";
}

// Covers too few numbers, too many, none, a word in place of a number, and a month far too large.
// Only the line number is checked here; the wording for values out of range is in the refusal
// table.
TEST(ScriptRead, WorldLinesTakeTheirCountOfSmallNumbers) {
  for (const char* line :
       {"1 clock 4 12", "1 date 3", "1 weather", "1 weather sunny", "1 clock 4 12 0 0", "1 date 1 300"}) {
    sim::SimGame game;
    std::string error;
    EXPECT_FALSE(game.Input().LoadScript(line, error)) << line;
    EXPECT_EQ(error.rfind("line 1: ", 0), 0u) << error;
  }
}

}  // namespace
