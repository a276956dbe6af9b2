// The processor time the plug-in's calls of the game's routines take, counted on request: a
// measurement of the plug-in's own work (benchmarks/StartupBenchmark.cpp) takes off what the
// simulated game spent standing in for the game's routines (its dictionary and model loaders
// above all). Each thread counts its own; of calls within calls only the outermost counts.
// Off by default: the processor clock read around every call costs more than most calls.
#pragma once

#include <cstdint>

namespace sim::CallTime {

// Every thread counts from now on (true) or stops counting (false).
void Count(bool on);
// The time this thread's counted calls took so far, in nanoseconds.
uint64_t ThisThreadNanoseconds();

}  // namespace sim::CallTime
