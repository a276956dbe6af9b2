// Travel: a trip to a destination in steps, with the Go Back record.
#pragma once

namespace TravelState {

// The tick's stage "travel": the trip under way, one step per tick.
void Tick();

}  // namespace TravelState
