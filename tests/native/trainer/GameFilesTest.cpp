// Where the catalogues look for the game's files, and how they read text lines.
#include <cstdio>
#include <string>
#include <vector>

#include "sim/SimGame.h"
#include "tests/native/TestSupport.h"
#include "trainer/catalogues/GameFiles.h"

using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

TEST(GameFiles, TheGameFolderIsTheExecutablesFolder) {
  TempDir dir;
  sim::SimGame game({sim::Build::Compact, dir.Path(), {}});
  EXPECT_EQ(GameFiles::Folder(), dir.Path());
  // Path joins the two texts as they are, so the folder has to end in its own separator.
  EXPECT_EQ(GameFiles::Path("data\\peds.ide"), dir.Path() + "data\\peds.ide");
}

TEST(GameFiles, AnExecutableWithoutAFolderMeansTheCurrentOne) {
  sim::SimGame game;  // its executable is plain "gta_sa.exe"
  EXPECT_EQ(GameFiles::Folder(), "");
  EXPECT_EQ(GameFiles::Path("data\\carcols.dat"), "data\\carcols.dat");
}

TEST(GameFiles, ReadsEveryLineWhateverItsLength) {
  TempDir dir;
  const std::string longLine(2000, 'x');
  // Four shapes of line: one ending in a carriage return and line feed, an empty one, one of 2000
  // characters, and a last one that ends with the file.
  WriteFile(dir / "lines.txt", "first\r\n\n" + longLine + "\nlast without an end");
  FILE* file = std::fopen((dir / "lines.txt").c_str(), "r");
  ASSERT_NE(file, nullptr);
  std::vector<std::string> lines;
  std::string line;
  while (GameFiles::ReadLine(file, line)) lines.push_back(line);
  std::fclose(file);
  // Only the line feed is taken off, so the carriage return stays in "first\r", and an empty line
  // does not end the loop.
  EXPECT_EQ(lines, (std::vector<std::string>{"first\r", "", longLine, "last without an end"}));
}

}  // namespace
