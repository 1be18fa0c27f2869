// SPDX-License-Identifier: MIT
// The scan grid and the progress line.
#include "Listing.h"

#include <gtest/gtest.h>

namespace parvex::cli {
namespace {

// Called with only the answering addresses, the grid covers 08 through 77: cells in row 00 below
// 08 are blank, each address in range that did not answer is "--", and the last row stops at 77
// instead of running to 7F.
TEST(ScanGrid, DrawsTheAddressesThatAnswered) {
    const std::string grid = formatScanGrid({0x08, 0x50, 0x57, 0x77});
    const std::string expected = "     0  1  2  3  4  5  6  7  8  9  A  B  C  D  E  F\n"
                                 "00:                         08 -- -- -- -- -- -- --\n"
                                 "10: -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- --\n"
                                 "20: -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- --\n"
                                 "30: -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- --\n"
                                 "40: -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- --\n"
                                 "50: 50 -- -- -- -- -- -- 57 -- -- -- -- -- -- -- --\n"
                                 "60: -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- --\n"
                                 "70: -- -- -- -- -- -- -- 77\n";
    EXPECT_EQ(grid, expected);
}

// The extra arguments narrow the grid to 48 through 5F and mark 51 and 57 as "UU"; 50 still prints
// as a number because it answered, so row 40 is blank up to 48 and row 50 runs to 5F.
TEST(ScanGrid, ShowsAddressesAKernelDriverHoldsAsUU) {
    const std::string grid = formatScanGrid({0x50}, 0x48, 0x5F, {0x51, 0x57});
    const std::string expected = "     0  1  2  3  4  5  6  7  8  9  A  B  C  D  E  F\n"
                                 "40:                         -- -- -- -- -- -- -- --\n"
                                 "50: 50 UU -- -- -- -- -- UU -- -- -- -- -- -- -- --\n";
    EXPECT_EQ(grid, expected);
}

// With a 10-wide bar, 16384 of 65536 is a quarter of the bar, drawn as 2 marks. The rate is 16
// KiB/s, and the 48 KiB left takes 3 s, shown as "0:03". For the fourth row, the 523264 bytes left
// at 512 B/s take 1022 s, shown as "17:02". Zero seconds gives "--" for both rate and time. When
// done exceeds total, 300 is clamped to 256 for the bar, the count and the rate.
TEST(Progress, ShowsBytesRateAndTimeLeft) {
    struct Row {
        uint64_t done, total;
        double seconds;
        const char* line;
    } rows[] = {
        {0, 65536, 0, "[..........]  0 B of 64.0 KiB  --  --:-- left"},
        {16384, 65536, 1.0, "[##........]  16.0 KiB of 64.0 KiB  16.0 KiB/s  0:03 left"},
        {65536, 65536, 4.0, "[##########]  64.0 KiB of 64.0 KiB  16.0 KiB/s  0:00 left"},
        {1024, 524288, 2.0, "[..........]  1.0 KiB of 512.0 KiB  512 B/s  17:02 left"},
        {300, 256, 1.0, "[##########]  256 B of 256 B  256 B/s  0:00 left"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(formatProgress(row.done, row.total, row.seconds, 10), row.line) << row.done;
}

} // namespace
} // namespace parvex::cli
