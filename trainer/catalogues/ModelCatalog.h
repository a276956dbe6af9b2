// The ped and vehicle catalogues: every character and vehicle model the installed game
// defines in "data\peds.ide" and "data\vehicles.ide", sorted by name for the pages that
// pick a model and for the trainer exports, which address a model by its list position.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ModelEntry {
  int32_t id;        // the game's model index, as written in the file
  std::string name;  // the model's name as written in the file; never empty
};

enum class ModelKind {
  Peds,      // section "peds"; the player character CJ (id 0) is always there
  Vehicles,  // section "cars"
};

namespace ModelCatalog {

// The sorted lists, read from the game's files on the first call and kept for the run.
const std::vector<ModelEntry>& Peds();
const std::vector<ModelEntry>& Vehicles();

// Reads one catalogue from an .ide file and sorts it (by name, then id, then file order),
// logging one line with its row count. A file that cannot be opened gives an empty list
// (CJ alone for peds).
std::vector<ModelEntry> Load(ModelKind kind, const std::string& path);

}  // namespace ModelCatalog
