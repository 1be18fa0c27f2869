// SPDX-License-Identifier: MIT
// What "corvanex-sim status" prints: a page for people, or one JSON object for scripts.
#pragma once

#include "SimControl.h"

#include <filesystem>
#include <ostream>
#include <string>

namespace corvanex::sim {

void printStatus(const SimStatus& status, const std::filesystem::path& stateDir, std::ostream& out);
void printStatusJson(const SimStatus& status, const std::filesystem::path& stateDir,
                     std::ostream& out);

// "the next 3 transfers fail", one text for each pending fault.
std::vector<std::string> pendingFaults(const SimStatus& status);

// The note on a chip type no datasheet describes; empty for the standard ones.
std::string chipLayoutNote(int type);

} // namespace corvanex::sim
