// The 3D handset in a whole session of the simulated game: the model and its textures in the
// game folder, the phone taken out with P and drawn as the model (a draw per slot into the
// model's surface, the outline's quad over the game), the pointer carried through the
// projected display onto the canvas, the game's device lost and reset through its own table
// with the phone up (the targets let go at the lost step, so the reset goes through, and
// made again after it), and the phone put away.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "host/InputCapture.h"
#include "phone/kit/PhoneCanvas.h"
#include "phone/shell/Phone3DRenderer.h"
#include "tests/native/phone/shell/HandsetFixtures.h"
#include "tests/native/phone/shell/PhoneSession.h"

namespace {

namespace fs = std::filesystem;
using testsupport::LinesBeginning;
using testsupport::PhoneSession;

// The model's draws and the outline's in the frame just played.
struct Drawn {
  size_t model = 0, outline = 0;
};

Drawn PlayOneFrame(PhoneSession& s) {
  sim::SimRender& r = s.game.Device().Render();
  r.ClearCalls();
  s.PlayTo(s.game.FrameCount() + 1);
  Drawn drawn;
  for (const sim::RecordedDraw& draw : r.Draws()) {
    if (draw.indexed) ++drawn.model;
    else if (draw.state.pixelShader && draw.target == r.Target(0)) ++drawn.outline;
  }
  return drawn;
}

// The screen point of a canvas point (fractions of the canvas) on the projected display.
void PointAt(float u, float v, float& x, float& y) {
  float c[6];
  ASSERT_TRUE(Phone3DRenderer::ScreenCorners(c));
  x = c[0] + u * (c[2] - c[0]) + v * (c[4] - c[0]);
  y = c[1] + u * (c[3] - c[1]) + v * (c[5] - c[1]);
}

// Fresh game processes stay where a session starts the whole plug-in (its start-up, the trainer's
// hooks, the maps thread); what the 3D handset, the viewfinder and the shader compiler make on the
// game's device is kept for the run, past the device.
TEST(Handset3DSession, TheModelComesOutTakesThePointerThroughItsDisplayAndOutlivesAReset) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PhoneSession s({}, [](sim::SimGame& game) {
      const fs::path folder = game.Process().GameDir();
      for (const char* file : {"ostrelle-phone-model.dff", "ostrelle-phone-model.txd"}) {
        fs::copy_file(fs::path(OSTRELLE_ASSET_DIR) / file, folder / file);
      }
      // The phone's pictures with the studio picture the model mirrors ("phone_env").
      testsupport::WriteLitDictionary(folder / "ostrelle-phone.txd",
                                      {testsupport::Flat("white", 2, 2, 0xFFFFFFFF),
                                       testsupport::Flat("glow", 4, 4, 0x80000000),
                                       testsupport::Flat("cursor", 4, 4, 0xFFF0F0F0)});
    });
    std::string error;
    ASSERT_TRUE(s.game.Input().LoadScript("5 press P\n100 press P", error)) << error;
    s.PlayTo(60);
    ASSERT_TRUE(g_phone.out && g_phone.focused);
    EXPECT_EQ(LinesBeginning(s.Log(), "phone: the 3D phone is ready"), 1);
    const Drawn up = PlayOneFrame(s);
    EXPECT_EQ(up.model, Phone3DRenderer::kSlotCount) << "a draw per slot";
    EXPECT_EQ(up.outline, 1u) << "the outline's quad over the game";

    // The cursor on a point of the projected display reaches the canvas at that point.
    for (const auto& [u, v] : {std::pair{0.25f, 0.75f}, std::pair{0.8f, 0.1f}}) {
      float x = 0, y = 0;
      PointAt(u, v, x, y);
      InputCapture::SetCursor(x, y);
      PlayOneFrame(s);
      EXPECT_NEAR(PhoneCanvas::PointerX(), u * PhoneCanvas::kWidth, 1.5f) << u << ", " << v;
      EXPECT_NEAR(PhoneCanvas::PointerY(), v * PhoneCanvas::kHeight, 1.5f) << u << ", " << v;
    }

    // Alt-tab: while the device is lost nothing of the model is drawn; the game's reset
    // through its table finds none of the phone's targets left, and the next frames draw
    // the model again in new ones.
    sim::SimRender& r = s.game.Device().Render();
    ASSERT_GT(r.LiveDefaultPool(), 0);
    s.game.Device().Lose();
    EXPECT_EQ(PlayOneFrame(s).model, 0u);
    s.game.Device().AllowReset();
    s.game.Device().Reset();
    EXPECT_EQ(s.game.Device().ResetCount(), 1);
    EXPECT_TRUE(r.Faults().empty()) << r.Faults().front();
    EXPECT_EQ(Phone3DRenderer::ScreenTarget(), nullptr);
    const Drawn again = PlayOneFrame(s);
    EXPECT_EQ(again.model, Phone3DRenderer::kSlotCount);
    EXPECT_EQ(again.outline, 1u);
    EXPECT_NE(Phone3DRenderer::ScreenTarget(), nullptr);

    s.PlayTo(140);
    EXPECT_FALSE(g_phone.out);
    EXPECT_EQ(PlayOneFrame(s).model, 0u) << "put away";
    EXPECT_EQ(LinesBeginning(s.Log(), "phone: the 3D phone"), 1) << "ready once, no failure";
  });
}

}  // namespace
