// SPDX-License-Identifier: MIT
// What each command of corvanex-sim does once its words are known: the checks of its
// arguments and the change or listing it makes.
#pragma once

#include "SimControl.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace corvanex::sim {

// A bad argument: exit status 2, nothing changed.
struct UsageError {
    std::string message;
};

// The commands, as --help lists them.
extern const std::vector<std::string> commandNames;

// Runs `words` (the command, then its arguments) on the adapter of `control`; throws
// UsageError, or SimError when the state folder fails.
void runAction(const std::vector<std::string>& words, bool json, SimControl& control,
               std::ostream& out);

// A count typed in decimal digits, at most `max`.
std::optional<uint64_t> parseDecimal(std::string_view text, uint64_t max);
// A clock in Hz: digits, then k or M, then Hz, each optional ("400k", "1MHz", "100000").
std::optional<uint32_t> parseClockHz(std::string_view text);
// Milliseconds with at most three decimals ("5", "3.5"), as microseconds.
std::optional<uint32_t> parseMilliseconds(std::string_view text);

} // namespace corvanex::sim
