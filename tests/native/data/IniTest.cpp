// The private-profile reader and writer natively, on the same files whose answers the
// Windows test checks against the real calls, and the number readers against glibc where
// the two C libraries agree.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>

#include <random>

#include "data/Ini.h"
#include "host/Platform.h"
#include "tests/native/TestSupport.h"
#include "tests/shared/IniCases.h"
#include "tests/shared/IniRoundTrip.h"

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

std::string IniFixture(const TempDir& dir, const std::string& text) {
  const std::string path = dir / "case.ini";
  std::filesystem::remove(path);
  if (text != inicases::kNoFile) WriteFile(path, text);
  return path;
}

TEST(Ini, LookupsGiveWhatTheProfileCallsGive) {
  TempDir dir;
  std::vector<inicases::ReadCase> cases = inicases::kReadCases;
  cases.push_back(inicases::kUtf8MarkCase);
  for (const inicases::ReadCase& c : cases) {
    EXPECT_EQ(Ini::ReadRaw(IniFixture(dir, c.file), c.section, c.key, c.def, 512), c.expected) << c.name;
  }
}

TEST(Ini, AFileReadOnceAnswersAsItWasWhenRead) {
  TempDir dir;
  const std::string path = IniFixture(dir, "[A]\r\nx=1\r\n");
  const Ini::File file = Ini::ReadFile(path);
  ASSERT_TRUE(Ini::WriteString(path, "A", "x", "2"));
  EXPECT_EQ(Ini::ReadString(file, "A", "x", "-"), "1");
  EXPECT_EQ(Ini::ReadString(Ini::ReadFile(path), "A", "x", "-"), "2");
  // A missing file reads as empty: every lookup gives its default.
  const Ini::File missing = Ini::ReadFile(dir / "missing.ini");
  EXPECT_EQ(missing.parsed, nullptr);
  EXPECT_EQ(Ini::ReadString(missing, "A", "x", "-"), "-");
  EXPECT_FALSE(Ini::HasSection(missing, "A"));
}

TEST(Ini, ReadStringTrimsSpacesAndTabsAfterTheQuotesGo) {
  TempDir dir;
  const std::string path = IniFixture(dir, inicases::kTricky);
  EXPECT_EQ(Ini::ReadString(path, "Phone", "Quoted", "-"), "spaced");
  EXPECT_EQ(Ini::ReadString(path, "Phone", "Nothing", " \tdef\t "), "def");
}

TEST(Ini, SectionsAndTheirEntries) {
  TempDir dir;
  for (const inicases::SectionCase& c : inicases::kSectionCases) {
    const std::string path = IniFixture(dir, c.file);
    EXPECT_EQ(Ini::ReadSection(path, c.section), c.pairs) << c.name;
    EXPECT_EQ(Ini::SectionHasEntries(path, c.section), c.hasEntries) << c.name;
    bool cut = true;
    Ini::ReadSection(Ini::ReadFile(path), c.section, &cut);
    EXPECT_FALSE(cut) << c.name;
  }
}

// Whether the 65,536-byte buffer cut the section, and the pairs it holds.
TEST(Ini, ASectionSaysWhenTheBufferCutIt) {
  TempDir dir;
  for (const inicases::CutCase& c : inicases::kCutCases) {
    const Ini::File file = Ini::ReadFile(IniFixture(dir, c.file));
    bool cut = !c.cut;
    EXPECT_EQ(Ini::ReadSection(file, c.section, &cut).size(), c.pairs) << c.name;
    EXPECT_EQ(cut, c.cut) << c.name;
  }
}

TEST(Ini, ALongSectionIsCutWhereTheBufferEnds) {
  TempDir dir;
  const Ini::Pairs pairs = Ini::ReadSection(IniFixture(dir, inicases::LongSection()), "Long");
  // Each line takes 101 bytes with its terminator: 648 fit whole (65,448 bytes); of the 88
  // left, the 649th line's "k648=" takes 5 and its value 81 and a terminator, and the
  // list's own terminator the last byte.
  ASSERT_EQ(pairs.size(), 649u);
  EXPECT_EQ(pairs[647], std::make_pair(std::string("k647"), inicases::Letters(95, false)));
  EXPECT_EQ(pairs[648], std::make_pair(std::string("k648"), inicases::Letters(81, false)));
}

TEST(Ini, SectionNamesAndPresence) {
  TempDir dir;
  for (const inicases::NamesCase& c : inicases::kNamesCases) {
    EXPECT_EQ(Ini::SectionNames(IniFixture(dir, c.file)), c.names) << c.name;
  }
  const std::string path = IniFixture(dir, inicases::kTricky);
  EXPECT_TRUE(Ini::HasSection(path, "comments"));
  EXPECT_FALSE(Ini::HasSection(path, "Nowhere"));
  EXPECT_TRUE(Ini::HasKey(path, "Phone", "bare")) << "a key without a value is there";
  EXPECT_TRUE(Ini::HasKey(path, "Phone", "EMPTY"));
  EXPECT_FALSE(Ini::HasKey(path, "Phone", "Model")) << "only in the second [PHONE]";
  EXPECT_FALSE(Ini::HasKey(path, "Comments", "; only a note"));
}

TEST(Ini, WritesKeepEveryOtherByte) {
  TempDir dir;
  for (const inicases::WriteCase& c : inicases::kWriteCases) {
    const std::string path = IniFixture(dir, c.before);
    ASSERT_TRUE(Ini::WriteString(path, c.section, c.key, c.value)) << c.name;
    EXPECT_EQ(ReadFile(path), c.after) << c.name;
    EXPECT_FALSE(std::filesystem::exists(path + ".new")) << c.name;
  }
}

TEST(Ini, AFailedWriteLeavesTheFileAsItWas) {
  TempDir dir;
  const std::string path = IniFixture(dir, "[A]\r\nx=1\r\n");
  std::filesystem::create_directory(path + ".new");  // the new copy cannot be made
  EXPECT_FALSE(Ini::WriteString(path, "A", "x", "2"));
  EXPECT_EQ(ReadFile(path), "[A]\r\nx=1\r\n");
}

// A character the ANSI code page lacks reads as "?", but a write keeps it in the file, and
// what is written in the code page lands in the file as its UTF-16 character.
TEST(Ini, AUtf16FileKeepsWhatTheCodePageLacks) {
  TempDir dir;
  const std::string path = IniFixture(dir, inicases::Utf16(u"[A]\r\nx=\u263A\r\n"));
  EXPECT_EQ(Ini::ReadString(path, "A", "x", "-"), "?");
  ASSERT_TRUE(Ini::WriteString(path, "A", "y", "\x93q\x94"));
  ASSERT_TRUE(Ini::AppendText(path, "\n[B]\nz=\x80\n"));
  EXPECT_EQ(ReadFile(path), inicases::Utf16(u"[A]\r\nx=\u263A\r\ny=\u201Cq\u201D\r\n\r\n[B]\r\nz=\u20AC\r\n"));
  EXPECT_EQ(Ini::ReadString(path, "A", "y", "-"), "\x93q\x94");
  EXPECT_EQ(Ini::ReadString(path, "B", "z", "-"), "\x80");
}

TEST(Ini, AppendedTextTakesTheFilesLineBreaks) {
  TempDir dir;
  const struct {
    const char* name;
    std::string before, after;
  } cases[] = {
      {"no file", inicases::kNoFile, "\r\n[B]\r\nz=1\r\n"},
      {"CR LF", "[A]\r\nx=1\r\n", "[A]\r\nx=1\r\n\r\n[B]\r\nz=1\r\n"},
      {"LF", "[A]\nx=1\n", "[A]\nx=1\n\n[B]\nz=1\n"},
      {"CR", "[A]\rx=1\r", "[A]\rx=1\r\r[B]\rz=1\r"},
      {"a UTF-8 mark", "\xEF\xBB\xBF[A]\nx=1", "\xEF\xBB\xBF[A]\nx=1\n[B]\nz=1\n"},
      {"big-endian UTF-16", inicases::Utf16Be(u"[A]\rx=1\r"), inicases::Utf16Be(u"[A]\rx=1\r\r[B]\rz=1\r")},
  };
  for (const auto& c : cases) {
    const std::string path = IniFixture(dir, c.before);
    ASSERT_TRUE(Ini::AppendText(path, "\n[B]\nz=1\n")) << c.name;
    EXPECT_EQ(ReadFile(path), c.after) << c.name;
    EXPECT_EQ(Ini::ReadString(path, "B", "z", "-"), "1") << c.name;
  }
}

TEST(Ini, WritesRoundTripOnRandomFiles) {
  TempDir dir;
  std::mt19937 random(20261214);
  const char* sections[] = {"A", "a", "B", "Phone", "New", "Odd]x"};
  const char* keys[] = {"x", "X", "key", "k", "y", "n1"};
  const char* values[] = {"1", "v", "a b", "x=y", "\x92", "", "'q"};
  for (int file = 0; file < 250; ++file) {
    const std::string text = inicases::RandomFile(random);
    const std::string path = IniFixture(dir, text);
    for (int write = 0; write < 3; ++write) {
      const char* section = sections[random() % std::size(sections)];
      const char* key = keys[random() % std::size(keys)];
      const char* value = values[random() % std::size(values)];
      ASSERT_TRUE(inicases::Writable(section, key, value));
      const std::string broke = inicases::CheckWrite(path, section, key, value);
      ASSERT_EQ(broke, "") << "file " << file << ", [" << section << "] " << key << "=" << value << ", before:\n"
                           << testing::PrintToString(text);
    }
  }
}

// Changes made at once to a file read once (a start adding what its settings file lacks)
// give the bytes the writes give one after another, whatever the file: keys replaced, added
// to sections one after another, sections added in the order first asked for, the same key
// twice, text appended after them. The changed file answers as the written one, and nothing
// reaches the disk before Save. A file handed over is changed where it lies (at most a few
// edits); one kept is copied, and still reads as it was.
TEST(Ini, ChangesMadeAtOnceAreTheWritesOneAfterAnother) {
  TempDir dir;
  std::mt19937 random(20261217);
  const char* sections[] = {"A", "a", "B", "Phone", "New", "new", "Odd]x"};
  const char* keys[] = {"x", "X", "key", "k", "y", "n1"};
  const char* values[] = {"1", "v", "a b", "x=y", "\x92", "", "'q"};
  const char* appendices[] = {"", "\n[B]\nz=1\n", "[C]\nw=2\n"};
  const std::string path = dir / "at-once.ini";
  for (int file = 0; file < 300; ++file) {
    const std::string text = inicases::RandomFile(random);
    std::vector<Ini::Setting> settings(random() % 13);
    for (Ini::Setting& setting : settings) {
      setting = {sections[random() % std::size(sections)], keys[random() % std::size(keys)],
                 values[random() % std::size(values)]};
    }
    const std::string appended = appendices[random() % std::size(appendices)];
    const std::string one = IniFixture(dir, text);
    for (const Ini::Setting& setting : settings) {
      ASSERT_TRUE(Ini::WriteString(one, setting.section, setting.key, setting.value));
    }
    if (!appended.empty()) {
      ASSERT_TRUE(Ini::AppendText(one, appended));
    }

    WriteFile(path, text);
    const Ini::File kept = Ini::ReadFile(path);
    const std::vector<std::string> names = Ini::SectionNames(kept);
    const bool handedOver = file % 2 == 0;
    const Ini::File changed =
        handedOver ? Ini::Changed(Ini::ReadFile(path), settings, appended) : Ini::Changed(kept, settings, appended);
    ASSERT_EQ(ReadFile(path), text) << "file " << file << ": nothing is written before Save";
    EXPECT_EQ(Ini::SectionNames(kept), names) << "file " << file << ": a file kept reads as it was";
    ASSERT_TRUE(Ini::Save(changed));
    ASSERT_EQ(ReadFile(path), ReadFile(one)) << "file " << file << ", before:\n" << testing::PrintToString(text);
    EXPECT_EQ(Ini::SectionNames(changed), Ini::SectionNames(path)) << "file " << file;
    for (const Ini::Setting& setting : settings) {
      EXPECT_EQ(Ini::ReadRaw(changed, setting.section, setting.key, "-", 512),
                Ini::ReadRaw(path, setting.section, setting.key, "-", 512))
          << "file " << file << ": [" << setting.section << "] " << setting.key;
    }
  }
}

// A file that is there but cannot be read is not changed, and never written over.
TEST(Ini, AFileThatCannotBeReadIsNotChanged) {
  TempDir dir;
  const std::string folder = dir / "a folder.ini";
  std::filesystem::create_directory(folder);
  const Ini::File read = Ini::ReadFile(folder);
  EXPECT_TRUE(read.unreadable);
  const Ini::File changed = Ini::Changed(read, {{"A", "x", "1"}}, "[B]\n");
  EXPECT_FALSE(changed.parsed);
  EXPECT_FALSE(Ini::Save(changed));
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  EXPECT_FALSE(Ini::WriteString(folder, "A", "x", "1"));

  // A missing file is changed as an empty one.
  const std::string missing = dir / "missing.ini";
  const Ini::File made = Ini::Changed(Ini::ReadFile(missing), {{"A", "x", "1"}});
  EXPECT_FALSE(std::filesystem::exists(missing));
  EXPECT_EQ(Ini::ReadString(made, "A", "x", "-"), "1");
  ASSERT_TRUE(Ini::Save(made));
  EXPECT_EQ(ReadFile(missing), "[A]\r\nx=1\r\n");
}

TEST(Ini, AHeaderWithABlankBeforeItsNulIsAskedForAsTheSectionItNames) {
  // "[B \0]" lists as "B ", but a lookup trims what it is asked: "B " reaches the first [B],
  // which is where the write goes.
  TempDir dir;
  const std::string path = IniFixture(dir, std::string("[B]\n[B \0]\nkey\n", 15));
  EXPECT_EQ(inicases::CheckWrite(path, "B", "x", "v"), "");
  EXPECT_EQ(ReadFile(path), std::string("[B]\nx=v\n[B \0]\nkey\n", 19));
}

TEST(Ini, OnlyWhatReadsBackAsWrittenIsWritable) {
  EXPECT_TRUE(inicases::Writable("A", "k", ""));
  EXPECT_TRUE(inicases::Writable("Odd]x", "k;", "a = \"b\" ; c\x92"));
  TempDir dir;
  EXPECT_EQ(inicases::CheckWrite(dir / "odd.ini", "Odd]x", "k;", "a = \"b\" ; c\x92"), "");
  for (const auto& [section, key, value] : std::vector<std::tuple<std::string, std::string, std::string>>{
           {"", "k", "v"}, {"A", "", "v"}, {" A", "k", "v"}, {"A", "k ", "v"}, {"A", "k", " v"}, {"A", ";k", "v"},
           {"A", "[k", "v"}, {"A", "k=", "v"}, {"A", "k", "\"v\""}, {"A", "k", "a\rb"},
           {"A", "k", std::string("a\0b", 3)}, {"A", "k", std::string(512, 'v')}}) {
    EXPECT_FALSE(inicases::Writable(section, key, value)) << "[" << section << "] " << key << "=" << value;
  }
}

TEST(Ini, IntegersReadAsOnWindows) {
  for (const inicases::IntegerCase& c : inicases::kIntegerCases) {
    const char* end = nullptr;
    EXPECT_EQ(Ini::ToInt32(c.text, c.base, &end), c.signedValue) << c.text << " base " << c.base;
    EXPECT_EQ(end - c.text, c.used) << c.text << " base " << c.base;
    EXPECT_EQ(Ini::ToUnsigned32(c.text, c.base, &end), c.unsignedValue) << c.text << " base " << c.base;
    EXPECT_EQ(end - c.text, c.used) << c.text << " base " << c.base;
  }
}

TEST(Ini, DoublesReadAsStrtodReadsThem) {
  for (const inicases::DoubleCase& c : inicases::kDoubleCases) {
    const char* end = nullptr;
    EXPECT_EQ(Ini::ToDouble(c.text, &end), c.value) << c.text;
    EXPECT_EQ(end - c.text, c.used) << c.text;
  }
  const char* const texts[] = {"0.78",   "1e308", "1e309", "-1e400",    "4.9e-324", "2.5e-324", "inf", "-Infinity",
                               "NAN",    "nan(12)", "0x1.8p1", "0x.8", "-0x10", "0x-1", " \t\n12", "1.5e+2e"};
  for (const char* text : texts) {
    char* expectedEnd = nullptr;
    const double expected = std::strtod(text, &expectedEnd);
    const char* end = nullptr;
    const double value = Ini::ToDouble(text, &end);
    if (std::isnan(expected)) {
      EXPECT_TRUE(std::isnan(value)) << text;
    } else {
      EXPECT_EQ(value, expected) << text;
    }
    EXPECT_EQ(end, expectedEnd) << text;
  }
}

}  // namespace
