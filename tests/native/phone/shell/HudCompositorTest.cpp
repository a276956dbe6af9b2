// The HUD draw in sessions of the simulated game, with a phone dictionary that holds the lit
// handset's pictures: the handset sliding up lit by its shader (its body drawn on the game's
// device) and resting lower unfocused, the display pass over the screen, the plain body
// tinted by the light without a shader, the light's line every 30 s, auto-lock and dimming,
// the camera's snapshot, frozen picture and flash, the pictures of hidden screens let go,
// and a steady frame that allocates nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "benchmarks/AllocationCounter.h"
#include "data/PhoneStore.h"
#include "host/Platform.h"
#include "phone/apps/CameraApp.h"
#include "phone/apps/PhotosApp.h"
#include "phone/kit/PhoneDraw.h"
#include "phone/shell/CameraSnapshot.h"
#include "phone/shell/HandsetLayout.h"
#include "phone/shell/PhoneFrame.h"
#include "phone/shell/PhoneHud.h"
#include "phone/shell/ShellGlobals.h"
#include "sim/SimRender.h"
#include "tests/native/phone/shell/HandsetFixtures.h"
#include "tests/native/phone/shell/PhoneSession.h"

using testsupport::Flat;
using testsupport::LinesBeginning;
using testsupport::PhoneSession;

namespace {

constexpr float kUpY = 205.2f;  // the handset's top at 1080 pixels high, fully up

// A session whose phone dictionary holds the lit handset's pictures and the sprites the HUD
// draws besides them.
struct LitSession : PhoneSession {
  explicit LitSession(const std::string& settings = {}) : PhoneSession(settings) {
    testsupport::WriteLitDictionary(dir / "ostrelle-phone.txd",
                                    {Flat("white", 2, 2, 0xFFFFFFFF), Flat("glow", 4, 4, 0x80000000),
                                     Flat("cursor", 4, 4, 0xFFF0F0F0), Flat("disc", 4, 4, 0xFFFFFFFF)});
  }
  sim::SimRender& Recorder() { return game.Device().Render(); }
  // The frame's quads drawn on the game's device, as the picture shows them.
  std::vector<sim::DrawItem> DeviceQuads() {
    std::vector<sim::DrawItem> quads;
    for (const sim::DrawItem& item : game.Draw().List().items) {
      if (item.op == sim::DrawOp::DeviceQuad) quads.push_back(item);
    }
    return quads;
  }
  // The top of the lit body this frame; -1 when it was not drawn.
  float BodyTop() {
    const std::vector<sim::DrawItem> quads = DeviceQuads();
    return quads.empty() ? -1.0f : quads[0].y[2] + 0.5f;
  }
};

const sim::DrawItem* Sprite(const sim::DisplayList& list, const char* name) {
  for (const sim::DrawItem& item : list.items) {
    if (item.op == sim::DrawOp::Sprite && std::string(item.textureName) == name) return &item;
  }
  return nullptr;
}

// Fresh game processes stay where what the 3D handset, the viewfinder and the shader compiler make
// on the game's device is kept for the run, past the device.
TEST(HudCompositor, TheLitHandsetSlidesUpAndRestsLowerWhileUnfocused) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    LitSession s;
    std::string error;
    ASSERT_TRUE(s.game.Input().LoadScript("5 press P", error));
    std::vector<float> tops;
    for (uint64_t frame = 5; frame < 40; ++frame) {
      s.PlayTo(frame + 1);
      tops.push_back(s.BodyTop());
    }
    ASSERT_GT(tops.front(), 1000.0f) << "it starts below the screen";
    EXPECT_LT(*std::min_element(tops.begin(), tops.end()), kUpY - 1.0f) << "it overshoots a little";
    EXPECT_NEAR(tops.back(), kUpY, 0.01f);
    EXPECT_EQ(Sprite(s.game.Draw().List(), "body"), nullptr) << "lit by the shader, not the plain sprite";
    ASSERT_NE(Sprite(s.game.Draw().List(), "glow"), nullptr);

    // The game's menu takes the focus: the phone sinks to 0.42 of its rise and stays there.
    s.PlayTo(80, {{41, testsupport::world::Menu(true)}, {43, testsupport::world::Menu(false)}});
    ASSERT_FALSE(g_phone.focused);
    const HandsetLayout::Placement up = HandsetLayout::Place(1920, 1080, 0.78f, true);
    EXPECT_NEAR(s.BodyTop(), kUpY + HandsetLayout::Slide(up, 0.42f), 0.01f);
  });
}

TEST(HudCompositor, TheDisplayPassFollowsTheBodyWhileTheGlassShines) {
  for (const bool shine : {true, false}) {
    OSTRELLE_EXPECT_IN_FRESH_PROCESS([shine] {
      LitSession s(shine ? "" : "[Features]\nGlassShine=0\n");
      std::string error;
      ASSERT_TRUE(s.game.Input().LoadScript("5 press P", error));
      s.PlayTo(30);
      s.Recorder().ClearCalls();
      s.PlayTo(31);
      std::vector<float> passes;
      for (const sim::RecordedDraw& draw : s.Recorder().Draws()) {
        if (draw.state.pixelShader) passes.push_back(draw.state.pixelConstants[16]);
      }
      EXPECT_EQ(passes, shine ? (std::vector<float>{0.0f, 1.0f}) : std::vector<float>{0.0f}) << shine;
    });
  }
}

// Without a compiler the body is the plain sprite, tinted with the smoothed light: darker
// in a dark world.
TEST(HudCompositor, WithoutTheShaderThePlainBodyIsTintedByTheLight) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    sim::SimRender::SetCompiler(render::CompilerFound::NoLibrary);
    LitSession s;
    std::string error;
    ASSERT_TRUE(s.game.Input().LoadScript("5 press P", error));
    s.PlayTo(60);
    const sim::DisplayList dayList = s.game.Draw().List();  // the sprites found point into it
    const sim::DrawItem* day = Sprite(dayList, "body");
    ASSERT_NE(day, nullptr);
    const uint32_t dayTint = day->colour;
    EXPECT_EQ(dayTint >> 24, 0xFFu);
    const auto night = [](sim::SimGame& g) {
      g.World().SetAmbient(0.04f, 0.04f, 0.07f);
      g.World().SetSunVector(0, 0.0f, 0.3f, -0.95f);
    };
    s.PlayTo(120, {{61, night}});
    const sim::DisplayList nightList = s.game.Draw().List();
    const sim::DrawItem* dark = Sprite(nightList, "body");
    ASSERT_NE(dark, nullptr);
    for (int shift : {0, 8, 16}) EXPECT_LT((dark->colour >> shift) & 0xFF, ((dayTint >> shift) & 0xFF) * 3 / 4);
    EXPECT_GT(dark->colour & 0xFF, (dark->colour >> 16) & 0xFF) << "the night's blue kept";
    EXPECT_TRUE(s.DeviceQuads().empty());
    const std::vector<std::string> log = s.Log();
    EXPECT_EQ(LinesBeginning(log, "phone: no shader compiler - the handset is lit plainly"), 1);
  });
}

TEST(HudCompositor, TheLightIsLoggedOnceEveryThirtySeconds) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    LitSession s;
    std::string error;
    ASSERT_TRUE(s.game.Input().LoadScript("5 press P", error));
    s.PlayTo(5 + 65000 / 33);
    const std::vector<std::string> log = s.Log();
    EXPECT_EQ(LinesBeginning(log, "phone: light - ambient 0.350 0.350 0.380, sun height 0.87"), 3);
  });
}

// A phone left alone on its home screen: it dims ten seconds before its minute is up, then
// locks; with the unlock setting off it stays dim until the player moves.
TEST(HudCompositor, AnIdlePhoneDimsThenLocksOrStaysDim) {
  for (const bool unlock : {true, false}) {
    OSTRELLE_EXPECT_IN_FRESH_PROCESS([unlock] {
      LitSession s;
      std::string error;
      ASSERT_TRUE(s.game.Input().LoadScript("5 press P\n" + std::to_string(10 + 65000 / 33) + " move 40 0", error));
      const auto home = [unlock](sim::SimGame&) {
        PhoneStore::Get().values.insert({"autolock", "1"});
        PhoneStore::Get().unlock = unlock;
        g_phone.screen = ScreenId::Home;
      };
      s.PlayTo(10 + 45000 / 33, {{10, home}});
      EXPECT_EQ(g_phone.dim, 0.0f) << unlock;
      s.PlayTo(10 + 58000 / 33);
      EXPECT_GT(g_phone.dim, 0.9f) << unlock;
      EXPECT_EQ(g_phone.screen, ScreenId::Home);
      s.PlayTo(10 + 62000 / 33);
      const std::vector<std::string> log = s.Log();
      if (unlock) {
        EXPECT_EQ(g_phone.screen, ScreenId::Lock);
        EXPECT_EQ(LinesBeginning(log, "phone: auto-lock"), 1);
        EXPECT_LT(g_phone.dim, 0.01f);
      } else {
        EXPECT_EQ(g_phone.screen, ScreenId::Home);
        EXPECT_EQ(LinesBeginning(log, "phone: auto-lock"), 0);
        EXPECT_GT(g_phone.dim, 0.9f) << "dim until the player moves";
        s.PlayTo(10 + 66000 / 33);
        EXPECT_EQ(g_phone.dim, 0.0f);
      }
    });
  }
}

// The shutter, clicked on the camera's screen: the screen, the phone over it, is copied
// once; the frozen picture then covers the whole screen alone; a reset of the device drops
// the copy (the reset goes through); the camera live again lets it go. The game never takes
// its photograph here, so each capture lasts the camera's 60 frames of waiting.
TEST(HudCompositor, TheShutterKeepsTheScreenAndAResetOrALiveCameraLetsItGo) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    LitSession s;
    s.game.Camera().SetPhotograph(sim::SimCamera::Photograph::Never);
    std::string error;
    ASSERT_TRUE(s.game.Input().LoadScript("5 press P\n40 click left\n120 click left", error));
    // Others keep objects of theirs in the default pool too (the trainer's font, the
    // viewfinder's): only the change counts.
    s.PlayTo(40, {{20, [](sim::SimGame&) { CameraApp::TurnOn(false); }}});
    ASSERT_TRUE(g_phone.cameraOn);
    ASSERT_EQ(g_phone.cameraState, 0);
    const int others = s.Recorder().LiveDefaultPool();
    s.PlayTo(41);
    ASSERT_EQ(g_phone.cameraState, 1) << "the shutter taken in this frame's HUD draw";
    EXPECT_TRUE(Shell().snapshotValid);
    ASSERT_NE(CameraSnapshot::Texture(), nullptr);
    EXPECT_EQ(s.Recorder().LiveDefaultPool(), others + 1);
    s.PlayTo(43);
    ASSERT_EQ(g_phone.cameraState, 3) << "waiting for the game's photograph";
    const std::vector<sim::DrawItem> quads = s.DeviceQuads();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(s.game.Draw().List().items.size(), 1u) << "nothing of the phone over it";
    EXPECT_TRUE(quads[0].opaque);
    EXPECT_FLOAT_EQ(quads[0].x[2], -0.5f);
    EXPECT_FLOAT_EQ(quads[0].x[3], 1919.5f);
    EXPECT_FLOAT_EQ(quads[0].y[0], 1079.5f);

    s.game.Device().Lose();
    s.game.Device().AllowReset();
    s.game.Device().Reset();
    EXPECT_TRUE(s.Recorder().Faults().empty()) << "nothing of ours stood in the reset's way";
    s.PlayTo(46);
    ASSERT_EQ(g_phone.cameraState, 3);
    EXPECT_EQ(CameraSnapshot::Texture(), nullptr);
    EXPECT_FALSE(Shell().snapshotValid);
    EXPECT_TRUE(s.DeviceQuads().empty()) << "no picture left to show";

    // The first capture has given up waiting; the second shutter is kept until its own ends.
    s.PlayTo(120);
    ASSERT_EQ(g_phone.cameraState, 0);
    const int othersAfterReset = s.Recorder().LiveDefaultPool();
    s.PlayTo(121);
    ASSERT_EQ(g_phone.cameraState, 1);
    EXPECT_EQ(s.Recorder().LiveDefaultPool(), othersAfterReset + 1);
    s.PlayTo(180);
    ASSERT_EQ(g_phone.cameraState, 3);
    EXPECT_NE(CameraSnapshot::Texture(), nullptr) << "kept while the capture lasts";
    s.PlayTo(185);
    ASSERT_EQ(g_phone.cameraState, 0);
    ASSERT_TRUE(g_phone.cameraOn);
    EXPECT_EQ(CameraSnapshot::Texture(), nullptr) << "the live camera let the new one go";
    EXPECT_FALSE(Shell().snapshotValid);
    EXPECT_EQ(s.Recorder().LiveDefaultPool(), othersAfterReset);
  });
}

TEST(HudCompositor, TheFlashFadesOverTheWholeScreen) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    LitSession s("[Photos]\nFlash=1\n");
    std::string error;
    ASSERT_TRUE(s.game.Input().LoadScript("5 press P", error));
    const auto shutter = [](sim::SimGame&) {
      g_phone.cameraOn = true;
      g_phone.cameraState = 0;
      g_phone.captureEndTick = Platform::TickCount64() - 67;  // the frame to come is 100 ms after it
    };
    s.PlayTo(31, {{30, shutter}});
    const sim::DisplayList list = s.game.Draw().List();
    ASSERT_FALSE(list.items.empty());
    const sim::DrawItem& flash = list.items.back();
    EXPECT_EQ(flash.op, sim::DrawOp::Rect);
    EXPECT_EQ(flash.colour, 0x99FFFFFFu) << "(1 - 100 / 250) x 255";
    EXPECT_FLOAT_EQ(flash.x[0], 0.0f);
    EXPECT_FLOAT_EQ(flash.x[1], 1920.0f);
    EXPECT_FLOAT_EQ(flash.y[1], 1080.0f);
    s.PlayTo(39);
    EXPECT_NE(s.game.Draw().List().items.back().colour & 0xFF000000u, 0x99000000u) << "gone after 250 ms";
  });
}

TEST(HudCompositor, PicturesOfScreensNoLongerShownAreLetGo) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    LitSession s("[Model]\nReflections=0\n");  // the glass's mirror would count among the textures
    std::string error;
    ASSERT_TRUE(s.game.Input().LoadScript("5 press P", error));
    const uint32_t pixels[4] = {0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000};
    const auto roll = [&pixels](ScreenId screen) {
      return [&pixels, screen](sim::SimGame&) {
        g_phone.screen = screen;
        g_gallery.rollThumbnails["a.jpg"] = {PhoneDraw::TextureFromPixels(2, 2, pixels, 2), 2, 2};
        g_gallery.viewerPicture = {PhoneDraw::TextureFromPixels(2, 2, pixels, 2), 2, 2};
        g_gallery.viewerPath = "a.jpg";
      };
    };
    s.PlayTo(20, {{18, roll(ScreenId::CameraRoll)}});
    EXPECT_EQ(s.game.Textures().MadeTextures(), 2) << "kept on the camera roll";
    EXPECT_EQ(g_gallery.viewerPath, "a.jpg");
    s.PlayTo(22, {{20, [](sim::SimGame&) { g_phone.screen = ScreenId::Home; }}});
    EXPECT_EQ(s.game.Textures().MadeTextures(), 0);
    EXPECT_TRUE(g_gallery.rollThumbnails.empty());
    EXPECT_EQ(g_gallery.viewerPicture.texture, 0u);
    EXPECT_TRUE(g_gallery.viewerPath.empty());
    EXPECT_TRUE(s.game.Faults().empty());
  });
}

// Once warm, a frame of the phone - the frame update and the HUD draw, the lit handset on a
// device that keeps no records, CJ holding the phone - allocates nothing.
TEST(HudCompositor, ASteadyFrameAllocatesNothing) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    LitSession s;
    std::string error;
    ASSERT_TRUE(s.game.Input().LoadScript("5 press P", error));
    s.PlayTo(40);
    s.Recorder().KeepRecords(false);
    // CJ holds the phone: his pose's script commands run every frame, unrecorded here.
    s.game.Script().KeepRecords(false);
    const auto frame = [&s] {
      s.game.Clock().AdvanceClock(33);
      s.game.Draw().BeginFrame();
      PhoneFrame::Update();
      PhoneHud::Draw();
    };
    for (int i = 0; i < 30; ++i) frame();
    const uint64_t before = AllocationCounter::Count();
    for (int i = 0; i < 60; ++i) frame();
    EXPECT_EQ(AllocationCounter::Count() - before, 0u);
    EXPECT_FALSE(s.DeviceQuads().empty()) << "the lit handset was drawn";
    EXPECT_TRUE(g_phone.heldAsWeapon);
    s.game.Script().KeepRecords(true);
    s.Recorder().KeepRecords(true);
  });
}

}  // namespace
