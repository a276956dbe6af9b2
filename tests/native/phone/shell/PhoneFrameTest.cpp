// The phone comes out, is focused, unfocused and put away, in the simulated game: the phone
// key, the game's menu and CJ's state, the watchdog on missing HUD draws, another module's
// open request, capture given back, the one-time loading on the first frame with a player,
// and the game's calls the phone redirects on the way.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <filesystem>

#include "data/PhoneSettings.h"
#include "data/PhoneStore.h"
#include "data/TonePlayer.h"
#include "games/Game.h"
#include "host/InputCapture.h"
#include "phone/shell/PhoneFrame.h"
#include "phone/shell/PhoneState.h"
#include "phone/shell/ShellGlobals.h"
#include "tests/native/phone/shell/PhoneSession.h"

// The tables name only what each row changes; GCC 12 warns about the members a designated
// initializer leaves to their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

using testsupport::LinesBeginning;
using testsupport::LogHasInOrder;
using testsupport::Phone;
using testsupport::PhoneSession;
using testsupport::WriteFile;
namespace world = testsupport::world;

namespace {

// An action for a row's `at` list. It raises the open request at a chosen frame of play, whereas
// the row that calls OstrellePhoneOpen from `arrange` does so before the plug-in is loaded.
std::function<void(sim::SimGame&)> Post() {
  return [](sim::SimGame&) { OstrellePhoneOpen(); };
}

// One row of the table below, played by PhoneRules.PlayOut in its own session. A row gives its
// input and the state it must end in; whatever it leaves out keeps the defaults here, so a row
// without `phone` checks that the phone ends up away.
struct Rule {
  const char* name;
  std::string settings;
  std::function<void(sim::SimGame&)> arrange;  // before the plug-in is loaded
  // One event a line, the frame first: "5 press P" acts on frame 5. Frames count from the start of
  // the session, and an empty script is no input at all.
  std::string script;                          // the player's input
  // Changes to the game, each with the frame it happens on. Two entries may share a frame, as in
  // the row that stops the HUD and opens the menu on frame 10.
  std::vector<testsupport::At> at;
  // Play covers frames 0 to frames - 1, so the default of 10 still plays frame 9 and an event on
  // frame 10 needs at least 11.
  uint64_t frames = 10;
  Phone phone = Phone::Away;
  // An entry may be just the beginning of its line: "phone: made ready in" leaves out the
  // milliseconds, which differ from run to run.
  std::vector<std::string> lines;   // lines of the log, in this order
  std::vector<std::string> absent;  // beginnings no line may have
};

// The rows at a limit come in pairs one frame apart, so changing a frame count moves the limit
// under test. With the HUD gone from frame 10, frames = 13 leaves three undrawn frames (10, 11,
// 12) and 14 leaves four, which costs the focus; 130 leaves 120 and 131 leaves 121, which puts the
// phone away. For a phone taken out on frame 5 and never drawn, the grace of 180 reaches frame
// 185: 186 plays that frame and keeps the focus, 187 plays one more and loses the phone.
const Rule kRules[] = {
    // The phone key.
    {.name = "the phone key takes the phone out and focuses it",
     .script = "5 press P",
     .phone = Phone::Focused,
     .lines = {"input: installed on window", "phone: made ready in", "phone: taken out"}},
    {.name = "pressed again it puts the phone away",
     .script = "5 press P\n10 press P",
     .frames = 15,
     .lines = {"phone: taken out", "phone: put away"}},
    {.name = "a key held down acts once", .script = "5 down P", .frames = 40, .phone = Phone::Focused,
     .absent = {"phone: put away"}},
    {.name = "a phone key of 0 takes nothing out",
     .settings = "[Phone]\r\nKey=0\r\n",
     .script = "5 press P",
     .absent = {"phone: taken out"}},
    {.name = "the key the settings name, and no other",
     .settings = "[Phone]\r\nKey=0x74\r\n",
     .script = "5 press P\n10 press F5",
     .frames = 15,
     .phone = Phone::Focused,
     .lines = {"phone: taken out"}},
    {.name = "with another program in front the key does nothing",
     .arrange = [](sim::SimGame& g) { g.Input().SetOtherWindowInFront(true); },
     .script = "5 press P"},

    // CJ and the game.
    {.name = "not under the game's menu", .script = "5 press P", .at = {{0, world::Menu(true)}}},
    {.name = "not during a cut-scene",
     .script = "5 press P",
     .at = {{0, [](sim::SimGame& g) { g.World().SetCutscene(true); }}}},
    {.name = "not for a dead CJ", .script = "5 press P", .at = {{0, world::Health(0.0f)}}},
    {.name = "not for an arrested CJ",
     .script = "5 press P",
     .at = {{0, [](sim::SimGame& g) { g.World().SetPlayerPedState(56); }}}},
    {.name = "not while a task takes CJ's hands", .script = "5 press P", .at = {{0, world::Busy(true)}}},
    {.name = "not before there is a player",
     .script = "5 press P",
     .at = {{0, world::Player(false)}},
     .absent = {"phone: made ready"}},
    {.name = "made ready on the first frame with a player",
     .script = "5 press P\n12 press P",
     .at = {{0, world::Player(false)}, {8, world::Player(true)}},
     .frames = 20,
     .phone = Phone::Focused,
     .lines = {"phone: made ready in", "phone: taken out"}},
    {.name = "made ready once the game has started",
     .script = "5 press P\n12 press P",
     .at = {{0, world::Starting(true)}, {8, world::Starting(false)}},
     .frames = 20,
     .phone = Phone::Focused},
    {.name = "driving, the key takes it out",
     .arrange = [](sim::SimGame& g) { g.World().SeatPlayer(g.World().SpawnVehicle(411, 2490, -1680, 13)); },
     .script = "5 press P",
     .phone = Phone::Focused},
    {.name = "in an interior, the key takes it out",
     .script = "5 press P",
     .at = {{0, [](sim::SimGame& g) { g.World().SetArea(3); }}},
     .phone = Phone::Focused},
    {.name = "the menu unfocuses the phone and leaves it out",
     .script = "5 press P",
     .at = {{10, world::Menu(true)}},
     .frames = 400,
     .phone = Phone::Unfocused,
     .absent = {"phone: put away", "phone: not drawn"}},
    // The HUD draws nothing under the menu: its close does not count as the phone long undrawn.
    {.name = "after a long menu the phone is still out",
     .script = "5 press P",
     .at = {{10, world::Menu(true)}, {300, world::Menu(false)}},
     .frames = 310,
     .phone = Phone::Unfocused,
     .absent = {"phone: put away", "phone: not drawn"}},
    {.name = "the key focuses a phone left unfocused",
     .script = "5 press P\n30 press P",
     .at = {{10, world::Menu(true)}, {20, world::Menu(false)}},
     .frames = 35,
     .phone = Phone::Focused},
    {.name = "CJ dies with the phone out and it is put away",
     .script = "5 press P",
     .at = {{10, world::Health(0.0f)}},
     .frames = 12,
     .lines = {"phone: taken out", "phone: put away"}},
    {.name = "a task that takes CJ's hands puts the phone away",
     .script = "5 press P",
     .at = {{10, world::Busy(true)}},
     .frames = 12,
     .lines = {"phone: put away"}},

    // The watchdog on missing HUD draws.
    {.name = "drawn every frame it stays out", .script = "5 press P", .frames = 400, .phone = Phone::Focused},
    {.name = "undrawn for 3 frames it keeps the focus",
     .script = "5 press P",
     .at = {{10, world::Hud(false)}},
     .frames = 13,
     .phone = Phone::Focused},
    {.name = "undrawn for 4 frames it is unfocused",
     .script = "5 press P",
     .at = {{10, world::Hud(false)}},
     .frames = 14,
     .phone = Phone::Unfocused},
    {.name = "undrawn for 120 frames it is still out",
     .script = "5 press P",
     .at = {{10, world::Hud(false)}},
     .frames = 130,
     .phone = Phone::Unfocused,
     .absent = {"phone: not drawn"}},
    {.name = "undrawn for more than 120 frames it is put away",
     .script = "5 press P",
     .at = {{10, world::Hud(false)}},
     .frames = 131,
     .lines = {"phone: not drawn for a while - putting it away", "phone: put away"}},
    {.name = "never drawn it keeps the focus through 180 frames of grace",
     .script = "5 press P",
     .at = {{0, world::Hud(false)}},
     .frames = 186,
     .phone = Phone::Focused},
    {.name = "never drawn it is put away when the grace is over",
     .script = "5 press P",
     .at = {{0, world::Hud(false)}},
     .frames = 187,
     .lines = {"phone: not drawn for a while - putting it away"}},
    // A capture shows only its frozen picture, however long the game takes its photo: here
    // it never does, and the camera waits its 60 frames.
    {.name = "undrawn while the camera shows its frozen picture it keeps the focus",
     .script = "5 press P",
     .at = {{10,
             [](sim::SimGame& g) {
               // The simulated game will never finish the photo, so nothing but the camera's own
               // wait could end the frozen picture.
               g.Camera().SetPhotograph(sim::SimCamera::Photograph::Never);
               // The camera is put in this state directly in the phone's globals, which saves the
               // row from steering through the screens to get there.
               g_phone.cameraOn = true;
               g_phone.cameraState = 2;
               // From here frames 10 to 70 go undrawn, 61 of them. That is far past the four that
               // cost the focus in the rows above, so the phone keeps it only because of the
               // camera's state.
               g.SetHudFlushed(false);
             }}},
     .frames = 71,
     .phone = Phone::Focused,
     .absent = {"phone: not drawn", "phone: put away", "phone: the game did not take the picture"}},
    {.name = "undrawn under the menu it stays out",
     .script = "5 press P",
     .at = {{10, world::Hud(false)}, {10, world::Menu(true)}},
     .frames = 300,
     .phone = Phone::Unfocused,
     .absent = {"phone: not drawn"}},

    // Another module's open request.
    {.name = "an open request takes the phone out",
     .at = {{5, Post()}},
     .phone = Phone::Focused,
     .lines = {"phone: asked to open by another mod", "phone: taken out"}},
    {.name = "an open request before the phone runs is served on its first frame",
     .arrange = [](sim::SimGame&) { OstrellePhoneOpen(); },
     .frames = 1,
     .phone = Phone::Focused},
    {.name = "an open request under the menu waits for it to close",
     .at = {{0, world::Menu(true)}, {5, Post()}, {20, world::Menu(false)}},
     .frames = 25,
     .phone = Phone::Focused,
     .absent = {"phone: asked to open but"}},
    {.name = "an open request that cannot be served is given up after 2 s",
     .at = {{0, world::Menu(true)}, {5, Post()}, {80, world::Menu(false)}},
     .frames = 90,
     .lines = {"phone: asked to open by another mod", "phone: asked to open but the phone cannot be used now"},
     .absent = {"phone: taken out"}},
    {.name = "an open request focuses a phone left unfocused",
     .script = "5 press P",
     .at = {{10, world::Menu(true)}, {15, world::Menu(false)}, {20, Post()}},
     .frames = 25,
     .phone = Phone::Focused},
    // Another thread may stamp its request after this frame read the clock: it is no older
    // than the frame, not two seconds past.
    {.name = "an open request stamped after the frame's clock is not given up",
     .at = {{0, world::Menu(true)},
            {5,
             [](sim::SimGame& g) {
               // The stamp lies 40 ticks ahead of the clock. Taken as an unsigned difference, now
               // minus stamp would wrap to a huge age and look far older than two seconds. The
               // menu stays open until frame 10, so the request has to survive several frames of
               // waiting before it can be served.
               Shell().openRequestTick.store(g.Clock().Ticks() + 40);
               // The flag is raised after the stamp, so whoever sees the flag finds the stamp
               // already in place.
               Shell().openRequested.store(1);
             }},
            {10, world::Menu(false)}},
     .frames = 15,
     .phone = Phone::Focused,
     .absent = {"phone: asked to open but"}},

    // Capture.
    {.name = "the keyboard and mouse held while the phone is away are given back",
     .at = {{5, [](sim::SimGame&) { InputCapture::SetCapture(true); }}},
     .frames = 7,
     .lines = {"phone: had the keyboard and mouse while not in use - given back"}},
};

// gtest finds this overload through the argument's type and prints the row's name in a failure;
// without it the row would come out as a dump of its bytes.
void PrintTo(const Rule& rule, std::ostream* out) { *out << rule.name; }

// The fixture holds nothing: each row builds its session inside the test body, in the fresh
// process.
class PhoneRules : public ::testing::TestWithParam<Rule> {};

// Fresh game processes stay where a session starts the whole plug-in (its start-up, the trainer's
// hooks, the maps thread).
TEST_P(PhoneRules, PlayOut) {
  // g_phone, the store and the capture are global to the process, so a process of its own keeps
  // one row's leftovers out of the next. An ASSERT in the lambda returns from the lambda only.
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([&] {
    const Rule& rule = GetParam();
    // `arrange` has to go in with the constructor, since it must run before the plug-in is loaded.
    // Rows without one pass an empty std::function.
    PhoneSession session(rule.settings, rule.arrange);
    std::string error;
    // Loaded before the first frame is played, so that events on early frames are not missed. A
    // script that does not parse stops the row here with the parser's message.
    ASSERT_TRUE(session.game.Input().LoadScript(rule.script, error)) << error;
    session.PlayTo(rule.frames, rule.at);

    // Compared as names, so that a failure shows the two states in words.
    EXPECT_EQ(testsupport::PhoneName(testsupport::PhoneNow()), testsupport::PhoneName(rule.phone));
    // The game's keyboard and mouse are the phone's exactly while it is out and focused.
    EXPECT_EQ(InputCapture::IsCaptured(), rule.phone == Phone::Focused);
    // Taken once, after the last frame, so that the order check, the absent lines and the text
    // printed on failure all speak of the same log.
    const std::vector<std::string> log = session.Log();
    EXPECT_TRUE(LogHasInOrder(log, rule.lines)) << ::testing::PrintToString(log);
    for (const std::string& beginning : rule.absent) {
      // Matches beginnings only, so an `absent` entry must start the way the log line starts;
      // words from the middle of a line would pass unnoticed.
      EXPECT_EQ(LinesBeginning(log, beginning), 0) << beginning;
    }
    const std::vector<std::string> faults = session.game.Faults();
    // faults.front() is evaluated only when the expectation fails, which is when the list has an
    // element; gtest skips the streamed part on success.
    EXPECT_TRUE(faults.empty()) << faults.front();
  });
}

// gtest wants test names that are unique and made of letters, digits and underscores, while the
// rows' names are sentences with spaces and commas; RowName supplies a name that fits.
INSTANTIATE_TEST_SUITE_P(Table, PhoneRules, ::testing::ValuesIn(kRules), testsupport::RowName<Rule>);

// Opening a locked phone must show the lock screen whatever was on before, and remember that
// screen for later.
TEST(PhoneOpen, ALockedPhoneOpensOnItsLockScreen) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PhoneSession session;
    // Plays frames 0 to 4, enough to make the phone ready while it stays away. The values set
    // below therefore come after the start-up and before the opening on frame 5.
    session.PlayTo(5);
    EXPECT_EQ(g_phone.screen, ScreenId::Lock);  // the store's unlock setting is on by default
    // Screen and slide are given values that opening must change; left as they were, the checks
    // below would pass even if opening reset nothing.
    g_phone.screen = ScreenId::Calculator;
    g_phone.lockSlide = 0.6f;
    std::string error;
    // A script loaded in the middle of a session still counts from its start, so frame 5 is the
    // very next one played.
    ASSERT_TRUE(session.game.Input().LoadScript("5 press P", error));
    session.PlayTo(6);
    EXPECT_EQ(g_phone.screen, ScreenId::Lock);
    EXPECT_EQ(g_phone.returnScreen, ScreenId::Calculator);
    // Compared exactly: the slide is set back at once on the frame of opening, not eased back over
    // several.
    EXPECT_EQ(g_phone.lockSlide, 0.0f);
    // Where CJ's hand holds it is drawn anew each time, within its bounds.
    EXPECT_LE(std::abs(g_phone.handOffset[0]), 0.044f);
    EXPECT_LE(std::abs(g_phone.handOffset[2]), 0.026f);
    // Holds only while the session stands right after the frame that took the phone out. One more
    // frame would move frameCounter on and leave graceUntilFrame where it was.
    EXPECT_EQ(g_phone.graceUntilFrame, g_phone.frameCounter + 180);
  });
}

// The counterpart of the test above: with unlock at 0 the phone starts on its home screen and
// opening leaves the current screen alone.
TEST(PhoneOpen, AnUnlockedPhoneOpensWhereItWas) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PhoneSession session({}, [](sim::SimGame& g) {
      // Written before the plug-in is loaded, because the store is read when the phone is made
      // ready on the first frame. Each line is a key and its values, parted by tabs.
      WriteFile(g.Process().UserDir() + "/ostrelle-phone.dat", "number\t160042\nunlock\t0\n");
    });
    session.PlayTo(5);
    EXPECT_EQ(g_phone.screen, ScreenId::Home);
    // A screen other than Home, so that an opening that went back to Home would show.
    g_phone.screen = ScreenId::Notes;
    std::string error;
    ASSERT_TRUE(session.game.Input().LoadScript("5 press P", error));
    session.PlayTo(6);
    EXPECT_EQ(g_phone.screen, ScreenId::Notes);
  });
}

// Taken out on frame 5 and put away on frame 10; the state is planted in between, after frame 7,
// because putting away is what must clear it.
TEST(PhonePutAway, EndsAMiniGameAndTheFlashlight) {
  struct Game : games::Game {
    // Counts through the pointer without a null check, so `deleted` must be set before the object
    // can be destroyed.
    ~Game() override { ++*deleted; }
    bool Frame(const games::GameInput&, uint32_t, float) override { return true; }
    int* deleted = nullptr;
  };
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PhoneSession session;
    std::string error;
    ASSERT_TRUE(session.game.Input().LoadScript("5 press P\n10 press P", error));
    session.PlayTo(8);
    // Lives outside the game object, so the count can still be read once the object is gone.
    int deleted = 0;
    auto* game = new Game;
    game->deleted = &deleted;
    // The phone takes ownership here: the test never deletes the game itself, and doing so would
    // destroy it twice.
    g_phone.overlay = game;
    g_phone.flashlightOn = true;
    g_phone.powerSliderShown = true;
    // The last frame played is frame 10, the one with the second key press.
    session.PlayTo(11);
    EXPECT_EQ(deleted, 1);
    // The pointer must be cleared along with the deletion, or a later frame would call into a
    // destroyed game.
    EXPECT_EQ(g_phone.overlay, nullptr);
    EXPECT_FALSE(g_phone.flashlightOn);
    EXPECT_FALSE(g_phone.powerSliderShown);
  });
}

// [SECTION] Made ready

TEST(MadeReady, AFirstStartGetsANumberAndKeepsTheSettingsContactsOutOfTheFile) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    // The contact comes from the settings and no store file is written beforehand, which makes
    // this a first start.
    PhoneSession session("[Contacts]\r\nMadd Dogg=5550100\r\n");
    session.PlayTo(1);
    const PhoneStore& store = PhoneStore::Get();
    ASSERT_FALSE(store.number.empty());
    // Contacts from the settings live in a list of their own; `contacts` holds the player's, and
    // on a first start there are none.
    EXPECT_TRUE(store.contacts.empty());
    ASSERT_FALSE(store.configContacts.empty());
    // The same size on both sides shows that no contact of the settings was dropped or taken twice
    // on the way into the store.
    EXPECT_EQ(store.configContacts.size(), PhoneSettings::Get().contacts.size());
    EXPECT_TRUE(std::any_of(store.configContacts.begin(), store.configContacts.end(),
                            [](const Contact& c) { return c.name == "Madd Dogg" && c.number == "5550100"; }));
    const std::string file = testsupport::ReadFile(session.game.Process().UserDir() + "/ostrelle-phone.dat");
    // rfind with position 0 can match only at the very start, so this says that the file begins
    // with the number's line.
    EXPECT_EQ(file.rfind("number\t" + store.number + "\n", 0), 0u) << file;
    // Searches the whole file for the word, so a contact line of any shape would be caught.
    EXPECT_EQ(file.find("contact"), std::string::npos) << file;
    EXPECT_EQ(LinesBeginning(session.Log(), "phone: loaded"), 0);
  });
}

// Every value in the file differs from what a first start would give, or is checked by its count,
// so each check shows that the file was read.
TEST(MadeReady, ReadsThePlayersStoreAndStartsUnlockedWhereItSaysSo) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PhoneSession session({}, [](sim::SimGame& g) {
      WriteFile(g.Process().UserDir() + "/ostrelle-phone.dat",
                "number\t161234\nunlock\t0\nvolume\t4\ncontact\tCesar\t5550199\t\n");
    });
    session.PlayTo(1);
    EXPECT_EQ(PhoneStore::Get().number, "161234");
    ASSERT_EQ(PhoneStore::Get().contacts.size(), 1u);
    EXPECT_EQ(g_phone.screen, ScreenId::Home);
    // The store keeps the volume in steps of a tenth: 4 in the file becomes 0.4 for the player of
    // tones.
    EXPECT_FLOAT_EQ(TonePlayer::Volume(), 0.4f);
    EXPECT_TRUE(LogHasInOrder(session.Log(), {"phone: loaded 1 contacts, 0 messages, 0 recent calls",
                                              "phone: made ready in"}));
  });
}

// The time the log gives for making the phone ready is the whole hitch: every load counts,
// the dictionaries' among them, not only what comes after them.
TEST(MadeReady, TheLoggedTimeCoversEveryLoad) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    // Loading a dictionary now costs 40 ticks of the simulated clock; otherwise a load left out of
    // the measurement would hardly show.
    PhoneSession session({}, [](sim::SimGame& g) { g.Textures().SetLoadTime(40); });
    const uint64_t before = session.game.Clock().Ticks();
    // Called directly and not through PlayTo, so that the clock moves only by what Update itself
    // spends and `took` can be compared with the log to the millisecond.
    PhoneFrame::Update();  // the first frame with a player
    const uint64_t took = session.game.Clock().Ticks() - before;
    ASSERT_TRUE(g_phone.madeReady);
    ASSERT_GE(took, 40u) << "the phone's dictionary was loaded";
    // If the phone started its timing after the dictionaries, the log would give less than `took`
    // and no line would match.
    EXPECT_EQ(LinesBeginning(session.Log(), "phone: made ready in " + std::to_string(took) + " ms"), 1);
  });
}

TEST(MadeReady, HappensOnceAndAsksForTheSlotsAndTheCellphone) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PhoneSession session({}, [](sim::SimGame& g) {
      // GameDir() already ends in a separator, hence "models" with none before it.
      std::filesystem::create_directory(g.Process().GameDir() + "models");
      // Only hud.txd is written. The frontend's dictionary stays absent, so one session covers
      // both a dictionary that is found and one that is not.
      testsupport::WritePhoneDictionary(g.Process().GameDir() + "models/hud.txd");
    });
    // Far more than the one frame the work takes, so that anything repeated each frame would show
    // in the counts below.
    session.PlayTo(300);
    EXPECT_TRUE(g_phone.madeReady);
    EXPECT_EQ(LinesBeginning(session.Log(), "phone: made ready in"), 1);
    EXPECT_EQ(LinesBeginning(session.Log(), "phone: radio guarded from the ambience manager"), 1);
    sim::SimTextures& store = session.game.Textures();
    EXPECT_GE(g_phone.phoneSlot, 0);
    EXPECT_EQ(g_phone.phoneSlot, store.FindSlot("ostrelle_phone"));
    EXPECT_NE(store.FindTexture(g_phone.phoneSlot, "white"), nullptr);
    // One reference after 300 frames: the phone takes it once and keeps it, neither adding to it
    // nor letting it go.
    EXPECT_EQ(store.References(g_phone.phoneSlot), 1);
    // The game's own dictionaries are where the game keeps them, when it has them.
    EXPECT_GE(g_phone.hudSlot, 0);
    EXPECT_EQ(g_phone.hudSlot, store.FindSlot("ostrelle_phone_hud"));
    // -1 marks a dictionary that was not loaded. It does not stop the phone from being made ready,
    // as the check of madeReady above shows.
    EXPECT_EQ(g_phone.frontendSlot, -1);
    EXPECT_TRUE(LogHasInOrder(session.Log(), {"sprite: loaded " + session.dir.Path() + "ostrelle-phone.txd into slot",
                                              "sprite: loaded " + session.dir.Path() + "models\\hud.txd into slot",
                                              "sprite: " + session.dir.Path() + "models\\fronten_pc.txd is not there"}));
    // The list holds a single entry after 300 frames, so the model is asked for once and not again
    // on later frames.
    EXPECT_EQ(session.game.World().RequestedModels(), std::vector<int32_t>{330});
    EXPECT_EQ(session.game.World().LoadRequestedCount(), 1);
    EXPECT_TRUE(session.game.Faults().empty());
  });
}

// One way for the phone to be left without a texture slot, with the log line that must explain it.
struct NoSlot {
  const char* name;
  std::function<void(sim::SimGame&)> arrange;
  std::string line;  // the log line that says why; GAME stands for the game folder
};

// The two rows fail at different steps: in the first the file is gone, in the second the file is
// there but a store of size 0 has no room for it.
const NoSlot kNoSlots[] = {
    {"without its dictionary",
     [](sim::SimGame& g) { std::filesystem::remove(g.Process().GameDir() + "ostrelle-phone.txd"); },
     "sprite: GAMEostrelle-phone.txd is not there"},
    {"without a free slot in the texture store", [](sim::SimGame& g) { g.Textures().SetSize(0); },
     "sprite: the texture store has no free slot for ostrelle_phone"},
};

class MadeReadyWithoutASlot : public ::testing::TestWithParam<NoSlot> {};

// Without its pictures the phone must stay away even when the key is pressed, and must not take
// the player's keyboard and mouse.
TEST_P(MadeReadyWithoutASlot, ThePhoneNeverComesOut) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PhoneSession session({}, GetParam().arrange);
    std::string error;
    ASSERT_TRUE(session.game.Input().LoadScript("5 press P", error));
    session.PlayTo(10);
    // Ready even though the loading failed. That ends the attempt: the single log line after ten
    // frames shows that it is not tried again on each frame.
    EXPECT_TRUE(g_phone.madeReady);
    EXPECT_LT(g_phone.phoneSlot, 0);
    EXPECT_FALSE(g_phone.out);
    EXPECT_FALSE(InputCapture::IsCaptured());
    std::string line = GetParam().line;
    // The session's folder is known only at run time, so it is filled in here. The row about the
    // texture store has no GAME in its line and passes through unchanged.
    if (const size_t at = line.find("GAME"); at != std::string::npos) line.replace(at, 4, session.dir.Path());
    EXPECT_EQ(LinesBeginning(session.Log(), line), 1);
  });
}

INSTANTIATE_TEST_SUITE_P(Table, MadeReadyWithoutASlot, ::testing::ValuesIn(kNoSlots), testsupport::RowName<NoSlot>);

// [SECTION] The game's calls redirected on the way

TEST(RedirectedCalls, ChainOnWithTheGamesArgumentsAndResult) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PhoneSession session;
    sim::SimGame& game = session.game;
    // The redirects are in place after the first frame. No key is pressed in this test, so the
    // phone is away during the calls below.
    session.PlayTo(1);
    const std::vector<HostAddr> sites = {HostAddress::CallSiteWeaponIcon[0], HostAddress::CallSiteWeaponIcon[1],
                                         HostAddress::CallSiteRadioPauseCheck, HostAddress::CallSiteAmbienceStop[0],
                                         HostAddress::CallSiteAmbienceStop[1], HostAddress::CallSiteAmbienceStop[2]};
    for (const HostAddr site : sites) {
      // The plug-in's range is half open: a target at PluginBegin is inside it, one at PluginEnd
      // is not.
      EXPECT_GE(game.CallTarget(site), sim::Layout::PluginBegin) << std::hex << site;
      EXPECT_LT(game.CallTarget(site), sim::Layout::PluginEnd) << std::hex << site;
      EXPECT_NE(testsupport::RecordOf(site), nullptr) << std::hex << site;
    }

    // The simulated call takes its arguments as 32-bit words, so the float goes in as its bits:
    // 200.0f is 0x43480000. Converting the value would pass 200 instead.
    const uint32_t alpha = std::bit_cast<uint32_t>(200.0f);
    const HostAddr ped = game.World().PlayerPed();
    for (const HostAddr site : HostAddress::CallSiteWeaponIcon) {
      game.ExecuteCallSite(site, sim::CallConv::Cdecl, 0, {ped, 24, 36, alpha});
    }
    game.SetRadioMayPlay(true);
    // The address is merely a `this` value to recognise further down; it has to reach the game's
    // function unchanged.
    const sim::CallResult mayPlay =
        game.ExecuteCallSite(HostAddress::CallSiteRadioPauseCheck, sim::CallConv::Thiscall, 0x20001000, {});
    for (const HostAddr site : HostAddress::CallSiteAmbienceStop) {
      game.ExecuteCallSite(site, sim::CallConv::Thiscall, 0x20002000, {7, 9});
    }
    // A function returning bool fills only the lowest byte of eax, so the rest is masked off
    // before the comparison.
    EXPECT_EQ(mayPlay.eax & 0xFF, 1u);
    const std::vector<sim::SimGame::GameCall> calls = game.RedirectedCalls();
    // Two weapon icon calls, one pause check and three ambience stops make six, in the order they
    // were run: indexes 0 and 1, then 2, then 3 to 5. An ASSERT, because the lines below index
    // into the list.
    ASSERT_EQ(calls.size(), 6u);
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(calls[i].function, "CHud::DrawWeaponIcon");
      EXPECT_EQ(calls[i].words, (std::vector<uint32_t>{ped, 24, 36, alpha}));
    }
    EXPECT_EQ(calls[2].function, "the radio's pause check");
    EXPECT_EQ(calls[2].self, 0x20001000u);
    for (int i = 3; i < 6; ++i) {
      EXPECT_EQ(calls[i].self, 0x20002000u);
      EXPECT_EQ(calls[i].words, (std::vector<uint32_t>{7, 9}));
    }
    EXPECT_TRUE(game.Faults().empty()) << game.Faults().front();
  });
}

// A call site whose first byte has been changed, and the line the log must give for it.
struct NotACall {
  const char* name;
  HostAddr site;
  const char* line;
};

// Four of the six redirected sites. The lines spell out the addresses, so they must change
// together with the constants in HostAddress.
const NotACall kNotACall[] = {
    {"the first weapon icon", HostAddress::CallSiteWeaponIcon[0],
     "phone: the weapon icon call at 0058F944 is not a call - the HUD keeps its icon"},
    {"the second weapon icon", HostAddress::CallSiteWeaponIcon[1],
     "phone: the weapon icon call at 0058F9B1 is not a call - the HUD keeps its icon"},
    {"the radio pause check", HostAddress::CallSiteRadioPauseCheck,
     "phone: the radio's pause check at 004EA5C3 is not a call - left alone"},
    {"the third radio guard", HostAddress::CallSiteAmbienceStop[2],
     "phone: the radio guard's call at 004D7221 is not a call - left alone"},
};

void PrintTo(const NotACall& c, std::ostream* out) { *out << c.name; }

class RedirectedCallSite : public ::testing::TestWithParam<NotACall> {};

TEST_P(RedirectedCallSite, ThatIsNotACallIsLeftAloneWithItsLine) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([&] {
    const NotACall& c = GetParam();
    // Another program rewrote the call into something else (a jump, E9).
    PhoneSession session({}, [&](sim::SimGame& g) { g.Memory().Poke(c.site, "\xE9", 1); });
    // A near call on x86 is one opcode byte and a four-byte displacement. Only the opcode was
    // changed above; these four bytes are read before the first frame to show later that the phone
    // wrote none of them.
    const uint32_t word = session.game.Peek32(c.site + 1);
    // Thirty frames, so that a line logged anew on each of them would break the count of one
    // below.
    session.PlayTo(30);
    EXPECT_EQ(session.game.Peek8(c.site), 0xE9);
    EXPECT_EQ(session.game.Peek32(c.site + 1), word);
    EXPECT_EQ(LinesBeginning(session.Log(), c.line), 1);
    // The others are redirected all the same.
    EXPECT_EQ(LinesBeginning(session.Log(), "phone: made ready in"), 1);
  });
}

INSTANTIATE_TEST_SUITE_P(Table, RedirectedCallSite, ::testing::ValuesIn(kNotACall), testsupport::RowName<NotACall>);

// A sibling HUD plug-in patching the game's HUD under the family's lock: the weapon icon
// waits a moment on the game's thread, then leaves the game's icon; the radio's calls,
// which no sibling patches, take no lock.
TEST(RedirectedCalls, TheWeaponIconLeavesASiblingItsLock) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PhoneSession session;
    sim::SimGame& game = session.game;
    // Held from before the first frame and not released in this test, so each attempt to take the
    // lock has to run out.
    game.Kernel().HoldMutexAsModule("Local\\HOLTMERE.HudDrawHook");
    const uint64_t before = game.Clock().Ticks();
    session.PlayTo(1);
    // The bound comes to 235 ticks, 100 of them for each of the two weapon icon calls. A longer
    // wait would hold up the game's own thread by as much.
    EXPECT_LE(game.Clock().Ticks() - before, 33u + 2 * 100u + 2);
    // The site still leads to the game's own function, so not getting the lock means that nothing
    // was written there.
    EXPECT_EQ(game.CallTarget(HostAddress::CallSiteWeaponIcon[0]), sim::Layout::WeaponIconFunction);
    EXPECT_EQ(game.CallTarget(HostAddress::CallSiteWeaponIcon[1]), sim::Layout::WeaponIconFunction);
    EXPECT_TRUE(LogHasInOrder(
        session.Log(),
        {"phone: the weapon icon call at 0058F944 is being patched by another module - the HUD keeps its icon",
         "phone: the weapon icon call at 0058F9B1 is being patched by another module - the HUD keeps its icon"}));
    // Redirected although the lock is held throughout, which shows that this site does not wait
    // for it.
    EXPECT_NE(game.CallTarget(HostAddress::CallSiteRadioPauseCheck), sim::Layout::RadioMayPlayFunction);
  });
}

}  // namespace
