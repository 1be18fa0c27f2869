// SPDX-License-Identifier: MIT
// Test support: a simulated adapter of the test process's own, in a state folder made for
// the process and removed when it ends, so that test programs run side by side.
#pragma once

#include "SimControl.h"

namespace Testing {

// Call before anything loads the library or reads the state folder: points
// CORVANEX_SIM_STATE_DIR at the process's folder and resets the adapter there (plugged
// in, an erased 24C02, no faults).
void useFreshSimulator();

// The simulated adapter's state (plug, chip, LEDs, switches, faults) in that folder.
corvanex::sim::SimControl sim();

} // namespace Testing
