// The camera in whole sessions of the simulated game: the player's keys and mouse from a
// script, the game's photograph written as the game writes it (or not), the crop held until
// the test lets it run. What is asserted is what the camera asked of the game, frame by
// frame: script commands, the game's bytes, the display list and the log.
//
// Index
//   [SECTION] The session
//   [SECTION] A picture taken
//   [SECTION] The written file
//   [SECTION] Mouse look and zoom
//   [SECTION] When the camera will not, and how it ends
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "host/InputCapture.h"
#include "phone/apps/CameraApp.h"
#include "phone/apps/PhotosApp.h"
#include "phone/apps/Viewfinder.h"
#include "phone/kit/PhoneCanvas.h"
#include "phone/shell/PhoneFrame.h"
#include "phone/shell/PhoneState.h"
#include "tests/native/phone/apps/PhotoFixtures.h"
#include "tests/native/phone/shell/PhoneSession.h"
#include "tests/native/phone/shell/WidgetFixtures.h"

using testsupport::FindText;
using testsupport::HeldCrop;
using testsupport::LinesBeginning;
using testsupport::PhoneSession;

namespace {

// [SECTION] The session

constexpr uint64_t kCameraFrame = 35;  // the camera is switched on before this frame
// Must agree with the "60 click left" lines in the scripts. It is 25 frames after the switch-on,
// well past the 400 ms in which the shutter is refused; the Shutter table shows that a click at
// frame 48 is already accepted.
constexpr uint64_t kShutterFrame = 60;

// The camera's session: the phone taken out with P, the camera switched on from the home
// screen, the game's photo bytes as the game had them (forced-on 0, forced-off 1).
struct CameraSession : PhoneSession {
  // Keeps the crop from running until a test calls Run, so the camera can be examined between the
  // saved photo and its finished crop. Waiting also tells whether a crop was asked for at all.
  HeldCrop crop;
  // The index is the frame number: states[60] is the state that frame 60 ended with. That holds as
  // long as frames are run through Frames; one run directly on the game would shift all later
  // entries.
  std::vector<int32_t> states;  // cameraState at the end of each frame

  // The forced-off byte starts at 1, not 0, so that putting the old value back after a picture can
  // be told from merely clearing the byte.
  explicit CameraSession(const std::string& settings = {}) : PhoneSession(settings) {
    game.Poke8(HostAddress::PhotoForcedOff, 1);
  }
  // Call this before Frames or CameraOn runs past frame 5, or the press of P that takes the phone
  // out comes too late. A script that does not load is a fatal failure, but ASSERT_TRUE leaves
  // just this method, so the test body carries on.
  void Script(const std::string& lines) {
    std::string error;
    ASSERT_TRUE(game.Input().LoadScript("5 press P\n" + lines, error)) << error;
  }
  // Runs frames 0 to 34, then calls TurnOn between two frames, so frame 35 is the first one with
  // the camera on. Nothing is tapped on the home screen, so these tests do not depend on where its
  // icons are.
  void CameraOn(bool front = false) {
    Frames(kCameraFrame);
    CameraApp::TurnOn(front);
  }
  // The bound is exclusive: after Frames(60) the last frame run is 59, and frame 60 needs
  // Frames(61). A bound already reached runs nothing.
  void Frames(uint64_t until) {
    while (game.FrameCount() < until) {
      game.RunFrame();
      states.push_back(g_phone.cameraState);
    }
  }
  std::vector<std::string> TextsIn(uint64_t frame) { return game.Script().TextsIn(frame); }
  // Compares the whole text of a command with its arguments, so "0826(1)" does not match
  // "0826(0)".
  bool Ran(uint64_t frame, const std::string& text) {
    const std::vector<std::string> texts = TextsIn(frame);
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }
  std::vector<std::string> Lines() const { return Log(); }
};

// [SECTION] A picture taken

// Fresh game processes stay where a session starts the whole plug-in (its start-up, the
// trainer's hooks, the maps thread).
TEST(Camera, TheShutterHasTheGameTakeItsPhotographAndTheCropMakesItPortrait) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    CameraSession s;
    s.game.Camera().SetSceneCamera(true, 1.0f, 0.5f);  // the game's view is 2:1
    s.Script("60 click left");
    s.CameraOn();
    // Stops just short of the click, to show that the camera is on and CJ is held before anything
    // is photographed.
    s.Frames(kShutterFrame);
    ASSERT_TRUE(g_phone.cameraOn);
    EXPECT_EQ(g_phone.screen, ScreenId::Camera);
    EXPECT_TRUE(s.Ran(kCameraFrame, "01B4(0, 0)")) << "CJ stands still";

    s.Frames(kShutterFrame + 1);
    EXPECT_EQ(s.states[kShutterFrame], 1) << "the shutter in HUD frame N";
    bool shutterSound = false;
    for (const std::string& text : s.TextsIn(kShutterFrame)) shutterSound = shutterSound || text.find("1132") != std::string::npos;
    EXPECT_TRUE(shutterSound) << "the game's shutter sound";

    s.Frames(kShutterFrame + 2);
    const uint64_t placed = kShutterFrame + 1;
    const std::vector<std::string> texts = s.TextsIn(placed);
    // Gives the position of the first command with this prefix, or texts.size() when there is
    // none. A missing command therefore counts as last, which is why "0826(0)" is also checked to
    // lie below the size: without that, the order checks would pass even if the HUD had never been
    // hidden.
    const auto at = [&](const std::string& prefix) {
      return std::find_if(texts.begin(), texts.end(), [&](const std::string& t) { return t.rfind(prefix, 0) == 0; }) -
             texts.begin();
    };
    EXPECT_LT(at("015F("), at("0826(0)")) << "the game camera placed, then the HUD hidden";
    EXPECT_LT(at("0826(0)"), static_cast<long>(texts.size()));
    EXPECT_LT(at("0581(0)"), static_cast<long>(texts.size()));
    EXPECT_LT(at("0160("), at("0826(0)"));
    EXPECT_EQ(s.states[placed], 3);
    // At the end of frame 61 the photo bytes are switched over and the request is set, but no
    // photograph exists yet. The game answers the request in a later render, so the camera has to
    // wait in state 3.
    EXPECT_EQ(s.game.Peek8(HostAddress::PhotoForcedOn), 1);
    EXPECT_EQ(s.game.Peek8(HostAddress::PhotoForcedOff), 0);
    EXPECT_EQ(s.game.Peek8(HostAddress::PhotoRequest), 1) << "the game is asked for its photograph";
    EXPECT_TRUE(s.game.Camera().PhotosWritten().empty());
    s.Frames(kShutterFrame + 3);
    EXPECT_EQ(s.game.Peek8(HostAddress::PhotoRequest), 0) << "the game took it in its render of frame N+2";
    EXPECT_EQ(s.game.Camera().PhotosWritten().size(), 1u);

    // The request was cleared during frame 62, whose state was still 3. The camera sees that in
    // frame 63, and there it gives back the HUD and the bytes and returns to state 0.
    s.Frames(kShutterFrame + 4);
    const uint64_t done = kShutterFrame + 3;
    EXPECT_EQ(s.states[placed + 1], 3);
    EXPECT_EQ(s.states[done], 0);
    EXPECT_TRUE(s.Ran(done, "0826(1)"));
    EXPECT_TRUE(s.Ran(done, "0581(1)"));
    EXPECT_EQ(s.game.Peek8(HostAddress::PhotoForcedOn), 0) << "all restored";
    EXPECT_EQ(s.game.Peek8(HostAddress::PhotoForcedOff), 1);
    const std::string photo = s.game.Camera().PhotosWritten().at(0);
    const std::vector<std::string> lines = s.Lines();
    // The first prefix also matches "phone: picture not written", so the two counts belong
    // together: one line in all and none of the failed kind means the one line reports success.
    EXPECT_EQ(LinesBeginning(lines, "phone: picture "), 1);
    EXPECT_EQ(LinesBeginning(lines, "phone: picture not written"), 0);
    EXPECT_TRUE(g_camera.lastPictureSaved);
    {
      const sim::DisplayList list = s.game.Draw().List();
      EXPECT_NE(FindText(list, "Saved to Camera Roll"), nullptr);
    }
    // The thumbnail waits for the crop.
    ASSERT_TRUE(s.crop.Waiting());
    // Five frames pass with the crop held, and the thumbnail path must stay empty throughout. Once
    // the crop has run, two more frames are allowed for the camera to pick up the result and load
    // the texture.
    s.Frames(done + 5);
    EXPECT_EQ(g_camera.thumbnailPath, "");
    s.crop.Run();
    s.Frames(done + 7);
    EXPECT_FALSE(g_camera.thumbnailPath.empty());
    EXPECT_NE(g_camera.thumbnail.texture, 0u);
    const PictureDecoder::Picture cropped = testsupport::ReadBack(photo);
    EXPECT_EQ(cropped.height, 1080u);
    // The height stays 1080 and just the width is cut: 1920 * 0.7494145 / 2 = 719.4, where the 2
    // is the 2:1 view set at the start. The tolerance of 1 lets the crop round to 719 or 720.
    const double wanted = 1080.0 * (1920.0 / 1080.0) * 0.7494145 / 2.0;
    EXPECT_NEAR(static_cast<double>(cropped.width), wanted, 1.0);
    EXPECT_TRUE(s.game.Faults().empty());
  });
}

TEST(Camera, AGameThatNeverTakesThePictureIsGivenUpOnTheSixtyFirstFrame) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    CameraSession s;
    s.game.Camera().SetPhotograph(sim::SimCamera::Photograph::Never);
    s.Script("60 click left");
    s.CameraOn();
    const uint64_t requested = kShutterFrame + 1;
    // The request is set in frame 61. Frames(122) ends with frame 121, sixty frames later, and the
    // camera is still waiting; one more call runs frame 122, where it gives up. The two checks pin
    // the limit from both sides.
    s.Frames(requested + 61);
    EXPECT_EQ(LinesBeginning(s.Lines(), "phone: the game did not take the picture"), 0);
    EXPECT_EQ(s.states.back(), 3);
    s.Frames(requested + 62);
    EXPECT_EQ(LinesBeginning(s.Lines(), "phone: the game did not take the picture"), 1);
    EXPECT_EQ(s.states.back(), 0);
    // The simulated game never answers here, so the camera itself has to withdraw the request.
    // Left at 1, it would make the next press of the shutter look like a photo of the game's own
    // and be refused.
    EXPECT_EQ(s.game.Peek8(HostAddress::PhotoRequest), 0);
    EXPECT_TRUE(s.Ran(requested + 61, "0826(1)"));
    EXPECT_FALSE(g_camera.lastPictureSaved);
    const sim::DisplayList list = s.game.Draw().List();
    EXPECT_NE(FindText(list, "The photo was not saved"), nullptr);
    EXPECT_FALSE(s.crop.Waiting());
  });
}

// [SECTION] The written file

struct WrittenCase {
  const char* name;
  int ageSeconds;  // of the newest file when the game clears its request; INT_MIN: none
  const char* settings;
  // Whether the camera counts the file as the picture just taken, and whether a crop is then
  // waiting. They differ in the last row, where the photo is saved but Shape=Screen leaves it
  // uncropped.
  bool saved;
  bool crop;
};

// The rows close in on the accepted age from both sides: 3 s passes, 11 s is too old, and a time
// 60 s ahead is refused as well, so a wrong clock cannot make some other file look new.
const WrittenCase kWritten[] = {
    {"3 s old is this picture", 3, "", true, true},
    {"11 s old is an older one", 11, "", false, false},
    {"from the future is no picture", -60, "", false, false},
    {"missing", INT32_MIN, "", false, false},
    {"Shape Screen keeps the game's shape", 3, "[Photos]\nShape=Screen\n", true, false},
};

class Written : public ::testing::TestWithParam<WrittenCase> {};

// With NoFile the game finishes its photograph without leaving a file, so the test can plant one
// of a chosen age, or none. What is tested is how the camera judges the newest file in the
// gallery.
TEST_P(Written, DecidesWhetherThePhotoWasSaved) {
  const WrittenCase c = GetParam();
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([c] {
    CameraSession s(c.settings);
    s.game.Camera().SetPhotograph(sim::SimCamera::Photograph::NoFile);
    s.Script("60 click left");
    s.CameraOn();
    // Frame 61 has set the request and frame 63 will decide, so the file has to be planted between
    // those two, here before frame 62.
    s.Frames(kShutterFrame + 2);
    const std::string path = s.game.Process().UserDir() + "/Gallery/gallery4.jpg";
    if (c.ageSeconds != INT32_MIN) {
      testsupport::WritePhoto(path, 64, 36, 0);
      // Replaces the time that writing the file has just given it. A negative age moves it
      // forward: now - (-60 s) is a minute ahead.
      std::filesystem::last_write_time(
          path, std::filesystem::file_time_type::clock::now() - std::chrono::seconds(c.ageSeconds));
    }
    s.Frames(kShutterFrame + 4);
    EXPECT_EQ(g_camera.lastPictureSaved, c.saved);
    EXPECT_EQ(s.crop.Waiting(), c.crop);
    const std::vector<std::string> lines = s.Lines();
    EXPECT_EQ(LinesBeginning(lines, "phone: picture not written (gallery "), c.saved ? 0 : 1);
    if (c.saved) {
      // With a crop pending the path must still be empty, since the thumbnail is made from the
      // cropped file; with no crop to wait for it must be set by now.
      EXPECT_EQ(g_camera.thumbnailPath.empty(), c.crop) << "without a crop the thumbnail comes at once";
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Table, Written, ::testing::ValuesIn(kWritten), testsupport::RowName<WrittenCase>);

// [SECTION] Mouse look and zoom

struct LookCase {
  const char* name;
  bool selfie;
  // The camera's values before the movement. Yaw and pitch are in degrees; raise is the selfie
  // camera's height offset, which takes the place of pitch there.
  float zoom, yaw, pitch, raise;
  float dx, dy;
  // Traced from the table: 100 pixels at 0.12 are 12 degrees, so yaw 5 becomes -7 and wraps to
  // 353, and 355 + 12 = 367 wraps to 7. At zoom 4 the same movement gives 12 / 4 = 3 degrees. The
  // selfie camera rises 0.004 a pixel at any zoom: 50 pixels are 0.2, and 0.3 + 0.2 is cut to
  // 0.35.
  float yawAfter, pitchAfter, raiseAfter;
};

// Sensitivity 1: 0.12 degrees a pixel at zoom 1.
const LookCase kLooks[] = {
    {"the rear camera turns against the mouse", false, 1, 100, 0, 0, 100, 0, 88, 0, 0},
    {"and wraps below 0", false, 1, 5, 0, 0, 100, 0, 353, 0, 0},
    {"the selfie camera turns with it and wraps past 360", true, 1, 355, 0, 0, 100, 0, 7, 0, 0},
    {"the rear camera tilts up", false, 1, 0, 0, 0, 0, -100, 0, 12, 0},
    {"and stops at 60", false, 1, 0, 55, 0, 0, -100, 0, 60, 0},
    {"and at -60", false, 1, 0, -55, 0, 0, 100, 0, -60, 0},
    {"zoom slows turning and tilting", false, 4, 100, 0, 0, 100, -100, 97, 3, 0},
    {"the selfie camera rises, not slowed by the zoom", true, 2, 0, 0, 0, 0, -50, 0, 0, 0.2f},
    {"and stops at 0.35", true, 1, 0, 0, 0.3f, 0, -50, 0, 0, 0.35f},
    {"and at -0.3", true, 1, 0, 0, -0.25f, 0, 50, 0, 0, -0.3f},
};

class Look : public ::testing::TestWithParam<LookCase> {};

// Sets the camera's values by hand and calls MouseLook once between frames, so no frame can change
// the movement or apply it a second time before the checks.
TEST_P(Look, TurnsCjAndTheLens) {
  const LookCase c = GetParam();
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([c] {
    CameraSession s;
    s.Script("");
    s.CameraOn(c.selfie);
    s.Frames(kCameraFrame + 2);
    g_camera.cameraZoom = c.zoom;
    g_camera.cameraYaw = c.yaw;
    g_camera.cameraPitch = c.pitch;
    g_camera.selfieRaise = c.raise;
    g_camera.lookDeltaX = c.dx;
    g_camera.lookDeltaY = c.dy;
    // Drops the commands of the frames before, so that call 0 below is the first one MouseLook
    // makes.
    s.game.Script().Clear();
    CameraApp::MouseLook();
    EXPECT_NEAR(g_camera.cameraYaw, c.yawAfter, 1e-3);
    EXPECT_NEAR(g_camera.cameraPitch, c.pitchAfter, 1e-3);
    EXPECT_NEAR(g_camera.selfieRaise, c.raiseAfter, 1e-4);
    // The movement must be used up, or the next call would turn CJ again without the mouse having
    // moved.
    EXPECT_EQ(g_camera.lookDeltaX, 0.0f);
    const std::optional<sim::ScriptCall> heading = s.game.Script().Calls().at(0);
    EXPECT_EQ(heading->opcode, HostOpcode::SetCharHeading);
    EXPECT_NEAR(heading->args[1].real, c.yawAfter, 1e-3);
  });
}

INSTANTIATE_TEST_SUITE_P(Table, Look, ::testing::ValuesIn(kLooks), testsupport::RowName<LookCase>);

TEST(Camera, TheLensFieldOfViewNarrowsWithTheZoom) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    CameraSession s;
    s.Script("");
    s.CameraOn();
    s.Frames(kCameraFrame + 2);
    for (const float zoom : {1.0f, 2.0f, 4.0f}) {
      g_camera.cameraZoom = zoom;
      // PlaceGameCamera acts on the camera's state: with 1 it places the lens, with 0, as tried
      // below, it hands the view back to the game. Setting the state by hand spares the test a
      // real press of the shutter.
      g_phone.cameraState = 1;
      s.game.Script().Clear();
      CameraApp::PlaceGameCamera(1);
      const std::vector<sim::ScriptCall> calls = s.game.Script().Calls();
      ASSERT_EQ(calls.size(), 4u) << "the lens beside CJ, the position, the aim, the field of view";
      EXPECT_EQ(calls[3].opcode, HostOpcode::CameraSetLerpFov);
      // Zoom divides the tangent of the half angle, not the angle itself, so the picture is
      // magnified by exactly the zoom: 70 degrees at 1, about 38.6 at 2 and 19.9 at 4.
      const float fov = std::atan(std::tan(35.0f * 3.14159265f / 180.0f) / zoom) * 360.0f / 3.14159265f;
      EXPECT_NEAR(calls[3].args[0].real, fov, 1e-3);
      if (zoom == 1.0f) { EXPECT_NEAR(calls[3].args[0].real, 70.0f, 1e-3); }
      EXPECT_EQ(calls[2].Text().substr(calls[2].Text().size() - 4), ", 2)") << "a jump cut";
    }
    g_phone.cameraState = 0;
    s.game.Script().Clear();
    CameraApp::PlaceGameCamera(1);
    EXPECT_EQ(s.game.Script().Texts(), (std::vector<std::string>{"0922(70, 70, 1, 0)", "02EB()"}));
    EXPECT_FALSE(g_camera.gameCameraPlaced);
  });
}

struct ZoomCase {
  const char* name;
  bool selfie;
  const char* wheel;
  float zoom;
};

const ZoomCase kZooms[] = {
    {"a step up", false, "40 wheel 1", 1.15f},
    {"the rear camera stops at 4", false, "40 wheel 20", 4.0f},
    {"the selfie camera at 2", true, "40 wheel 20", 2.0f},
    {"not below 1", false, "40 wheel -3", 1.0f},
};

class Zoom : public ::testing::TestWithParam<ZoomCase> {};

// The wheel turns at frame 40. Twenty steps at one a frame last until frame 59, so by frame 70 the
// zoom has come to rest at its limit: 4 for the rear lens, 2 for the selfie lens.
TEST_P(Zoom, TheWheelZooms) {
  const ZoomCase c = GetParam();
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([c] {
    CameraSession s;
    s.Script(c.wheel);
    s.CameraOn(c.selfie);
    s.Frames(70);  // the game reads a step of the wheel a frame
    EXPECT_NEAR(g_camera.cameraZoom, c.zoom, 1e-4);
    const sim::DisplayList list = s.game.Draw().List();
    char label[16];
    // Formatted the way the label is expected on the screen, to one decimal: 1.15f lies just under
    // 1.15 and reads "1.1x". At zoom 1 no label may be drawn, so "1.0x" must be absent.
    std::snprintf(label, sizeof label, "%.1fx", static_cast<double>(c.zoom));
    EXPECT_EQ(FindText(list, label) != nullptr, c.zoom > 1.01f);
  });
}

INSTANTIATE_TEST_SUITE_P(Table, Zoom, ::testing::ValuesIn(kZooms), testsupport::RowName<ZoomCase>);

// [SECTION] When the camera will not, and how it ends

struct ShutterCase {
  const char* name;
  const char* script;
  bool requestSet;  // the game is taking a photo of its own
  bool taken;
};

const ShutterCase kShutters[] = {
    {"within 400 ms of switching on", "37 click left", false, false},
    {"after 400 ms", "48 click left", false, true},
    {"Enter", "48 press Enter", false, true},
    {"Space", "48 press Space", false, true},
    {"while the game's own request is set", "48 click left", true, false},
};

class Shutter : public ::testing::TestWithParam<ShutterCase> {};

TEST_P(Shutter, IsTakenOrRefused) {
  const ShutterCase c = GetParam();
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([c] {
    CameraSession s;
    // Never keeps the game from answering a request. In the last row the byte set below thus stays
    // set until the click at frame 48, and the refusal can be put down to it.
    s.game.Camera().SetPhotograph(sim::SimCamera::Photograph::Never);
    s.Script(c.script);
    s.CameraOn();
    if (c.requestSet) s.game.Poke8(HostAddress::PhotoRequest, 1);
    s.Frames(52);
    // State 1 lasts for the shutter frame and then gives way to 3, so the whole record is
    // searched, not just the last entry.
    const bool taken = std::find(s.states.begin(), s.states.end(), 1) != s.states.end();
    EXPECT_EQ(taken, c.taken);
  });
}

INSTANTIATE_TEST_SUITE_P(Table, Shutter, ::testing::ValuesIn(kShutters), testsupport::RowName<ShutterCase>);

struct RefusalCase {
  const char* name;
  std::function<void(sim::SimGame&)> arrange;
  // An empty text means that the camera refuses without a word, as it does under the menu.
  const char* toast;
};

const RefusalCase kCameraAppRefusals[] = {
    {"in a vehicle", [](sim::SimGame& g) { g.World().SeatPlayer(g.World().SpawnVehicle(411, 0, 0, 0)); },
     "Get out of the vehicle to use the camera."},
    {"in the water",
     [](sim::SimGame& g) { g.Script().Answer(HostOpcode::IsCharInWater, sim::ScriptReply{}.Condition(true)); },
     "Not in the water."},
    {"under the menu", [](sim::SimGame& g) { g.World().SetMenuActive(true); }, ""},
};

class CameraRefusal : public ::testing::TestWithParam<RefusalCase> {};

// TurnOn is called with no frame after it, so a refusal has to be complete when it returns: same
// screen, camera off, and no command that takes control from the player, which nothing would give
// back later.
TEST_P(CameraRefusal, LeavesThePhoneWhereItWas) {
  const RefusalCase c = GetParam();
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([c] {
    CameraSession s;
    s.Script("");
    s.Frames(kCameraFrame);
    const ScreenId screen = g_phone.screen;
    c.arrange(s.game);
    CameraApp::TurnOn(false);
    EXPECT_FALSE(g_phone.cameraOn);
    EXPECT_EQ(g_phone.screen, screen);
    EXPECT_EQ(g_phone.toastText, c.toast);
    EXPECT_EQ(s.game.Script().Count(HostOpcode::SetPlayerControl), 0);
  });
}

INSTANTIATE_TEST_SUITE_P(Table, CameraRefusal, ::testing::ValuesIn(kCameraAppRefusals),
                         testsupport::RowName<RefusalCase>);

struct EndCase {
  const char* name;
  const char* script;                        // after the camera is on
  std::function<void(sim::SimGame&)> world;  // at frame 45
  // Not compared in the vehicle row, where the check is skipped for rows with a world function.
  // There it still tells the viewer check that the Camera Roll is not expected.
  ScreenId screen;
  bool cameraOn;
};

const EndCase kEnds[] = {
    {"Escape returns home", "45 press Escape", {}, ScreenId::Home, false},
    {"Backspace returns home", "45 press Backspace", {}, ScreenId::Home, false},
    {"the right button returns home", "45 click right", {}, ScreenId::Home, false},
    {"G opens the Camera Roll", "45 press G", {}, ScreenId::CameraRoll, false},
    {"a vehicle switches it off", "",
     [](sim::SimGame& g) { g.World().SeatPlayer(g.World().SpawnVehicle(411, 0, 0, 0)); }, ScreenId::Camera, false},
};

class End : public ::testing::TestWithParam<EndCase> {};

// Rows with a script end the camera by a key or button at frame 45; the row with a world function
// changes the world just before that frame. An empty std::function tests false, which is how the
// two kinds are told apart. Control may come back in frame 45 or 46.
TEST_P(End, GivesEverythingBack) {
  const EndCase c = GetParam();
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([c] {
    CameraSession s;
    s.Script(c.script);
    s.CameraOn();
    if (c.world) {
      s.Frames(45);
      c.world(s.game);
    }
    s.Frames(48);
    EXPECT_EQ(g_phone.cameraOn, c.cameraOn);
    if (!c.world) { EXPECT_EQ(g_phone.screen, c.screen); }
    EXPECT_EQ(g_gallery.viewerIndex == 0, c.screen == ScreenId::CameraRoll);
    EXPECT_TRUE(s.Ran(45, "01B4(0, 1)") || s.Ran(46, "01B4(0, 1)")) << "control given back";
    EXPECT_EQ(LinesBeginning(s.Lines(), "phone: camera off"), 1);
  });
}

INSTANTIATE_TEST_SUITE_P(Table, End, ::testing::ValuesIn(kEnds), testsupport::RowName<EndCase>);

// Losing focus switches the camera off at once but keeps its screen and lens, so that focus can
// restore both. The log must then hold two "camera on (front)" lines, the first switch-on and the
// return.
TEST(Camera, LosingFocusSwitchesItOffAndFocusBringsItBackWithTheSameLens) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    CameraSession s;
    s.Script("");
    s.CameraOn(true);
    s.Frames(45);
    PhoneFrame::Unfocus();
    EXPECT_FALSE(g_phone.cameraOn);
    EXPECT_EQ(g_phone.screen, ScreenId::Camera) << "the screen stays";
    s.Frames(47);
    {
      const sim::DisplayList list = s.game.Draw().List();
      EXPECT_NE(FindText(list, "Camera"), nullptr) << "the unfocused camera screen";
    }
    PhoneFrame::Focus();
    s.Frames(49);
    EXPECT_TRUE(g_phone.cameraOn);
    EXPECT_TRUE(g_phone.selfie);
    // The camera came back while its own screen was showing. Had it noted that screen as the one
    // to return to, leaving the camera would lead back to the camera.
    EXPECT_EQ(g_camera.cameraReturnScreen, ScreenId::Home);
    EXPECT_EQ(LinesBeginning(s.Lines(), "phone: camera on (front)"), 2);
  });
}

TEST(Camera, TheLiveViewShowsTheMirrorPictureWithCurtainsOpening) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    CameraSession s;
    s.Script("");
    s.CameraOn();
    s.Frames(kCameraFrame + 3);
    const HostAddr frame = Viewfinder::FrameTexture();
    ASSERT_NE(frame, 0u);
    const sim::DisplayList list = s.game.Draw().List();
    bool live = false;
    for (const sim::DrawItem& item : list.items) live = live || (item.op == sim::DrawOp::Sprite && item.texture == frame);
    EXPECT_TRUE(live);
    EXPECT_EQ(LinesBeginning(s.Lines(), "viewfinder: on, 64x36"), 1);
    // Switched off with the camera.
    CameraApp::TurnOff(false);
    // Checked without running another frame: TurnOff itself has to let go of the texture.
    EXPECT_EQ(Viewfinder::FrameTexture(), 0u);
  });
}

TEST(Camera, WithoutLiveViewTheCurtainsStayClosedButPicturesAreTaken) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    CameraSession s("[LiveView]\nOn=0\n");
    s.Script("60 click left");
    s.CameraOn();
    s.Frames(kShutterFrame - 5);
    EXPECT_EQ(Viewfinder::FrameTexture(), 0u);
    {
      // The grey box under closed curtains, in screen pixels.
      const sim::DisplayList list = s.game.Draw().List();
      // The phone is laid out in its own points, so the expected rectangles are moved and scaled
      // to screen pixels before the search. Half of the 427 point box is 213.5, the height of the
      // upper curtain when closed.
      const float x = PhoneCanvas::ToScreenX(0), y = PhoneCanvas::ToScreenY(0), k = PhoneCanvas::Scale();
      const sim::DrawItem* box = testsupport::FindRect(list, x, y, 320 * k, 427 * k);
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->colour, 0xFF1C1C1Eu);
      const sim::DrawItem* curtain = testsupport::FindRect(list, x, y, 320 * k, 213.5f * k);
      ASSERT_NE(curtain, nullptr);
      EXPECT_EQ(curtain->colour, 0xFF2A2A2Eu);
    }
    // Frame 62 writes the photograph in the normal run, so this leaves a few frames to spare. One
    // photo shows that taking pictures does not depend on the live view.
    s.Frames(kShutterFrame + 5);
    EXPECT_EQ(s.game.Camera().PhotosWritten().size(), 1u);
  });
}

}  // namespace
