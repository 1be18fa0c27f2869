// SPDX-License-Identifier: MIT
// How the library tells of a broken state folder: one line on stderr, and the reason of
// each thread's last failed call for CorvaneSim_LastError.
#pragma once

#include <string>

namespace corvanex::sim {

// Prints "libCorvaneX: <message>" unless it was the last message printed, so that a
// program calling again and again, or the notify thread, does not flood the terminal.
void reportError(const std::string& message);

// The reason of the calling thread's last call: set when the call failed in the library,
// cleared as each call begins. Never throws.
void setCallFailure(const std::string& message) noexcept;
void clearCallFailure() noexcept;
const char* callFailure() noexcept;

} // namespace corvanex::sim
