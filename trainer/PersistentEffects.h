// The trainer's effects that hold while their flags are on (infinite health, freeze...)
// and the character change asked for by the pages.
#pragma once

// The tick's stage "persistent effects and skin change".
void PersistentEffects();
