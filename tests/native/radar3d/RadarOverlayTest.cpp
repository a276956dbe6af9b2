// The radar overlay for a Lua HUD in the simulated game: the panel's rectangle on the
// screen, the distance label's text in either unit, the game's font set up for it in the
// game's order, the radar plug-in's exports looked up once, and the two Lua exports: what
// they answer, and that they answer 0 while the overlay is not enabled (as in the product).
#include "radar3d/RadarOverlay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "host/Draw2D.h"
#include "radar3d/PanelExports.h"
#include "tests/native/GameFixtures.h"

namespace {

using testsupport::CheckedGame;

TEST(RadarOverlay, ThePanelsRectangleOnTheScreen) {
  RadarOverlay::ScreenRect r;
  ASSERT_TRUE(RadarOverlay::RectFor(1920, 1080, RadarSettings{}, r));
  EXPECT_EQ(r.left, 24);
  EXPECT_EQ(r.top, 860);
  EXPECT_EQ(r.right - r.left, 318);
  EXPECT_EQ(r.bottom - r.top, 198);
  EXPECT_FALSE(RadarOverlay::RectFor(1920, 0, RadarSettings{}, r)) << "a screen without height";
  EXPECT_FALSE(RadarOverlay::RectFor(0, 1080, RadarSettings{}, r));

  // A panel reaching off the screen is held to it.
  RadarSettings wide;
  wide.Left = 600;
  wide.Height = 500;
  ASSERT_TRUE(RadarOverlay::RectFor(640, 448, wide, r));
  EXPECT_EQ(r.right, 640);
  EXPECT_EQ(r.top, 0);
}

TEST(RadarOverlay, TheDistanceInTheUsersUnits) {
  const struct {
    float metres;
    uint8_t units;
    const char* text;
  } cases[] = {
      {999.6f, 1, "1000 m"}, {1000, 1, "1.00 km"}, {12.4f, 1, "12 m"},     {0, 1, "0 m"},
      {160, 0, "525 ft"},    {161, 0, "0.10 mi"},  {16093.44f, 0, "10.00 mi"}, {0, 0, "0 ft"},
  };
  for (const auto& c : cases) {
    char text[32];
    ASSERT_TRUE(RadarOverlay::FormatDistance(c.metres, c.units, text)) << c.metres;
    EXPECT_STREQ(text, c.text) << c.metres;
  }
  char huge[32];
  ASSERT_TRUE(RadarOverlay::FormatDistance(1e30f, 1, huge));
  EXPECT_EQ(std::string(huge).size(), 31u) << "cut to fit its 32 characters";
  char text[32] = "x";
  EXPECT_FALSE(RadarOverlay::FormatDistance(-1, 1, text)) << "no route";
  EXPECT_STREQ(text, "");
  EXPECT_FALSE(RadarOverlay::FormatDistance(std::nanf(""), 0, text));
}

// Fresh game processes stay where the radar's renderer and capture, built once a run, and its maps
// and route-search threads last as long as the process.
TEST(RadarOverlay, TheLabelsFontIsSetInTheGamesOrder) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    CheckedGame g;
    g.game.Draw().SetScreenSize(1920, 1080);
    RadarOverlay::SetLabelFont(0xFF102030, 0.62f);
    const sim::FontState font = g.game.Draw().Font();
    const float s = 1080.0f / 448;
    EXPECT_EQ(font.style, 1);
    EXPECT_TRUE(font.proportional);
    EXPECT_FALSE(font.background);
    EXPECT_FALSE(font.justify);
    EXPECT_EQ(font.orientation, 1);
    EXPECT_EQ(font.dropShadow, 1);
    EXPECT_EQ(font.edge, 0);
    EXPECT_EQ(font.dropColour, 0xFF000000u);
    EXPECT_EQ(font.colour, 0xFF102030u);
    EXPECT_FLOAT_EQ(font.scaleX, 0.62f * 0.3f * s);
    EXPECT_FLOAT_EQ(font.scaleY, 0.62f * 0.62f * s);
    EXPECT_FLOAT_EQ(font.wrapx, 3840);
    EXPECT_FLOAT_EQ(font.rightWrap, 0);

    // The order, with the game's setters replaced by ones that only say who they are.
    std::vector<std::string> order;
    testsupport::NoteFontSetters(g.game, order);
    RadarOverlay::SetLabelFont(0xFFFFFFFF, 0.62f);
    EXPECT_EQ(order, (std::vector<std::string>{"style", "proportional", "background", "justify", "orientation",
                                               "shadow", "edge", "drop colour", "colour", "scale", "wrap",
                                               "right wrap"}));
  });
}

// The standalone radar plug-in, as its exports answer.
int32_t g_backgroundCalls = 0;
int32_t g_drawAnswer = 1;
float g_remaining = 1234;
int32_t FakeDrawBackground() {
  ++g_backgroundCalls;
  return g_drawAnswer;
}
float FakeRemaining() { return g_remaining; }

void LoadRadarPlugin(sim::SimGame& game, const char* name = "ostrelle-radar.asi") {
  game.Process().LoadModule(name, {{"HoltmereRadar3DDrawBackground", reinterpret_cast<void*>(&FakeDrawBackground)},
                                   {"HoltmereRadar3DGetRouteRemaining", reinterpret_cast<void*>(&FakeRemaining)}});
}

// A player driving on a 1920 x 1080 screen, the overlay enabled.
struct OverlayGame : CheckedGame {
  OverlayGame() {
    game.Draw().SetScreenSize(1920, 1080);
    game.World().SeatPlayer(game.World().SpawnVehicle(411, 2495, -1687, 13.5f));
    RadarOverlay::SetEnabled(true);
  }
  // The texts drawn since the last look.
  std::vector<std::string> Texts() {
    Host::DrawFonts();
    const sim::DisplayList list = game.Draw().List();
    std::vector<std::string> texts;
    for (const sim::DrawItem& item : list.items) {
      if (item.op == sim::DrawOp::Text) texts.emplace_back(list.Text(item));
    }
    game.Draw().Clear();  // the next look sees only what came after
    return texts;
  }
};

TEST(RadarOverlay, TheLuaExportsDrawThroughTheRadarPluginAndLabelTheDistance) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    OverlayGame g;
    LoadRadarPlugin(g.game, "holtmere-radar3d.asi");  // the older name is found too
    float bounds[4] = {};
    ASSERT_EQ(OstrelleRadarLuaLayout(bounds), 1);
    EXPECT_EQ(bounds[0], 24);
    EXPECT_EQ(bounds[1], 860);
    EXPECT_EQ(bounds[2], 318);
    EXPECT_EQ(bounds[3], 198);
    ASSERT_EQ(OstrelleRadarLuaDraw(), 1);
    EXPECT_EQ(g_backgroundCalls, 1);
    Host::DrawFonts();
    const sim::DisplayList list = g.game.Draw().List();
    ASSERT_EQ(list.items.size(), 1u);
    EXPECT_EQ(list.Text(list.items[0]), "0.77 mi");
    EXPECT_FLOAT_EQ(list.items[0].x[0], 39) << "5 units right of the panel's left edge";
    EXPECT_NEAR(list.items[0].y[0], 1080 - 91 * 1080.0 / 448 + 4 * 1080.0 / 448, 1e-3) << "4 units below its top";
    g.game.Draw().Clear();

    g_remaining = -1;  // no route: no label
    ASSERT_EQ(OstrelleRadarLuaDraw(), 1);
    EXPECT_TRUE(g.Texts().empty());
    g_drawAnswer = 0;  // no background drawn: false, and no label either
    g_remaining = 500;
    EXPECT_EQ(OstrelleRadarLuaDraw(), 0);
    EXPECT_TRUE(g.Texts().empty());
    EXPECT_EQ(OstrelleRadarLuaLayout(bounds), 1) << "the rectangle is still reported";
  });
}

TEST(RadarOverlay, TheLuaExportsRefuse) {
  const struct {
    const char* name;
    void (*arrange)(OverlayGame&);
  } cases[] = {
      {"not enabled, as in the product", [](OverlayGame&) { RadarOverlay::SetEnabled(false); }},
      {"the pause menu", [](OverlayGame& g) { g.game.World().SetMenuActive(true); }},
      {"on foot", [](OverlayGame& g) { g.game.World().SeatPlayer(0); }},
      {"a screen without height", [](OverlayGame& g) { g.game.Draw().SetScreenSize(1920, 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OSTRELLE_EXPECT_IN_FRESH_PROCESS([&c] {
      OverlayGame g;
      LoadRadarPlugin(g.game);
      c.arrange(g);
      float bounds[4] = {-1, -1, -1, -1};
      EXPECT_EQ(OstrelleRadarLuaLayout(bounds), 0);
      EXPECT_EQ(bounds[0], -1);
      EXPECT_EQ(OstrelleRadarLuaDraw(), 0);
      EXPECT_EQ(g_backgroundCalls, 0);
    });
  }
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    OverlayGame g;
    EXPECT_EQ(OstrelleRadarLuaLayout(nullptr), 0);
  });
}

TEST(RadarOverlay, OnFootWithShowOnFoot) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    OverlayGame g;
    testsupport::WriteFile(g.dir / "ostrelle-radar.ini", "[Radar]\nShowOnFoot=yes\n");
    g.game.World().SeatPlayer(0);
    float bounds[4];
    EXPECT_EQ(OstrelleRadarLuaLayout(bounds), 1);
  });
}

// The radar plug-in is looked for once: one loaded later is never seen.
TEST(RadarOverlay, TheRadarPluginIsLookedUpOnce) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    OverlayGame g;
    EXPECT_FALSE(RadarOverlay::DrawBackground());
    LoadRadarPlugin(g.game);
    EXPECT_FALSE(RadarOverlay::DrawBackground());
    EXPECT_EQ(g_backgroundCalls, 0);
    RadarOverlay::DrawRouteLabel();  // its own look-up, now: found
    EXPECT_EQ(g.Texts(), std::vector<std::string>{"0.77 mi"});
  });
}

}  // namespace
