/*
 * Runs a combo's routines in array order, skipping the zero entries.
 */
#include "trainer/actions/CheatCombos.h"

#include "host/GameOperations.h"

namespace CheatCombos {

void Run(const CheatCombo& combo) {
  for (const HostAddr routine : combo.routines) {
    if (routine) Host::RunCheat(routine);
  }
}

}  // namespace CheatCombos
