/*
 * Checks crc32c against the standard CRC-32C check value of "123456789".
 */
#include "Crc32.h"
#include <gtest/gtest.h>
TEST(Crc32c, KnownVector) {
    EXPECT_EQ(corvanex::sim::crc32c("123456789", 9), 0xE3069283u);
}
