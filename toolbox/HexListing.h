// SPDX-License-Identifier: MIT
// The hex listing of memory every tool prints: address, 16 bytes, and their ASCII.
#pragma once

#include <cstdint>
#include <string>

namespace parvex::toolbox {

// 16 bytes a line at addresses that are multiples of 16, bytes before `start` left blank;
// "0010: 41 42 ...  |AB..|". The address has 4 hex digits, more when the end needs them.
std::string formatDump(uint64_t start, const uint8_t* data, size_t size);

} // namespace parvex::toolbox
