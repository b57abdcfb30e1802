#pragma once
// The share of the request engines' standard retry delays that they wait: 100 percent at
// start. A test of a whole process (the agent with the simulated devices) shortens them,
// so that a device's long series of Busy answers takes a fraction of its time.

#include <cstdint>

namespace vurov {

// From 1 to 100 (a value outside is taken as the nearest end); for every engine, from now on.
void set_retry_delay_percent(uint32_t percent);
// The share now in force.
uint32_t retry_delay_percent();

}  // namespace vurov
