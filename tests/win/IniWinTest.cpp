// Our private-profile reader and writer against the real Win32 calls: the same files read
// through both must give the same answers, and the same writes must leave files that read
// back the same. The numbers are held to the C library's strtol and strtoul, whose long is
// 32 bits here as in the game.
#include <gtest/gtest.h>
#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "data/Ini.h"
#include "host/Platform.h"
#include "host/Text.h"
#include "tests/shared/IniCases.h"
#include "tests/shared/IniRoundTrip.h"
#include "tests/win/WinTestSupport.h"

namespace IniWinTests {
namespace {

using wintest::Slurp;

using inicases::kNoFile;

std::string Folder() {
  static const std::string folder = [] {
    const std::string path = Platform::FolderOf(Platform::ExecutablePath()) + "ini-cases\\";
    CreateDirectoryA(path.c_str(), nullptr);
    return path;
  }();
  return folder;
}

// Writes the fixture (or removes the file for kNoFile) and gives its path.
std::string Fixture(const std::string& name, const std::string& text) {
  const std::string path = Folder() + name;
  DeleteFileA(path.c_str());
  if (text != kNoFile) {
    std::ofstream out(path, std::ios::binary);
    out << text;
  }
  return path;
}

std::string RealString(const std::string& path, const char* section, const char* key, const char* def,
                       DWORD size = 512) {
  std::vector<char> buffer(size + 1, '\0');
  const DWORD length = GetPrivateProfileStringA(section, key, def, buffer.data(), size, path.c_str());
  return std::string(buffer.data(), length);
}

// GetPrivateProfileSectionA's strings into a buffer of size bytes, 65,536 as the phone reads.
std::vector<std::string> RealSectionStrings(const std::string& path, const char* section, DWORD size = 65536) {
  std::vector<char> buffer(size, '\0');
  const DWORD length = GetPrivateProfileSectionA(section, buffer.data(), size, path.c_str());
  std::vector<std::string> strings;
  for (DWORD at = 0; at < length && buffer[at];) {
    strings.emplace_back(&buffer[at]);
    at += static_cast<DWORD>(strings.back().size()) + 1;
  }
  return strings;
}

// What the phone's section reader keeps of the real call's strings.
Ini::Pairs RealSection(const std::string& path, const char* section) {
  Ini::Pairs pairs;
  for (const std::string& line : RealSectionStrings(path, section)) {
    if (line.empty() || line[0] == ';') continue;
    const size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string_view view(line);
    pairs.emplace_back(Text::Trim(view.substr(0, equals)), Text::Trim(view.substr(equals + 1)));
  }
  return pairs;
}

std::vector<std::string> RealSectionNames(const std::string& path) {
  std::vector<char> buffer(65536, '\0');
  const DWORD length = GetPrivateProfileSectionNamesA(buffer.data(), 65536, path.c_str());
  std::vector<std::string> names;
  for (DWORD at = 0; at < length && buffer[at];) {
    names.emplace_back(&buffer[at]);
    at += static_cast<DWORD>(names.back().size()) + 1;
  }
  return names;
}

TEST(IniAgainstWindows, Lookups) {
  std::vector<inicases::ReadCase> cases = inicases::kReadCases;
  cases.push_back(inicases::kUtf8MarkCase);  // Wine skips the mark as we do; Windows would not
  for (const inicases::ReadCase& c : cases) {
    const std::string path = Fixture("read.ini", c.file);
    EXPECT_EQ(RealString(path, c.section, c.key, c.def), c.expected) << c.name << " (the real call)";
    EXPECT_EQ(Ini::ReadRaw(path, c.section, c.key, c.def, 512), c.expected) << c.name << " (ours)";
  }
}

TEST(IniAgainstWindows, SmallBuffers) {
  // The radar's reader uses a 64-byte buffer: values are cut to 63 characters.
  const std::string path = Fixture("small.ini", "[A]\r\nx=" + inicases::Letters(100, false) + "\r\nq=\"abc\"\r\n");
  for (DWORD size : {1u, 2u, 4u, 5u, 6u, 64u}) {
    for (const char* key : {"x", "q"}) {
      EXPECT_EQ(Ini::ReadRaw(path, "A", key, "-", size), RealString(path, "A", key, "-", size))
          << "key " << key << ", buffer " << size;
    }
  }
}

TEST(IniAgainstWindows, Sections) {
  for (const inicases::SectionCase& c : inicases::kSectionCases) {
    const std::string path = Fixture("section.ini", c.file);
    EXPECT_EQ(RealSection(path, c.section), c.pairs) << c.name << " (the real call)";
    EXPECT_EQ(Ini::ReadSection(path, c.section), c.pairs) << c.name << " (ours)";
    // The default file's test for an empty section: the real call's first 8 bytes.
    char eight[8] = {};
    const bool realEntries = GetPrivateProfileSectionA(c.section, eight, 8, path.c_str()) != 0;
    EXPECT_EQ(realEntries, c.hasEntries) << c.name << " (the real call)";
    EXPECT_EQ(Ini::SectionHasEntries(path, c.section), c.hasEntries) << c.name << " (ours)";
  }
}

// A section is cut where the real call's 65,536-byte buffer ends, and it was cut when a
// buffer large enough for all of it gives more.
TEST(IniAgainstWindows, SectionsAgainstTheBuffersEnd) {
  for (const inicases::CutCase& c : inicases::kCutCases) {
    const std::string path = Fixture("long.ini", c.file);
    const Ini::Pairs real = RealSection(path, c.section);
    EXPECT_EQ(real.size(), c.pairs) << c.name << " (the real call)";
    const bool realCut = RealSectionStrings(path, c.section) != RealSectionStrings(path, c.section, 1u << 20);
    EXPECT_EQ(realCut, c.cut) << c.name << " (the real call)";
    EXPECT_EQ(Ini::ReadSection(path, c.section), real) << c.name << " (ours)";
    bool cut = !c.cut;
    EXPECT_EQ(Ini::ReadSection(Ini::ReadFile(path), c.section, &cut), real) << c.name << " (ours)";
    EXPECT_EQ(cut, c.cut) << c.name << " (ours)";
  }
}

TEST(IniAgainstWindows, SectionNames) {
  for (const inicases::NamesCase& c : inicases::kNamesCases) {
    const std::string path = Fixture("names.ini", c.file);
    EXPECT_EQ(RealSectionNames(path), c.names) << c.name << " (the real call)";
    EXPECT_EQ(Ini::SectionNames(path), c.names) << c.name << " (ours)";
  }
}

TEST(IniAgainstWindows, Writes) {
  for (const inicases::WriteCase& c : inicases::kWriteCases) {
    const std::string ours = Fixture("ours.ini", c.before);
    const std::string real = Fixture("real.ini", c.before);
    ASSERT_TRUE(Ini::WriteString(ours, c.section, c.key, c.value)) << c.name;
    ASSERT_TRUE(WritePrivateProfileStringA(c.section, c.key, c.value, real.c_str())) << c.name;
    EXPECT_EQ(Slurp(ours), c.after) << c.name << " (ours)";
    if (!c.wineRewrites) {
      EXPECT_EQ(Slurp(real), c.after) << c.name << " (the real call)";
    }
    // Either way both files read the same through the real calls, and ours reads the same
    // through our reader as through them.
    const std::vector<std::string> names = RealSectionNames(real);
    EXPECT_EQ(RealSectionNames(ours), names) << c.name;
    EXPECT_EQ(Ini::SectionNames(ours), names) << c.name;
    for (const std::string& name : names) {
      EXPECT_EQ(RealSectionStrings(ours, name.c_str()), RealSectionStrings(real, name.c_str()))
          << c.name << ", section " << name;
      EXPECT_EQ(Ini::ReadSection(ours, name), RealSection(ours, name.c_str())) << c.name << ", section " << name;
    }
  }
}

// What the default file appends keeps the file's encoding and line breaks: the real calls
// read the old sections and the new one alike.
TEST(IniAgainstWindows, AppendedSections) {
  const std::string files[] = {
      "[A]\r\nx=1\r\n", "[A]\rx=1\r", "[A]\nx=1", inicases::Utf16(u"[A]\r\nx=\u263A\r\n"),
      inicases::Utf16Be(u"[A]\rx=1\r"),
  };
  for (const std::string& before : files) {
    const std::string path = Fixture("append.ini", before);
    ASSERT_TRUE(Ini::AppendText(path, "\n[B]\n; a note\ny=\x92\n"));
    EXPECT_EQ(RealSectionNames(path), (std::vector<std::string>{"A", "B"})) << before;
    EXPECT_EQ(RealString(path, "A", "x", "-"), Ini::ReadRaw(path, "A", "x", "-", 512)) << before;
    EXPECT_EQ(RealString(path, "B", "y", "-"), "\x92") << before;
  }
}

// Random files of every kind (but with a UTF-8 mark, which Windows does not know) read alike
// through our reader and the real calls, before and after a write of ours.
TEST(IniAgainstWindows, RandomFilesReadAlike) {
  std::mt19937 random(52);
  const char* sections[] = {"A", "B", "Phone", "New"};
  const char* keys[] = {"x", "X", "y", "key", "k", "n1", "z", ""};
  for (int file = 0; file < 60; ++file) {
    const std::string text = inicases::RandomFile(random);
    if (text.starts_with("\xEF\xBB\xBF")) continue;
    const std::string path = Fixture("random.ini", text);
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE("file " + std::to_string(file) + (round ? ", after a write" : "") + ": " +
                   testing::PrintToString(Slurp(path)));
      const std::vector<std::string> names = RealSectionNames(path);
      EXPECT_EQ(Ini::SectionNames(path), names);
      for (const char* section : sections) {
        EXPECT_EQ(Ini::ReadSection(path, section), RealSection(path, section)) << section;
        for (const char* key : keys) {
          EXPECT_EQ(Ini::ReadRaw(path, section, key, "-", 512), RealString(path, section, key, "-"))
              << "[" << section << "] " << key;
        }
      }
      const char* section = sections[random() % std::size(sections)];
      ASSERT_TRUE(Ini::WriteString(path, section, keys[random() % (std::size(keys) - 1)], "v"));
    }
  }
}

TEST(IniAgainstWindows, IntegersAsWindowsReadsThem) {
  static_assert(sizeof(long) == 4, "the Windows long");
  for (const inicases::IntegerCase& c : inicases::kIntegerCases) {
    char* realEnd = nullptr;
    const long real = std::strtol(c.text, &realEnd, c.base);
    const char* end = nullptr;
    EXPECT_EQ(Ini::ToInt32(c.text, c.base, &end), real) << c.text << " base " << c.base;
    EXPECT_EQ(end, realEnd) << c.text << " base " << c.base;
    EXPECT_EQ(real, c.signedValue) << c.text << " base " << c.base;
    EXPECT_EQ(realEnd - c.text, c.used) << c.text << " base " << c.base;

    const unsigned long realUnsigned = std::strtoul(c.text, &realEnd, c.base);
    EXPECT_EQ(Ini::ToUnsigned32(c.text, c.base, &end), realUnsigned) << c.text << " base " << c.base;
    EXPECT_EQ(end, realEnd) << c.text << " base " << c.base;
    EXPECT_EQ(realUnsigned, c.unsignedValue) << c.text << " base " << c.base;
  }
}

TEST(IniAgainstWindows, DoublesGiveTheSameValuesAsNatively) {
  for (const inicases::DoubleCase& c : inicases::kDoubleCases) {
    const char* end = nullptr;
    EXPECT_EQ(Ini::ToDouble(c.text, &end), c.value) << c.text;
    EXPECT_EQ(end - c.text, c.used) << c.text;
  }
}

}  // namespace
}  // namespace IniWinTests
