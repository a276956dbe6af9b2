// The tone player against the simulated game: game sounds and mission audio through the
// game's script interpreter, frame by frame, and .wav files through PlaySound, with the
// reader held to hostile files.
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "data/TonePlayer.h"
#include "host/CooperativeCallHook.h"
#include "host/Log.h"
#include "sim/SimGame.h"
#include "tests/native/GameFixtures.h"
#include "tests/native/ProcessState.h"
#include "tests/native/TestSupport.h"

using testsupport::LogMessages;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

using ToneTexts = std::vector<std::string>;

// A game that passed the executable check, with the log open and TonePlayer::Tick run from
// the frame hook, as the phone's frame update runs it. Lines() leaves out the check's line.
struct SoundGame : testsupport::CheckedGame {
  SoundGame() {
    // EXPECT rather than ASSERT, since googletest's fatal assertions cannot be used in a
    // constructor. If the hook is not in, no Tick runs and the later frame checks find no calls.
    EXPECT_TRUE(Host::InstallFrameHook(nullptr, TonePlayer::Tick));
    setupLines = 2;  // the check's and the frame hook's
    TonePlayer::SetGameFolder(dir.Path());
  }
  // The commands the interpreter ran in the next frame.
  ToneTexts Frame() {
    // The script's record grows over the whole test, so the frame's own commands are the tail past
    // the count taken before it ran. This relies on Texts() holding one entry per call, in the
    // same order as Calls().
    const size_t before = game.Script().Calls().size();
    game.RunFrame();
    const ToneTexts all = game.Script().Texts();
    return ToneTexts(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
  }
};

// [SECTION] .wav files written byte by byte

void AppendLe(std::string& out, uint32_t value, int bytes) {
  // Lowest byte first, as RIFF stores numbers: 22050 is 0x5622 and goes out in four bytes as 22 56
  // 00 00. bytes must be at most 4, as a larger count would shift a 32-bit value by its full
  // width.
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
}

// Writes sizeField as given, whatever the body's length, and adds no padding, so a test can make a
// chunk claim more than it holds. id needs four characters, which is why "fmt " carries its space.
std::string Chunk(const char* id, const std::string& body, uint32_t sizeField) {
  std::string out(id, 4);
  AppendLe(out, sizeField, 4);
  return out + body;
}

// The honest form. RIFF chunks start at even offsets, so an odd body gets a pad byte that its size
// field does not count: 3 bytes of samples make a chunk of 8 + 3 + 1 = 12 bytes with size 3.
std::string Chunk(const char* id, const std::string& body) {
  std::string out = Chunk(id, body, static_cast<uint32_t>(body.size()));
  if (body.size() % 2) out.push_back('\0');
  return out;
}

// A 16-byte format body: tag, channels, sample rate, bytes per second, bytes per sample frame,
// bits. For 16-bit mono that gives 22050 * 1 * 16 / 8 = 44100 bytes per second and 2 bytes per
// frame.
std::string FmtChunk(uint16_t tag, uint16_t bits, uint16_t channels = 1) {
  std::string fmt;
  AppendLe(fmt, tag, 2);
  AppendLe(fmt, channels, 2);
  AppendLe(fmt, 22050, 4);
  AppendLe(fmt, 22050u * channels * bits / 8, 4);
  AppendLe(fmt, channels * bits / 8, 2);
  AppendLe(fmt, bits, 2);
  return fmt;
}

// Two's complement, low byte first: -2 becomes 0xFFFE and is written FE FF.
std::string Samples16(const std::vector<int16_t>& samples) {
  std::string out;
  for (const int16_t s : samples) AppendLe(out, static_cast<uint16_t>(s), 2);
  return out;
}

// The RIFF size counts "WAVE" and the chunks but not the 8 bytes of "RIFF" and the size itself, so
// it is the file's length less 8.
std::string Riff(const std::string& chunks) {
  std::string out = "RIFF";
  AppendLe(out, static_cast<uint32_t>(4 + chunks.size()), 4);
  return out + "WAVE" + chunks;
}

// Picked for the scaling: matching positive and negative values, small ones that show the
// rounding, both ends of the 16-bit range, and zero.
const std::vector<int16_t> kSamples = {1000, -1000, 2, -2, 32767, -32768, 7, 0};

// The sound data of such a file starts at byte 44: 12 for the RIFF header, 24 for the format chunk
// and 8 for the data chunk's header. The checks that read offsets 40 and 44 depend on this layout.
std::string Wave16(const std::vector<int16_t>& samples = kSamples) {
  return Riff(Chunk("fmt ", FmtChunk(1, 16)) + Chunk("data", Samples16(samples)));
}

// at is in bytes and count in samples. Nothing here checks the bounds, so the image must hold at +
// count * 2 bytes.
std::vector<int16_t> DataOf(const std::vector<uint8_t>& image, size_t at, size_t count) {
  std::vector<int16_t> out(count);
  std::memcpy(out.data(), image.data() + at, count * 2);
  return out;
}

// [SECTION] Game sounds and mission audio

TEST(TonePlayer, NumbersFrom1000To1999AreOneOffSoundsAtThePlayer) {
  OSTRELLE_IN_RESET_PROCESS([] {
    SoundGame g;
    g.game.World().SetPlayerPosition(2495.0f, -1687.0f, 13.5f);
    // Asking for a loop changes nothing for a sound in this range: the command is run once and no
    // state is kept that could repeat it.
    TonePlayer::Play("1054", true);
    TonePlayer::Play("999", false);   // nothing: below the game's sounds
    // The text is judged by its value, not its length: four digits that read as 999 are still
    // below 1000.
    TonePlayer::Play("0999", false);  // the same number
    g.game.World().SeatPlayer(g.game.World().SpawnVehicle(596, 100.0f, 200.0f, 10.0f));
    TonePlayer::Play("1999", false);  // where the player is: in the car
    EXPECT_EQ(g.game.Script().Texts(), (ToneTexts{"018C(2495, -1687, 13.5, 1054)", "018C(100, 200, 10, 1999)"}));
    EXPECT_EQ(TonePlayer::MissionState(), TonePlayer::MissionAudio::Idle) << "not tracked";
    TonePlayer::Stop();
    EXPECT_EQ(g.game.Script().Calls().size(), 2u) << "Stop has nothing to end";
    EXPECT_TRUE(g.Lines().empty());
    EXPECT_TRUE(g.game.Faults().empty());
  });
}

TEST(TonePlayer, MissionAudioLoadsIntoSlot4PlaysAndWithLoopLoadsAgainEachTimeItEnds) {
  OSTRELLE_IN_RESET_PROCESS([] {
    SoundGame g;
    // The track loads on the game's third look and plays for two frames.
    int loadLooks = 0, finishLooks = 0;
    // Commands are answered by decimal number but shown in hex: 976 is 03D0, the look at whether
    // the track has loaded, and 978 is 03D2, the look at whether it has finished. The counters run
    // on across the reload, so looks 4 and 5 fail and look 6 succeeds, which makes the second load
    // take three frames too.
    g.game.Script().Answer(976, [&](const sim::ScriptCall&) { return sim::ScriptReply().Condition(++loadLooks % 3 == 0); });
    g.game.Script().Answer(978,
                           [&](const sim::ScriptCall&) { return sim::ScriptReply().Condition(++finishLooks % 2 == 0); });
    TonePlayer::Play("20600", true);
    // The load is asked for inside Play itself, before any frame has run; the frames after it only
    // look.
    EXPECT_EQ(g.game.Script().Texts(), ToneTexts{"03CF(4, 20600)"});
    EXPECT_EQ(TonePlayer::MissionState(), TonePlayer::MissionAudio::Loading);

    EXPECT_EQ(g.Frame(), ToneTexts{"03D0(4)"});
    EXPECT_EQ(g.Frame(), ToneTexts{"03D0(4)"});
    // The look that finds the track loaded starts it in the same frame, while the first look at
    // its end waits for the next frame.
    EXPECT_EQ(g.Frame(), (ToneTexts{"03D0(4)", "03D1(4)"}));
    EXPECT_EQ(TonePlayer::MissionState(), TonePlayer::MissionAudio::Playing);
    EXPECT_EQ(g.Frame(), ToneTexts{"03D2(4)"});
    // A loop asks for the load again in the frame that sees the end, with no 040D to clear the
    // slot in between.
    EXPECT_EQ(g.Frame(), (ToneTexts{"03D2(4)", "03CF(4, 20600)"})) << "finished: loaded again";
    EXPECT_EQ(TonePlayer::MissionState(), TonePlayer::MissionAudio::Loading);
    EXPECT_EQ(g.Frame(), ToneTexts{"03D0(4)"});
    EXPECT_EQ(g.Frame(), ToneTexts{"03D0(4)"});
    EXPECT_EQ(g.Frame(), (ToneTexts{"03D0(4)", "03D1(4)"})) << "and played again";

    TonePlayer::Stop();
    // Stop runs its command at once, outside a frame, so Frame() would not show it and the last
    // call is read instead.
    EXPECT_EQ(g.game.Script().Last()->Text(), "040D(4)");
    EXPECT_EQ(g.Frame(), ToneTexts{}) << "idle: nothing more asked of the game";
    EXPECT_TRUE(g.game.Faults().empty());
  });
}

TEST(TonePlayer, MissionAudioWithoutLoopClearsTheSlotWhenItEnds) {
  OSTRELLE_IN_RESET_PROCESS([] {
    SoundGame g;
    // With both looks answered yes at once, the whole life of a tone fits in two frames: loaded
    // and started in the first, ended and cleared in the second.
    g.game.Script().Answer(976, sim::ScriptReply().Condition(true));
    g.game.Script().Answer(978, sim::ScriptReply().Condition(true));
    TonePlayer::Play("3600", false);
    EXPECT_EQ(g.Frame(), (ToneTexts{"03D0(4)", "03D1(4)"}));
    EXPECT_EQ(g.Frame(), (ToneTexts{"03D2(4)", "040D(4)"}));
    EXPECT_EQ(TonePlayer::MissionState(), TonePlayer::MissionAudio::Idle);
    EXPECT_EQ(g.Frame(), ToneTexts{});
  });
}

TEST(TonePlayer, ATrackThatDoesNotLoadWithin5000MsIsGivenUp) {
  OSTRELLE_IN_RESET_PROCESS([] {
    SoundGame g;
    g.game.Script().Answer(976, sim::ScriptReply().Condition(false));
    // At 1000 ms a frame the first five looks come at 1000 to 5000 ms, all within the limit. The
    // sixth, at 6000 ms, still looks once and then clears the slot.
    g.game.SetFrameTime(1000);
    TonePlayer::Play("20600", true);
    for (int second = 1; second <= 5; ++second) EXPECT_EQ(g.Frame(), ToneTexts{"03D0(4)"}) << second << " s";
    EXPECT_TRUE(g.Lines().empty()) << "5000 ms is not more than 5000 ms";
    EXPECT_EQ(g.Frame(), (ToneTexts{"03D0(4)", "040D(4)"}));
    EXPECT_EQ(g.Lines(), ToneTexts{"sound: 20600 did not load"});
    EXPECT_EQ(TonePlayer::MissionState(), TonePlayer::MissionAudio::Idle);
    EXPECT_EQ(g.Frame(), ToneTexts{}) << "and no looping after a give-up";
  });
}

TEST(TonePlayer, ANewToneStopsTheOldOne) {
  OSTRELLE_IN_RESET_PROCESS([] {
    SoundGame g;
    TonePlayer::Play("20600", true);
    // The old tone's 040D must come before the new tone's command, and it is needed even though a
    // one-off sound does not use the slot.
    TonePlayer::Play("1054", false);
    EXPECT_EQ(g.game.Script().Texts(), (ToneTexts{"03CF(4, 20600)", "040D(4)", "018C(2495, -1687, 13.5, 1054)"}));
    // An empty text or no volume: only the stop.
    TonePlayer::Play("20600", false);
    // This accounts for the second 040D below. By the time the volume is zero nothing is left to
    // stop, so the last two Play calls add no command at all.
    TonePlayer::Play("", false);
    TonePlayer::SetVolume(0.0f);
    TonePlayer::Play("20600", false);
    TonePlayer::Play("1054", false);
    EXPECT_EQ(g.game.Script().Texts(), (ToneTexts{"03CF(4, 20600)", "040D(4)", "018C(2495, -1687, 13.5, 1054)",
                                              "03CF(4, 20600)", "040D(4)"}));
  });
}

TEST(TonePlayer, NumbersThatDoNotFitTheGamesArgumentAreSilenceWithALogLine) {
  OSTRELLE_IN_RESET_PROCESS([] {
    SoundGame g;
    TonePlayer::Play("2147483647", false);  // the largest the game takes
    // Ends the accepted tone first, so that its 040D is accounted for and anything the refused
    // numbers ran would show up as an extra command.
    TonePlayer::Stop();
    TonePlayer::Play("2147483648", false);
    // At 26 digits this overflows 64 bits as well, so the overflow has to be noticed while the
    // digits are read; a range check on a wrapped result could miss it.
    TonePlayer::Play("99999999999999999999999999", false);
    EXPECT_EQ(g.game.Script().Texts(), (ToneTexts{"03CF(4, 2147483647)", "040D(4)"}));
    EXPECT_EQ(g.Lines(), (ToneTexts{"sound: 2147483648 is too large for a game sound number - nothing plays",
                                "sound: 99999999999999999999999999 is too large for a game sound number - nothing "
                                "plays"}));
  });
}

// [SECTION] .wav files

TEST(TonePlayer, AWaveInTheGameFolderPlaysScaledToTheVolumeSquared) {
  OSTRELLE_IN_RESET_PROCESS([] {
    SoundGame g;
    std::filesystem::create_directories(g.dir / "ringtones");
    WriteFile(g.dir / "ringtones/mine.wav", Wave16());
    // Half volume squared is a factor of 0.25. Results round to the nearest, halves away from
    // zero: 2 becomes 0.5 and then 1, -2 becomes -1, 7 becomes 1.75 and then 2, and 32767 becomes
    // 8191.75 and then 8192.
    TonePlayer::SetVolume(0.5f);
    TonePlayer::Play("ringtones\\mine.wav", true);
    const std::optional<sim::WaveImagePlay> playing = g.game.Audio().NowPlaying();
    ASSERT_TRUE(playing);
    EXPECT_TRUE(playing->loop);
    // Fatal, because the comparisons after it read the image at fixed offsets and would run past a
    // shorter one.
    ASSERT_EQ(playing->image.size(), Wave16().size());
    EXPECT_EQ(std::memcmp(playing->image.data(), Wave16().data(), 44), 0) << "the header as it was";
    EXPECT_EQ(DataOf(playing->image, 44, kSamples.size()),
              (std::vector<int16_t>{250, -250, 1, -1, 8192, -8192, 2, 0}));
    EXPECT_TRUE(g.game.Script().Calls().empty());

    TonePlayer::Stop();
    EXPECT_FALSE(g.game.Audio().NowPlaying());
    EXPECT_TRUE(g.Lines().empty());
  });
}

TEST(TonePlayer, AnEightBitWaveAndAFullPathPlayAsTheyAre) {
  OSTRELLE_IN_RESET_PROCESS([] {
    SoundGame g;
    // A text with a colon is a path of its own, not one in the game folder.
    TempDir elsewhere;
    // A folder really named "d:" puts a colon in the full path, which a Linux file system allows,
    // so the file can be opened by the very text given to Play.
    std::filesystem::create_directories(elsewhere / "d:");
    // Three samples make an odd data chunk, so the image compared below also includes the pad
    // byte. The volume is set to half to show that 8-bit samples are left alone by the scaling
    // that 16-bit ones get.
    const std::string eightBit = Riff(Chunk("fmt ", FmtChunk(1, 8)) + Chunk("data", std::string("\x10\x80\xF0", 3)));
    WriteFile(elsewhere / "d:/old.wav", eightBit);
    TonePlayer::SetVolume(0.5f);
    TonePlayer::Play(elsewhere / "d:/old.wav", false);
    const std::optional<sim::WaveImagePlay> playing = g.game.Audio().NowPlaying();
    ASSERT_TRUE(playing);
    EXPECT_FALSE(playing->loop);
    EXPECT_EQ(std::string(playing->image.begin(), playing->image.end()), eightBit) << "unscaled";
  });
}

TEST(TonePlayer, WhatCannotBePlayedIsOneLogLineAndSilence) {
  OSTRELLE_IN_RESET_PROCESS([] {
    SoundGame g;
    const std::string fmt16 = Chunk("fmt ", FmtChunk(1, 16));
    const std::string data = Chunk("data", Samples16(kSamples));
    struct Case {
      const char* name;
      std::string bytes;  // empty: no such file
      std::string line;   // after "sound: <path>"
    };
    // The "empty" row writes one byte, as an empty string here means no file. In the wrapping row
    // the size 0xFFFFFFF7 is odd, so padding makes it 0xFFFFFFF8, and the 8 bytes of header bring
    // it to 2^32, which is 0 in 32 bits: a walk adding that way would stay on the chunk for ever.
    const Case cases[] = {
        {"missing", "", "could not read"},
        {"empty", std::string("\0", 0) + "x", "is not a PCM wave file (too short) - nothing plays"},
        {"a text file", std::string(64, 'a'), "is not a PCM wave file (no RIFF WAVE header) - nothing plays"},
        {"no format", Riff(data + data), "is not a PCM wave file (no format chunk) - nothing plays"},
        {"float samples", Riff(Chunk("fmt ", FmtChunk(3, 32)) + data),
         "is not a PCM wave file (format 3, not PCM) - nothing plays"},
        {"a format cut short", Riff(data + Chunk("fmt ", FmtChunk(1, 16), 40)),
         "is not a PCM wave file (format chunk cut short) - nothing plays"},
        {"data before the format", Riff(data + fmt16 + Chunk("LIST", "info")),
         "is not a PCM wave file (no sound data after its format) - nothing plays"},
        // A chunk whose size, added in 32 bits, would bring the walk back to where it is.
        {"a chunk that wraps round", Riff(fmt16 + Chunk("junk", "", 0xFFFFFFF7u) + data),
         "is not a PCM wave file (no sound data after its format) - nothing plays"},
    };
    int i = 0;
    for (const Case& c : cases) {
      // A name of its own for each row, so no row can read a file left by another.
      const std::string name = "tone" + std::to_string(i++) + ".wav";
      if (!c.bytes.empty()) WriteFile(g.dir / name, c.bytes);
      TonePlayer::Play(name, true);
      const std::string path = g.dir.Path() + name;
      // The path comes last in the line for an unreadable file and first in the lines that say
      // what is wrong with the contents.
      EXPECT_EQ(g.Lines().back(), "sound: " + (c.line == "could not read" ? "could not read " + path : path + " " + c.line))
          << c.name;
      EXPECT_FALSE(g.game.Audio().NowPlaying()) << c.name;
    }
    // Exactly one line per row, which also shows that the stop at the start of each Play logs
    // nothing. It has to be checked before the refused play below adds a line.
    EXPECT_EQ(g.Lines().size(), std::size(cases));
    EXPECT_TRUE(g.game.Audio().WaveImagePlays().empty());

    WriteFile(g.dir / "good.wav", Wave16());
    g.game.Audio().RefusePlaySound(true);
    TonePlayer::Play("good.wav", false);
    EXPECT_EQ(g.Lines().back(), "sound: could not play " + g.dir.Path() + "good.wav");
    EXPECT_TRUE(g.game.Faults().empty());
  });
}

TEST(TonePlayer, ADataChunkLongerThanTheFileIsCutToIt) {
  OSTRELLE_IN_RESET_PROCESS([] {
    SoundGame g;
    // Claims a megabyte of samples and holds four; the RIFF size claims more still.
    std::string bytes = Riff(Chunk("fmt ", FmtChunk(1, 16)) + Chunk("data", Samples16({400, -400, 800, 3}), 1 << 20));
    bytes.replace(4, 4, std::string("\xF0\xFF\xFF\x7F", 4));
    WriteFile(g.dir / "long.wav", bytes);
    TonePlayer::SetVolume(0.5f);
    TonePlayer::Play("long.wav", false);
    const std::optional<sim::WaveImagePlay> playing = g.game.Audio().NowPlaying();
    ASSERT_TRUE(playing) << (g.Lines().empty() ? "" : g.Lines().back());
    uint32_t riffSize = 0, dataSize = 0;
    std::memcpy(&riffSize, playing->image.data() + 4, 4);
    std::memcpy(&dataSize, playing->image.data() + 40, 4);
    // Both sizes in the image are rewritten to what is there: 52 - 8 = 44 for the RIFF header and
    // 8 for the data. Left as claimed, they would send PlaySound beyond the image.
    EXPECT_EQ(riffSize, bytes.size() - 8);
    EXPECT_EQ(dataSize, 8u);
    EXPECT_EQ(DataOf(playing->image, 44, 4), (std::vector<int16_t>{100, -100, 200, 1}));
    EXPECT_TRUE(g.game.Faults().empty()) << "PlaySound reads nothing past the image";
  });
}

TEST(TonePlayer, ReadingAWaveLetsGoOfOneStillPlaying) {
  OSTRELLE_IN_RESET_PROCESS([] {
    SoundGame g;
    WriteFile(g.dir / "a.wav", Wave16());
    // Looped, so that it cannot have ended by itself before ReadWav is called.
    TonePlayer::Play("a.wav", true);
    ASSERT_TRUE(g.game.Audio().NowPlaying());
    EXPECT_TRUE(TonePlayer::ReadWav(g.dir / "a.wav"));
    EXPECT_FALSE(g.game.Audio().NowPlaying()) << "stopped before its buffer was read into";
  });
}

// A brief fuzz: a good file cut short anywhere, and its size fields and chunk headers
// overwritten with hostile values. The reader must come back every time, and whatever it
// hands PlaySound must never send PlaySound past the end of the image.
TEST(TonePlayer, SurvivesTruncatedAndHostileHeaders) {
  OSTRELLE_IN_RESET_PROCESS([] {
    SoundGame g;
    // The LIST body is 15 bytes and the smpl body 9, both odd, so finding the chunks after LIST
    // depends on skipping its pad byte. The chunks start at 12, 36, 60 and 84, and the file is 102
    // bytes long.
    const std::string good = Riff(Chunk("fmt ", FmtChunk(1, 16)) + Chunk("LIST", std::string("INFOISFT\x04\0\0\0abc", 15)) +
                                  Chunk("data", Samples16(kSamples)) + Chunk("smpl", std::string(9, 's')));
    // Values around the format chunk's 16 bytes, around the signed limit, and close enough to 2^32
    // that adding a header or a pad byte wraps.
    const uint32_t hostile[] = {0, 1, 2, 15, 16, 17, 0x7FFFFFFF, 0x80000000, 0xFFFFFFF0, 0xFFFFFFF7, 0xFFFFFFF8,
                                0xFFFFFFFE, 0xFFFFFFFF};
    // A fixed seed, with plain remainders instead of a standard distribution, gives the same files
    // on every run and library, so a failing round can be repeated.
    std::mt19937 random(20600);
    int played = 0;
    for (int round = 0; round < 1500; ++round) {
      std::string bytes = good;
      switch (round % 3) {
        case 0:  // cut short
          bytes.resize(random() % (good.size() + 1));
          break;
        case 1: {  // a size field or a chunk id made hostile
          // Ids and size fields in the good file all start at multiples of 4, so each write covers
          // one whole field or four bytes of a body. The highest offset is 96, which leaves the
          // write inside the 102 bytes.
          const size_t at = 4 * (random() % (good.size() / 4));
          uint32_t value = hostile[random() % std::size(hostile)];
          if (random() % 4 == 0) value = random();
          std::memcpy(bytes.data() + at, &value, 4);
          if (random() % 2) bytes.resize(random() % (bytes.size() + 1));
          break;
        }
        case 2:  // a few bytes of the headers scrambled
          // The first 60 bytes run from the RIFF header to the end of LIST, just before the data
          // chunk's header.
          for (int k = 0; k < 3; ++k) bytes[random() % 60] = static_cast<char>(random());
          break;
      }
      WriteFile(g.dir / "fuzz.wav", bytes);
      // Forgets the round before, so that a sound still playing from it is not counted for this
      // file.
      g.game.Audio().Clear();
      TonePlayer::Play("fuzz.wav", false);
      played += g.game.Audio().NowPlaying().has_value();
    }
    // Guards the test itself: a reader that refused everything would cause no faults either, so a
    // fair number of the 1500 files must really reach PlaySound.
    EXPECT_GT(played, 100) << "most damage leaves a playable file";
    // The message is evaluated only when the expectation fails, so the first fault is never read
    // from an empty list.
    EXPECT_TRUE(g.game.Faults().empty()) << g.game.Faults()[0];
  });
}

}  // namespace
