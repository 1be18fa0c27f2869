// SPDX-License-Identifier: MIT
// The library's only channel for a broken state folder: one line on stderr.
#pragma once

#include <string>

namespace corvanex::sim {

// Prints "libCorvaneX: <message>" unless it was the last message printed, so that a
// program calling again and again, or the notify thread, does not flood the terminal.
void reportError(const std::string& message);

} // namespace corvanex::sim
