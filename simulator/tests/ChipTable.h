// SPDX-License-Identifier: MIT
// The 24-series as the tests expect it, written out apart from the simulator's own table.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace corvanex::sim::testing {

// One row per chip type; capacity is 256 to the power addressBytes shifted left by blockBits, so
// 24C16 has 256 << 3 = 2048 cells and 24C1024 has 65536 << 1 = 131072 (24C01 alone is smaller).
struct ChipRow {
    int type;
    const char* name;
    uint32_t capacity;
    uint32_t pageSize;
    int addressBytes;
    int blockBits;
};

// Each row's type equals its index, so chipRows[t] is the row of chip type t.
inline constexpr ChipRow chipRows[] = {
    {0, "24C01", 128, 8, 1, 0},         {1, "24C02", 256, 8, 1, 0},
    {2, "24C04", 512, 16, 1, 1},        {3, "24C08", 1024, 16, 1, 2},
    {4, "24C16", 2048, 16, 1, 3},       {5, "24C32", 4096, 32, 2, 0},
    {6, "24C64", 8192, 32, 2, 0},       {7, "24C128", 16384, 64, 2, 0},
    {8, "24C256", 32768, 64, 2, 0},     {9, "24C512", 65536, 128, 2, 0},
    {10, "24C1024", 131072, 256, 2, 1}, {11, "24C2048", 262144, 256, 2, 2},
    {12, "24C4096", 524288, 256, 2, 3},
};

inline std::ostream& operator<<(std::ostream& out, const ChipRow& row) {
    return out << row.name;
}

// Gives the chip's name as a parameterized test's suffix; every name here is only letters and
// digits, as gtest requires.
inline std::string chipRowName(const ::testing::TestParamInfo<ChipRow>& info) {
    return info.param.name;
}

} // namespace corvanex::sim::testing
