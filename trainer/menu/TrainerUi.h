// The trainer's widget kit: the few widgets every page of the menu is built from, drawn in
// the menu's look (slanted amber and grey quads, outlined title text), each at ImGui's
// cursor and advancing it like an ImGui item. Also what the kit keeps for the run: the
// menu's fonts, and two callbacks the action table installs (the tab icons, and a hook
// called with a widget's label after each checkbox and button).
//
// Colours are red, green, blue, alpha bytes. Everything runs inside an ImGui frame on the
// game's main thread and allocates nothing.
//
// Index
//   [SECTION] Fonts
//   [SECTION] Callbacks
//   [SECTION] Buttons
//   [SECTION] Fields and rows
//   [SECTION] Text and layout
//   [SECTION] Drawing
#pragma once

#include <cstddef>
#include <cstdint>

struct ImDrawList;
struct ImFont;
struct ImVec2;

namespace TrainerUi {

// [SECTION] Fonts
// The title face is baked at each size the menu draws it at, so that no title is a scaled
// picture of another size.
constexpr float kTitleSizes[] = {20, 22, 25, 26, 29, 36, 40};
constexpr uint32_t kTitleSizeCount = sizeof kTitleSizes / sizeof kTitleSizes[0];
struct Fonts {
  ImFont* regular = nullptr;
  ImFont* bold = nullptr;
  ImFont* title[kTitleSizeCount] = {};
};
// Set once by TrainerAssets::Load.
void SetFonts(const Fonts& fonts);
const Fonts& GetFonts();
// The title face for a size: its bake at that size, else the nearest larger bake, else the
// largest; the default font before any is set.
ImFont* TitleFont(float size);

// [SECTION] Callbacks
using TabIconSource = uint64_t (*)(int tab);  // a texture identifier, 0 for none
using ItemHook = void (*)(const char* label);
void SetTabIconSource(TabIconSource source);
void SetItemHook(ItemHook hook);
// The tab's icon through the installed source; 0 without one.
uint64_t TabIcon(int tab);

// [SECTION] Buttons
// The common body of the three buttons: width 0 or less grows with the label (its width
// plus 30), height 0 or less is 36, and the width never passes the room left on the line.
// Returns pressed.
bool ActionButton(const char* label, float width, float height, bool primary);
bool Button(const char* label, float width = 0, float height = 0);
// The amber action button.
bool PrimaryButton(const char* label, float width = 0, float height = 0);
// Automatic width, 25 high.
bool SmallButton(const char* label);
// ImGui's checkbox, its box amber-tinted while checked. Returns changed.
bool Checkbox(const char* label, bool* value);

// [SECTION] Fields and rows
// The label above an integer field as wide as width allows; step 0: no step buttons,
// else fast steps of ten. The text cursor is drawn amber. Returns changed.
bool IntField(const char* label, int* value, float width, int step);
// One selectable row of a model list: the name with "_" as spaces and its first letter
// upper-cased, an amber bar when selected, and a tooltip of the name as it is and the id.
// Returns clicked.
bool ModelRow(const char* name, int id, bool selected);
// The name a model row shows, cut to fit capacity (terminator included).
void ModelDisplayName(const char* name, char* out, size_t capacity);

// [SECTION] Text and layout
// Continues on the same line when more than width (and the item spacing) is left beside
// the last item.
void SameLineIfRoom(float width);
// Spacing, a separator, spacing.
void SectionBreak();
// Title-face heading; sizes 26 and 29 (section and popup headings) also draw a rule to the
// right edge when there is room for it.
void Heading(const char* text, float size);
// The bold font at its own size.
void BoldText(const char* text);
// A box of lines text lines, the full width, with the text wrapped in the disabled colour
// and the whole text as a tooltip while hovered.
void StatusBox(const char* text, int lines);

// [SECTION] Drawing
// Outlined title-face text on the current window's draw list: five black copies around it,
// then the text.
void ShadowText(const ImVec2& position, const char* text, float size, uint32_t colour);
// A filled quadrilateral leaning right: (x+3, y+3), (x+w-1, y), (x+w-5, y+h-3), (x, y+h).
void SlantedQuad(ImDrawList* drawList, const ImVec2& position, const ImVec2& size, uint32_t colour);

// The ImGui colours the library of this version has no slot for, used by the widgets.
namespace Colour {
constexpr float kCheckboxSelectedBg[4] = {0.97f, 0.66f, 0.16f, 0.20f};
constexpr float kInputTextCursor[4] = {0.97f, 0.66f, 0.16f, 1.0f};
}  // namespace Colour

}  // namespace TrainerUi
