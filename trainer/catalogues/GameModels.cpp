#include "trainer/catalogues/GameModels.h"

namespace GameModels {

HostAddr ModelInfo(int32_t id) {
  if (id < 0) return 0;
  uint32_t count = 0;
  if (HostMem::SafeRead(HostAddress::ModelCountOperand, &count, 4) != 4) return 0;
  if (static_cast<uint32_t>(id) >= count || count > HostAddress::ModelCountLimit) return 0;
  uint32_t table = 0;
  if (HostMem::SafeRead(HostAddress::ModelTableOperand, &table, 4) != 4 || !table) return 0;
  uint32_t record = 0;
  // In 64-bit arithmetic: a table near the top of the address space must not wrap round.
  const uint64_t entry = uint64_t{table} + 4ull * static_cast<uint32_t>(id);
  if (entry > UINT32_MAX - 3) return 0;
  if (HostMem::SafeRead(static_cast<HostWord>(entry), &record, 4) != 4) return 0;
  return record;
}

}  // namespace GameModels
