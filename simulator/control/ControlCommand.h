// SPDX-License-Identifier: MIT
// corvanex-sim, the control command of the simulated adapter, as a function of its
// arguments, so that main() stays a few lines.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace corvanex::sim {

// Exit codes: 0 done, 1 the state folder could not be read or written, 2 bad arguments
// (nothing was changed).
int runControlCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

extern const char controlCommandUsage[];

} // namespace corvanex::sim
