// The asset packer: the pack it writes, byte for byte, from a manifest and a folder of
// assets, and the manifests it refuses.
#include <filesystem>

#include "tests/native/PackFixture.h"
#include "tests/native/TestSupport.h"
#include "tools/pack/Packer.h"

using testsupport::OpakBytes;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace fs = std::filesystem;

namespace {

// ReadFile hands back a string; copying it through its iterators keeps its full length, so zero
// bytes in a pack don't cut the comparison short.
std::vector<uint8_t> FileBytes(const std::string& path) {
  const std::string text = ReadFile(path);
  return std::vector<uint8_t>(text.begin(), text.end());
}

TEST(Packer, PacksTheManifestsEntriesInItsOrderAndListsTheMissingOnes) {
  TempDir dir;
  // Only ringtones is made: the manifest's Pop.wav lacks its folder as well as its file, and must
  // still count as missing rather than as an error.
  fs::create_directories(dir / "assets/ostrelle-phone-tones/ringtones");
  WriteFile(dir / "assets/ostrelle-web.dat", "OWEB pages");
  WriteFile(dir / "assets/ostrelle-phone-tones/ringtones/Grove Beat.wav", "RIFF....WAVE");
  WriteFile(dir / "assets/ostrelle-signal.bin", "");
  // Present in the folder but not listed, so it would show up in the bytes below if the packer
  // walked the folder instead of the manifest.
  WriteFile(dir / "assets/not-in-the-manifest.bin", "ignored");
  // CR LF lines, comments, blank lines and trailing blanks are all the editor's business.
  WriteFile(dir / "pack.manifest",
            "# the pack\r\n"
            "ostrelle-phone.txd\r\n"
            "ostrelle-web.dat  \r\n"
            "\r\n"
            "ostrelle-phone-tones\\ringtones\\Grove Beat.wav\r\n"
            "ostrelle-signal.bin\r\n"
            "ostrelle-phone-tones\\texttones\\Pop.wav\r\n");

  std::vector<std::string> names;
  std::string error;
  // ReadManifest isn't told where the assets are, so names keeps all five entries; WritePack is
  // what splits them into three packed and two missing.
  ASSERT_TRUE(Packer::ReadManifest(dir / "pack.manifest", names, error)) << error;
  Packer::Outcome outcome;
  ASSERT_TRUE(Packer::WritePack(names, dir / "assets", dir / "out.opak", outcome, error)) << error;

  // Names keep the manifest's backslashes although the files were written with forward slashes,
  // and the empty file still gets an entry, with no bytes.
  const std::vector<uint8_t> expected = OpakBytes({
      {"ostrelle-web.dat", "OWEB pages"},
      {"ostrelle-phone-tones\\ringtones\\Grove Beat.wav", "RIFF....WAVE"},
      {"ostrelle-signal.bin", ""},
  });
  EXPECT_EQ(FileBytes(dir / "out.opak"), expected);
  EXPECT_EQ(outcome.bytes, expected.size());
  EXPECT_EQ(outcome.missing,
            (std::vector<std::string>{"ostrelle-phone.txd", "ostrelle-phone-tones\\texttones\\Pop.wav"}));
  EXPECT_EQ(outcome.packed.size(), 3u);
  // A finished write leaves no .part file beside the pack.
  EXPECT_FALSE(fs::exists(dir / "out.opak.part"));
}

TEST(Packer, NothingMadeYetIsAnEmptyPack) {
  TempDir dir;
  fs::create_directories(dir / "assets");
  Packer::Outcome outcome;
  std::string error;
  // A missing asset is reported in the outcome, not through the return value: the call succeeds
  // even when no entry has a file.
  ASSERT_TRUE(Packer::WritePack({"ostrelle-phone.txd"}, dir / "assets", dir / "out.opak", outcome, error)) << error;
  EXPECT_EQ(FileBytes(dir / "out.opak"), OpakBytes({}));
  EXPECT_EQ(outcome.missing, std::vector<std::string>{"ostrelle-phone.txd"});
}

TEST(Packer, RefusesNamesThePackCannotHold) {
  struct Case {
    const char* name;
    std::string manifest;
  };
  // The climb further in goes down one folder and up two, so it ends above the assets although it
  // doesn't begin with dots. The long name has 65536 characters, one more than the 65535 a 16-bit
  // length can say.
  const Case cases[] = {
      {"forward slashes", "ostrelle-phone-tones/ringtones/Harp.wav\n"},
      {"a climb out of the folder", "..\\ostrelle-web.dat\n"},
      {"a climb further in", "ostrelle-phone-tones\\..\\..\\x.wav\n"},
      {"a rooted path", "\\ostrelle-web.dat\n"},
      {"a drive", "C:\\ostrelle-web.dat\n"},
      {"the same file twice, as Windows sees names", "ostrelle-web.dat\nOstrelle-Web.dat\n"},
      {"a name too long for its 16-bit length", std::string(65536, 'n') + '\n'},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteFile(dir / "pack.manifest", c.manifest);
    std::vector<std::string> names;
    std::string error;
    EXPECT_FALSE(Packer::ReadManifest(dir / "pack.manifest", names, error)) << c.name;
    // The message is cut to 200 characters in case it quotes the 65536-character name.
    EXPECT_NE(error.find("pack.manifest:"), std::string::npos) << c.name << ": " << error.substr(0, 200);
  }
}

TEST(Packer, TheProductsManifestNamesTheWholePack) {
  std::vector<std::string> names;
  std::string error;
  ASSERT_TRUE(Packer::ReadManifest(OSTRELLE_SOURCE_DIR "/resources/pack.manifest", names, error)) << error;
  // Has to change together with the manifest whenever an entry is added or removed.
  EXPECT_EQ(names.size(), 27u);
}

}  // namespace
