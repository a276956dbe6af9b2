// A data file is the player's, and another program may have written it: nothing caps a
// note's length or a text's. The Notes and the Text lists played in whole sessions of the
// phone with a note of a megabyte and a text of a megabyte in the file: every frame plays
// without a fault of the game, the rows show the long ones cut to their width, the game's
// text routines are never handed more than a row's worth of characters, and the file is
// left byte for byte as it was (nothing on the way changes the store).
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "phone/shell/PhoneState.h"
#include "tests/native/phone/shell/PhoneSession.h"

using testsupport::PhoneSession;

namespace {

constexpr size_t kMegabyte = 1 << 20;
constexpr uint64_t kFrames = 200;

// A megabyte of words on one line, starting with start.
std::string LongLine(std::string_view start) {
  std::string line(start);
  while (line.size() < kMegabyte) line += " and the van is parked behind the Ten Green Bottles";
  line.resize(kMegabyte);
  return line;
}

// The file as the phone writes it, so that a start keeps it as it is: the note and the text
// each a megabyte long.
std::string LongDataFile() {
  return "number\t161234\nwallpaper\t3\nunlock\t1\npower\t1\nvolume\t7\nsilent\t0\n"
         "message\t5551234\t0\t1\t1\t1\t12\t0\t" +
         LongLine("Ryder says") + "\nstore\tnote.0\t" + LongLine("Shopping") + "\n";
}

// The phone out, its lock slid open, then the app at the mouse's move: the list shows from
// frame 80 to the end.
std::string OpenAppScript(const char* move) {
  return std::string("30 press P\n45 move -126 176\n48 button left down\n50 move 120 0\n52 move 120 0\n"
                     "54 move 40 0\n56 button left up\n77 move ") +
         move + "\n80 click left\n";
}

struct ListCase {
  const char* name;
  const char* move;  // from the lock screen's knob to the app's icon
  ScreenId list;
  const char* rowStart;  // how the long one's row begins
};

const ListCase kLists[] = {
    {"Notes, the grid's eleventh app", "-104 -233", ScreenId::Notes, "Shopping and the van"},
    {"Text, the dock's second app", "-202 -10", ScreenId::Messages, "Ryder says and the van"},
};

class LongTextsInTheFile : public ::testing::TestWithParam<ListCase> {};

TEST_P(LongTextsInTheFile, PlayEveryFrameCutToTheirRowsAndStayInTheFile) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    const ListCase& c = GetParam();
    const std::string data = LongDataFile();
    PhoneSession s;
    // The store reads its file once the game has a player, in the first frames.
    const std::string path = s.dir / "user/ostrelle-phone.dat";
    testsupport::WriteFile(path, data);
    std::string error;
    ASSERT_TRUE(s.game.Input().LoadScript(OpenAppScript(c.move), error)) << error;
    s.PlayTo(150);
    ASSERT_EQ(g_phone.screen, c.list);
    const sim::DisplayList list = s.game.Draw().List();
    bool cut = false;
    for (const sim::DrawItem& item : list.items) {
      const std::string_view text = list.Text(item);
      cut = cut || (item.op == sim::DrawOp::Text && text.starts_with(c.rowStart) && text.ends_with("..."));
    }
    EXPECT_TRUE(cut) << "the long one's row shows its start cut with dots";
    s.PlayTo(kFrames);
    EXPECT_EQ(s.game.FrameCount(), kFrames);
    EXPECT_TRUE(s.game.Faults().empty()) << s.game.Faults().front();
    // A row of the list is under 300 points wide, and its texts 14 points high or more:
    // fewer than 90 of the narrowest characters fit, with the dots.
    EXPECT_LE(s.game.Draw().LongestText(), 100u);
    EXPECT_TRUE(testsupport::ReadFile(path) == data) << "the data file changed";
  });
}

INSTANTIATE_TEST_SUITE_P(Table, LongTextsInTheFile, ::testing::ValuesIn(kLists), testsupport::RowName<ListCase>);

}  // namespace
