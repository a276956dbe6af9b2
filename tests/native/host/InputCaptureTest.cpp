// Input capture against the simulated game: the mouse-read hook and what the game still
// sees of the mouse, the cursor's arithmetic, button and wheel edges, the look mode, key
// queries, and the window procedure fed messages as the system would deliver them.
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "host/ExecutableCheck.h"
#include "host/HostMemory.h"
#include "host/InputCapture.h"
#include "host/InstrumentBlock.h"
#include "host/Log.h"
#include "sim/SimGame.h"
#include "tests/native/GameFixtures.h"
#include "tests/native/TestSupport.h"

using testsupport::LogMessages;
using testsupport::PointerText;
using testsupport::TempDir;

namespace {

using testsupport::RecordOf;

constexpr HostAddr kSite = HostAddress::CallSiteUpdateMouse;
constexpr uint32_t kWmInput = 0x00FF, kWmKeyDown = 0x0100, kWmKeyUp = 0x0101, kWmChar = 0x0102,
                   kWmSysKeyDown = 0x0104, kWmMouseMove = 0x0200, kWmLButtonDown = 0x0201, kWmMouseWheel = 0x020A,
                   kWmMouseHWheel = 0x020E, kWmSetCursor = 0x0020, kWmActivateApp = 0x001C;
// A letter's virtual key code is its capital's ASCII code, here 0x50.
constexpr int kVkP = 'P';

// A game that passed the executable check, with the log open. Lines() leaves out the
// check's own line.
struct InputGame : testsupport::CheckedGame {
  sim::SimInput& Input() { return game.Input(); }
  // One game frame, then the phone's start of frame.
  void Frame() {
    // The order matters: the hook gathers the mouse while the game's frame runs, and BeginFrame
    // then turns what was gathered into this frame's clicks and wheel steps. The other way round,
    // the queries would lag a frame behind.
    game.RunFrame();
    InputCapture::BeginFrame();
  }
  // Reads the current state and the previous one in a single piece, since they lie next to each
  // other: 40 bytes in all, with the previous state starting at MouseStateSize.
  std::vector<uint8_t> MouseStates() {
    std::vector<uint8_t> bytes(2 * HostOffset::MouseStateSize);
    game.Memory().Peek(HostAddress::MouseCurrent, bytes.data(), static_cast<uint32_t>(bytes.size()));
    return bytes;
  }
};

// The simulated window's handle in the form the log lines use.
std::string Window() { return PointerText(0x00010042); }

// [SECTION] Installing

// Fresh game processes stay where the radar's renderer and capture, built once a run, and its maps
// and route-search threads last as long as the process.
TEST(InputCapture, InstallHooksTheMouseReadAndTakesTheWindowsMessagesOnce) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    InputGame g;
    // Tracing starts before the hook is made; the trace is read only after the two frames below.
    g.game.TraceCalls(true);
    ASSERT_TRUE(InputCapture::Install());
    EXPECT_EQ(g.Lines(), std::vector<std::string>{"input: installed on window " + Window()});
    const HostAddr hook = HostMem::CodeAddressThiscall(InputCapture::MouseHook);
    EXPECT_EQ(g.game.CallTarget(kSite), hook);
    EXPECT_TRUE(g.Input().IsSubclassed());
    // The mutex guards the patching only. It must be released and its handle closed by the time
    // Install returns, or a sibling could not hook the site afterwards.
    EXPECT_FALSE(g.game.Kernel().IsMutexOwned("Local\\HOLTMERE.MouseHook"));
    EXPECT_EQ(g.game.Kernel().OpenHandles("Local\\HOLTMERE.MouseHook"), 0);

    // The game's own read still runs, as a method of its pad, every frame.
    g.game.RunFrames(2);
    // Two frames give the same three calls twice. A hook that swallowed the original read would
    // lack CPad::UpdateMouse, and one that called it twice would repeat it.
    EXPECT_EQ(g.game.CallTrace(), (std::vector<std::string>{"CPad::UpdateMouse", "CGame::Process", "CFont::DrawFonts",
                                                            "CPad::UpdateMouse", "CGame::Process", "CFont::DrawFonts"}));
    const InstrumentBlock::HookRecord* record = RecordOf(kSite);
    // Asserted because the record is dereferenced right below.
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->description, "the mouse read (CPad::UpdateMouse)");
    EXPECT_EQ(record->hook, hook);
    EXPECT_EQ(record->calls, 2u);

    // A repeated call reports the earlier success without hooking or logging again.
    EXPECT_TRUE(InputCapture::Install());
    EXPECT_EQ(g.Lines().size(), 1u) << "installed once";
    EXPECT_TRUE(g.game.Faults().empty()) << g.game.Faults()[0];
  });
}

TEST(InputCapture, ChainsOntoASiblingThatHookedTheMouseReadFirst) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    InputGame g;
    // Another module takes the call site first, so the site no longer leads to the game's own
    // function when Install looks at it.
    const HostAddr sibling = g.game.HookSiteAsModule(kSite, "sibling");
    g.game.TraceCalls(true);
    ASSERT_TRUE(InputCapture::Install());
    EXPECT_EQ(g.Lines(), (std::vector<std::string>{"input: the mouse read is already hooked (" + PointerText(sibling) +
                                                       ") - chaining",
                                                   "input: installed on window " + Window()}));
    g.game.RunFrame();
    // The sibling comes first and then calls the game's read: the phone's hook hands on to
    // whatever it found at the site, not to the address it would expect in an untouched game.
    EXPECT_EQ(g.game.CallTrace(),
              (std::vector<std::string>{"sibling", "CPad::UpdateMouse", "CGame::Process", "CFont::DrawFonts"}));
    EXPECT_TRUE(g.game.Faults().empty()) << g.game.Faults()[0];
  });
}

// Each row breaks one step of the installation and gives the complete log it must leave. The steps
// are checked in two halves: a mouse read that cannot be hooked leaves the site alone, while a
// refusal by the window comes after the hook is in place.
TEST(InputCapture, AFailedInstallIsSaidInTheMouseSitesWordsAndDecidedForTheRun) {
  const std::string noCursor = "input: could not hook the mouse read - no cursor";
  struct Case {
    const char* name;
    // Prepares the fault inside the row's own process, after the executable check has passed and
    // before Install.
    std::function<void(sim::SimGame&)> arrange;
    std::vector<std::string> lines;
    // True where the failure comes after the mouse read was hooked; the hook then stays.
    bool mouseHooked;
  };
  const Case cases[] = {
      {"not a call", [](sim::SimGame& g) { g.Poke8(kSite, 0x90); },
       {"input: the mouse call site does not look like a call (90)", noCursor}, false},
      {"a call into data",
       [](sim::SimGame& g) { g.WriteCall(kSite, HostAddress::MouseCurrent); },
       {"input: the mouse read reaches " + PointerText(HostAddress::MouseCurrent) + ", which is not code to chain onto",
        noCursor},
       false},
      {"a call into the executable's header, readable but not code",
       [](sim::SimGame& g) { g.WriteCall(kSite, HostAddress::ImageBase + 0x40); },
       {"input: the mouse read reaches " + PointerText(HostAddress::ImageBase + 0x40) +
            ", which is not code to chain onto",
        noCursor},
       false},
      // Its protection value, 0x104, is "above 0x0F", yet nothing there can run.
      {"a call into a guarded data page",
       [](sim::SimGame& g) {
         // Read-write is 0x04 and guard is 0x100, together the 0x104 above. Code has to be
         // recognised by the execute flags, not by the size of the value.
         g.Memory().Commit(0x30000000, 0x1000, HostMem::PageReadWrite | HostMem::PageGuard);
         g.WriteCall(kSite, 0x30000000);
       },
       {"input: the mouse read reaches " + PointerText(0x30000000) + ", which is not code to chain onto", noCursor},
       false},
      {"a sibling holds the mutex", [](sim::SimGame& g) { g.Kernel().HoldMutexAsModule("Local\\HOLTMERE.MouseHook"); },
       {noCursor}, false},
      {"the code page is locked", [](sim::SimGame& g) { g.RefuseProtect(kSite + 1); }, {noCursor}, false},
      {"the window refuses", [](sim::SimGame& g) { g.Input().RefuseSubclass(5); },
       {"input: could not take the window's messages (5)"}, true},
  };
  for (const Case& c : cases) {
    // A failure is remembered for the life of the process, so rows sharing one would all meet the
    // first row's decision.
    OSTRELLE_EXPECT_IN_FRESH_PROCESS([&] {
      InputGame g;
      c.arrange(g.game);
      // Read after the arrangement, because several rows rewrite the call themselves.
      const HostAddr before = g.game.CallTarget(kSite);
      EXPECT_FALSE(InputCapture::Install()) << c.name;
      EXPECT_EQ(g.Lines(), c.lines) << c.name;
      EXPECT_EQ(g.game.CallTarget(kSite) == HostMem::CodeAddressThiscall(InputCapture::MouseHook), c.mouseHooked)
          << c.name;
      if (!c.mouseHooked) {
        EXPECT_EQ(g.game.CallTarget(kSite), before) << c.name << ": the site left as it was";
      }
      EXPECT_FALSE(g.Input().IsSubclassed()) << c.name;

      // Removes the window's refusal, so a second attempt could now succeed. It must still answer
      // false and write no further line.
      g.Input().RefuseSubclass(0);
      EXPECT_FALSE(InputCapture::Install()) << c.name << ": decided for the run";
      EXPECT_EQ(g.Lines().size(), c.lines.size()) << c.name;
      // The window was found, so the phone key still works.
      g.Input().SetKey(kVkP, true);
      EXPECT_TRUE(InputCapture::WasKeyPressed(kVkP)) << c.name;
    });
  }
}

TEST(InputCapture, WaitsForTheGamesWindowWithoutDecidingAnything) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    TempDir dir;
    // Builds the game directly instead of through InputGame, which has already passed the
    // executable check; the first expectation needs the time before it.
    sim::SimGame game{{sim::Build::Compact, dir.Path(), {}}};
    Log::Open("ostrelle-phone.log", "Ostrelle phone");
    EXPECT_FALSE(InputCapture::Install()) << "not before the executable check";
    ASSERT_TRUE(Host::CheckExecutable());
    // The global holds a pointer to a record whose first field is the window handle. Keeping the
    // pointer lets the test take away first the record and then only the handle.
    const uint32_t record = game.Peek32(HostAddress::GameWindowHandlePtr);
    game.Poke32(HostAddress::GameWindowHandlePtr, 0);
    EXPECT_FALSE(InputCapture::Install()) << "no platform record yet";
    game.Poke32(HostAddress::GameWindowHandlePtr, record);
    game.Poke32(record, 0);
    EXPECT_FALSE(InputCapture::Install()) << "no window yet";
    game.Poke32(record, game.WindowHandle());
    // The handle is there again but names no living window, so a value other than zero is not
    // enough.
    game.Input().SetWindowGone(true);
    EXPECT_FALSE(InputCapture::Install()) << "a window that is gone";
    game.Input().SetWindowGone(false);
    // The window exists but belongs to another process, whose messages must not be taken.
    game.Input().SetWindowOfOtherProcess(true);
    EXPECT_FALSE(InputCapture::Install()) << "another process's window";
    game.Input().SetKey(kVkP, true);
    EXPECT_FALSE(InputCapture::IsKeyDown(kVkP)) << "no window known yet";
    game.Input().SetWindowOfOtherProcess(false);
    // None of the waits may leave half an installation behind: the site still calls the game's own
    // read.
    EXPECT_EQ(game.CallTarget(kSite), HostAddress::PadUpdateMouse) << "nothing patched on the way";
    // The earlier answers of false meant not yet, so the same process can still install. A failed
    // hook, by contrast, is final.
    EXPECT_TRUE(InputCapture::Install());
    EXPECT_TRUE(InputCapture::IsKeyDown(kVkP));
    std::vector<std::string> lines = LogMessages(dir / "ostrelle-phone.log");
    EXPECT_EQ(lines.back(), "input: installed on window " + Window());
    EXPECT_EQ(lines.size(), 2u) << "the check's line and this one";
  });
}

// [SECTION] The mouse

TEST(InputCapture, TheCursorMovesByTheScreensHeightTheInvertBytesAndStaysOnScreen) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    InputGame g;
    ASSERT_TRUE(InputCapture::Install());
    InputCapture::SetCapture(true);
    // The movement is in mouse units, the expected place in pixels.
    struct Case {
      const char* name;
      int width, height;
      bool invertX, invertY;
      float dx, dy;
      float x, y;  // from the screen's centre
    };
    // A unit moves the cursor by the height over 1080 pixels, and by no less than half a pixel. At
    // 720 lines, 30 and 15 units become 20 and 10, so 640, 360 turns into 660, 370. At 480 lines
    // the ratio would be 0.44, so the half applies and 10 units become 5. The edges are the last
    // pixels, width minus 1 and height minus 1, hence 1919 and 1079.
    const Case cases[] = {
        {"1080 lines: a pixel a unit", 1920, 1080, false, false, 10, -4, 970, 536},
        {"720 lines: two thirds", 1280, 720, false, false, 30, 15, 660, 370},
        {"480 lines: half, the least", 640, 480, false, false, 10, 10, 325, 245},
        {"2160 lines: two", 3840, 2160, false, false, 5, 5, 1930, 1090},
        {"x inverted", 1920, 1080, true, false, 10, -4, 950, 536},
        {"y inverted", 1920, 1080, false, true, 10, -4, 970, 544},
        {"held at the right and top edges", 1920, 1080, false, false, 5000, -5000, 1919, 0},
        {"held at the left and bottom edges", 1920, 1080, false, false, -5000, 5000, 0, 1079},
    };
    for (const Case& c : cases) {
      g.game.Draw().SetScreenSize(c.width, c.height);
      g.Input().SetMouseInvert(c.invertX, c.invertY);
      // Each row starts from the centre of its own screen; otherwise the place reached by the
      // previous row would carry over.
      InputCapture::SetCursor(c.width / 2.0f, c.height / 2.0f);
      g.Input().MoveMouse(c.dx, c.dy);
      g.Frame();
      float x = 0, y = 0;
      InputCapture::GetCursor(x, y);
      // Two thirds has no exact float, so the result is compared with a small tolerance.
      EXPECT_NEAR(x, c.x, 1e-3) << c.name;
      EXPECT_NEAR(y, c.y, 1e-3) << c.name;
    }
  });
}

// Whatever wrote the game's mouse state before the phone's read (a driver, another plug-in)
// may leave a movement that is no number: the cursor stays put, and the next movement moves
// it as usual. The game still sees nothing, and a click in that read is still a click.
TEST(InputCapture, AMovementThatIsNoNumberIsIgnored) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    InputGame g;
    ASSERT_TRUE(InputCapture::Install());
    InputCapture::SetCapture(true);
    // A NaN that once got into the cursor would stay, since each later sum with it is NaN again.
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    // One bad axis is enough to drop the whole movement: in the first row the 3 down is ignored
    // along with the NaN across.
    const struct {
      const char* name;
      float dx, dy;
    } cases[] = {
        {"NaN across", kNaN, 3},   {"NaN down", 3, kNaN},      {"infinity across", kInf, 0},
        {"minus infinity both", -kInf, -kInf}, {"NaN and infinity", kNaN, kInf},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      InputCapture::SetCursor(500, 400);
      g.Input().MoveMouse(c.dx, c.dy);
      // The button goes down in the same read as the bad movement, to show that only the movement
      // is dropped.
      g.Input().SetMouseButtons(true, false);
      g.Frame();
      float x = 0, y = 0;
      InputCapture::GetCursor(x, y);
      EXPECT_EQ(x, 500.0f);
      EXPECT_EQ(y, 400.0f);
      EXPECT_TRUE(InputCapture::WasLeftClicked());
      EXPECT_EQ(g.MouseStates(), std::vector<uint8_t>(40, 0)) << "the game sees nothing";

      // Letting go here also makes the next row's press a fresh click. On 1080 lines a unit is a
      // pixel, so 500, 400 becomes 510, 396.
      g.Input().SetMouseButtons(false, false);
      g.Input().MoveMouse(10, -4);
      g.Frame();
      InputCapture::GetCursor(x, y);
      EXPECT_EQ(x, 510.0f);
      EXPECT_EQ(y, 396.0f);
    }
    // A place that is no number is placed anew, at the centre.
    InputCapture::SetCursor(kNaN, 10);
    float x = 0, y = 0;
    InputCapture::GetCursor(x, y);
    EXPECT_EQ(x, 960.0f);
    EXPECT_EQ(y, 540.0f);
  });
}

TEST(InputCapture, TheFirstCursorIsTheScreensCentreAndALaterCaptureStartsWhereItWasLeft) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    InputGame g;
    ASSERT_TRUE(InputCapture::Install());
    float x = 0, y = 0;
    // Asked before a frame has run or a capture has begun, so the place cannot come from a
    // movement.
    InputCapture::GetCursor(x, y);
    EXPECT_EQ(x, 960.0f);
    EXPECT_EQ(y, 540.0f);
    InputCapture::SetCapture(true);
    g.Input().MoveMouse(100, 50);
    g.Frame();
    InputCapture::SetCapture(false);
    g.Input().MoveMouse(-300, -300);  // the game's, while the phone is away
    g.Frame();
    InputCapture::SetCapture(true);
    InputCapture::GetCursor(x, y);
    // 960 + 100 and 540 + 50. The 300 units moved while the phone was away leave no trace.
    EXPECT_EQ(x, 1060.0f);
    EXPECT_EQ(y, 590.0f);
  });
}

TEST(InputCapture, WhileCapturedTheGameSeesNoMouseAndOtherwiseAllOfIt) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    InputGame g;
    ASSERT_TRUE(InputCapture::Install());
    // With nothing captured, the hook has to leave buttons, wheel and movement as the game read
    // them.
    g.Input().SetMouseButtons(true, true);
    g.Input().MoveMouse(7, 3);
    g.Input().TurnWheel(1);
    g.Frame();
    const std::vector<uint8_t> seen = g.MouseStates();
    EXPECT_EQ(seen[HostOffset::MouseLeft], 1);
    EXPECT_EQ(seen[HostOffset::MouseRight], 1);
    EXPECT_EQ(seen[HostOffset::MouseWheelUp], 1);
    EXPECT_EQ(g.game.PeekFloat(HostAddress::MouseCurrent + HostOffset::MouseDeltaX), 7.0f);

    InputCapture::SetCapture(true);
    g.Input().MoveMouse(7, 3);
    g.Input().TurnWheel(-1);
    // The buttons are still held from before. The first frame matters for the previous state,
    // which would otherwise keep the uncaptured read with both buttons down and look to the game
    // like a release. The second shows that the held buttons do not come back.
    for (int frame = 0; frame < 2; ++frame) {
      g.Frame();
      EXPECT_EQ(g.MouseStates(), std::vector<uint8_t>(40, 0)) << "frame " << frame << ": current and previous";
    }
  });
}

TEST(InputCapture, APressHeldWhenCaptureBeganIsNoClickButTheNextOneIs) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    InputGame g;
    ASSERT_TRUE(InputCapture::Install());
    // Pressed before the capture, as when a click in the game is still held while the phone comes
    // up.
    g.Input().SetMouseButtons(true, false);
    InputCapture::SetCapture(true);
    g.Frame();
    EXPECT_FALSE(InputCapture::IsLeftDown());
    EXPECT_FALSE(InputCapture::WasLeftClicked());
    // The release ends the ignored hold. Only after it can a press count.
    g.Input().SetMouseButtons(false, false);
    g.Frame();
    EXPECT_FALSE(InputCapture::WasLeftReleased()) << "its release is no release either";
    g.Input().SetMouseButtons(true, false);
    g.Frame();
    EXPECT_TRUE(InputCapture::WasLeftClicked());
    EXPECT_TRUE(InputCapture::IsLeftDown());
    g.Frame();
    EXPECT_FALSE(InputCapture::WasLeftClicked()) << "held, not clicked again";
    EXPECT_TRUE(InputCapture::IsLeftDown());
    // Left goes up and right goes down in one read; both edges must be reported for the same
    // frame.
    g.Input().SetMouseButtons(false, true);
    g.Frame();
    EXPECT_TRUE(InputCapture::WasLeftReleased());
    EXPECT_TRUE(InputCapture::WasRightClicked());
    EXPECT_FALSE(InputCapture::IsLeftDown());

    // With the capture ended, a new press belongs to the game and must not show in the phone's
    // queries.
    InputCapture::SetCapture(false);
    g.Input().SetMouseButtons(true, false);
    g.Frame();
    EXPECT_FALSE(InputCapture::IsLeftDown()) << "nothing while not captured";
    EXPECT_FALSE(InputCapture::WasLeftClicked());
  });
}

TEST(InputCapture, WheelStepsAreCountedUntilTheFrameTakesThem) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    InputGame g;
    ASSERT_TRUE(InputCapture::Install());
    InputCapture::SetCapture(true);
    g.Input().TurnWheel(2);
    // Three game frames pass without BeginFrame: two bring a step each and the third none. The
    // steps must add up instead of the last read replacing them.
    g.game.RunFrames(3);  // the game reads a step a frame
    InputCapture::BeginFrame();
    EXPECT_EQ(InputCapture::WheelDelta(), 2);
    g.Input().TurnWheel(-1);
    g.Frame();
    EXPECT_EQ(InputCapture::WheelDelta(), -1);
    // No game frame ran in between, so nothing new was gathered and the steps already taken must
    // not be reported twice.
    InputCapture::BeginFrame();
    EXPECT_EQ(InputCapture::WheelDelta(), 0);
    // A step is gathered and taken while captured, yet it reads as zero once the capture ends.
    g.Input().TurnWheel(1);
    g.Frame();
    InputCapture::SetCapture(false);
    EXPECT_EQ(InputCapture::WheelDelta(), 0) << "only while captured";
  });
}

TEST(InputCapture, LookModeTakesOnlyTheRightButtonFromTheGame) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    InputGame g;
    ASSERT_TRUE(InputCapture::Install());
    InputCapture::SetRightButtonLook(true);
    g.Input().SetMouseButtons(true, true);
    g.Input().MoveMouse(4, 0);
    // Only the game's frame runs, without BeginFrame: the look press is noted by the hook itself.
    g.game.RunFrame();
    EXPECT_TRUE(InputCapture::WasRightPressedForLook());
    // Asking takes the press, so a second question in the same frame already answers false.
    EXPECT_FALSE(InputCapture::WasRightPressedForLook()) << "held: one press";
    std::vector<uint8_t> seen = g.MouseStates();
    EXPECT_EQ(seen[HostOffset::MouseRight], 0);
    // Clearing only the current state would leave the previous one with the button down, which
    // reads as a release.
    EXPECT_EQ(seen[HostOffset::MouseStateSize + HostOffset::MouseRight], 0) << "nor in the previous state";
    EXPECT_EQ(seen[HostOffset::MouseLeft], 1) << "the left button is the game's";
    EXPECT_EQ(g.game.PeekFloat(HostAddress::MouseCurrent + HostOffset::MouseDeltaX), 4.0f) << "and so is movement";

    // A frame with the button up lies between the two presses; without it, the hook would see one
    // long hold.
    g.Input().SetMouseButtons(false, false);
    g.game.RunFrame();
    EXPECT_FALSE(InputCapture::WasRightPressedForLook());
    g.Input().SetMouseButtons(false, true);
    g.game.RunFrame();
    EXPECT_TRUE(InputCapture::WasRightPressedForLook()) << "pressed again";

    // Turned on while the button is held: that hold is no press.
    InputCapture::SetRightButtonLook(false);
    InputCapture::SetRightButtonLook(true);
    g.game.RunFrame();
    EXPECT_FALSE(InputCapture::WasRightPressedForLook());
    // Captured, the right button is the phone's.
    g.Input().SetMouseButtons(false, false);
    g.game.RunFrame();
    // Look mode is still on here, so this shows that the capture takes precedence over it.
    InputCapture::SetCapture(true);
    g.Input().SetMouseButtons(false, true);
    g.game.RunFrame();
    EXPECT_FALSE(InputCapture::WasRightPressedForLook());
  });
}

// [SECTION] Keys

TEST(InputCapture, AKeyIsPressedOnceEachTimeItGoesDownAndOnlyWithTheGameInFront) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    InputGame g;
    // The key is already down before the window is known. The refused question below must not use
    // up the press, which the first question after Install still reports.
    g.Input().SetKey(kVkP, true);
    EXPECT_FALSE(InputCapture::WasKeyPressed(kVkP)) << "no window known yet";
    ASSERT_TRUE(InputCapture::Install());
    EXPECT_TRUE(InputCapture::WasKeyPressed(kVkP));
    EXPECT_FALSE(InputCapture::WasKeyPressed(kVkP)) << "still held";
    EXPECT_TRUE(InputCapture::IsKeyDown(kVkP));
    g.Input().SetKey(kVkP, false);
    // A press is the change from up to down between questions, and this question is the one that
    // sees the key up.
    EXPECT_FALSE(InputCapture::WasKeyPressed(kVkP));
    g.Input().SetKey(kVkP, true);
    EXPECT_TRUE(InputCapture::WasKeyPressed(kVkP)) << "pressed again";

    // While another window is in front the key counts as up, although it is physically held. That
    // is why coming back reports a new press.
    g.Input().SetOtherWindowInFront(true);
    EXPECT_FALSE(InputCapture::IsKeyDown(kVkP)) << "another program's window is in front";
    EXPECT_FALSE(InputCapture::WasKeyPressed(kVkP));
    g.Input().SetOtherWindowInFront(false);
    EXPECT_TRUE(InputCapture::WasKeyPressed(kVkP)) << "back in the game, still held: a new press";

    // Usable key codes run from 1 to 255. The keys are set down first, so that a false answer
    // comes from the range and not from a key that is up.
    for (const int key : {0, 256, -1}) {
      g.Input().SetKey(key, true);
      EXPECT_FALSE(InputCapture::IsKeyDown(key)) << key;
      EXPECT_FALSE(InputCapture::WasKeyPressed(key)) << key;
    }
  });
}

// The game closing shows at its window: the closing step runs for the player's close, the
// window destroyed and Windows ending the session, captured or not, and the game hears the
// message as before. A session's end called off, or any other message, runs nothing.
int g_closingSteps = 0;
// Only counts, which is enough to tell a step that ran once from one that was skipped or repeated.
void CountClosingStep() { ++g_closingSteps; }

TEST(InputCapture, TheClosingStepRunsAsTheGameClosesAndTheGameHearsItAsBefore) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    InputGame g;
    ASSERT_TRUE(InputCapture::Install());
    // WM_ENDSESSION appears twice because its wParam decides: nonzero means the session really
    // ends, zero that the ending was called off.
    const struct {
      const char* name;
      uint32_t message;
      uintptr_t wParam;
      bool step;
    } cases[] = {
        {"the player closes the window (WM_CLOSE)", 0x0010, 0, true},
        {"the window is destroyed (WM_DESTROY)", 0x0002, 0, true},
        {"Windows ends the session (WM_ENDSESSION)", 0x0016, 1, true},
        {"a session's end called off", 0x0016, 0, false},
        {"switching programs", kWmActivateApp, 0, false},
    };
    for (const bool captured : {false, true}) {
      InputCapture::SetCapture(captured);
      for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (captured ? ", captured" : ""));
        // Set anew for each row, since the row ends by removing it.
        InputCapture::SetClosingStep(CountClosingStep);
        g_closingSteps = 0;
        g.Input().ClearMessages();
        // The answer must be the one from the game's own procedure, so the closing step neither
        // replaces it nor swallows the message.
        EXPECT_EQ(g.Input().Send(c.message, c.wParam, 0), sim::SimInput::kGameAnswer);
        EXPECT_EQ(g_closingSteps, c.step ? 1 : 0);
        EXPECT_EQ(g.Input().GameSaw(), (std::vector<sim::WindowMessage>{{c.message, c.wParam, 0}}));
        InputCapture::SetClosingStep(nullptr);
        // The same message once more with no step set: the count stays where the first sending
        // left it, and a null step must not be called.
        g.Input().Send(c.message, c.wParam, 0);
        EXPECT_EQ(g_closingSteps, c.step ? 1 : 0) << "none set, none runs";
      }
    }
  });
}

// Each message is checked for four things: the answer, what was queued, whether the game heard it
// and whether the system's default procedure did. The same rows then run uncaptured, where they
// must all go to the game.
TEST(InputCapture, TheWindowQueuesKeysAndCharactersAndSwallowsTheRestWhileCaptured) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    InputGame g;
    ASSERT_TRUE(InputCapture::Install());
    constexpr intptr_t kGame = sim::SimInput::kGameAnswer, kSystem = sim::SimInput::kSystemAnswer;
    struct Case {
      const char* name;
      uint32_t message;
      uintptr_t wParam;
      // Zero for a swallowed message; otherwise the answer of whoever got it.
      intptr_t answer;       // what the procedure returned
      KeyEvent queued;       // {0, 0}: nothing
      bool gameSees;
      bool systemSees;
    };
    // Editing and navigation keys are queued as they go down, while typed text comes from the
    // character messages. So a letter's key-down queues nothing, or each letter would count twice,
    // and Backspace's character is dropped because its key was queued already. Characters are
    // taken from space to tilde, 0x7E; DEL at 0x7F is just outside. Raw input goes to the system's
    // default procedure, which Windows expects so that it can clean up. Key releases still reach
    // the game, so a key held when the capture began does not stay down for it.
    const Case cases[] = {
        {"Backspace", kWmKeyDown, 0x08, 0, {0x08, 0}, false, false},
        {"Tab", kWmKeyDown, 0x09, 0, {0x09, 0}, false, false},
        {"Return", kWmKeyDown, 0x0D, 0, {0x0D, 0}, false, false},
        {"Escape", kWmKeyDown, 0x1B, 0, {0x1B, 0}, false, false},
        {"Page Up", kWmKeyDown, 0x21, 0, {0x21, 0}, false, false},
        {"Down arrow", kWmKeyDown, 0x28, 0, {0x28, 0}, false, false},
        {"Delete", kWmKeyDown, 0x2E, 0, {0x2E, 0}, false, false},
        {"a letter's key", kWmKeyDown, 'W', 0, {0, 0}, false, false},
        {"Space's key", kWmKeyDown, 0x20, 0, {0, 0}, false, false},
        {"Insert", kWmKeyDown, 0x2D, 0, {0, 0}, false, false},
        {"a space typed", kWmChar, ' ', 0, {0, ' '}, false, false},
        {"a tilde typed", kWmChar, '~', 0, {0, '~'}, false, false},
        {"a control character", kWmChar, 0x08, 0, {0, 0}, false, false},
        {"DEL typed", kWmChar, 0x7F, 0, {0, 0}, false, false},
        {"a letter beyond ASCII", kWmChar, 0xE9, 0, {0, 0}, false, false},
        {"the mouse moving", kWmMouseMove, 0, 0, {0, 0}, false, false},
        {"a click", kWmLButtonDown, 1, 0, {0, 0}, false, false},
        {"the wheel", kWmMouseWheel, 0x00780000, 0, {0, 0}, false, false},
        {"the tilting wheel", kWmMouseHWheel, 0, 0, {0, 0}, false, false},
        {"raw input", kWmInput, 0, kSystem, {0, 0}, false, true},
        {"a key let go", kWmKeyUp, 0x25, kGame, {0, 0}, true, false},
        {"Alt and a key", kWmSysKeyDown, 0x73, kGame, {0, 0}, true, false},
        {"the cursor's shape", kWmSetCursor, 0, kGame, {0, 0}, true, false},
        {"switching programs", kWmActivateApp, 1, kGame, {0, 0}, true, false},
    };
    for (const bool captured : {true, false}) {
      InputCapture::SetCapture(captured);
      for (const Case& c : cases) {
        // Each row must see only its own message, not those of the rows before.
        g.Input().ClearMessages();
        // The 7 stands in the last parameter so that the comparison below also notices a parameter
        // lost on the way.
        const intptr_t answer = g.Input().Send(c.message, c.wParam, 7);
        const sim::WindowMessage message{c.message, c.wParam, 7};
        // Zeroed first, so a row that queues nothing compares as {0, 0}.
        KeyEvent event{0, 0};
        const bool popped = InputCapture::PopKeyEvent(event);
        // Uncaptured, the row's own expectations do not apply: the game gets the message unchanged
        // and nothing is queued, not even for Backspace or a typed space.
        if (!captured) {
          EXPECT_EQ(answer, kGame) << c.name << ": every message is the game's when nothing is captured";
          EXPECT_EQ(g.Input().GameSaw(), std::vector<sim::WindowMessage>{message}) << c.name;
          EXPECT_FALSE(popped) << c.name;
          continue;
        }
        EXPECT_EQ(answer, c.answer) << c.name;
        // A row queues either a key or a character, so one of the two being nonzero means that an
        // event is due.
        EXPECT_EQ(popped, c.queued.key || c.queued.character) << c.name;
        EXPECT_EQ(event.key, c.queued.key) << c.name;
        EXPECT_EQ(event.character, c.queued.character) << c.name;
        EXPECT_EQ(g.Input().GameSaw().size(), c.gameSees ? 1u : 0u) << c.name;
        EXPECT_EQ(g.Input().SystemSaw().size(), c.systemSees ? 1u : 0u) << c.name;
        if (c.gameSees) {
          EXPECT_EQ(g.Input().GameSaw()[0], message) << c.name << ": passed on as it came";
        }
      }
    }
    EXPECT_TRUE(g.game.Faults().empty()) << g.game.Faults()[0];
  });
}

TEST(InputCapture, TheQueueHoldsSixtyFourInOrderAndCaptureChangesEmptyIt) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    InputGame g;
    ASSERT_TRUE(InputCapture::Install());
    InputCapture::SetCapture(true);
    // Six more than the queue holds. The letters repeat after 26, so event 26 is 'a' again, and a
    // lost or swapped event shows as a wrong letter.
    for (int i = 0; i < 70; ++i) g.Input().Send(kWmChar, 'a' + i % 26);
    KeyEvent event{};
    for (int i = 0; i < 64; ++i) {
      ASSERT_TRUE(InputCapture::PopKeyEvent(event)) << i;
      EXPECT_EQ(event.character, uint32_t('a' + i % 26)) << i;
    }
    // When the queue is full the newest events are dropped and the oldest kept, which the loop
    // above has shown by finding the first 64 in order.
    EXPECT_FALSE(InputCapture::PopKeyEvent(event)) << "the 65th and later were dropped";

    // An arrow key is left unread as the capture ends, and must not turn up in the next one.
    g.Input().Send(kWmKeyDown, 0x25);
    InputCapture::SetCapture(false);
    InputCapture::SetCapture(true);
    EXPECT_FALSE(InputCapture::PopKeyEvent(event)) << "a new capture starts with an empty queue";
    // Keys and characters share one queue, so they come out in the order they were sent: the arrow
    // first, then the letter.
    g.Input().Send(kWmKeyDown, 0x25);
    g.Input().Send(kWmChar, 'x');
    ASSERT_TRUE(InputCapture::PopKeyEvent(event));
    EXPECT_EQ(event.key, 0x25u);
    ASSERT_TRUE(InputCapture::PopKeyEvent(event));
    EXPECT_EQ(event.character, uint32_t('x'));
  });
}

}  // namespace
