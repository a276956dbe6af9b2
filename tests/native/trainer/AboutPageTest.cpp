// The Info tab's About page: the logo's fit in its box, the grey version's pixels, textures
// filled row by row at the device's wider pitch, the logos loaded once (from the DLL's
// resources, else from the asset folder; a failure not retried; loaded again after the
// folder or the device changes), the shipped tiles (no addresses: plain names, no support
// button), a tile given a link opening it, hover swapping the grey logo for the colour one,
// the licence texts, and the 660-pixel wrap in a wide window.
//
// Index
//   [SECTION] Pictures
//   [SECTION] Loading
//   [SECTION] The page
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "imgui.h"
#include "sim/SimRender.h"
#include "tests/native/trainer/PageGame.h"
#include "tools/picture/Picture.h"
#include "trainer/pages/AboutPage.h"

using testsupport::PageGame;
using testsupport::ReadFile;
using testsupport::TempDir;

namespace {

const char* const kLogos[] = {"ostrelle", "holtmere", "kestmoor", "drmp", "fenwold"};

std::vector<uint8_t> AboutPageBytes(const std::string& path) {
  const std::string text = ReadFile(path);
  return {text.begin(), text.end()};
}

// The DLL's resources as the win32 build carries them: the five logos and the six texts.
void EmbedAll(sim::SimGame& game) {
  for (uint16_t i = 0; i < AboutPage::kLinkCount; ++i) {
    game.Process().SetPluginResource(AboutPage::kFirstLogoResource + i,
                                     AboutPageBytes(std::string(OSTRELLE_ABOUT_DIR).append("/").append(kLogos[i]).append(".png")));
  }
  for (uint16_t i = 0; i < AboutPage::kTextCount; ++i) {
    const std::string text = "licence text " + std::to_string(i);
    game.Process().SetPluginResource(AboutPage::kFirstTextResource + i, {text.begin(), text.end()});
  }
}

int LiveTextures(sim::SimGame& game) { return game.Device().Render().LiveObjects(sim::RenderKind::Texture); }

// [SECTION] Pictures

TEST(AboutPage, TheLogoFitsItsBoxInProportion) {
  struct Case {
    const char* name;
    float boxWidth, boxHeight;
    uint32_t imageWidth, imageHeight;
    float width, height;
  };
  const Case cases[] = {
      {"a wide picture in a wide box", 58, 20, 200, 100, 40, 20},
      {"a square picture in a square box", 22, 22, 88, 88, 22, 22},
      {"a tall picture", 30, 27, 10, 40, 6.75f, 27},
      {"a small picture grows to the box", 24, 24, 12, 6, 24, 12},
      {"no picture", 24, 24, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    float width = -1, height = -1;
    AboutPage::FitLogo(c.boxWidth, c.boxHeight, c.imageWidth, c.imageHeight, width, height);
    EXPECT_FLOAT_EQ(width, c.width) << c.name;
    EXPECT_FLOAT_EQ(height, c.height) << c.name;
  }
}

TEST(AboutPage, TheGreyLogoWeighsGreenMostAndKeepsAlpha) {
  // Blue, green, red, alpha.
  std::vector<uint8_t> pixels = {10, 200, 30, 77, 255, 255, 255, 255, 0, 0, 255, 0};
  AboutPage::MakeGrey(pixels.data(), 3);
  EXPECT_EQ(pixels, (std::vector<uint8_t>{127, 127, 127, 77, 255, 255, 255, 255, 76, 76, 76, 0}));
}

// Fresh game processes stay where the trainer's singletons, built once a run, and the hooks it
// patches into the game's code last as long as the process.
TEST(AboutPage, TextureRowsLandAtTheDevicesWiderPitch) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PageGame page("Info");
    const std::vector<uint8_t> pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
    render::Texture* texture = nullptr;
    ASSERT_TRUE(AboutPage::CreateTexture(pixels.data(), 3, 2, texture));
    render::Com<render::Texture> owner(texture);
    render::Surface* level = texture->levels[0].get();
    EXPECT_GT(level->pitch, 12u) << "the simulated driver pads its rows";
    EXPECT_EQ(level->desc.format, render::Format::A8R8G8B8);
    const std::vector<uint32_t> words = sim::SimRender::Pixels(level);
    EXPECT_EQ(words, (std::vector<uint32_t>{0x04030201, 0x08070605, 0x0C0B0A09, 0x100F0E0D, 0x14131211, 0x18171615}));

    page.game.Device().Render().FailLocks(1);
    const int live = LiveTextures(page.game);
    EXPECT_FALSE(AboutPage::CreateTexture(pixels.data(), 3, 2, texture));
    EXPECT_EQ(LiveTextures(page.game), live) << "a texture that would not lock is released";
  });
}

// [SECTION] Loading

TEST(AboutPage, LogosLoadOnceFromTheResourcesElseTheFolder) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    TempDir assets;
    PageGame page("Info", [](sim::SimGame& game) { EmbedAll(game); });
    for (uint32_t i = 0; i < AboutPage::kLinkCount; ++i) {
      const AboutPage::LinkRow& row = AboutPage::Row(i);
      EXPECT_TRUE(row.colour && row.grey) << row.label;
    }
    EXPECT_EQ(AboutPage::Row(1).imageWidth, 232u);
    EXPECT_EQ(AboutPage::Row(1).imageHeight, 80u);
    const int live = LiveTextures(page.game);
    for (int i = 0; i < 5; ++i) page.game.RunFrame();
    EXPECT_EQ(LiveTextures(page.game), live) << "made once";

    // Row 1's resource does not decode; row 2 has none and its file is too wide to take;
    // row 4 has neither.
    const std::string folder = assets.Path().substr(0, assets.Path().size() - 1);
    page.game.Process().SetPluginResource(AboutPage::kFirstLogoResource + 1, {'n', 'o', 't'});
    page.game.Process().SetPluginResource(AboutPage::kFirstLogoResource + 2, {});
    page.game.Process().SetPluginResource(AboutPage::kFirstLogoResource + 4, {});
    std::string error;
    ASSERT_TRUE(Picture::WritePng(Picture::Image(4097, 1, 0xFF336699), assets / "kestmoor.png", true, error)) << error;
    AboutPage::SetAssetFolder(folder);
    EXPECT_FALSE(AboutPage::Row(0).colour) << "a new folder lets go of what was made";
    page.game.RunFrame();
    EXPECT_TRUE(AboutPage::Row(0).colour);
    EXPECT_FALSE(AboutPage::Row(1).colour);
    EXPECT_EQ(AboutPage::Row(2).imageWidth, 4097u) << "decoded, so its size is known";
    EXPECT_FALSE(AboutPage::Row(2).colour);
    EXPECT_FALSE(AboutPage::Row(4).colour);

    // Row 1 from the folder now: not before the next release.
    page.game.Process().SetPluginResource(AboutPage::kFirstLogoResource + 1, {});
    std::filesystem::copy_file(std::string(OSTRELLE_ABOUT_DIR) + "/holtmere.png", assets / "holtmere.png");
    page.game.RunFrame();
    EXPECT_FALSE(AboutPage::Row(1).colour) << "a failure is not retried";
    AboutPage::SetAssetFolder(folder);
    page.game.RunFrame();
    EXPECT_FALSE(AboutPage::Row(1).colour) << "the same folder again releases nothing";
    AboutPage::ReleaseImages();
    page.game.RunFrame();
    EXPECT_TRUE(AboutPage::Row(1).colour) << "from the file once the resource is gone";
    EXPECT_EQ(AboutPage::Row(1).imageWidth, 232u);
  });
}

TEST(AboutPage, NothingLoadsWithoutAFolderOrADevice) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PageGame page("Info", [](sim::SimGame& game) { EmbedAll(game); });
    ASSERT_TRUE(AboutPage::Row(0).colour);
    AboutPage::SetDevice(0);
    EXPECT_FALSE(AboutPage::Row(0).colour) << "another device lets go of the textures";
    page.game.RunFrame();
    EXPECT_FALSE(AboutPage::Row(0).colour);
    AboutPage::SetDevice(page.game.Device().Address());
    AboutPage::SetAssetFolder("");
    page.game.RunFrame();
    EXPECT_FALSE(AboutPage::Row(0).colour);
  });
}

// [SECTION] The page

// The texture identifiers the last frame drew with.
std::vector<ImTextureID> DrawnTextures() {
  std::vector<ImTextureID> textures;
  const ImDrawData* data = ImGui::GetDrawData();
  for (int i = 0; data && i < data->CmdListsCount; ++i) {
    for (const ImDrawCmd& command : data->CmdLists[i]->CmdBuffer) textures.push_back(command.TextureId);
  }
  return textures;
}

bool AboutPageDrawn(const render::Com<render::Texture>& texture) {
  const std::vector<ImTextureID> drawn = DrawnTextures();
  return std::find(drawn.begin(), drawn.end(), static_cast<ImTextureID>(texture.Get())) != drawn.end();
}

// The page as it ships: no project has an address, so no tile is a link and the About
// sub-page offers no support button.
TEST(AboutPage, TheShippedTilesArePlainNames) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PageGame page("Info", [](sim::SimGame& game) { EmbedAll(game); });
    page.Click("About");
    EXPECT_TRUE(page.Has("Credits & links")) << "the sub-page buttons are found";
    EXPECT_FALSE(page.Has("Support my work"));
    page.Click("Credits & links");
    page.Scroll(-20);
    for (uint32_t i = 0; i < AboutPage::kLinkCount; ++i) {
      sim::SimMenuItems::Item tile;
      ASSERT_TRUE(sim::SimMenuItems::FindInId(static_cast<int>(4500 + i), "##project", tile)) << i;
      page.MoveTo(tile.CentreX(), tile.CentreY());
      page.game.RunFrame();
      EXPECT_EQ(ImGui::GetMouseCursor(), ImGuiMouseCursor_Arrow) << AboutPage::Row(i).label;
      page.ClickItem(tile);
    }
    EXPECT_TRUE(page.game.User32().OpenedLinks().empty());
  });
}

TEST(AboutPage, TilesOpenTheirLinksAndShowColourWhileHovered) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PageGame page("Info", [](sim::SimGame& game) { EmbedAll(game); });
    AboutPage::SetLink(0, "https://maker.test/support");
    page.Click("Credits & links");
    page.Scroll(-20);  // the tiles are at the page's end
    sim::SimMenuItems::Item tile;
    ASSERT_TRUE(sim::SimMenuItems::FindInId(4503, "##project", tile));
    page.MoveTo(tile.CentreX(), tile.CentreY());
    page.game.RunFrame();
    EXPECT_EQ(ImGui::GetMouseCursor(), ImGuiMouseCursor_Arrow) << "Dunraven Multiplayer has no link";
    EXPECT_TRUE(AboutPageDrawn(AboutPage::Row(3).colour));
    EXPECT_TRUE(AboutPageDrawn(AboutPage::Row(0).grey));
    EXPECT_FALSE(AboutPageDrawn(AboutPage::Row(0).colour));
    page.ClickItem(tile);
    EXPECT_TRUE(page.game.User32().OpenedLinks().empty());

    ASSERT_TRUE(sim::SimMenuItems::FindInId(4500, "##project", tile));
    page.MoveTo(tile.CentreX(), tile.CentreY());
    page.game.RunFrame();
    EXPECT_EQ(ImGui::GetMouseCursor(), ImGuiMouseCursor_Hand);
    EXPECT_TRUE(AboutPageDrawn(AboutPage::Row(0).colour));
    EXPECT_FALSE(AboutPageDrawn(AboutPage::Row(3).colour));
    page.ClickItem(tile);
    EXPECT_EQ(page.game.User32().OpenedLinks(), std::vector<std::string>{"https://maker.test/support"});
    page.Scroll(20);
    page.Click("About");
    page.Click("Support my work");
    EXPECT_EQ(page.game.User32().OpenedLinks().size(), 2u);
    EXPECT_EQ(page.game.User32().OpenedLinks().back(), "https://maker.test/support") << "the maker's page";
  });
}

TEST(AboutPage, TheLicencesOpenUnderTheirNames) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PageGame page("Info", [](sim::SimGame& game) { EmbedAll(game); });
    page.Click("Credits & links");
    page.Click("Third-party licenses");
    for (const char* node : {"Credits", "Dear ImGui", "Zydis", "Zycore", "DejaVu fonts", "MinGW-w64 runtime"}) {
      EXPECT_TRUE(page.Has(node)) << node;
    }
  });
}

TEST(AboutPage, AWideWindowStillWrapsAt660Pixels) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PageGame page("Info", [](sim::SimGame& game) { game.Draw().SetScreenSize(1600, 900); });
    // The page's area: the child window the tab's content is drawn in. Wrapped text is the
    // widest of what the About sub-page sets on a line.
    ImGuiWindow* content = nullptr;
    for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
      if (std::string(window->Name).find("##content") != std::string::npos) content = window;
    }
    ASSERT_NE(content, nullptr);
    const float widest = content->DC.CursorMaxPos.x - content->DC.CursorStartPos.x;
    EXPECT_LE(widest, 660.5f);
    EXPECT_GT(widest, 560.0f) << "the long paragraph fills the line before it wraps";
    EXPECT_GT(content->Size.x, 800.0f) << "room enough to go wider";
  });
}

}  // namespace
