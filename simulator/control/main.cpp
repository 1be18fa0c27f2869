// SPDX-License-Identifier: MIT
// corvanex-sim: the control command of the simulated adapter.
#include "ControlCommand.h"

#include <iostream>

int main(int argc, char** argv) {
    return corvanex::sim::runControlCommand({argv + 1, argv + argc}, std::cout, std::cerr);
}
