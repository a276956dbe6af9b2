// The trainer menu's open and closed state and the input it takes from the game, in the
// simulated game: the game window's procedure message by message, the mouse update and the
// cursor functions while open, closed and just closed, the refusal to open without capture,
// the export, the cursor's clip and capture given back, and the menu's renderer across the
// device's Reset.
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "host/InputCapture.h"
#include "host/Platform.h"
#include "sim/SimMenuBackend.h"
#include "sim/SimPicture.h"
#include "tests/native/trainer/MenuGame.h"
#include "trainer/menu/TrainerHooks.h"

using testsupport::MenuGame;
using testsupport::RowName;
namespace Wm = WindowMessage;

namespace {

const char* const kTrainerMenuRefused = "Menu could not open: input capture hooks unavailable.";
const char* const kCaptureMessage =
    "Ostrelle Trainer: input capture is unavailable - the details are in ostrelle-phone.log.";

// [SECTION] The window procedure

// Who answered a message: the game's own procedure, the system's default one, or the
// menu's procedure itself with 0 or 1.
enum class TrainerMenuAnswer { Game, System, Zero, One };

struct ProcedureRow {
  const char* name;
  bool openBefore;
  bool disabled;
  bool imguiWantsKeys;  // an item of the menu is held, so ImGui wants the keyboard
  bool altHeld;
  uint32_t message;
  uintptr_t wParam;
  intptr_t lParam;
  TrainerMenuAnswer answer;
  bool openAfter;
};

class TrainerWindowProcedure : public ::testing::TestWithParam<ProcedureRow> {};

// Fresh game processes stay where the trainer's singletons, built once a run, and the hooks it
// patches into the game's code last as long as the process.
TEST_P(TrainerWindowProcedure, AnswersAndLeavesTheMenuAsTheRowSays) {
  const ProcedureRow row = GetParam();
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([row] {
    MenuGame menu;
    if (row.openBefore) {
      ASSERT_EQ(menu.AltZ(), 0);
      menu.game.RunFrame();
    }
    if (row.imguiWantsKeys) {
      // The button held on the window's drag area: an active item.
      const sim::SimMenuItems::Item drag = menu.Item("##drag");
      menu.MoveTo(drag.CentreX(), drag.CentreY());
      menu.game.RunFrame();
      menu.game.Input().Send(Wm::LButtonDown);
      menu.game.RunFrame();
      menu.game.RunFrame();
      ASSERT_TRUE(ImGui::GetIO().WantCaptureKeyboard);
    }
    if (row.disabled) TrainerMenu::Disable();
    menu.game.Input().ClearMessages();
    menu.game.Input().SetKey(VirtualKey::Menu, row.altHeld);
    const intptr_t answer = menu.game.Input().Send(row.message, row.wParam, row.lParam);
    menu.game.Input().SetKey(VirtualKey::Menu, false);

    const std::vector<sim::WindowMessage> sent = {{row.message, row.wParam, row.lParam}};
    const std::vector<sim::WindowMessage> none;
    switch (row.answer) {
      case TrainerMenuAnswer::Game:
        EXPECT_EQ(answer, sim::SimInput::kGameAnswer);
        EXPECT_EQ(menu.game.Input().GameSaw(), sent);
        break;
      case TrainerMenuAnswer::System:
        EXPECT_EQ(answer, sim::SimInput::kSystemAnswer);
        EXPECT_EQ(menu.game.Input().GameSaw(), none);
        EXPECT_EQ(menu.game.Input().SystemSaw(), sent);
        break;
      case TrainerMenuAnswer::Zero:
      case TrainerMenuAnswer::One:
        EXPECT_EQ(answer, row.answer == TrainerMenuAnswer::Zero ? 0 : 1);
        EXPECT_EQ(menu.game.Input().GameSaw(), none);
        EXPECT_EQ(menu.game.Input().SystemSaw(), none);
        break;
    }
    EXPECT_EQ(TrainerMenu::IsOpen(), row.openAfter);
    EXPECT_TRUE(menu.game.Faults().empty()) << menu.game.Faults().front();
  });
}

constexpr uintptr_t kTrainerMenuZ = 'Z';
INSTANTIATE_TEST_SUITE_P(
    Table, TrainerWindowProcedure,
    ::testing::Values(
        ProcedureRow{"ALT+Z opens", false, false, false, true, Wm::SysKeyDown, kTrainerMenuZ, 0, TrainerMenuAnswer::Zero, true},
        ProcedureRow{"ALT+Z as a plain key down opens", false, false, false, true, Wm::KeyDown, kTrainerMenuZ, 0, TrainerMenuAnswer::Zero, true},
        ProcedureRow{"ALT+Z closes", true, false, false, true, Wm::SysKeyDown, kTrainerMenuZ, 0, TrainerMenuAnswer::Zero, false},
        ProcedureRow{"ALT+Z held repeats to the game", false, false, false, true, Wm::SysKeyDown, kTrainerMenuZ, WindowMessage::KeyRepeatBit,
                     TrainerMenuAnswer::Game, false},
        ProcedureRow{"ALT+Z held repeats without closing", true, false, false, true, Wm::SysKeyDown, kTrainerMenuZ, WindowMessage::KeyRepeatBit,
                     TrainerMenuAnswer::Game, true},
        ProcedureRow{"Z alone is the game's", false, false, false, false, Wm::KeyDown, kTrainerMenuZ, 0, TrainerMenuAnswer::Game, false},
        ProcedureRow{"ALT+Z while disabled is the game's", false, true, false, true, Wm::SysKeyDown, kTrainerMenuZ, 0,
                     TrainerMenuAnswer::Game, false},
        ProcedureRow{"raw input while open goes to the system", true, false, false, false, Wm::Input, 0, 0,
                     TrainerMenuAnswer::System, true},
        ProcedureRow{"raw input while closed is the game's", false, false, false, false, Wm::Input, 0, 0, TrainerMenuAnswer::Game,
                     false},
        ProcedureRow{"the first mouse message while open", true, false, false, false, Wm::MouseMove, 0, 0, TrainerMenuAnswer::One,
                     true},
        ProcedureRow{"the last mouse message while open", true, false, false, false, Wm::MouseHWheel, 0, 0, TrainerMenuAnswer::One,
                     true},
        ProcedureRow{"past the mouse messages while open", true, false, false, false, Wm::MouseHWheel + 1, 0, 0,
                     TrainerMenuAnswer::Game, true},
        ProcedureRow{"a click while closed is the game's", false, false, false, false, Wm::LButtonDown, 0, 0,
                     TrainerMenuAnswer::Game, false},
        ProcedureRow{"a key ImGui wants", true, false, true, false, Wm::KeyDown, 'W', 0, TrainerMenuAnswer::One, true},
        ProcedureRow{"a character ImGui wants", true, false, true, false, Wm::Char, 'w', 0, TrainerMenuAnswer::One, true},
        ProcedureRow{"a key let go while ImGui wants keys", true, false, true, false, Wm::KeyUp, 'W', 0, TrainerMenuAnswer::Game,
                     true},
        ProcedureRow{"a key ImGui does not want", true, false, false, false, Wm::KeyDown, 'W', 0, TrainerMenuAnswer::Game, true},
        ProcedureRow{"another application activated closes", true, false, false, false, Wm::ActivateApp, 0, 0,
                     TrainerMenuAnswer::Game, false},
        ProcedureRow{"the game activated leaves it open", true, false, false, false, Wm::ActivateApp, 1, 0,
                     TrainerMenuAnswer::Game, true},
        ProcedureRow{"focus lost closes", true, false, false, false, Wm::KillFocus, 0, 0, TrainerMenuAnswer::Game, false}),
    RowName<ProcedureRow>);

// Input capture and the trainer each subclass the game's window and hand on to the
// procedure they replaced: the trainer's (set up last) sees a message first.
TEST(TrainerMenu, InputCaptureAndTheMenuShareTheWindowEachHandingOn) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    MenuGame menu([](sim::SimGame&) {
      Log::Open("ostrelle-phone.log", "Ostrelle phone");
      ASSERT_TRUE(Host::CheckExecutable());
      ASSERT_TRUE(InputCapture::Install());
    });
    const std::vector<Platform::MessageHandler> subclasses = menu.game.Input().Subclasses();
    ASSERT_EQ(subclasses.size(), 2u);
    EXPECT_EQ(subclasses[0], &InputCapture::WindowProc);
    EXPECT_EQ(subclasses[1], &TrainerWndProc);

    // Neither takes it: the game has the key, once.
    menu.game.Input().ClearMessages();
    EXPECT_EQ(menu.game.Input().Send(Wm::KeyDown, 'W'), sim::SimInput::kGameAnswer);
    EXPECT_EQ(menu.game.Input().GameSaw().size(), 1u);
    // The phone takes it: it reaches the phone through the trainer's procedure.
    InputCapture::SetCapture(true);
    menu.game.Input().ClearMessages();
    menu.game.Input().Send(Wm::Char, 'q');
    KeyEvent event{};
    ASSERT_TRUE(InputCapture::PopKeyEvent(event));
    EXPECT_EQ(event.character, uint32_t('q'));
    EXPECT_TRUE(menu.game.Input().GameSaw().empty());
    // The menu is open: the mouse stops at the trainer and never reaches the phone.
    InputCapture::SetCapture(false);
    ASSERT_EQ(menu.AltZ(), 0);
    menu.game.Input().ClearMessages();
    EXPECT_EQ(menu.game.Input().Send(Wm::LButtonDown), 1);
    EXPECT_TRUE(menu.game.Input().GameSaw().empty());
  });
}

// [SECTION] The mouse update and the cursor

TEST(TrainerMenu, WhileOpenTheGameHasNoMouseAndAfterTheCloseOneStillUpdate) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    MenuGame menu;
    ASSERT_EQ(menu.AltZ(), 0);
    const int updates = menu.game.UpdateMouseCount();
    const uint32_t garbage = 0x5A5A5A5A;
    for (HostAddr at = HostAddress::MouseTemporary; at < HostAddress::MousePrevious + HostOffset::MouseStateSize; at += 4) {
      menu.game.Poke32(at, garbage);
    }
    menu.game.Input().SetMouseButtons(true, false);
    menu.game.Input().MoveMouse(12, -4);
    menu.game.RunFrame();
    EXPECT_EQ(menu.game.UpdateMouseCount(), updates) << "the game's update was skipped";
    for (HostAddr at = HostAddress::MouseTemporary; at < HostAddress::MousePrevious + HostOffset::MouseStateSize; at += 4) {
      EXPECT_EQ(menu.game.Peek32(at), 0u) << std::hex << at;
    }

    // Closed: the game reads its mouse again, but the first read carries no movement.
    ASSERT_EQ(menu.AltZ(), 0);
    menu.game.Input().MoveMouse(12, -4);
    menu.game.RunFrame();
    EXPECT_EQ(menu.game.UpdateMouseCount(), updates + 1);
    EXPECT_EQ(menu.game.PeekFloat(HostAddress::MouseCurrent + HostOffset::MouseDeltaX), 0.0f);
    EXPECT_EQ(menu.game.PeekFloat(HostAddress::MouseCurrent + HostOffset::MouseDeltaY), 0.0f);
    EXPECT_EQ(menu.game.Peek8(HostAddress::MouseCurrent + HostOffset::MouseLeft), 1) << "buttons are the game's again";
    menu.game.Input().MoveMouse(12, -4);
    menu.game.RunFrame();
    EXPECT_EQ(menu.game.PeekFloat(HostAddress::MouseCurrent + HostOffset::MouseDeltaX), 12.0f);
    EXPECT_EQ(menu.game.PeekFloat(HostAddress::MouseCurrent + HostOffset::MouseDeltaY), -4.0f);
    EXPECT_TRUE(menu.game.Faults().empty()) << menu.game.Faults().front();
  });
}

// The menu's pointer is the system's cursor, in whole pixels: a movement of the game's mouse
// that is no number reaches neither it nor, while the menu is open, the game; nor the first
// update after the close, which carries no movement.
TEST(TrainerMenu, AMovementThatIsNoNumberLeavesThePointerOnTheCursor) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    MenuGame menu;
    ASSERT_EQ(menu.AltZ(), 0);
    menu.MoveTo(300, 200);
    menu.game.Input().MoveMouse(std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity());
    menu.game.RunFrame();
    EXPECT_EQ(ImGui::GetIO().MousePos.x, 300.0f);
    EXPECT_EQ(ImGui::GetIO().MousePos.y, 200.0f);
    for (HostAddr at = HostAddress::MouseTemporary; at < HostAddress::MousePrevious + HostOffset::MouseStateSize; at += 4) {
      EXPECT_EQ(menu.game.Peek32(at), 0u) << std::hex << at;
    }

    ASSERT_EQ(menu.AltZ(), 0);
    menu.game.Input().MoveMouse(std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity());
    menu.game.RunFrame();
    EXPECT_EQ(menu.game.Peek32(HostAddress::MouseCurrent + HostOffset::MouseDeltaX), 0u) << "0.0, not NaN";
    EXPECT_EQ(menu.game.Peek32(HostAddress::MouseCurrent + HostOffset::MouseDeltaY), 0u);
  });
}

struct CursorRow {
  const char* name;
  bool open;
  bool otherWindowInFront;
  bool captured;  // the cursor functions are kept from the game
};

class TrainerCursorDetours : public ::testing::TestWithParam<CursorRow> {};

TEST_P(TrainerCursorDetours, KeepTheCursorFromEveryCallerOnlyWhileCapturing) {
  const CursorRow row = GetParam();
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([row] {
    MenuGame menu;
    if (row.open) {
      ASSERT_EQ(menu.AltZ(), 0);
    }
    menu.game.Input().SetOtherWindowInFront(row.otherWindowInFront);
    sim::SimUser32& user32 = menu.game.User32();
    const int warps = user32.SetCursorPosCount();
    EXPECT_EQ(user32.CallSetCursorPos(300, 200), 1) << "the caller is told the cursor moved either way";
    EXPECT_EQ(user32.SetCursorPosCount(), row.captured ? warps : warps + 1);
    EXPECT_EQ(user32.CallClipCursor(sim::ClipRect{10, 20, 30, 40}), 1);
    const std::optional<sim::ClipRect> wanted =
        row.captured ? std::nullopt : std::optional<sim::ClipRect>(sim::ClipRect{10, 20, 30, 40});
    EXPECT_EQ(user32.Clips().back(), wanted);
  });
}

INSTANTIATE_TEST_SUITE_P(Table, TrainerCursorDetours,
                         ::testing::Values(CursorRow{"closed", false, false, false},
                                           CursorRow{"open with the game in front", true, false, true},
                                           CursorRow{"open with another window in front", true, true, false}),
                         RowName<CursorRow>);

// [SECTION] Opening: the refusal and the export

TEST(TrainerMenu, WithoutItsCaptureHooksTheMenuRefusesToOpen) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    // user32's page will not open: neither cursor hook can be made.
    MenuGame menu([](sim::SimGame& game) { game.RefuseProtect(game.User32().SetCursorPosAddress()); });
    ASSERT_TRUE(TrainerMenu::IsReady());
    EXPECT_EQ(menu.AltZ(), 0) << "ALT+Z is the menu's even when it cannot open";
    EXPECT_EQ(OstrelleTrainerOpen(), 0);
    EXPECT_FALSE(TrainerMenu::IsOpen());
    EXPECT_EQ(menu.NewLines(), (std::vector<std::string>{kTrainerMenuRefused, kTrainerMenuRefused}));
    menu.game.RunFrame();
    const std::vector<sim::ShownMessage> shown = menu.game.Draw().ShownMessages();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().text, kCaptureMessage);
    EXPECT_EQ(shown.back().durationMs, 3000u);
  });
}

TEST(TrainerMenu, BeforeTheFirstEndOfSceneTheMenuRefusesToOpen) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    testsupport::TempDir dir;
    sim::SimGame game(testsupport::InFolder(dir));
    ::TrainerStartup::Start();
    EXPECT_EQ(OstrelleTrainerOpen(), 0);
    EXPECT_FALSE(TrainerMenu::IsOpen());
    const std::vector<std::string> lines = testsupport::LogMessages(dir / "ostrelle-phone.log");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), kTrainerMenuRefused);
  });
}

struct TrainerMenuExportRow {
  const char* name;
  bool openBefore;
  bool disabled;
  bool captureHooks;
  int answer;
  bool openAfter;
};

class TrainerOpenExport : public ::testing::TestWithParam<TrainerMenuExportRow> {};

TEST_P(TrainerOpenExport, AnswersWhetherTheMenuIsOpenAfterwards) {
  const TrainerMenuExportRow row = GetParam();
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([row] {
    MenuGame menu([&row](sim::SimGame& game) {
      if (!row.captureHooks) game.RefuseProtect(game.User32().SetCursorPosAddress());
    });
    if (row.openBefore) {
      ASSERT_EQ(OstrelleTrainerOpen(), 1);
    }
    if (row.disabled) TrainerMenu::Disable();
    EXPECT_EQ(OstrelleTrainerOpen(), row.answer);
    EXPECT_EQ(TrainerMenu::IsOpen(), row.openAfter);
  });
}

INSTANTIATE_TEST_SUITE_P(Table, TrainerOpenExport,
                         ::testing::Values(TrainerMenuExportRow{"closed opens", false, false, true, 1, true},
                                           TrainerMenuExportRow{"open stays open", true, false, true, 1, true},
                                           TrainerMenuExportRow{"disabled", false, true, true, 0, false},
                                           TrainerMenuExportRow{"disabled while open closes", true, true, true, 0, false},
                                           TrainerMenuExportRow{"capture unavailable", false, false, false, 0, false}),
                         RowName<TrainerMenuExportRow>);

// [SECTION] The clip and the capture given back

struct ClipRow {
  const char* name;
  bool gameClipped;        // the game had confined the cursor before the open
  int close;               // 0: ALT+Z, 1: another application activated, 2: focus lost
  bool otherWindowInFront; // at the close
  bool restored;
};

class TrainerClipRestore : public ::testing::TestWithParam<ClipRow> {};

TEST_P(TrainerClipRestore, TheClipOfTheOpenComesBackOnlyToTheGameInFront) {
  const ClipRow row = GetParam();
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([row] {
    MenuGame menu;
    sim::SimUser32& user32 = menu.game.User32();
    const sim::ClipRect gameClip{0, 0, 800, 600};
    if (row.gameClipped) user32.CallClipCursor(gameClip);
    ASSERT_EQ(menu.AltZ(), 0);
    EXPECT_EQ(user32.Clips().back(), std::nullopt) << "the open frees the cursor";
    const size_t clipsBefore = user32.Clips().size();
    menu.game.Input().SetOtherWindowInFront(row.otherWindowInFront);
    if (row.close == 0) menu.AltZ();
    if (row.close == 1) menu.game.Input().Send(Wm::ActivateApp, 0);
    if (row.close == 2) menu.game.Input().Send(Wm::KillFocus);
    ASSERT_FALSE(TrainerMenu::IsOpen());
    if (row.restored) {
      ASSERT_EQ(user32.Clips().size(), clipsBefore + 1);
      const sim::ClipRect screen{0, 0, 1920, 1080};
      EXPECT_EQ(user32.Clips().back(), row.gameClipped ? gameClip : screen);
    } else {
      EXPECT_EQ(user32.Clips().size(), clipsBefore);
    }
  });
}

INSTANTIATE_TEST_SUITE_P(
    Table, TrainerClipRestore,
    ::testing::Values(ClipRow{"the game's clip comes back", true, 0, false, true},
                      ClipRow{"a free cursor comes back as the whole screen", false, 0, false, true},
                      ClipRow{"not with another window in front", true, 0, true, false},
                      ClipRow{"not after another application was activated", true, 1, false, false},
                      ClipRow{"not after the focus was lost", true, 2, false, false}),
    RowName<ClipRow>);

TEST(TrainerMenu, TheGamesMouseCaptureIsReleasedAtTheOpenAndTheClose) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    MenuGame menu;
    sim::SimUser32& user32 = menu.game.User32();
    void* const window = menu.game.Input().Window();
    user32.SetCapture(window);
    ASSERT_EQ(menu.AltZ(), 0);
    EXPECT_EQ(user32.CaptureWindow(), nullptr);
    menu.game.RunFrame();
    // A click in the menu takes the capture for the drag, as the Win32 back-end does.
    const sim::SimMenuItems::Item drag = menu.Item("##drag");
    menu.MoveTo(drag.CentreX(), drag.CentreY());
    menu.game.Input().Send(Wm::LButtonDown);
    EXPECT_EQ(user32.CaptureWindow(), window);
    menu.AltZ();
    EXPECT_EQ(user32.CaptureWindow(), nullptr);
    // Another window's capture is not ours to release.
    int other = 0;
    ASSERT_EQ(menu.AltZ(), 0);
    user32.SetCapture(&other);
    menu.AltZ();
    EXPECT_EQ(user32.CaptureWindow(), &other);
  });
}

// [SECTION] The device's Reset

TEST(TrainerMenu, AResetWhileOpenDropsTheFontTextureFirstAndMakesItAgain) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    MenuGame menu;
    ASSERT_EQ(menu.AltZ(), 0);
    menu.game.RunFrame();
    ASSERT_NE(sim::SimMenuBackend::FontTexture(), nullptr);
    ASSERT_EQ(sim::SimMenuBackend::DeviceObjectsMade(), 1);
    // The simulated Direct3D refuses a Reset while a default-pool object lives: it passes
    // only because the lost step let the font texture go first.
    menu.game.Device().Reset();
    EXPECT_EQ(menu.game.Device().Render().Resets(), 1);
    EXPECT_EQ(sim::SimMenuBackend::DeviceObjectsMade(), 2);
    EXPECT_NE(sim::SimMenuBackend::FontTexture(), nullptr);
    const int rendered = sim::SimMenuBackend::RenderedFrames();
    menu.game.RunFrame();
    EXPECT_EQ(sim::SimMenuBackend::RenderedFrames(), rendered + 1);
    EXPECT_TRUE(TrainerMenu::IsOpen());
    EXPECT_TRUE(menu.game.Faults().empty()) << menu.game.Faults().front();
  });
}

TEST(TrainerMenu, AFailedResetMakesNothingUntilOneSucceeds) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    MenuGame menu;
    menu.game.Device().Lose();
    menu.game.Device().Reset();  // refused: the device cannot be reset yet
    EXPECT_EQ(sim::SimMenuBackend::FontTexture(), nullptr);
    EXPECT_EQ(sim::SimMenuBackend::DeviceObjectsMade(), 1);
    menu.game.Device().AllowReset();
    menu.game.Device().Reset();
    EXPECT_NE(sim::SimMenuBackend::FontTexture(), nullptr);
    EXPECT_EQ(sim::SimMenuBackend::DeviceObjectsMade(), 2);
    EXPECT_TRUE(menu.game.Faults().empty()) << menu.game.Faults().front();
  });
}

// [SECTION] Scenes the game ends off screen

TEST(TrainerMenu, AnEndOfSceneOffScreenRunsNoFrame) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    MenuGame menu;
    ASSERT_EQ(menu.AltZ(), 0);
    sim::SimRender& recorder = menu.game.Device().Render();
    render::Device device{recorder.Native()};
    render::Com<render::Surface> target(
        render::CreateRenderTarget(device, 64, 64, render::Format::A8R8G8B8, 0, 0, false));
    ASSERT_TRUE(target);
    const int frames = ImGui::GetFrameCount();
    const int rendered = sim::SimMenuBackend::RenderedFrames();
    render::SetRenderTarget(device, 0, target.Get());
    menu.game.Device().EndScene();
    EXPECT_EQ(ImGui::GetFrameCount(), frames);
    EXPECT_EQ(sim::SimMenuBackend::RenderedFrames(), rendered);
    render::SetRenderTarget(device, 0, recorder.BackBuffer());
    menu.game.Device().EndScene();
    EXPECT_EQ(ImGui::GetFrameCount(), frames + 1);
    EXPECT_EQ(sim::SimMenuBackend::RenderedFrames(), rendered + 1);
  });
}

}  // namespace

// The open menu is part of the game's picture of its frame: its triangles are drawn over the
// world with the rest of the frame, and a closed menu leaves the picture as it was. The
// system cursor the script's mouse moves is the one the menu follows.
namespace {

TEST(TrainerMenu, TheOpenMenuIsInTheGamesPictureAndFollowsTheMovedCursor) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    MenuGame menu;
    const auto picture = [&menu] {
      return sim::SimPicture::Render(menu.game.Draw().List(), menu.game.Textures(), menu.game.Draw().Width(),
                                     menu.game.Draw().Height());
    };
    menu.game.RunFrame();
    const int cx = menu.game.Draw().Width() / 2, cy = menu.game.Draw().Height() / 2;
    EXPECT_EQ(picture().At(cx, cy), sim::SimPicture::kBackdrop);
    ASSERT_EQ(menu.AltZ(), 0);
    menu.game.RunFrame();
    const Picture::Image open = picture();
    EXPECT_NE(open.At(cx, cy), sim::SimPicture::kBackdrop);
    EXPECT_NE(open.At(2, 2), sim::SimPicture::kBackdrop) << "the whole screen is dimmed behind the window";

    // The script's mouse moves the cursor onto the Vehicles tab, and a click opens its page.
    const sim::SimMenuItems::Item tab = menu.Item("Vehicles");
    std::string error;
    const uint64_t next = menu.game.FrameCount();
    const std::string script = std::to_string(next) + " move " + std::to_string(tab.CentreX() - menu.game.User32().CursorX()) +
                               " " + std::to_string(tab.CentreY() - menu.game.User32().CursorY()) + "\n" +
                               std::to_string(next + 1) + " click left\n";
    ASSERT_TRUE(menu.game.Input().LoadScript(script, error)) << error;
    menu.game.RunFrames(4);
    sim::SimMenuItems::Item spawn;
    EXPECT_TRUE(sim::SimMenuItems::Find("Spawn Vehicle", spawn)) << "the Vehicles page is shown";

    ASSERT_EQ(menu.AltZ(), 0);
    menu.game.RunFrame();
    EXPECT_EQ(picture().At(cx, cy), sim::SimPicture::kBackdrop);
  });
}

}  // namespace
