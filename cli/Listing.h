// SPDX-License-Identifier: MIT
// What the tool prints for people: the bus scan grid and the progress line (the hex
// listing is the toolbox's).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace parvex::cli {

// The 7-bit addresses first..last probed by a scan (08H..77H by default), in rows of 16 as
// i2cdetect draws them: the address where one answered, "UU" where a kernel driver holds
// it (a Linux bus), "--" where none answered, blanks outside the range.
inline constexpr uint8_t firstScanAddress = 0x08;
inline constexpr uint8_t lastScanAddress = 0x77;
std::string formatScanGrid(const std::vector<uint8_t>& answered, uint8_t first = firstScanAddress,
                           uint8_t last = lastScanAddress,
                           const std::vector<uint8_t>& claimed = {});

// "[#####.....]  12.0/64.0 KiB  40.1 KiB/s  0:01 left": bar of `barWidth` cells, the bytes
// so far, the rate since the start and the time left at that rate ("--:--" until known).
std::string formatProgress(uint64_t done, uint64_t total, double elapsedSeconds, int barWidth = 30);

// "512 B", "2.0 KiB", "1.5 MiB"
std::string formatSize(double bytes);

} // namespace parvex::cli
