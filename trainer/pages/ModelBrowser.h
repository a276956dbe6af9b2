// The model browser the Vehicles and Skin pages share: a search field, then a table of a
// model list and the live preview of the chosen model with its name. Game's main thread,
// inside the menu's frame; allocates nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "trainer/catalogues/ModelCatalog.h"

namespace ModelBrowser {

// What one page's browser is called and shows.
struct Labels {
  const char* search;      // the search field's ImGui label
  const char* hint;        // its hint
  const char* table;       // the table's ImGui label
  const char* list;        // the list box's
  const char* kind;        // the preview's kind: "vehicle" or "ped"
  const char* choose;      // said in place of a name while the id is not in the list
};

// The entry of id in entries, or null.
const ModelEntry* Find(const std::vector<ModelEntry>& entries, int32_t id);

// Draws the search field, opens the table and draws the list (rows whose name contains the
// search text, case folded; the id is not searched), then in the second column the chosen
// model's name and the preview. A click on a row chooses it and asks the preview for it.
// Leaves the table open in the second column for the page's controls, which End closes;
// false when ImGui drew no table (nothing to close).
bool Begin(const Labels& labels, char (&filter)[64], const std::vector<ModelEntry>& entries, int32_t* selected);
void End();

}  // namespace ModelBrowser
