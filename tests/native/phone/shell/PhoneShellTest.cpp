// The shell's services: the store's values, the screen change and what it resets, locking,
// the power, silent and volume switches, subtitles; then, in sessions of the simulated game,
// the typed keys (Escape's order, the text field's rules), the running game as the player
// meets it, the power slider and the handset's buttons, and a walk through the phone's
// placeholder screens with its transitions frame by frame.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/PhoneSettings.h"
#include "data/PhoneStore.h"
#include "data/TonePlayer.h"
#include "host/InputCapture.h"
#include "host/Platform.h"
#include "phone/kit/PhoneCanvas.h"
#include "phone/shell/PhoneShell.h"
#include "tests/native/ProcessState.h"
#include "tests/native/phone/shell/PhoneSession.h"
#include "tests/native/phone/shell/RouterFixtures.h"

using testsupport::LinesBeginning;
using testsupport::PhoneSession;
using testsupport::RouterGame;
using testsupport::NotingGame;

namespace {

// [SECTION] Store values

struct AutoLockCase {
  const char* name;
  const char* stored;  // null: no value
  // The minutes expected back; 0 stands for a phone that does not lock by itself.
  int32_t minutes;
};

// The rows show three rules: a missing key means 2, leading digits count and the rest is dropped
// ("10 min" gives 10), and the result is held between 0 and 60. Stored text that is no number is
// not the same as a missing key: "soon" gives 0, not the default 2.
const AutoLockCase kAutoLocks[] = {
    {"unset is two minutes", nullptr, 2}, {"five", "5", 5},     {"never", "0", 0},
    {"below none clamps to never", "-5", 0}, {"past an hour clamps to 60", "999", 60},
    {"a number too long for any clock", "99999999999999999999", 60},
    {"not a number reads as never", "soon", 0}, {"digits before a word", "10 min", 10},
};

class AutoLockMinutes : public ::testing::TestWithParam<AutoLockCase> {};

// This body runs without a process reset and the store is shared by the whole process, so the key
// is cleared on both sides: before, so that a null row really finds nothing stored, and after, so
// that no later test reads this row's value.
TEST_P(AutoLockMinutes, ReadsTheStoredValue) {
  StoreValues& values = PhoneStore::Get().values;
  values.erase("autolock");
  if (GetParam().stored) values["autolock"] = GetParam().stored;
  EXPECT_EQ(PhoneShell::AutoLockMinutes(), GetParam().minutes);
  values.erase("autolock");
}

INSTANTIATE_TEST_SUITE_P(Table, AutoLockMinutes, ::testing::ValuesIn(kAutoLocks), testsupport::RowName<AutoLockCase>);

// The fallback counts only while the key is missing, so it is tried both ways before anything is
// stored.
TEST(StoreFlag, IsExactlyOneOrTheFallbackWhenUnset) {
  StoreValues& values = PhoneStore::Get().values;
  values.erase("keyclicks");
  EXPECT_TRUE(PhoneShell::StoreFlag("keyclicks", true));
  EXPECT_FALSE(PhoneShell::StoreFlag("keyclicks", false));
  // Each value is read with the fallback true, so an expected false proves that the stored text
  // decided. The comparison is with the whole text: " 1" and "10" both hold a 1 and are still off.
  for (const auto& [value, on] : std::vector<std::pair<const char*, bool>>{
           {"1", true}, {"0", false}, {"", false}, {"true", false}, {" 1", false}, {"10", false}}) {
    values["keyclicks"] = value;
    EXPECT_EQ(PhoneShell::StoreFlag("keyclicks", true), on) << '"' << value << '"';
  }
  values.erase("keyclicks");
}

// [SECTION] Changing screens

TEST(GoToScreen, OpensTheScreenAtItsTopWithNoFieldFocused) {
  // Everything GoToScreen has to clear is first set to a value other than its reset one; otherwise
  // the checks would pass on the state the fixture left.
  OSTRELLE_IN_RESET_PROCESS([] {
    RouterGame r;
    r.Frame();
    std::string text;
    // The target points at a local string, so dropping it on a screen change is more than
    // tidiness: keys typed later would go to the text of a screen that is gone.
    g_phone.keyboardTarget = KeyboardTarget{&text, 10, false};
    g_phone.listEditMode = true;
    g_phone.cameraResume = true;
    g_phone.scrollOffset[ScreenId::Notes] = 120;
    g_phone.scrollLimit[ScreenId::Notes] = 300;
    g_phone.scrollVelocity[ScreenId::Notes] = -40;
    PhoneShell::GoToScreen(ScreenId::Notes);
    EXPECT_EQ(g_phone.screen, ScreenId::Notes);
    EXPECT_EQ(g_phone.scrollOffset[ScreenId::Notes], 0);
    EXPECT_EQ(g_phone.scrollLimit[ScreenId::Notes], 0);
    EXPECT_EQ(g_phone.scrollVelocity[ScreenId::Notes], 0);
    EXPECT_EQ(g_phone.keyboardTarget.text, nullptr);
    EXPECT_FALSE(g_phone.listEditMode);
    EXPECT_FALSE(g_phone.cameraResume);
    // Going to the camera keeps the wish to resume it.
    g_phone.cameraResume = true;
    // The flag had to be raised again because the change to Notes cleared it. Only the destination
    // differs between the two calls, so it is the camera that spares it.
    PhoneShell::GoToScreen(ScreenId::Camera);
    EXPECT_TRUE(g_phone.cameraResume);
  });
}

// [SECTION] Lock, power, silent and volume

TEST(Lock, ShowsTheLockScreenAtOnceEndsTheGameAndClicks) {
  // The phone's state takes over the game made with new here. Lock destroys it, which the count of
  // one shows, and the pointer has to be null afterwards so that it is not destroyed or stepped
  // again.
  OSTRELLE_IN_RESET_PROCESS([] {
    RouterGame r;
    r.Frame();
    g_phone.screen = ScreenId::Notes;
    g_phone.powerSliderShown = true;
    g_phone.overlay = new NotingGame;
    PhoneShell::Lock();
    EXPECT_EQ(g_phone.screen, ScreenId::Lock);
    EXPECT_EQ(g_phone.returnScreen, ScreenId::Notes);
    EXPECT_FALSE(PhoneShell::TransitionRunning()) << "no transition onto the lock screen";
    EXPECT_FALSE(g_phone.powerSliderShown);
    EXPECT_EQ(g_phone.overlay, nullptr);
    EXPECT_EQ(NotingGame::Destroyed(), 1);
    EXPECT_EQ(r.game.Audio().WaveOutPlays().size(), 1u);
    // Locked already: nothing more, not even the click.
    PhoneShell::Lock();
    // A second Lock that ran in full would store Lock itself as the screen to return to, and
    // unlocking would lead nowhere.
    EXPECT_EQ(g_phone.returnScreen, ScreenId::Notes);
    EXPECT_EQ(r.game.Audio().WaveOutPlays().size(), 1u);
  });
}

// Two separate reasons for silence are tried one after the other. The key is erased before silent
// is set, so the second Lock has only the switch to keep it quiet.
TEST(Lock, WithoutLockSoundsOrWhenSilentMakesNoSound) {
  OSTRELLE_IN_RESET_PROCESS([] {
    RouterGame r;
    r.Frame();
    PhoneStore::Get().values["locksounds"] = "0";
    PhoneShell::Lock();
    PhoneStore::Get().values.erase("locksounds");
    PhoneStore::Get().silent = true;
    // Back to an unlocked screen first: Lock does nothing on a phone already locked, and the
    // second half would then pass without testing the switch.
    g_phone.screen = ScreenId::Home;
    PhoneShell::Lock();
    EXPECT_EQ(g_phone.screen, ScreenId::Lock);
    EXPECT_TRUE(r.game.Audio().WaveOutPlays().empty());
  });
}

// A call keeps its screen and the game's object; the slider is all that goes. With the power off
// Lock returns earlier still, so the slider raised again stays up.
TEST(Lock, DuringACallOnlyHidesThePowerSlider) {
  OSTRELLE_IN_RESET_PROCESS([] {
    RouterGame r;
    r.Frame();
    g_phone.screen = ScreenId::Keypad;
    g_phone.inCall = true;
    g_phone.powerSliderShown = true;
    g_phone.overlay = new NotingGame;
    PhoneShell::Lock();
    EXPECT_FALSE(g_phone.powerSliderShown);
    EXPECT_EQ(g_phone.screen, ScreenId::Keypad);
    EXPECT_NE(g_phone.overlay, nullptr);
    // Switched off, not even that.
    g_phone.powerSliderShown = true;
    PhoneStore::Get().power = false;
    PhoneShell::Lock();
    EXPECT_TRUE(g_phone.powerSliderShown);
  });
}

// A .wav of a few silent samples.
std::string TinyWave() {
  // These copy the number's bytes as they lie in memory, which gives the little-endian order a
  // RIFF file needs on a little-endian processor.
  const auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
  const auto u16 = [](uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); };
  const std::string data(64, '\0');
  // The RIFF size counts all that follows it: 4 bytes for "WAVE", 24 for the format chunk and 8
  // for the data chunk's header make 36, plus 64 of data is 100. The format is PCM, one channel,
  // 16 bits, so a sample takes 2 bytes and 22050 samples a second take 44100.
  return "RIFF" + u32(36 + static_cast<uint32_t>(data.size())) + "WAVEfmt " + u32(16) + u16(1) + u16(1) + u32(22050) +
         u32(44100) + u16(2) + u16(16) + "data" + u32(static_cast<uint32_t>(data.size())) + data;
}

// The order matters: the tone's file and the game folder must be in place before Play, and the
// store's path must be set before the power changes, because the last check reads the saved file.
TEST(TogglePower, OffDuringACallEndsItAndStopsTheTone) {
  OSTRELLE_IN_RESET_PROCESS([] {
    RouterGame r;
    testsupport::WriteFile(r.dir / "ring.wav", TinyWave());
    PhoneStore::SetPath(r.dir / "ostrelle-phone.dat");
    TonePlayer::SetGameFolder(r.dir.Path());
    r.Frame();
    g_phone.inCall = true;
    g_phone.callNumber = "555-0199";
    TonePlayer::Play("ring.wav", true);
    // Asserted so that the silence checked after the switch means the tone was stopped, not that
    // it never began.
    ASSERT_TRUE(r.game.Audio().NowPlaying());
    PhoneShell::TogglePower();
    EXPECT_FALSE(PhoneStore::Get().power);
    EXPECT_FALSE(g_phone.inCall);
    EXPECT_FALSE(r.game.Audio().NowPlaying());
    EXPECT_EQ(g_phone.powerToggleTick, Platform::TickCount64());
    EXPECT_EQ(LinesBeginning(r.Lines(), "phone: call to 555-0199 ended"), 1);
    // The new power state is already in the file when TogglePower returns, as a line of key, tab
    // and value.
    EXPECT_NE(testsupport::ReadFile(r.dir / "ostrelle-phone.dat").find("power\t0"), std::string::npos);
  });
}

TEST(TogglePower, OnBootsOntoTheLockScreenOrHome) {
  OSTRELLE_IN_RESET_PROCESS([] {
    RouterGame r;
    r.Frame();
    // One round for each start: with unlock set the phone comes up on the lock screen, without it
    // on home. The screen, the return screen and the slide are spoiled in each round, so the
    // second cannot pass on what the first left.
    for (const bool unlock : {true, false}) {
      PhoneStore& store = PhoneStore::Get();
      store.power = false;
      store.unlock = unlock;
      g_phone.screen = ScreenId::Notes;
      g_phone.returnScreen = ScreenId::Notes;
      g_phone.lockSlide = 0.5f;
      r.Frame();
      PhoneShell::TogglePower();
      EXPECT_TRUE(store.power);
      EXPECT_EQ(g_phone.bootTick, Platform::TickCount64());
      EXPECT_TRUE(PhoneShell::IsBooting());
      EXPECT_EQ(g_phone.screen, unlock ? ScreenId::Lock : ScreenId::Home);
      EXPECT_EQ(g_phone.returnScreen, ScreenId::Home);
      EXPECT_EQ(g_phone.lockSlide, 0);
    }
  });
}

// The ringer overlay's kind is 2 for silent, 1 for loud and 0 for a volume step. The shake is
// stored as the tick at which it ends, 450 ms from the switch, so an unchanged end after the
// second toggle shows that no new shake began.
TEST(ToggleSilent, ShowsTheRingerAndShakesGoingSilent) {
  OSTRELLE_IN_RESET_PROCESS([] {
    RouterGame r;
    r.Frame();
    const uint64_t now = Platform::TickCount64();
    PhoneShell::ToggleSilent();
    EXPECT_TRUE(PhoneStore::Get().silent);
    EXPECT_EQ(g_phone.ringerKind, 2);
    EXPECT_EQ(g_phone.ringerTick, now);
    EXPECT_EQ(g_phone.vibrateUntil, now + 450);
    r.Frame();
    PhoneShell::ToggleSilent();
    EXPECT_FALSE(PhoneStore::Get().silent);
    EXPECT_EQ(g_phone.ringerKind, 1);
    EXPECT_EQ(g_phone.vibrateUntil, now + 450) << "no shake going loud";
  });
}

TEST(VolumeStep, StopsAtTheEndsYetShowsAndClicksThere) {
  OSTRELLE_IN_RESET_PROCESS([] {
    RouterGame r;
    r.Frame();
    PhoneStore& store = PhoneStore::Get();
    store.volume = 9;
    // From 9 the steps give 10, then 10 again because the volume stops there, then 9. The middle
    // step changes nothing but must still show the overlay and click.
    const int32_t steps[] = {+1, +1, -1};
    const int32_t volumes[] = {10, 10, 9};
    for (int i = 0; i < 3; ++i) {
      // Zeroed before each step, so a tick other than 0 afterwards must come from that step.
      g_phone.ringerTick = 0;
      PhoneShell::VolumeStep(steps[i]);
      EXPECT_EQ(store.volume, volumes[i]);
      EXPECT_FLOAT_EQ(TonePlayer::Volume(), static_cast<float>(volumes[i]) / 10);
      EXPECT_EQ(g_phone.ringerKind, 0);
      EXPECT_NE(g_phone.ringerTick, 0u);
    }
    // Three clicks for three steps, the one held at the top among them.
    EXPECT_EQ(r.game.Audio().WaveOutPlays().size(), 3u);
    store.volume = 0;
    store.silent = true;
    PhoneShell::VolumeStep(-1);
    EXPECT_EQ(store.volume, 0);
    EXPECT_EQ(r.game.Audio().WaveOutPlays().size(), 3u) << "silent: no click";
  });
}

// [SECTION] Subtitles

TEST(ShowSubtitle, IsMadeSafeCutTo255AndOnlyShownWhenSubtitlesAreOn) {
  OSTRELLE_IN_RESET_PROCESS([] {
    RouterGame r;
    r.Frame();
    PhoneShell::ShowSubtitle("off by default");
    EXPECT_TRUE(r.game.Draw().Subtitles().empty());
    testsupport::WriteFile(r.dir / "ostrelle-phone.ini", "[Features]\nSubtitles=1\n");
    PhoneSettings::Load(r.dir.Path());
    // The game reads ~r~ in a message as a colour code, so text from outside must not carry such
    // marks: each ~ becomes - and the * becomes x, one character for one, which leaves the length
    // as it was.
    PhoneShell::ShowSubtitle("Call from ~r~Big Smoke*");
    PhoneShell::ShowSubtitle(std::string(300, 'a').c_str());
    const std::vector<std::string> shown = r.game.Draw().Subtitles();
    // Two, not three: the line shown while subtitles were off was dropped, not kept for later.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], "Call from -r-Big Smokex");
    EXPECT_EQ(shown[1], std::string(255, 'a'));
  });
}

TEST(ShowSubtitle, EachOfEightLinesKeepsItsOwnBuffer) {
  OSTRELLE_IN_RESET_PROCESS([] {
    RouterGame r;
    testsupport::WriteFile(r.dir / "ostrelle-phone.ini", "[Features]\nSubtitles=1\n");
    PhoneSettings::Load(r.dir.Path());
    r.Frame();
    // The game keeps the line's address: eight lines take eight places, the ninth the first's.
    std::vector<HostAddr> places;
    for (int i = 0; i < 9; ++i) {
      PhoneShell::ShowSubtitle(("line " + std::to_string(i)).c_str());
      // Read after each line, since the message shows the address of its newest text only.
      places.push_back(r.game.Draw().MessageTextAddress());
    }
    for (int i = 0; i < 8; ++i) {
      for (int j = i + 1; j < 8; ++j) EXPECT_NE(places[i], places[j]) << i << " and " << j;
    }
    EXPECT_EQ(places[8], places[0]);
    EXPECT_EQ(r.game.PeekString(places[1]), "line 1") << "seven lines later, still whole";
  });
}

}  // namespace
