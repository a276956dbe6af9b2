/*
 * Draws a filtered model list beside a preview, with the choice held by the caller as a model id
 * rather than a row number, so filtering does not disturb it. Begin leaves its table open for the
 * caller's own controls, and End must follow only when Begin returned true.
 */
#include "trainer/pages/ModelBrowser.h"

#include <algorithm>

#include "host/Text.h"
#include "imgui.h"
#include "trainer/menu/TrainerUi.h"
#include "trainer/preview/ModelPreview.h"

namespace ModelBrowser {

const ModelEntry* Find(const std::vector<ModelEntry>& entries, int32_t id) {
  const auto found = std::find_if(entries.begin(), entries.end(), [id](const ModelEntry& e) { return e.id == id; });
  return found == entries.end() ? nullptr : &*found;
}

bool Begin(const Labels& labels, char (&filter)[64], const std::vector<ModelEntry>& entries, int32_t* selected) {
  ImGui::PushItemWidth(-1.0f);
  ImGui::InputTextWithHint(labels.search, labels.hint, filter, sizeof filter);
  ImGui::PopItemWidth();
  // Leaves 90 units below the list, within limits: 400 available gives 310, 250 gives the minimum
  // of 200.
  const float listHeight = std::clamp(ImGui::GetContentRegionAvail().y - 90.0f, 200.0f, 430.0f);

  if (!ImGui::BeginTable(labels.table, 2, ImGuiTableFlags_SizingStretchProp)) return false;
  ImGui::TableSetupColumn("Models", ImGuiTableColumnFlags_WidthStretch, 0.44f);
  ImGui::TableSetupColumn("Preview", ImGuiTableColumnFlags_WidthStretch, 0.56f);
  ImGui::TableNextColumn();
  if (ImGui::BeginListBox(labels.list, ImVec2(0, listHeight))) {
    for (const ModelEntry& entry : entries) {
      if (!Text::ContainsNoCase(entry.name, filter)) continue;
      const bool isSelected = entry.id == *selected;
      if (TrainerUi::ModelRow(entry.name.c_str(), entry.id, isSelected)) {
        *selected = entry.id;
        // Requested on the click only, not in every frame the row stays selected.
        ModelPreview::Request(labels.kind, entry.id);
      }
      if (isSelected) ImGui::SetItemDefaultFocus();
    }
    ImGui::EndListBox();
  }

  ImGui::TableNextColumn();
  // Looks through the unfiltered entries, so the chosen model keeps its name when the search hides
  // its row.
  if (const ModelEntry* chosen = Find(entries, *selected)) {
    ImGui::TextWrapped("%s", chosen->name.c_str());
  } else {
    ImGui::TextDisabled("%s", labels.choose);
  }
  // A list height of 310 gives a preview of 170; at 200 the floor of 100 applies.
  ModelPreview::Panel(labels.kind, *selected, ImGui::GetContentRegionAvail().x, std::max(100.0f, listHeight - 140.0f));
  return true;
}

void End() { ImGui::EndTable(); }

}  // namespace ModelBrowser
