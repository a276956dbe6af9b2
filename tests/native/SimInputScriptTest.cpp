// The simulated game's input scripts: what each line becomes, the lines it refuses, and the
// events played into the game's key state, window and mouse on their frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/SimGame.h"
#include "tests/native/TestSupport.h"

namespace {

using Kind = sim::InputEvent::Kind;

// One row of the ScriptLines table. RowName turns the name into the test's name, with everything
// but letters and digits made '_', so two rows must still differ after that. The events stand in
// playing order, since the test compares them index by index.
struct Parsed {
  const char* name;
  const char* script;
  std::vector<sim::InputEvent> events;
};

// Fields not set here keep InputEvent's defaults, and Same compares them too, so a stray movement,
// step count or text in a parsed key event fails its row.
sim::InputEvent Key(uint64_t frame, Kind kind, int key) {
  sim::InputEvent e;
  e.frame = frame;
  e.kind = kind;
  e.key = key;
  return e;
}

sim::InputEvent Event(uint64_t frame, Kind kind) { return Key(frame, kind, 0); }

// The floats are compared exactly, which works because the table uses amounts binary floats hold
// exactly, such as -3.5 and 0.5. A field added to InputEvent has to be added here as well, or a
// difference in it goes unnoticed.
bool Same(const sim::InputEvent& a, const sim::InputEvent& b) {
  return a.frame == b.frame && a.kind == b.kind && a.key == b.key && a.dx == b.dx && a.dy == b.dy &&
         a.steps == b.steps && a.text == b.text;
}

// Expected events are written out in full, so a line that expands shows each part: "5 press P" is
// a down on frame 5 and an up on frame 6. Expansion and ordering combine in the row "20 press P\n3
// press Q", which gives frames 3, 4, 20 and 21.
const Parsed kParsed[] = {
    {"a press is down, then up a frame later", "5 press P",
     {Key(5, Kind::KeyDown, 'P'), Key(6, Kind::KeyUp, 'P')}},
    {"named keys, codes and any case", "1 down escape\n2 down F12\n3 down 0x41\n4 up PageDown",
     {Key(1, Kind::KeyDown, 0x1B), Key(2, Kind::KeyDown, 0x7B), Key(3, Kind::KeyDown, 0x41),
      Key(4, Kind::KeyUp, 0x22)}},
    {"comments and blank lines", "# the player waits\n\n  7 up q  # let go\n", {Key(7, Kind::KeyUp, 'Q')}},
    {"typing keeps the text's blanks", "0 type hi there", {[] {
       // One event carries the whole text, not one event for each character.
       sim::InputEvent e = Event(0, Kind::Type);
       e.text = "hi there";
       return e;
     }()}},
    {"mouse movement and the wheel", "2 move 12 -3.5\n2 wheel -2", {[] {
                                                                       sim::InputEvent e = Event(2, Kind::Move);
                                                                       e.dx = 12;
                                                                       e.dy = -3.5f;
                                                                       return e;
                                                                     }(),
                                                                     [] {
                                                                       sim::InputEvent e = Event(2, Kind::Wheel);
                                                                       // Steps are positive upwards, so -2 is two steps
                                                                       // down.
                                                                       e.steps = -2;
                                                                       return e;
                                                                     }()}},
    {"a click is down, then up a frame later; buttons by hand",
     "4 click right\n9 button left down\n9 button left up",
     {Key(4, Kind::ButtonDown, 2), Key(5, Kind::ButtonUp, 2), Key(9, Kind::ButtonDown, 1), Key(9, Kind::ButtonUp, 1)}},
    {"the rain's amount", "8 rain 0.5", {[] {
       sim::InputEvent e = Event(8, Kind::Rain);
       // The amount travels in dx, the field a Move uses for its first movement.
       e.dx = 0.5f;
       return e;
     }()}},
    {"events are played in frame order", "20 press P\n3 press Q",
     {Key(3, Kind::KeyDown, 'Q'), Key(4, Kind::KeyUp, 'Q'), Key(20, Kind::KeyDown, 'P'), Key(21, Kind::KeyUp, 'P')}},
    {"a change of the world", "8 world mission on  ", {[] {
       sim::InputEvent e = Event(8, Kind::World);
       // The script's two trailing blanks are dropped, while the blank between the words stays.
       e.text = "mission on";
       return e;
     }()}},
};

class ScriptLines : public ::testing::TestWithParam<Parsed> {};

// The count is asserted before the loop: with a different number of events, indexing the expected
// list could run past its end.
TEST_P(ScriptLines, BecomeEvents) {
  sim::SimGame game;
  std::string error;
  ASSERT_TRUE(game.Input().LoadScript(GetParam().script, error)) << error;
  const std::vector<sim::InputEvent> events = game.Input().ScriptEvents();
  ASSERT_EQ(events.size(), GetParam().events.size());
  for (size_t i = 0; i < events.size(); ++i) EXPECT_TRUE(Same(events[i], GetParam().events[i])) << "event " << i;
}

INSTANTIATE_TEST_SUITE_P(Table, ScriptLines, ::testing::ValuesIn(kParsed), testsupport::RowName<Parsed>);

// Rows have no name, so GoogleTest numbers the tests by position, and a row put in the middle
// renumbers those after it.
struct Refused {
  const char* script;
  const char* error;
};

const Refused kRefused[] = {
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
    {"5 world rain", "line 1: world needs vehicle, foot, mission on or mission off"},
};

class ScriptRefusal : public ::testing::TestWithParam<Refused> {};

TEST_P(ScriptRefusal, NamesTheLineAndKeepsNothing) {
  sim::SimGame game;
  std::string error;
  ASSERT_TRUE(game.Input().LoadScript("1 press A", error));
  EXPECT_FALSE(game.Input().LoadScript(GetParam().script, error));
  EXPECT_EQ(error, GetParam().error);
  // "1 press A" made two events, the down on frame 1 and the up on frame 2.
  EXPECT_EQ(game.Input().ScriptEvents().size(), 2u);  // the script before stays
}

INSTANTIATE_TEST_SUITE_P(Table, ScriptRefusal, ::testing::ValuesIn(kRefused));

TEST(ScriptPlay, KeysReachTheKeyStateAndTheWindowOnTheirFrame) {
  sim::SimGame game;
  std::string error;
  ASSERT_TRUE(game.Input().LoadScript("2 press P\n3 type ok\n4 down shift\n4 press A", error));
  // Frames count from 0, so two frames play 0 and 1, and the press on frame 2 is still to come.
  game.RunFrames(2);
  EXPECT_FALSE(game.Input().IsKeyDown('P'));
  EXPECT_TRUE(game.Input().GameSaw().empty());
  game.RunFrames(1);
  EXPECT_TRUE(game.Input().IsKeyDown('P'));
  // Plays frames 3 to 5: P goes up and the text is typed on 3, shift and A go down on 4, and A
  // goes up on 5. Shift has no up line, so it stays held.
  game.RunFrames(3);
  EXPECT_FALSE(game.Input().IsKeyDown('P'));
  EXPECT_TRUE(game.Input().IsKeyDown(0x10));
  using M = sim::WindowMessage;
  // A pressed letter sends its key message and then a character, which follows shift: 'p' without
  // it, 'A' with it. Shift itself sends no character, and typed text sends characters alone, with
  // no key going down or up.
  EXPECT_EQ(game.Input().GameSaw(),
            (std::vector<M>{{0x100, 'P', 1}, {0x102, 'p', 1}, {0x101, 'P', static_cast<intptr_t>(0xC0000001u)},
                            {0x102, 'o', 1}, {0x102, 'k', 1}, {0x100, 0x10, 1}, {0x100, 'A', 1}, {0x102, 'A', 1},
                            {0x101, 'A', static_cast<intptr_t>(0xC0000001u)}}));
}

TEST(ScriptPlay, TheRainChangesOnItsFrame) {
  sim::SimGame game;
  std::string error;
  ASSERT_TRUE(game.Input().LoadScript("2 rain 0.75\n4 rain 0", error));
  game.RunFrames(2);
  EXPECT_EQ(game.PeekFloat(HostAddress::RainAmount), 0.0f);
  game.RunFrames(1);
  EXPECT_EQ(game.PeekFloat(HostAddress::RainAmount), 0.75f);
  // Two frames are needed to play frame 4, as the run so far ended with frame 2.
  game.RunFrames(2);
  EXPECT_EQ(game.PeekFloat(HostAddress::RainAmount), 0.0f);
}

TEST(ScriptPlay, TheMouseIsWhatTheGameReadsThatFrame) {
  sim::SimGame game;
  std::string error;
  ASSERT_TRUE(game.Input().LoadScript("1 move 10 -4\n1 button left down\n2 wheel 1", error));
  // Plays frames 0 and 1, so what is read next is the mouse as frame 1 left it.
  game.RunFrames(2);
  EXPECT_EQ(game.PeekFloat(HostAddress::MouseCurrent + HostOffset::MouseDeltaX), 10.0f);
  EXPECT_EQ(game.PeekFloat(HostAddress::MouseCurrent + HostOffset::MouseDeltaY), -4.0f);
  EXPECT_EQ(game.Peek8(HostAddress::MouseCurrent + HostOffset::MouseLeft), 1);
  game.RunFrames(1);
  // A movement lasts for its own frame and falls back to 0 on the next, unlike a button, which
  // holds until an up line.
  EXPECT_EQ(game.PeekFloat(HostAddress::MouseCurrent + HostOffset::MouseDeltaX), 0.0f);
  EXPECT_EQ(game.Peek8(HostAddress::MouseCurrent + HostOffset::MouseWheelUp), 1);
  EXPECT_EQ(game.Peek8(HostAddress::MouseCurrent + HostOffset::MouseLeft), 1);  // still held
}

TEST(ScriptPlay, WorldLinesSetTheClockCalendarAndWeatherOnTheirFrame) {
  sim::SimGame game;
  std::string error;
  ASSERT_TRUE(game.Input().LoadScript("2 clock 6 22 15\n2 date 31 12\n3 weather 8\n5 weather -1", error)) << error;
  game.RunFrames(2);
  // Shows the clock did not already read 22, so the match after the next frame comes from the
  // script.
  EXPECT_NE(game.Peek8(HostAddress::ClockHour), 22);
  game.RunFrames(1);
  EXPECT_EQ(game.Peek8(HostAddress::ClockWeekday), 6);
  EXPECT_EQ(game.Peek8(HostAddress::ClockHour), 22);
  EXPECT_EQ(game.Peek8(HostAddress::ClockMinute), 15);
  EXPECT_EQ(game.Peek8(HostAddress::ClockDayOfMonth), 31);
  EXPECT_EQ(game.Peek8(HostAddress::ClockMonth), 12);
  // Reads the type as a signed 16-bit value, so that -1 can be compared as such.
  const auto forced = [&] {
    int16_t type = 0;
    game.PeekBytes(HostAddress::WeatherForcedType, &type, 2);
    return type;
  };
  // Frame 2 has run but the weather line waits for frame 3, so this is the value before any
  // change.
  EXPECT_EQ(forced(), -1);
  game.RunFrames(1);
  EXPECT_EQ(forced(), 8);
  // Plays frames 4 and 5; the line on 5 puts -1 back.
  game.RunFrames(2);
  EXPECT_EQ(forced(), -1);
}

// Covers too few numbers, too many, none, a word in place of a number, and 300, which is too
// large. Each line gets a game of its own, so no earlier script can affect the result.
TEST(ScriptRead, WorldLinesTakeTheirCountOfSmallNumbers) {
  for (const char* line :
       {"1 clock 4 12", "1 date 3", "1 weather", "1 weather sunny", "1 clock 4 12 0 0", "1 date 1 300"}) {
    sim::SimGame game;
    std::string error;
    EXPECT_FALSE(game.Input().LoadScript(line, error)) << line;
    // Searching backwards from position 0 can match only at the start, so this checks the prefix
    // and leaves the rest of the message free to change.
    EXPECT_EQ(error.rfind("line 1: ", 0), 0u) << error;
  }
}

}  // namespace
