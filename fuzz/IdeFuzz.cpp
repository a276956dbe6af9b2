// .ide files as the ped and the vehicle catalogue read them.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "host/HostTable.h"
#include "trainer/catalogues/ModelCatalog.h"

// Writes the input to disk once, then loads that same path as each kind in turn; the first
// returned model that breaks the rule aborts the run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::WriteInput("models.ide", data, size);
  for (const ModelKind kind : {ModelKind::Peds, ModelKind::Vehicles}) {
    for (const ModelEntry& model : ModelCatalog::Load(kind, path)) {
      // Ids count from 0, so an id equal to ModelInfoCount is already one past the last slot and
      // fails.
      fuzz::Require(!model.name.empty() && model.id >= 0 && model.id < HostAddress::ModelInfoCount,
                    "every model has a name and an id the game has a slot for");
    }
  }
  return 0;
}
