// Index
//   [SECTION] Fonts
//   [SECTION] Callbacks
//   [SECTION] Buttons
//   [SECTION] Fields and rows
//   [SECTION] Text and layout
//   [SECTION] Drawing
#include "trainer/menu/TrainerUi.h"

#include <algorithm>
#include <cfloat>
#include <cstring>

#include "imgui.h"
#include "imgui_internal.h"

namespace TrainerUi {
namespace {

TrainerUi::Fonts g_fonts;
// Null until a source is set; TabIcon then gives 0, the value for no icon.
TabIconSource g_tabIcons = nullptr;
ItemHook g_itemHook = nullptr;

void RunItemHook(const char* label) {
  if (g_itemHook) g_itemHook(label);
}

// Takes channels from 0 to 255 and scales them to ImGui's 0 to 1: 230 becomes about 0.90.
ImVec4 Rgba(int r, int g, int b, int a) { return ImVec4(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f); }

// Draws the text cursor of the field whose text is being edited now, over the one the
// library draws in the text colour.
void DrawTextCursor(const ImVec2& frame, float textWidth) {
  ImGuiContext& g = *GImGui;
  const ImGuiInputTextState& state = g.InputTextState;
  // ImGui keeps one editing state for all text fields, and it outlives the editing. Only when its
  // ID is the active item's does it describe the field being edited now.
  if (state.ID == 0 || state.ID != g.ActiveId) return;
  ImFont* font = ImGui::GetFont();
  // Character advances are stored for the font's baked size, so they are scaled to the size in
  // use.
  const float scale = ImGui::GetFontSize() / font->FontSize;
  float x = 0.0f;
  // Limited to the text's length, so the loop below cannot read past the characters in use.
  const int cursor = std::min(state.Stb.cursor, state.CurLenW);
  for (int i = 0; i < cursor; ++i) x += font->GetCharAdvance(state.TextW[i]) * scale;
  // The field's scroll is taken off first, then the result is held at the right edge. An offset of
  // 120 with a scroll of 30 gives 90, and in a text part 80 wide the cursor is drawn at 80.
  x = std::min(x - state.ScrollX, textWidth);
  const ImGuiStyle& style = ImGui::GetStyle();
  const ImVec2 top(frame.x + style.FramePadding.x + x, frame.y + style.FramePadding.y - 0.5f);
  ImGui::GetWindowDrawList()->AddLine(top, ImVec2(top.x, top.y + ImGui::GetFontSize() - 1.0f),
                                      ImGui::ColorConvertFloat4ToU32(ImVec4(Colour::kInputTextCursor[0],
                                                                            Colour::kInputTextCursor[1],
                                                                            Colour::kInputTextCursor[2],
                                                                            Colour::kInputTextCursor[3])));
}

}  // namespace

// [SECTION] Fonts

void SetFonts(const Fonts& fonts) { g_fonts = fonts; }

const Fonts& GetFonts() { return g_fonts; }

// Picks the first baked size that is not below the one asked for, so the glyphs are scaled down
// and not up; past the last size, the last font serves. This relies on kTitleSizes being in
// ascending order. With sizes 20 and 30, asking for 26 or for 40 gives the 30 font. A null entry
// falls back to the current font.
ImFont* TitleFont(float size) {
  ImFont* chosen = nullptr;
  for (uint32_t i = 0; i < kTitleSizeCount; ++i) {
    chosen = g_fonts.title[i];
    if (kTitleSizes[i] >= size) break;
  }
  return chosen ? chosen : ImGui::GetFont();
}

// [SECTION] Callbacks

void SetTabIconSource(TabIconSource source) { g_tabIcons = source; }

void SetItemHook(ItemHook hook) { g_itemHook = hook; }

uint64_t TabIcon(int tab) { return g_tabIcons ? g_tabIcons(tab) : 0; }

// [SECTION] Buttons

bool ActionButton(const char* label, float width, float height, bool primary) {
  // The last argument leaves out whatever follows "##" in the label, so an ID suffix does not
  // widen the button.
  const ImVec2 text = ImGui::CalcTextSize(label, nullptr, true);
  if (width <= 0) width = text.x + 30;
  if (height <= 0) height = 36;
  // Never wider than the space left, and at least 1: ImGui reads a width of 0 as automatic and a
  // negative one as measured from the right edge.
  width = std::min(width, std::max(1.0f, ImGui::GetContentRegionAvail().x));

  // Every button below has the same inner name, so the label pushed here is what tells them apart.
  // Two buttons with one label in the same ID scope would clash.
  ImGui::PushID(label);
  const ImVec4 clear(0, 0, 0, 0);
  // ImGui's button handles the mouse and keyboard but is drawn fully transparent; the slanted
  // shape and the text are painted over its rectangle afterwards.
  ImGui::PushStyleColor(ImGuiCol_Button, clear);
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, clear);
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, clear);
  const bool pressed = ImGui::Button("##action", ImVec2(width, height));
  ImGui::PopStyleColor(3);
  const bool hovered = ImGui::IsItemHovered();
  const bool active = ImGui::IsItemActive();
  const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();

  // Pressed is tested before hovered, because a button held down is usually hovered too.
  ImVec4 fill = primary ? (active ? Rgba(197, 124, 17, 255) : hovered ? Rgba(255, 187, 61, 255) : Rgba(230, 156, 31, 255))
                        : (active ? Rgba(77, 69, 54, 255) : hovered ? Rgba(64, 61, 55, 255) : Rgba(39, 39, 41, 255));
  SlantedQuad(ImGui::GetWindowDrawList(), min, ImVec2(max.x - min.x, max.y - min.y), ImGui::GetColorU32(fill));
  ImGui::PushStyleColor(ImGuiCol_Text, primary ? ImVec4(0.06f, 0.055f, 0.045f, 1) : ImVec4(0.94f, 0.91f, 0.84f, 1));
  const ImRect box(min, max);
  ImGui::RenderTextClipped(min, max, label, nullptr, &text, ImVec2(0.5f, 0.5f), &box);
  ImGui::PopStyleColor();
  ImGui::PopID();

  if (hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  // Runs while the button is still ImGui's last item, so a hook can query its rectangle and state,
  // and after PopID, so it sees the caller's ID scope.
  RunItemHook(label);
  return pressed;
}

bool Button(const char* label, float width, float height) { return ActionButton(label, width, height, false); }

bool PrimaryButton(const char* label, float width, float height) { return ActionButton(label, width, height, true); }

// A width of 0 asks ActionButton to fit the label plus 30 pixels.
bool SmallButton(const char* label) { return ActionButton(label, 0, 25, false); }

bool Checkbox(const char* label, bool* value) {
  // Read once before the widget runs, since a click flips the value inside ImGui::Checkbox.
  // Testing the value again for the pop would leave the colour stack unbalanced on that frame.
  const bool checked = value && *value;
  if (checked) {
    const float* c = Colour::kCheckboxSelectedBg;
    ImGui::PushStyleColor(ImGuiCol_FrameBg, ImVec4(c[0], c[1], c[2], c[3]));
  }
  const bool changed = ImGui::Checkbox(label, value);
  if (checked) ImGui::PopStyleColor();
  RunItemHook(label);
  return changed;
}

// [SECTION] Fields and rows

bool IntField(const char* label, int* value, float width, int step) {
  ImGui::TextUnformatted(label);
  ImGui::PushID(label);
  const float itemWidth = std::min(width, ImGui::GetContentRegionAvail().x);
  ImGui::SetNextItemWidth(itemWidth);
  // Taken before InputInt, which moves the layout cursor on; the text cursor is drawn from this
  // corner.
  const ImVec2 frame = ImGui::GetCursorScreenPos();
  // A step of 0 hides the two step buttons. Otherwise the fast step, used with CTRL held, is ten
  // times the step: 5 gives 50.
  const bool changed = ImGui::InputInt("##value", value, step, step ? 10 * step : 0);
  if (ImGui::IsItemActive()) {
    // The text part of the field: its width without the two step buttons.
    const ImGuiStyle& style = ImGui::GetStyle();
    // Each button is a square of the frame's height with a gap before it. With a 17-pixel font,
    // padding 10 by 6 and gap 9, the height is 29 and the buttons take 76; a field 200 wide then
    // leaves 124, or 104 inside the padding.
    const float buttons = step ? 2 * (ImGui::GetFrameHeight() + style.ItemInnerSpacing.x) : 0.0f;
    DrawTextCursor(frame, std::max(1.0f, itemWidth - buttons) - 2 * style.FramePadding.x);
  }
  ImGui::PopID();
  return changed;
}

bool ModelRow(const char* name, int id, bool selected) {
  ImGui::PushID(id);
  const ImVec2 q = ImGui::GetCursorScreenPos();
  const float a = std::max(1.0f, ImGui::GetContentRegionAvail().x);
  // The invisible button reserves the row and takes the click; everything seen is drawn by hand at
  // fixed offsets within its 36 pixels.
  const bool clicked = ImGui::InvisibleButton("##model", ImVec2(a, 36));
  const bool hovered = ImGui::IsItemHovered();
  ImDrawList* draw = ImGui::GetWindowDrawList();
  if (selected) draw->AddRectFilled(ImVec2(q.x, q.y + 9), ImVec2(q.x + 3, q.y + 27), IM_COL32(247, 168, 41, 255));

  // Model names are short; one past this is cut, never spilled.
  char shown[128];
  ModelDisplayName(name, shown, sizeof shown);
  const ImU32 colour = selected ? IM_COL32(247, 190, 86, 255)
                       : hovered ? IM_COL32(255, 244, 218, 255)
                                 : IM_COL32(221, 217, 208, 255);
  const ImVec4 clip(q.x + 10, q.y, q.x + a - 4, q.y + 36);
  draw->AddText(ImGui::GetFont(), ImGui::GetFontSize(), ImVec2(q.x + 12, q.y + 9), colour, shown, nullptr, 0.0f, &clip);
  // Shows the name as it was passed in, with its underscores and uncut, beside the id.
  if (hovered) ImGui::SetTooltip("%s  /  %d", name, id);
  ImGui::PopID();
  return clicked;
}

// Copies the name with underscores as spaces and an ASCII first letter in upper case. At most
// capacity - 1 characters are copied, so the terminator fits: "bmx_bike" with a capacity of 5
// gives "Bmx " with its space. A capacity of 0 writes nothing.
void ModelDisplayName(const char* name, char* out, size_t capacity) {
  if (capacity == 0) return;
  size_t length = 0;
  for (; name[length] && length + 1 < capacity; ++length) out[length] = name[length] == '_' ? ' ' : name[length];
  out[length] = '\0';
  if (out[0] >= 'a' && out[0] <= 'z') out[0] = static_cast<char>(out[0] - 'a' + 'A');
}

// [SECTION] Text and layout

void SameLineIfRoom(float width) {
  const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
  // Measures from the last item's right edge. With the edge at 380, the region ending at 500 and a
  // spacing of 14, 120 pixels are free: a width of 100 needs 114 and stays on the line, while 110
  // needs 124 and starts a new one.
  if (right - ImGui::GetItemRectMax().x > width + ImGui::GetStyle().ItemSpacing.x) ImGui::SameLine();
}

void SectionBreak() {
  ImGui::Spacing();
  ImGui::Separator();
  ImGui::Spacing();
}

void Heading(const char* text, float size) {
  const ImVec2 c = ImGui::GetCursorScreenPos();
  ShadowText(c, text, size, IM_COL32(239, 232, 213, 255));
  const ImVec2 extent = TitleFont(size)->CalcTextSizeA(size, FLT_MAX, 0.0f, text);
  // Text put straight into the draw list takes no room in the layout, so an empty item of the same
  // extent moves the cursor past it.
  ImGui::Dummy(extent);
  // Only these two exact sizes get the rule to the right of the text.
  if (size != 26 && size != 29) return;
  const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
  // The line starts 16 pixels after the text and stops 6 before the edge, so this test keeps it
  // longer than 12 pixels or leaves it out.
  if (right <= c.x + extent.x + 34) return;
  const float y = c.y + extent.y * 0.6f;
  ImGui::GetWindowDrawList()->AddLine(ImVec2(c.x + extent.x + 16, y), ImVec2(right - 6, y - 1),
                                      IM_COL32(213, 202, 177, 27), 1.0f);
}

void BoldText(const char* text) {
  ImGui::PushFont(g_fonts.bold ? g_fonts.bold : ImGui::GetFont());
  ImGui::TextUnformatted(text);
  ImGui::PopFont();
}

void StatusBox(const char* text, int lines) {
  // The height is fixed by lines and not by the text, so the layout below does not jump when the
  // status changes. Text that wraps past it is clipped, and the tooltip shows it whole.
  const float height = ImGui::GetTextLineHeightWithSpacing() * static_cast<float>(lines) + 4;
  const float width = std::max(1.0f, ImGui::GetContentRegionAvail().x);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(width, height));
  const bool hovered = ImGui::IsItemHovered();
  const ImVec4 clip(at.x, at.y, at.x + width, at.y + height);
  ImGui::GetWindowDrawList()->AddText(ImGui::GetFont(), ImGui::GetFontSize(), at,
                                      ImGui::GetColorU32(ImGuiCol_TextDisabled), text, nullptr, width, &clip);
  if (text[0] && hovered) ImGui::SetTooltip("%s", text);
}

// [SECTION] Drawing

void ShadowText(const ImVec2& position, const char* text, float size, uint32_t colour) {
  ImDrawList* draw = ImGui::GetWindowDrawList();
  ImFont* font = TitleFont(size);
  // Four copies around the text make its outline and the fifth its drop shadow. They are drawn
  // first so that the coloured text lies on top.
  constexpr float kOutline[5][2] = {{-2, 0}, {2, 0}, {0, -2}, {0, 2}, {3, 3}};
  for (const auto& offset : kOutline) {
    draw->AddText(font, size, ImVec2(position.x + offset[0], position.y + offset[1]), IM_COL32(0, 0, 0, 240), text);
  }
  draw->AddText(font, size, position, colour, text);
}

void SlantedQuad(ImDrawList* drawList, const ImVec2& position, const ImVec2& size, uint32_t colour) {
  const float x = position.x, y = position.y, w = size.x, h = size.y;
  // Corners go clockwise from the top left, the winding ImGui's anti-aliased fill expects. At the
  // origin with a size of 100 by 36 they are (3,3), (99,0), (95,33) and (0,36), all inside the
  // item's rectangle.
  drawList->AddQuadFilled(ImVec2(x + 3, y + 3), ImVec2(x + w - 1, y), ImVec2(x + w - 5, y + h - 3), ImVec2(x, y + h),
                          colour);
}

}  // namespace TrainerUi
