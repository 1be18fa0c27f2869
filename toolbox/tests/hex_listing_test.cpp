// SPDX-License-Identifier: MIT
// The hex listing.
#include "HexListing.h"

#include <gtest/gtest.h>

#include <vector>

namespace parvex::toolbox {
namespace {

// Checks formatDump against whole listings: each row covers a 10H-aligned address, a row that
// starts mid-line is padded out to its first byte, and 0, 7FH and FFH show as dots.
TEST(Dump, ListsSixteenBytesALineOnAlignedAddresses) {
    // Start 1EH with four bytes fills columns E and F of row 0010, then spills into row 0020.
    const std::vector<uint8_t> bytes{'A', 'B', 0x00, 0x7F, 'z', 0xFF};
    struct Row {
        uint64_t start;
        size_t size;
        const char* listing;
    } rows[] = {
        {0, 2, "0000: 41 42                                            |AB|\n"},
        {0x1E, 4,
         "0010:                                           41 42  |              AB|\n"
         "0020: 00 7F                                            |..|\n"},
        {0x7FFFA, 6,
         "7FFF0:                               41 42 00 7F 7A FF  |          AB..z.|\n"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(formatDump(row.start, bytes.data(), row.size), row.listing) << row.start;
}

} // namespace
} // namespace parvex::toolbox
