// SPDX-License-Identifier: MIT
// corvanex-sim, the control command of the simulated adapter, as a function of its
// arguments, so that main() stays a line.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace corvanex::sim {

// Exit codes: 0 done, 1 the state folder could not be read or written, 2 bad arguments
// (nothing was changed).
int runControlCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

extern const char controlCommandUsage[];

// The command's numbers. Nothing for text that is not one, or is out of range.
// Hex, with an optional 0x before or H after ("1F", "0x1F", "1FH").
std::optional<uint64_t> parseHex(std::string_view text, uint64_t max);
// Decimal digits only.
std::optional<uint64_t> parseDecimal(std::string_view text, uint64_t max);
// A clock in Hz: digits, then k or M, then Hz, each optional ("400k", "1MHz", "100000").
std::optional<uint32_t> parseClockHz(std::string_view text);
// Milliseconds with at most three decimals ("5", "3.5"), as microseconds.
std::optional<uint32_t> parseMilliseconds(std::string_view text);

} // namespace corvanex::sim
