// SPDX-License-Identifier: MIT
// What the tool prints for people: the hex listing of chip bytes, the bus scan grid and
// the progress line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace parvex::cli {

// 16 bytes a line at addresses that are multiples of 16, bytes before `start` left blank;
// "0010: 41 42 ...  |AB..|". The address has 4 hex digits, more when the end needs them.
std::string formatDump(uint64_t start, const uint8_t* data, size_t size);

// The 7-bit addresses 08H..77H probed by a scan, in rows of 16 as i2cdetect draws them:
// the address where one answered, "--" where none did.
inline constexpr uint8_t firstScanAddress = 0x08;
inline constexpr uint8_t lastScanAddress = 0x77;
std::string formatScanGrid(const std::vector<uint8_t>& answered);

// "[#####.....]  12.0/64.0 KiB  40.1 KiB/s  0:01 left": bar of `barWidth` cells, the bytes
// so far, the rate since the start and the time left at that rate ("--:--" until known).
std::string formatProgress(uint64_t done, uint64_t total, double elapsedSeconds, int barWidth = 30);

// "512 B", "2.0 KiB", "1.5 MiB"
std::string formatSize(double bytes);

} // namespace parvex::cli
