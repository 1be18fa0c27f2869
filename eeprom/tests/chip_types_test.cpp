// SPDX-License-Identifier: MIT
// The type table and the part names people know the chips by.
#include "ChipTypes.h"

#include <gtest/gtest.h>

namespace parvex::eeprom {
namespace {

TEST(ChipTypes, FindsTypesAndPartNamesInAnyCase) {
    struct Row {
        const char* text;
        const char* type; // nullptr: unknown
    } rows[] = {
        {"24C01", "24C01"},       {"24c02", "24C02"},
        {"24C4096", "24C4096"},   {"AT24C02", "24C02"},
        {"at24c02d", "24C02"},    {"AT24C256C-SSHL", "24C256"},
        {"24LC256", "24C256"},    {"24lc256-I/P", "24C256"},
        {"24AA02", "24C02"},      {"24AA512", "24C512"},
        {"24FC1024", "24C1024"},  {"M24C64", "24C64"},
        {"m24c64-w", "24C64"},    {"M24C16-R", "24C16"},
        {"CAT24C512", "24C512"},  {"CAT24C32", "24C32"},
        {"BR24C08", "24C08"},     {"AT24CM01", "24C1024"},
        {"AT24CM02", "24C2048"},  {"M24M01", "24C1024"},
        {"M24M02-DR", "24C2048"}, {"24CW128", "24C128"},
        {"24CS64", "24C64"},      {"24C03", nullptr},
        {"24C0", nullptr},        {"", nullptr},
        {"1", nullptr},           {"24C40960", nullptr},
        {"24C02 ", nullptr},      {"24LC1025", nullptr},
        {"AT24C02D1", nullptr},   {"X24C02", nullptr},
        {"24X02", nullptr},       {"auto", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const ChipType* type = findChipType(row.text);
        if (!row.type) {
            // The streamed name is evaluated only when the check fails, that is, when `type` is
            // not null.
            EXPECT_EQ(type, nullptr) << type->name;
        } else {
            ASSERT_NE(type, nullptr);
            EXPECT_EQ(type->name, row.type);
        }
    }
}

TEST(ChipTypes, TheTableIsTheLibrarysNumbering) {
    // The table has exactly 13 types, and `libraryType` must equal each type's index.
    ASSERT_EQ(chipTypes().size(), 13u);
    uint32_t capacity = 64;
    for (size_t i = 0; i < chipTypes().size(); ++i) {
        const ChipType& t = chipTypes()[i];
        EXPECT_EQ(t.libraryType, i);
        // Each capacity must double the one before, starting at 128: index 0 is 128 bytes and
        // index 12 is 128 × 2¹² = 524288.
        EXPECT_EQ(t.capacity, capacity *= 2) << t.name;
        EXPECT_EQ(findChipType(t.name), &t);
        // Empty part strings are skipped, since they name no part.
        for (std::string_view part : t.parts)
            if (!part.empty())
                EXPECT_EQ(findChipType(part), &t) << part;
        // The address bits sent (8 per address byte plus the block bits) must reach the whole
        // chip. For example, one address byte and three block bits cover 2¹¹ = 2048 bytes.
        EXPECT_LE(t.capacity, 1u << (8 * t.addressBytes + t.blockBits)) << t.name;
    }
}

} // namespace
} // namespace parvex::eeprom
