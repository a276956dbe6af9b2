// The trainer's window, widgets and fonts in the simulated game: where the window first
// opens and how it is held on the display, the tabs and their widths, the close with the
// page still drawn; the widget kit's rules measured in a frame of its own; and each font
// and its fallback.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "sim/SimMenuBackend.h"
#include "tests/native/trainer/MenuGame.h"
#include "trainer/TrainerWindow.h"
#include "trainer/menu/MenuBackend.h"
#include "trainer/menu/TrainerUi.h"

using testsupport::MenuGame;
using testsupport::ReadFile;
using testsupport::RowName;
namespace Wm = WindowMessage;

namespace {

// The font cases copy their files from this folder and compare sizes with the same files, so it
// must hold every DejaVu face named below: std::filesystem's copy_file and file_size throw when a
// file is missing.
const std::string kFontFolder = "/usr/share/fonts/truetype/dejavu/";
// Stands in a row's regularFile for a file that exists but is no font. It differs from "", which
// lays no file at all, so both ways to the built-in font are covered.
constexpr const char* kNoFont = "(no font)";

// Holds the size by value, because the returned function runs inside MenuGame's constructor, after
// this call has ended.
std::function<void(sim::SimGame&)> Screen(int width, int height) {
  return [width, height](sim::SimGame& game) { game.Draw().SetScreenSize(width, height); };
}

// A menu opened on a screen of this size and drawn once.
struct OpenMenu : MenuGame {
  // The frame after AltZ matters: item rectangles and the window's size exist only once the menu
  // has been drawn. The check is an EXPECT because gtest's ASSERT macros return from the function,
  // which a constructor does not allow.
  explicit OpenMenu(int width = 1280, int height = 720) : MenuGame(Screen(width, height)) {
    EXPECT_EQ(AltZ(), 0);
    game.RunFrame();
  }
};

// [SECTION] The window

// Fresh game processes stay where the trainer's singletons, built once a run, and the hooks it
// patches into the game's code last as long as the process.
TEST(TrainerWindow, OnA1280By720DisplayItFirstOpensAt1140By688Centred) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    OpenMenu menu;
    ImGuiWindow* window = MenuGame::Window();
    ASSERT_NE(window, nullptr);
    // The width is not the display less 32, which would be 1248, so 1140 is a limit that wide
    // displays reach. The height does equal the display less 32: 720 - 32 = 688.
    EXPECT_EQ(window->Size.x, 1140);
    EXPECT_EQ(window->Size.y, 688);
    // Centred means half of what the window leaves free: (1280 - 1140) / 2 = 70 across and (720 -
    // 688) / 2 = 16 down.
    EXPECT_EQ(window->Pos.x, 70);
    EXPECT_EQ(window->Pos.y, 16);
    // Closed and opened again, it keeps the place the player gave it.
    window->Pos = ImVec2(20, 8);
    // The same key closes and opens the menu, with a frame after each press so that the change is
    // acted on. A window centred again on opening would read 70, 16 and not 20, 8.
    menu.AltZ();
    menu.game.RunFrame();
    menu.AltZ();
    menu.game.RunFrame();
    EXPECT_EQ(MenuGame::Window()->Pos.x, 20);
    EXPECT_EQ(MenuGame::Window()->Pos.y, 8);
  });
}

TEST(TrainerWindow, DraggingTheHeaderCannotMoveItOffTheDisplay) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    OpenMenu menu;
    // Read once, before the window moves. The mouse positions below are all reckoned from this
    // first centre, not from where the header has got to.
    const sim::SimMenuItems::Item drag = menu.Item("##drag");
    menu.MoveTo(drag.CentreX(), drag.CentreY());
    // A frame with the mouse over the header and the button still up, so the press that follows
    // lands on an item already under the mouse. No button-up is sent, so a single drag lasts to
    // the end of the test.
    menu.game.RunFrame();
    menu.game.Input().Send(Wm::LButtonDown);
    menu.game.RunFrame();
    menu.MoveTo(drag.CentreX() - 500, drag.CentreY() - 500);
    menu.game.RunFrame();
    // Unheld, the window would go from 70, 16 to -430, -484; each axis stops at 0.
    EXPECT_EQ(MenuGame::Window()->Pos.x, 0);
    EXPECT_EQ(MenuGame::Window()->Pos.y, 0);
    menu.MoveTo(drag.CentreX() + 2000, drag.CentreY() + 2000);
    menu.game.RunFrame();
    // The far limit is the display less the window, 140 and 32, which keeps the right and bottom
    // edges on the display too.
    EXPECT_EQ(MenuGame::Window()->Pos.x, 1280 - 1140);
    EXPECT_EQ(MenuGame::Window()->Pos.y, 720 - 688);
    // Within the display the window follows the mouse.
    menu.MoveTo(drag.CentreX() + 2000 - 30, drag.CentreY() + 2000 - 10);
    menu.game.RunFrame();
    // The move is taken from the mouse's last step, -30 and -10, applied to the held position: 140
    // - 30 = 110 and 32 - 10 = 22. Reckoned from the grip, 70 + 1970 would still be past the limit
    // and the window would not have moved.
    EXPECT_EQ(MenuGame::Window()->Pos.x, 1280 - 1140 - 30);
    EXPECT_EQ(MenuGame::Window()->Pos.y, 720 - 688 - 10);
  });
}

struct WidthRow {
  const char* name;
  int displayWidth;
  float tabWidth;
};

class TrainerWindowWidth : public ::testing::TestWithParam<WidthRow> {};

// The window first opens 32 pixels narrower than the display: 971 gives 939, 972 gives 940.
TEST_P(TrainerWindowWidth, TheTabsAreWiderFrom940On) {
  const WidthRow row = GetParam();
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([row] {
    OpenMenu menu(row.displayWidth, 720);
    EXPECT_EQ(MenuGame::Window()->Size.x, row.displayWidth - 32);
    // Each tab is looked up by its own label, so a tab added to the table is measured here without
    // a change to the test. Widths are compared exactly, with no tolerance.
    for (int tab = 0; tab < TrainerWindow::kTabCount; ++tab) {
      const sim::SimMenuItems::Item item = menu.Item(TrainerWindow::TabAt(tab).label);
      EXPECT_EQ(item.right - item.left, row.tabWidth) << TrainerWindow::TabAt(tab).label;
    }
  });
}

// The two rows sit one pixel either side of the threshold, so moving it by a pixel either way
// fails one of them. That one pixel of display makes each tab 31 pixels wider.
INSTANTIATE_TEST_SUITE_P(Table, TrainerWindowWidth,
                         ::testing::Values(WidthRow{"939 wide", 971, 151}, WidthRow{"940 wide", 972, 182}),
                         RowName<WidthRow>);

TEST(TrainerWindow, ATabClickedIsSelectedAndStaysSelectedAcrossAClose) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    OpenMenu menu;
    // Tabs count from 0, so Teleport, at 4, is the fifth.
    EXPECT_EQ(TrainerWindow::SelectedTab(), 0);
    menu.Click("Teleport");
    EXPECT_EQ(TrainerWindow::SelectedTab(), 4);
    // The tabs lie one under the other, each a little below the one before.
    EXPECT_GT(menu.Item("Teleport").top, menu.Item("World").top);
    // Closing and opening draws the window afresh, and the choice must outlive that. A selection
    // reset on opening would read 0 at the end.
    menu.AltZ();
    menu.game.RunFrame();
    menu.AltZ();
    menu.game.RunFrame();
    EXPECT_EQ(TrainerWindow::SelectedTab(), 4);
  });
}

TEST(TrainerWindow, TheCloseButtonClosesTheMenuAfterDrawingItsPageOnceMore) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    OpenMenu menu;
    const sim::SimMenuItems::Item close = menu.Item("Close trainer");
    EXPECT_EQ(close.right - close.left, 34);
    menu.Click("Close trainer");
    EXPECT_FALSE(TrainerMenu::IsOpen());
    // ImGui stamps a window with the frame count when it is begun, so equal numbers mean the
    // window was submitted in the current frame although the menu already reports itself closed.
    EXPECT_EQ(MenuGame::Window()->LastFrameActive, ImGui::GetFrameCount()) << "drawn in the frame of the close";
    menu.game.RunFrame();
    // Strictly less needs the frame count to have moved on without the window being begun again,
    // so ImGui still gets a frame after the close while the page is no longer drawn.
    EXPECT_LT(MenuGame::Window()->LastFrameActive, ImGui::GetFrameCount());
    EXPECT_FALSE(ImGui::GetIO().MouseDrawCursor) << "the game's cursor again";
  });
}

// [SECTION] Widgets

// Runs body inside a window of its own in a frame of the menu's context.
void InWindow(float width, const std::function<void()>& body) {
  // Needs a live MenuGame, whose ImGui context it draws in. The backend's frame comes before
  // ImGui's own, and EndFrame closes the frame without rendering, since the tests read only item
  // rectangles and draw lists. Those must be read inside body, while the window is the current
  // one.
  MenuBackend::NewFrame();
  ImGui::NewFrame();
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImVec2(width, 400));
  ImGui::Begin("widgets", nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoSavedSettings);
  body();
  ImGui::End();
  ImGui::EndFrame();
}

TEST(TrainerUi, ActionButtonsGrowWithTheirLabelButNeverPastTheRoomLeft) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    MenuGame menu;
    InWindow(600, [] {
      // Taken before anything is drawn, when the whole content width is still free. The label is
      // measured in the current font, so the expected widths hold whichever font was loaded.
      const float room = ImGui::GetContentRegionAvail().x;
      const float heal = ImGui::CalcTextSize("Heal").x;
      struct Case {
        const char* name;
        std::function<bool()> draw;
        float width, height;
      };
      // An automatic width is the visible text plus 30, and a height of 0 stands for the usual 36.
      // ImGui hides what follows "##" but keeps it in the item's identity, so counting it would
      // make the second button too wide. A given width is also cut to the room, as 5000 shows.
      const Case cases[] = {
          {"automatic", [] { return TrainerUi::Button("Heal"); }, heal + 30, 36},
          {"the label's hidden part is not measured", [] { return TrainerUi::Button("Heal##second"); }, heal + 30, 36},
          {"primary", [] { return TrainerUi::PrimaryButton("Heal"); }, heal + 30, 36},
          {"given", [] { return TrainerUi::Button("Heal", 120, 50); }, 120, 50},
          {"wider than the room", [] { return TrainerUi::Button("Heal", 5000, 0); }, room, 36},
          {"small", [] { return TrainerUi::SmallButton("Heal"); }, heal + 30, 25},
      };
      for (const Case& c : cases) {
        c.draw();
        EXPECT_EQ(ImGui::GetItemRectSize().x, c.width) << c.name;
        EXPECT_EQ(ImGui::GetItemRectSize().y, c.height) << c.name;
      }
      // Beside another item, an automatic button takes at most what is left.
      ImGui::Dummy(ImVec2(room - 20, 10));
      // With no spacing, the item of room - 20 leaves exactly 20. The button wants its text plus
      // 30, which is more, so it is cut to 20.
      ImGui::SameLine(0, 0);
      TrainerUi::Button("Heal");
      EXPECT_EQ(ImGui::GetItemRectSize().x, 20);
    });
  });
}

// NoteItem is a plain function that can capture nothing, so what it hears is kept in a global. It
// starts empty because the test runs in a process of its own, and each label is copied into a
// string.
std::vector<std::string> g_hookHeard;
void NoteItem(const char* label) { g_hookHeard.push_back(label); }

TEST(TrainerUi, TheItemHookHearsEachButtonAndCheckboxByItsLabel) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    MenuGame menu;
    TrainerUi::SetItemHook(NoteItem);
    InWindow(600, [] {
      bool on = true;
      TrainerUi::PrimaryButton("Heal");
      TrainerUi::Checkbox("God mode", &on);
      TrainerUi::SmallButton("Save##slot");
      int amount = 5;
      // Draws step buttons of its own, since the step is 1, yet the hook must not hear them; the
      // model row stays silent as well. The list expected below is in drawing order and keeps the
      // hidden "##slot" part of the label.
      TrainerUi::IntField("Amount", &amount, 200, 1);
      TrainerUi::ModelRow("taxi", 420, false);
    });
    EXPECT_EQ(g_hookHeard, (std::vector<std::string>{"Heal", "God mode", "Save##slot"}));
  });
}

TEST(TrainerUi, SameLineIfRoomContinuesOnlyWhenTheWidthAndASpacingFitBeside) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    MenuGame menu;
    InWindow(600, [] {
      const float room = ImGui::GetContentRegionAvail().x;
      const float spacing = ImGui::GetStyle().ItemSpacing.x;
      ImGui::Dummy(ImVec2(100, 10));
      const float y = ImGui::GetItemRectMin().y;
      // Beside the first item, room - 100 is left, and a spacing comes off that. Asking for one
      // pixel less than the remainder fits. Only the width asked for decides, not the 10 pixels of
      // the item drawn next.
      TrainerUi::SameLineIfRoom(room - 100 - spacing - 1);
      ImGui::Dummy(ImVec2(10, 10));
      EXPECT_EQ(ImGui::GetItemRectMin().y, y) << "room left: same line";
      // The line now holds 100, a spacing and 10. Taking off the spacing before the next item
      // leaves room - 110 - 2 * spacing, exactly what is asked for, so the comparison is strict.
      TrainerUi::SameLineIfRoom(room - 110 - 2 * spacing);
      ImGui::Dummy(ImVec2(10, 10));
      EXPECT_GT(ImGui::GetItemRectMin().y, y) << "exactly the room: a new line";
    });
  });
}

TEST(TrainerUi, AnIntegerFieldHasStepButtonsOnlyWithAStep) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    MenuGame menu;
    InWindow(600, [] {
      int value = 3;
      // False because nothing changed the value in this frame; the return tells of an edit, not of
      // a successful draw.
      EXPECT_FALSE(TrainerUi::IntField("Plain", &value, 150, 0));
      EXPECT_EQ(ImGui::GetItemRectSize().x, 150);
      TrainerUi::IntField("Stepped", &value, 150, 5);
      EXPECT_EQ(ImGui::GetItemRectSize().x, 150) << "the buttons fit in the width";
      TrainerUi::IntField("Wide", &value, 5000, 1);
      // By now the cursor is at the start of the next line, so the room read here is the full
      // content width, the same that limited the field.
      EXPECT_EQ(ImGui::GetItemRectSize().x, ImGui::GetContentRegionAvail().x);
    });
  });
}

struct NameRow {
  const char* name;
  const char* model;
  // The size passed for the buffer, counting the closing null: with 5, "taxi_cab" keeps four
  // characters, "Taxi".
  size_t capacity;
  const char* shown;
};

class TrainerModelRow : public ::testing::TestWithParam<NameRow> {};

TEST_P(TrainerModelRow, ShowsTheNameWithSpacesAndACapital) {
  const NameRow row = GetParam();
  char shown[64];
  // Filled with a letter so that an untouched buffer cannot pass for an empty name: the "empty"
  // row holds only if a null is really written.
  std::memset(shown, 'x', sizeof shown);
  TrainerUi::ModelDisplayName(row.model, shown, row.capacity);
  EXPECT_STREQ(shown, row.shown);
}

// Only the first character is raised, and only if it is a letter. A leading underscore becomes a
// blank, and the letter after it stays small.
INSTANTIATE_TEST_SUITE_P(Table, TrainerModelRow,
                         ::testing::Values(NameRow{"underscores", "gun_para", 64, "Gun para"},
                                           NameRow{"already upper case", "Hotknife", 64, "Hotknife"},
                                           NameRow{"a leading underscore", "_wmyst", 64, " wmyst"},
                                           NameRow{"a digit first", "9x_car", 64, "9x car"},
                                           NameRow{"empty", "", 64, ""},
                                           NameRow{"cut to fit", "taxi_cab", 5, "Taxi"}),
                         RowName<NameRow>);

TEST(TrainerUi, AModelRowIsAsWideAsTheRoomAnd36High) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    MenuGame menu;
    InWindow(500, [] {
      const float room = ImGui::GetContentRegionAvail().x;
      // False because no click reached the row. The model's name is given raw, as in the game's
      // files, and the row must fill the room whatever the name's length.
      EXPECT_FALSE(TrainerUi::ModelRow("taxi_cab", 420, true));
      EXPECT_EQ(ImGui::GetItemRectSize().x, room);
      EXPECT_EQ(ImGui::GetItemRectSize().y, 36);
    });
  });
}

// The rule is drawn after the heading's text: the vertices a heading adds beyond those of
// the same text at a size that draws no rule.
int RuleVertices(float size, float windowWidth) {
  // Both headings have the same letters, and ImGui draws each visible glyph with the same number
  // of vertices at any size, so the text cancels out. The count starts inside the window because
  // the window's own background may already be in the list. Size 25 must go on drawing no rule, or
  // the result would be wrong for every size.
  int rule = 0;
  InWindow(windowWidth, [&] {
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const int start = draw->VtxBuffer.Size;
    TrainerUi::Heading("Moves", 25);
    const int plain = draw->VtxBuffer.Size - start;
    const int before = draw->VtxBuffer.Size;
    TrainerUi::Heading("Moves", size);
    rule = draw->VtxBuffer.Size - before - plain;
  });
  return rule;
}

TEST(TrainerUi, OnlySectionAndPopupHeadingsDrawARuleAndOnlyWithRoomForIt) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    MenuGame menu;
    EXPECT_GT(RuleVertices(26, 600), 0);
    EXPECT_GT(RuleVertices(29, 600), 0);
    EXPECT_EQ(RuleVertices(36, 600), 0);
    EXPECT_EQ(RuleVertices(20, 600), 0);
    // Size 26 draws a rule at 600 wide, so what stops it here is the width alone.
    EXPECT_EQ(RuleVertices(26, 100), 0) << "no room beside the text";
  });
}

// [SECTION] Fonts

struct FontRow {
  const char* name;
  const char* regularFile;  // laid in the Windows folder's Fonts as trebuc.ttf; "" for none
  const char* boldFile;     // as trebucbd.ttf
  bool titleResource;       // the plug-in carries resource 101
  const char* titleFile;    // laid beside the game as pricedown.ttf
  const char* regular;      // what the regular font comes from: a file's name, or "built-in"
  const char* bold;         // a file's name, or "regular"
  const char* title;        // "resource", a file's name, or "regular"
};

class TrainerFonts : public ::testing::TestWithParam<FontRow> {};

TEST_P(TrainerFonts, ComeFromTheirFilesOrFallBack) {
  const FontRow row = GetParam();
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([row] {
    // A face no row lays as a file, so its size in bytes tells the resource apart from a title
    // taken from a file.
    const std::string resource = ReadFile(kFontFolder + "DejaVuSansCondensed-Bold.ttf");
    // The fonts are laid in the setup function so that they are in place before the menu is
    // started and looks for them.
    MenuGame menu([&](sim::SimGame& game) {
      const std::string fonts = game.Process().WindowsDir() + "/Fonts/";
      std::filesystem::create_directories(fonts);
      // Must be asked before the test for an empty name: the marker is not empty and would
      // otherwise be copied as if it were a file's name.
      if (std::strcmp(row.regularFile, kNoFont) == 0) {
        testsupport::WriteFile(fonts + "trebuc.ttf", "a text file by that name");
      } else if (*row.regularFile) {
        std::filesystem::copy_file(kFontFolder + row.regularFile, fonts + "trebuc.ttf");
      }
      if (*row.boldFile) std::filesystem::copy_file(kFontFolder + row.boldFile, fonts + "trebucbd.ttf");
      if (row.titleResource) game.Process().SetPluginResource(101, {resource.begin(), resource.end()});
      if (*row.titleFile) std::filesystem::copy_file(kFontFolder + row.titleFile, game.Process().GameDir() + "pricedown.ttf");
    });
    const TrainerUi::Fonts& fonts = TrainerUi::GetFonts();
    ASSERT_NE(fonts.regular, nullptr);
    // A font's source: the size of the data the atlas read it from (the built-in font
    // carries none of a file).
    const auto bytes = [](const ImFont* font) { return font->ConfigData->FontDataSize; };
    const auto fileBytes = [](const char* file) {
      return static_cast<int>(std::filesystem::file_size(kFontFolder + file));
    };
    // The same size whichever source was used, so a fallback to the built-in font does not change
    // the text's height.
    EXPECT_EQ(fonts.regular->FontSize, 17);
    EXPECT_EQ(ImGui::GetIO().FontDefault, fonts.regular);
    if (std::strcmp(row.regular, "built-in") == 0) {
      // ImGui puts the size after this name, so only the beginning is compared: rfind with
      // position 0 looks nowhere but at the start.
      EXPECT_EQ(std::string(fonts.regular->ConfigData->Name).rfind("ProggyClean.ttf", 0), 0u);
    } else {
      EXPECT_EQ(bytes(fonts.regular), fileBytes(row.regular));
    }
    if (std::strcmp(row.bold, "regular") == 0) {
      // The same font object, not a second copy loaded at that size.
      EXPECT_EQ(fonts.bold, fonts.regular);
    } else {
      EXPECT_EQ(bytes(fonts.bold), fileBytes(row.bold));
      EXPECT_EQ(fonts.bold->FontSize, 17);
    }
    // Each title size is a font of its own, loaded at that size. With no title face, every entry
    // points to the regular font and keeps its 17.
    for (uint32_t i = 0; i < TrainerUi::kTitleSizeCount; ++i) {
      const ImFont* title = fonts.title[i];
      if (std::strcmp(row.title, "regular") == 0) {
        EXPECT_EQ(title, fonts.regular);
        continue;
      }
      EXPECT_EQ(title->FontSize, TrainerUi::kTitleSizes[i]);
      EXPECT_EQ(bytes(title), std::strcmp(row.title, "resource") == 0 ? static_cast<int>(resource.size())
                                                                     : fileBytes(row.title));
    }
    EXPECT_EQ(TrainerUi::TitleFont(36)->FontSize, std::strcmp(row.title, "regular") == 0 ? 17 : 36);
    // Whatever was found, the atlas was built and the menu draws.
    EXPECT_NE(sim::SimMenuBackend::FontTexture(), nullptr);
    EXPECT_EQ(menu.AltZ(), 0);
    menu.game.RunFrame();
    EXPECT_GT(ImGui::GetDrawData()->TotalVtxCount, 0);
  });
}

// The third to last row gives both a resource and a file, and the resource wins; the next one
// shows the file used once the resource is gone.
INSTANTIATE_TEST_SUITE_P(
    Table, TrainerFonts,
    ::testing::Values(
        FontRow{"nothing found", "", "", false, "", "built-in", "regular", "regular"},
        FontRow{"the system's fonts and ours", "DejaVuSans.ttf", "DejaVuSans-Bold.ttf", true, "", "DejaVuSans.ttf",
                "DejaVuSans-Bold.ttf", "resource"},
        FontRow{"no bold font", "DejaVuSans.ttf", "", true, "", "DejaVuSans.ttf", "regular", "resource"},
        FontRow{"the resource before the game's face", "", "", true, "DejaVuSerif.ttf", "built-in", "regular",
                "resource"},
        FontRow{"the game's face without the resource", "", "", false, "DejaVuSerif.ttf", "built-in", "regular",
                "DejaVuSerif.ttf"},
        FontRow{"a file that is no font", kNoFont, "", false, "", "built-in", "regular", "regular"}),
    RowName<FontRow>);

}  // namespace
