// Index
//   [SECTION] The tabs
//   [SECTION] The window
//   [SECTION] The menu's draw
#include "trainer/TrainerWindow.h"

#include <algorithm>

#include "imgui.h"
#include "trainer/ActionTable.h"
#include "trainer/menu/MenuIcons.h"
#include "trainer/menu/TrainerMenu.h"
#include "trainer/menu/TrainerUi.h"
#include "trainer/pages/AboutPage.h"
#include "trainer/pages/AnimationsPage.h"
#include "trainer/pages/ControlsPage.h"
#include "trainer/pages/ExtrasPage.h"
#include "trainer/pages/MenuPages.h"
#include "trainer/pages/TeleportPage.h"

namespace TrainerWindow {
namespace {

// [SECTION] The tabs

constexpr Tab kTabs[kTabCount] = {
    {"Player", MenuPages::PlayerPage},
    {"Weapons", MenuPages::WeaponsPage},
    {"Vehicles", MenuPages::VehiclesPage},
    {"World", MenuPages::WorldPage},
    {"Teleport", TeleportPage::Draw},
    {"Animations", AnimationsPage::Draw},
    {"Skin", MenuPages::SkinPage},
    {"Extras", ExtrasPage::Draw},
    {"Controls", ControlsPage::Draw},
    {"Info", AboutPage::Draw},
};
// The tabs' icons are MenuIcons::kTabIcons, in this order.
static_assert(kTabCount == MenuIcons::kTabCount);

// Always a valid tab: a click stores the loop's index and SelectTab clamps. Draw relies on this
// when it indexes kTabs without a check.
int g_selectedTab = 0;

// The window's first size and the smallest it may be made, on a display of width x height.
constexpr float kFirstWidth = 1140, kFirstHeight = 790;
constexpr float kMinWidth = 800, kMinHeight = 520;
// The first margin comes off the opening size, so a centred window that fills a small display has
// 16 pixels on each side; the second comes off the largest size a resize may reach.
constexpr float kDisplayMargin = 32, kMaxMargin = 16;
// From this window width the tabs are wider and their labels larger.
constexpr float kWideWindow = 940;

// The window's top-left corner kept on the display.
ImVec2 OnScreen(ImVec2 position, ImVec2 size, ImVec2 display) {
  // The inner max keeps the upper bound from going below 0, which std::clamp does not allow. A
  // window 1140 wide on a display of 800 gets the range 0 to 0 and sits at the left edge.
  return ImVec2(std::clamp(position.x, 0.0f, std::max(0.0f, display.x - size.x)),
                std::clamp(position.y, 0.0f, std::max(0.0f, display.y - size.y)));
}

void DrawTabs(int& selectedTab, float width, float height, bool wide) {
  ImDrawList* draw = ImGui::GetWindowDrawList();
  // The tabs share the height, less 30 pixels of slack and the spacing after each. With a spacing
  // of 4, a height of 400 gives 37 - 4 = 33; 530 gives 46, cut to 44; 230 gives 16, raised to 22,
  // and then the tabs no longer all fit.
  const float itemHeight = std::clamp((height - 30) / kTabCount - ImGui::GetStyle().ItemSpacing.y, 22.0f, 44.0f);
  const float labelSize = wide ? 25.0f : 22.0f;
  for (int i = 0; i < kTabCount; ++i) {
    ImGui::PushID(i);
    const ImVec2 q = ImGui::GetCursorScreenPos();
    // The selection changes before this tab's slab and text colour are chosen, so a click already
    // shows on it in this frame.
    if (ImGui::InvisibleButton(kTabs[i].label, ImVec2(width, itemHeight))) selectedTab = i;
    const bool hovered = ImGui::IsItemHovered();
    if (selectedTab == i) {
      TrainerUi::SlantedQuad(draw, ImVec2(q.x, q.y + 4), ImVec2(width - 12, itemHeight - 1),
                             IM_COL32(245, 163, 26, 255));
    }
    // A zero handle means there is no icon to draw. The label's place does not depend on it, so
    // the labels stay aligned. The icon is a 24 pixel square centred in the row: from 10 to 34 in
    // a row of 44.
    if (const uint64_t icon = TrainerUi::TabIcon(i)) {
      draw->AddImage(reinterpret_cast<ImTextureID>(static_cast<uintptr_t>(icon)),
                     ImVec2(q.x + 4, q.y + (itemHeight - 24) / 2), ImVec2(q.x + 28, q.y + (itemHeight + 24) / 2));
    }
    // Selected wins over hovered, so the pointer does not change the colour of the current tab.
    const ImU32 colour = selectedTab == i ? IM_COL32(255, 243, 211, 255)
                         : hovered        ? IM_COL32(247, 168, 41, 255)
                                          : IM_COL32(180, 173, 159, 255);
    TrainerUi::ShadowText(ImVec2(q.x + 34, q.y + (itemHeight - 25) / 2), kTabs[i].label, labelSize, colour);
    ImGui::PopID();
  }
}

}  // namespace

// An index outside the table gives the nearest end: -1 the first tab, 10 the last.
const Tab& TabAt(int index) { return kTabs[std::clamp(index, 0, kTabCount - 1)]; }

int SelectedTab() { return g_selectedTab; }

void SelectTab(int index) { g_selectedTab = std::clamp(index, 0, kTabCount - 1); }

// [SECTION] The window

bool Begin(int& selectedTab, bool& closeRequest) {
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  // A display of 1920 x 1080 gets the full 1140 x 790; one of 1024 x 768 gets 992 x 736.
  const ImVec2 first(std::min(kFirstWidth, display.x - kDisplayMargin), std::min(kFirstHeight, display.y - kDisplayMargin));
  // No settings file: "first use" is the first time in the run.
  ImGui::SetNextWindowSize(first, ImGuiCond_FirstUseEver);
  // The pivot of 0.5, 0.5 puts the window's centre, not its corner, on the middle of the display.
  ImGui::SetNextWindowPos(ImVec2(display.x / 2, display.y / 2), ImGuiCond_FirstUseEver, ImVec2(0.5f, 0.5f));
  // The minimum gives way on a small display, or it would exceed the first size and even the
  // maximum. At 640 x 480 the first size is 608 x 448, the minimum the same and the maximum 624 x
  // 464.
  ImGui::SetNextWindowSizeConstraints(ImVec2(std::min(kMinWidth, first.x), std::min(kMinHeight, first.y)),
                                      ImVec2(display.x - kMaxMargin, display.y - kMaxMargin));
  // The background list is drawn behind every ImGui window, so this dims the game and not the
  // menu.
  ImGui::GetBackgroundDrawList()->AddRectFilled(ImVec2(0, 0), display, IM_COL32(0, 0, 0, 95));

  // ImGui draws no title bar or background here: the panel's quads and the drag area below take
  // their place.
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoScrollbar |
                                 ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoBackground;
  // ImGui wants its End after each Begin, even one that returns false. It is called here, so the
  // caller must not call TrainerWindow::End as well.
  if (!ImGui::Begin("Ostrelle Trainer", nullptr, flags)) {
    ImGui::End();
    return false;
  }
  const ImVec2 size = ImGui::GetWindowSize();
  // Done in every frame, so a resize or a smaller display cannot leave the window outside. It
  // comes before p and c are read, because moving the window moves its cursor too.
  ImGui::SetWindowPos(OnScreen(ImGui::GetWindowPos(), size, display));
  const ImVec2 p = ImGui::GetWindowPos();
  // From here on the layout is absolute: p is the window's corner, c the content's corner and a
  // the content's width.
  const ImVec2 c = ImGui::GetCursorScreenPos();
  const float a = ImGui::GetContentRegionAvail().x;
  ImDrawList* draw = ImGui::GetWindowDrawList();

  // The panel, a faint stripe across its right part, and the title.
  draw->AddQuadFilled(ImVec2(p.x + 9, p.y + 115), ImVec2(p.x + size.x - 8, p.y + 91), ImVec2(p.x + size.x, p.y + size.y - 20),
                      ImVec2(p.x + 22, p.y + size.y), IM_COL32(7, 7, 9, 215));
  draw->AddQuadFilled(ImVec2(p.x + size.x - 132, p.y + 92), ImVec2(p.x + size.x - 105, p.y + 92),
                      ImVec2(p.x + size.x - 36, p.y + size.y - 24), ImVec2(p.x + size.x - 74, p.y + size.y - 23),
                      IM_COL32(45, 29, 46, 42));
  TrainerUi::ShadowText(ImVec2(c.x, c.y - 3), "Ostrelle", 40, IM_COL32(241, 233, 215, 255));
  TrainerUi::ShadowText(ImVec2(c.x + 3, c.y + 33), "Trainer", 20, IM_COL32(245, 163, 26, 255));

  // The header drags the window, held on the display.
  ImGui::InvisibleButton("##drag", ImVec2(std::max(1.0f, a - 48), 70));
  // An active item keeps the drag going when the pointer leaves the header. MouseDelta is this
  // frame's movement only, so it is added to the present corner. The rest of the frame still draws
  // from the p and c read before the move.
  if (ImGui::IsItemActive() && ImGui::IsMouseDragging(ImGuiMouseButton_Left)) {
    const ImVec2 delta = ImGui::GetIO().MouseDelta;
    ImGui::SetWindowPos(OnScreen(ImVec2(p.x + delta.x, p.y + delta.y), size, display));
  }

  // The drag area ends 48 pixels before the right edge and this button starts 36 before it, so the
  // two never compete for a click.
  ImGui::SetCursorScreenPos(ImVec2(c.x + a - 36, c.y + 4));
  // Only ever set, never cleared: the caller starts with false.
  if (ImGui::InvisibleButton("Close trainer", ImVec2(34, 34))) closeRequest = true;
  if (ImGui::IsItemHovered()) {
    TrainerUi::SlantedQuad(draw, ImVec2(c.x + a - 36, c.y + 4), ImVec2(34, 34), IM_COL32(245, 163, 26, 100));
  }
  const ImU32 cross = IM_COL32(218, 212, 201, 255);
  draw->AddLine(ImVec2(c.x + a - 24, c.y + 16), ImVec2(c.x + a - 14, c.y + 26), cross, 1.7f);
  draw->AddLine(ImVec2(c.x + a - 14, c.y + 16), ImVec2(c.x + a - 24, c.y + 26), cross, 1.7f);

  draw->AddLine(ImVec2(c.x, c.y + 88), ImVec2(c.x + a, c.y + 86), IM_COL32(222, 202, 160, 27), 1.0f);
  ImGui::SetCursorScreenPos(ImVec2(c.x, c.y + 103));

  // The tabs down the left, a rule, and the page's area.
  const bool wide = size.x >= kWideWindow;
  const float navigation = wide ? 182.0f : 151.0f;
  // Measured after the cursor was moved below the header, since the available region counts from
  // the cursor. Both child areas use this height.
  const float height = ImGui::GetContentRegionAvail().y - 8;
  draw->AddLine(ImVec2(c.x + navigation + 12, c.y + 109), ImVec2(c.x + navigation + 12, c.y + 103 + height - 9),
                IM_COL32(204, 194, 173, 22), 1.0f);
  ImGui::BeginChild("##navigation", ImVec2(navigation, height), false, ImGuiWindowFlags_NoScrollbar);
  ImGui::Dummy(ImVec2(0, 8));
  DrawTabs(selectedTab, navigation, height, wide);
  ImGui::EndChild();
  ImGui::SameLine(0, 25);
  ImGui::BeginChild("##content", ImVec2(0, height));
  // Widgets take two thirds of the page's width, up to 340 pixels: a page of 500 gives 330, one of
  // 600 gives 340. End pops this width.
  ImGui::PushItemWidth(std::min(340.0f, 0.66f * ImGui::GetContentRegionAvail().x));
  // Read after DrawTabs, so the title belongs to the tab clicked in this frame, as does the page
  // Draw calls next.
  TrainerUi::Heading(kTabs[selectedTab].label, 36);
  ImGui::Dummy(ImVec2(0, 8));
  return true;
}

// Undoes what Begin left open, in reverse order: the item width was pushed inside the content
// child, so it is popped before that child ends.
void End() {
  ImGui::PopItemWidth();
  ImGui::EndChild();
  ImGui::End();
}

}  // namespace TrainerWindow

// [SECTION] The menu's draw

namespace TrainerMenu {

// Runs inside an ImGui frame that the caller has begun. Begin may change the selected tab through
// its reference, so the page is looked up only afterwards.
void Draw() {
  ActionTable::Build();
  bool closeRequest = false;
  if (!TrainerWindow::Begin(TrainerWindow::g_selectedTab, closeRequest)) return;
  // The page is still drawn in the frame of the close.
  if (closeRequest) Close();
  TrainerWindow::kTabs[TrainerWindow::g_selectedTab].page();
  TrainerWindow::End();
  // Called outside the window and whichever tab is selected, but not in a frame where Begin
  // returned false.
  ControlsPage::DrawBindPopup();
}

}  // namespace TrainerMenu
