// The simulated 2D engine's command execution, called by the simulated driver under its lock.
#pragma once

#include <zelg2d/zelg2d.h>

namespace zelfb {

// Checks `command` and, when it is sound, blends its enabled layers into the destination.
// Returns 0 or the errno that refuses it (EINVAL for a bad value, EFAULT for an address outside
// mapped memory); a refused command leaves the destination untouched. `layers` gets the number of
// enabled layers.
int executeG2dCommand(const g2d_command_t& command, int* layers);

}  // namespace zelfb
