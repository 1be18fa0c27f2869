// SPDX-License-Identifier: MIT
// The cause of a chunk that failed twice, from what the probes after it find.
#include "ChipInMemory.h"
#include "Eeprom.h"

#include <gtest/gtest.h>

namespace parvex::eeprom {
namespace {

// Calls 1 and 2 fail, so the first chunk, at 0 to FFH, succeeds. The second, at 100H, fails both
// its try and its retry, which gives address 100H, 256 done and 2048 total. What the probes find
// then sets the cause: an adapter that does not open gives Unplugged, a chip that does not
// acknowledge gives NoDevice, and otherwise a write gives DataNak and a read gives LibraryError.
TEST(Failures, TheProbesAfterAFailureNameItsCause) {
    struct Row {
        const char* name;
        bool write;
        bool acknowledges, opens;
        Cause cause;
        const char* says;
    } rows[] = {
        {"data byte refused", true, true, true, Cause::DataNak,
         "writing the 24C16 at 0100H-01FFH failed twice: the chip acknowledges its address 51H "
         "but a data byte was refused (NAK), or the library failed (256 of 2048 bytes written "
         "before)"},
        {"library", false, true, true, Cause::LibraryError,
         "reading the 24C16 at 0100H-01FFH failed twice in the library; the chip answers at 51H "
         "(256 of 2048 bytes read before)"},
        {"no chip", false, false, true, Cause::NoDevice,
         "nothing acknowledges the device address 51H (NAK), or the transfers failed; is the "
         "chip fitted, and is it a 24C16?"},
        {"unplugged", true, false, false, Cause::Unplugged,
         "the adapter (device 0) is unplugged or cannot be opened"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ChipInMemory memory(CORVANE_24C16); // 256-byte write and read chunks
        // Indexes of the calls that fail: call 1 is the second chunk's first try and call 2 its
        // retry.
        memory.failingCalls = {1, 2};
        memory.acknowledges = row.acknowledges;
        memory.opens = row.opens;
        Eeprom chip(memory, 0, chipTypes()[CORVANE_24C16]);
        try {
            if (row.write)
                chip.write(0, std::vector<uint8_t>(2048, 0x5A), {false, false});
            else
                chip.read(0, 2048);
            ADD_FAILURE() << "no failure";
        } catch (const EepromError& e) {
            EXPECT_EQ(e.cause(), row.cause);
            EXPECT_EQ(e.phase(), row.write ? Phase::Write : Phase::Read);
            EXPECT_EQ(e.address(), 0x100u);
            EXPECT_EQ(e.done(), 256u);
            EXPECT_EQ(e.total(), 2048u);
            EXPECT_NE(std::string(e.what()).find(row.says), std::string::npos) << e.what();
        }
    }
}

// A cancel that is already set must stop the write before the first chunk, so it reports 0 done.
TEST(Failures, ACancelIsHeardBeforeTheFirstChunk) {
    ChipInMemory memory(CORVANE_24C02);
    Eeprom chip(memory, 0, chipTypes()[CORVANE_24C02]);
    Progress progress;
    progress.cancelled = [] { return true; };
    try {
        chip.write(0, std::vector<uint8_t>(256, 0), {}, progress);
        ADD_FAILURE() << "not cancelled";
    } catch (const EepromError& e) {
        EXPECT_EQ(e.cause(), Cause::Cancelled);
        EXPECT_EQ(e.done(), 0u);
    }
    // The cancel check came before any call reached the chip.
    EXPECT_TRUE(memory.calls.empty());
}

} // namespace
} // namespace parvex::eeprom
