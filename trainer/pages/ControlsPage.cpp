// Index
//   [SECTION] What the page keeps between frames
//   [SECTION] The page
//   [SECTION] The bind window
//   [SECTION] The context menu of a widget
#include "trainer/pages/ControlsPage.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "host/Text.h"
#include "imgui.h"
#include "trainer/actions/ActionRegistry.h"
#include "trainer/actions/KeyBindings.h"
#include "trainer/menu/TrainerUi.h"

namespace {

// [SECTION] What the page keeps between frames

constexpr size_t kSearchSize = 96;
char g_search[kSearchSize] = "";

// What each row shows and is searched by, made again only when the registry or a binding
// changes: the page is drawn every frame and makes nothing new in a steady one.
struct Row {
  std::string haystack;  // group, a space and label, in lower case
  std::string keyName;   // empty while unbound
};

struct Cache {
  uint32_t actions = UINT32_MAX;
  uint32_t bindings = UINT32_MAX;
  std::vector<Row> rows;
  // The rows the search lists, and the lower-case search they were listed for.
  std::vector<int32_t> listed;
  char query[kSearchSize] = "";
  bool listedValid = false;
};

Cache g_cache;

void Refresh() {
  const uint32_t actions = ActionRegistry::Generation();
  const uint32_t bindings = KeyBindings::Generation();
  if (actions == g_cache.actions && bindings == g_cache.bindings) return;
  const int32_t count = ActionRegistry::Count();
  g_cache.rows.resize(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    const ActionRecord& record = *ActionRegistry::At(i);
    Row& row = g_cache.rows[static_cast<size_t>(i)];
    row.haystack = Text::ToLower(record.group + " " + record.label);
    const KeyBinding* binding = KeyBindings::Find(record.label);
    row.keyName = binding ? KeyBindings::KeyName(binding->key, binding->modifiers) : std::string();
  }
  g_cache.listed.reserve(g_cache.rows.size());
  g_cache.actions = actions;
  g_cache.bindings = bindings;
  g_cache.listedValid = false;
}

void ListMatching(const char* search) {
  char query[kSearchSize];
  size_t length = 0;
  for (; search[length] && length + 1 < kSearchSize; ++length) query[length] = Text::Lower(search[length]);
  query[length] = '\0';
  if (g_cache.listedValid && std::strcmp(query, g_cache.query) == 0) return;
  std::memcpy(g_cache.query, query, length + 1);
  g_cache.listed.clear();
  for (size_t i = 0; i < g_cache.rows.size(); ++i) {
    if (!length || g_cache.rows[i].haystack.find(query) != std::string::npos) {
      g_cache.listed.push_back(static_cast<int32_t>(i));
    }
  }
  g_cache.listedValid = true;
}

// [SECTION] The page

void DrawRow(int32_t index) {
  const ActionRecord& record = *ActionRegistry::At(index);
  const Row& row = g_cache.rows[static_cast<size_t>(index)];
  ImGui::PushID(record.label.c_str());
  ImGui::TableNextRow();
  ImGui::TableSetColumnIndex(0);
  // Labels come from the game's zone names too: never a format.
  ImGui::TextWrapped("%s", record.label.c_str());
  ImGui::TextDisabled("%s", record.group.c_str());
  ImGui::TableSetColumnIndex(1);
  const bool bound = !row.keyName.empty();
  if (TrainerUi::SmallButton(bound ? row.keyName.c_str() : "Bind key")) KeyBindings::BeginCapture(record.label);
  ImGui::TableSetColumnIndex(2);
  if (bound && TrainerUi::SmallButton("Unbind")) KeyBindings::Unbind(record.label);
  ImGui::PopID();
}

}  // namespace

namespace ControlsPage {

void Draw() {
  Refresh();
  ImGui::SetNextItemWidth(-1.0f);
  ImGui::InputTextWithHint("##action-search", "Find an action", g_search, kSearchSize);
  ListMatching(g_search);
  ImGui::TextWrapped("Choose Bind key, then press a key or combination. Escape cancels.");
  constexpr ImGuiTableFlags kFlags = ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingStretchProp;
  if (ImGui::BeginTable("##action-bindings", 3, kFlags)) {
    ImGui::TableSetupColumn("Action", ImGuiTableColumnFlags_WidthStretch, 1.5f);
    ImGui::TableSetupColumn("Shortcut", ImGuiTableColumnFlags_WidthStretch, 1.0f);
    ImGui::TableSetupColumn("", ImGuiTableColumnFlags_WidthFixed, 85.0f);
    ImGui::TableHeadersRow();
    for (const int32_t index : g_cache.listed) DrawRow(index);
    ImGui::EndTable();
  }
  if (g_cache.listed.empty()) ImGui::TextWrapped("No matching actions. Try another name or category.");
}

// [SECTION] The bind window

void DrawBindPopup() {
  if (!KeyBindings::IsCapturing()) return;
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  ImGui::SetNextWindowPos(ImVec2(display.x * 0.5f, display.y * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowBgAlpha(0.98f);
  constexpr ImGuiWindowFlags kFlags =
      ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize;
  if (ImGui::Begin("Bind action", nullptr, kFlags)) {
    TrainerUi::Heading(KeyBindings::CaptureLabel().c_str(), 29);
    ImGui::TextUnformatted("Press a key combination");
    TrainerUi::StatusBox(KeyBindings::CaptureMessage().c_str(), 2);
    if (TrainerUi::SmallButton("Cancel")) KeyBindings::CancelCapture();
  }
  ImGui::End();
}

}  // namespace ControlsPage

// [SECTION] The context menu of a widget

void ActionContextMenu(const char* label) {
  const int32_t index = ActionRegistry::Find(label);
  if (index < 0 || !ImGui::BeginPopupContextItem()) return;
  Refresh();
  const std::string& keyName = g_cache.rows[static_cast<size_t>(index)].keyName;
  ImGui::TextUnformatted(label);
  if (!keyName.empty()) ImGui::TextDisabled("%s", keyName.c_str());
  if (ImGui::MenuItem("Bind key")) KeyBindings::BeginCapture(label);
  if (!keyName.empty() && ImGui::MenuItem("Unbind")) KeyBindings::Unbind(label);
  ImGui::EndPopup();
}
