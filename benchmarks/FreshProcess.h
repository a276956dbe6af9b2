// Measurements that need a game process of their own: what the plug-in does once per
// process (its start-up, making the phone ready on the first frame with a player) and what
// the shared world cannot show (the 3D handset, which the flat handset's world never draws).
//
// The case asks Run for a measurement by name; the benchmark program starts itself again
// with --ostrelle_fresh=NAME, the new process lays out its own world, measures, prints its
// figures on standard output and ends; the case reports the processor time it printed as
// its manual time. Setting the world up is outside the figures: only what the measurement
// itself times is in them.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace FreshProcess {

struct Figures {
  double seconds = 0.0;  // processor time of the calls measured, all of them
  std::vector<std::pair<std::string, double>> counters;
  std::string error;     // empty when the measurement ran
};

// A measurement of calls calls (frames, or one start-up); it fills figures in, an error
// when what it measures did not happen.
using Measure = void (*)(uint64_t calls, Figures& figures);

// At static construction, beside the case that runs it.
bool Register(const char* name, Measure measure);

// In the case: the measurement run in a new process of this program.
Figures Run(const char* name, uint64_t calls);

// In main, first: when the command line asks for a measurement, it runs here and the process
// ends with it; otherwise nothing happens.
void ServeIfAsked(int argc, char** argv);

// The processor time this thread, or the whole process, has used so far, in seconds.
double ThreadSeconds();
double ProcessSeconds();

}  // namespace FreshProcess
