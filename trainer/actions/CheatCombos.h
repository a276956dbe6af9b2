// The game's cheat routines that the trainer runs together under one name: the combined
// world effects, reached from their actions and from the Extras page's buttons alike.
#pragma once

#include "host/HostTable.h"

struct CheatCombo {
  const char* label;
  HostAddr routines[4];  // in the order they run; 0 ends a shorter list
};

namespace CheatCombos {

constexpr CheatCombo List[] = {
    {"UNLEASH CHAOS", {HostCheat::Riot, HostCheat::GangWar, HostCheat::Mayhem, HostCheat::EverybodyAttacksPlayer}},
    {"PARTY MODE", {HostCheat::BeachParty, HostCheat::Funhouse, HostCheat::VillagePeople, HostCheat::Lovefist}},
    {"APOCALYPSE", {HostCheat::Thunderstorm, HostCheat::Midnight, HostCheat::CountrysideInvasion}},
};

void Run(const CheatCombo& combo);

}  // namespace CheatCombos
