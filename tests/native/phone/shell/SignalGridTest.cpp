// The signal grid: reading "ostrelle-signal.bin" (files written byte by byte here, good and
// hostile ones), and sampling between cell centres and off the edge.
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>

#include "phone/shell/SignalGrid.h"
#include "tests/native/GameFixtures.h"
#include "tests/native/PackFixture.h"
#include "tests/native/ProcessState.h"

using testsupport::CheckedGame;
using testsupport::PutLe;

namespace {

// Nothing here checks cells against the header's width x height, so a case can write an entry that
// is too short or too long on purpose.
struct GridEntry {
  std::string name;  // written NUL-padded to 8 bytes; longer names are cut
  std::vector<uint8_t> cells;
};

// The defaults make a valid header, so a case changes the one field it is about. With 3 x 2 cells
// an entry takes 8 + 6 = 14 bytes.
struct GridFile {
  std::string magic = "OSIG";
  uint32_t version = 1;
  int32_t originX = -100, originY = 200, cell = 50, width = 3, height = 2;
  std::vector<GridEntry> entries;
  std::optional<int32_t> count;  // the header's grid count; as many as there are entries when unset

  // Lays out 4 bytes of magic, then seven 4-byte fields from version to count: a 32-byte header.
  // The entries follow with nothing between them, so the file from Both() is 32 + 2 * 14 = 60
  // bytes. The truncating cases cut by these sums and must change if the layout does.
  std::string Bytes() const {
    std::vector<uint8_t> out(magic.begin(), magic.end());
    PutLe(out, version, 4);
    // The order of this list is the order in the file. An unset count follows the entries; a set
    // one may contradict them.
    for (const int32_t v : {originX, originY, cell, width, height, count.value_or(static_cast<int32_t>(entries.size()))}) {
      // The cast keeps the bit pattern of negative values: -100 goes out as 0xFFFFFF9C.
      PutLe(out, static_cast<uint32_t>(v), 4);
    }
    for (const GridEntry& e : entries) {
      // Zeroed first, so a short name is padded. A name of 8 characters, such as "kestmoor", fills
      // the field and has no NUL behind it.
      char name[8] = {};
      std::memcpy(name, e.name.data(), std::min<size_t>(e.name.size(), 8));
      out.insert(out.end(), name, name + 8);
      out.insert(out.end(), e.cells.begin(), e.cells.end());
    }
    // Built from iterators rather than a C string, because the header and the names contain zero
    // bytes that would end it early.
    return std::string(out.begin(), out.end());
  }
};

// Six cells for the default 3 x 2 grid. The two grids differ in each cell, so the loaded values
// tell which one was picked.
const std::vector<uint8_t> kStock = {10, 20, 30, 40, 50, 60};
const std::vector<uint8_t> kKestmoor = {1, 2, 3, 4, 5, 6};
const std::string kUnreadable = "signal: no ostrelle-signal.bin - full signal everywhere";
const std::string kNoStock = "signal: no stock grid in ostrelle-signal.bin - full signal everywhere";
const std::string kNoKestmoor = "signal: no kestmoor grid in ostrelle-signal.bin - full signal everywhere";

// Stock comes first, so finding kestmoor means stepping over the 14 bytes of another entry.
GridFile Both() {
  GridFile f;
  f.entries = {{"stock", kStock}, {"kestmoor", kKestmoor}};
  return f;
}

}  // namespace

// The rows share one process and one grid. Refused files come after loaded ones, so the test also
// shows that a failed load leaves nothing of the grid before it.
TEST(SignalGrid, LoadsTheWantedGridOrRefusesTheFileWithOneLine) {
  struct Case {
    const char* name;
    std::function<std::string()> file;  // the file's bytes; "<none>" for no file at all
    bool kestmoor;
    // The one line this load may add to the log; a second line fails the row as well.
    std::string line;
    // Also settles the expected result: empty means Load returns false and the grid is not marked
    // loaded.
    std::vector<uint8_t> cells;  // of the grid loaded; empty when none is
  };
  // The cuts sit one byte short of a boundary: 31 of the 32 header bytes, and 32 + 14 + 13 = 59 of
  // 60, which leaves kestmoor one cell short. A fault in the header gives kUnreadable; a sound
  // header without the wanted complete grid gives the "no ... grid" line.
  const std::vector<Case> cases = {
      {"the stock grid", [] { return Both().Bytes(); }, false, "signal: stock masts, 3 x 2 cells", kStock},
      {"kestmoor when KMCore.asi lies beside the game", [] { return Both().Bytes(); }, true,
       "signal: kestmoor masts, 3 x 2 cells", kKestmoor},
      {"kestmoor wanted, only stock there",
       [] { GridFile f; f.entries = {{"stock", kStock}}; return f.Bytes(); }, true, kNoKestmoor, {}},
      {"no file", [] { return std::string("<none>"); }, false, kUnreadable, {}},
      {"shorter than the header", [] { return Both().Bytes().substr(0, 31); }, false, kUnreadable, {}},
      {"a header and no grid", [] { GridFile f; f.count = 0; return f.Bytes(); }, false, kNoStock, {}},
      {"bad magic", [] { GridFile f = Both(); f.magic = "OSIH"; return f.Bytes(); }, false, kUnreadable, {}},
      {"version 2", [] { GridFile f = Both(); f.version = 2; return f.Bytes(); }, false, kUnreadable, {}},
      {"version 0", [] { GridFile f = Both(); f.version = 0; return f.Bytes(); }, false, kUnreadable, {}},
      {"the wanted grid cut short by a byte", [] { return Both().Bytes().substr(0, 32 + 14 + 13); }, true, kNoKestmoor,
       {}},
      {"a grid count past the entries there", [] { GridFile f = Both(); f.count = 5; return f.Bytes(); }, true,
       "signal: kestmoor masts, 3 x 2 cells", kKestmoor},
      {"a 7-character name is not kestmoor",
       [] { GridFile f; f.entries = {{"kestmoo", kKestmoor}}; return f.Bytes(); }, true, kNoKestmoor, {}},
      {"a name is compared over all 8 bytes",
       [] { GridFile f; f.entries = {{"stockXYZ", kKestmoor}, {"stock", kStock}}; return f.Bytes(); }, false,
       "signal: stock masts, 3 x 2 cells", kStock},
      {"a name of any case but its own",
       [] { GridFile f; f.entries = {{"Stock", kKestmoor}}; return f.Bytes(); }, false, kNoStock, {}},
      // The header is checked before anything it sizes is read.
      {"width 0", [] { GridFile f = Both(); f.width = 0; return f.Bytes(); }, false, kUnreadable, {}},
      {"a negative height", [] { GridFile f = Both(); f.height = -2; return f.Bytes(); }, false, kUnreadable, {}},
      {"a negative grid count", [] { GridFile f = Both(); f.count = -3; return f.Bytes(); },
       false, kUnreadable, {}},
      {"a size whose 32-bit product wraps to what the file holds",
       [] {
         // 65537 x 65537 is 131073 modulo 2^32: a 32-bit reader would take these cells for
         // the whole grid and sample far beyond them.
         GridFile f;
         f.width = 65537;
         f.height = 65537;
         // Exactly as many cells as the wrapped product asks for, so a 32-bit size check would
         // pass. The header itself is acceptable, which is why the expected line is kNoStock and
         // not kUnreadable.
         f.entries = {{"stock", std::vector<uint8_t>(131073, 7)}};
         return f.Bytes();
       },
       false, kNoStock, {}},
  };
  OSTRELLE_IN_RESET_PROCESS([&cases] {
    CheckedGame g;
    for (const Case& c : cases) {
      const std::string path = g.dir / "ostrelle-signal.bin";
      std::remove(path.c_str());
      const std::string bytes = c.file();
      if (bytes != "<none>") testsupport::WriteFile(path, bytes);
      // The log grows from row to row; remembering its length lets the comparison below see only
      // the lines of this load.
      const size_t before = g.Lines().size();

      EXPECT_EQ(SignalGrid::Load(path, c.kestmoor), !c.cells.empty()) << c.name;
      const std::vector<std::string> lines = g.Lines();
      EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end()),
                std::vector<std::string>{c.line})
          << c.name;
      const SignalGrid& grid = SignalGrid::Get();
      EXPECT_EQ(grid.loaded, !c.cells.empty()) << c.name;
      EXPECT_EQ(grid.cells, c.cells) << c.name;
      // The header's fields are compared only after a successful load; the test promises nothing
      // about them after a refusal.
      if (grid.loaded) {
        EXPECT_EQ(grid.originX, -100) << c.name;
        EXPECT_EQ(grid.originY, 200) << c.name;
        EXPECT_EQ(grid.cellSize, 50) << c.name;
        EXPECT_EQ(grid.width, 3) << c.name;
        EXPECT_EQ(grid.height, 2) << c.name;
      }
    }
  });
}

TEST(SignalGrid, ACellSizeBelowOneIsReadAsOne) {
  OSTRELLE_IN_RESET_PROCESS([] {
    CheckedGame g;
    GridFile f = Both();
    // Unlike a width of 0 or a negative height, a cell size below one does not refuse the file:
    // the load succeeds and the size becomes 1.
    f.cell = -4;
    testsupport::WriteFile(g.dir / "ostrelle-signal.bin", f.Bytes());
    ASSERT_TRUE(SignalGrid::Load(g.dir / "ostrelle-signal.bin", false));
    EXPECT_EQ(SignalGrid::Get().cellSize, 1);
  });
}

TEST(SignalGrid, SamplesBetweenCellCentresAndFadesOutBeyondTheEdge) {
  // Three columns of 10 units from x 0, two rows from y 100 southwards.
  //   row 0 (y 100..90):  10  50  90
  //   row 1 (y  90..80):  30  70 110
  SignalGrid& grid = SignalGrid::Get();
  // The grid is filled by hand, with no file involved. It is shared by the whole process, so it is
  // cleared before use and again at the end.
  grid = SignalGrid{};
  grid.originX = 0;
  grid.originY = 100;
  grid.cellSize = 10;
  grid.width = 3;
  grid.height = 2;
  // Row by row from the north, each row from west to east: the cell at column c, row r is cells[r
  // * 3 + c].
  grid.cells = {10, 50, 90, 30, 70, 110};
  grid.loaded = true;
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    float x, y, loss;
  };
  // Centres lie at x 5, 15, 25 and y 95, 85, and cells outside the grid count as 255. At (10, 90)
  // four centres weigh the same: (10 + 50 + 30 + 70) / 4 = 40. At x 7.5, a quarter of the way from
  // 5 to 15, it is 0.75 * 10 + 0.25 * 50 = 20. At the south-west corner three of the four
  // neighbours are outside.
  const Case cases[] = {
      {"a cell's centre is that cell alone", 15, 95, 50},
      {"the last cell's centre", 25, 85, 110},
      {"halfway between two centres east-west", 10, 95, 30},
      {"halfway between two centres north-south", 25, 90, 100},
      {"the middle of four centres", 10, 90, 40},
      {"a quarter of the way is weighted three to one", 7.5f, 95, 20},
      {"the east edge is halfway to nothing", 30, 95, (90 + 255) / 2.0f},
      {"half a cell beyond the east edge is nothing", 35, 95, 255},
      {"the north edge is halfway to nothing", 5, 100, (10 + 255) / 2.0f},
      {"the south-west corner", 0, 80, (30 + 3 * 255) / 4.0f},
      {"far off the map", 1e30f, -1e30f, 255},
      {"an infinite point", inf, 95, 255},
      {"a point that is not a number", std::nanf(""), 95, 255},
  };
  // The last three rows hold values no int can represent. Converting them to a cell index is
  // undefined in C++, so Sample has to settle them before any such conversion.
  for (const Case& c : cases) EXPECT_FLOAT_EQ(SignalGrid::Sample(c.x, c.y), c.loss) << c.name;
  grid = SignalGrid{};
}
