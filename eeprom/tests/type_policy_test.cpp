// SPDX-License-Identifier: MIT
// The verdict on a type given, for every type fitted and given: what the chip confirms,
// leaves open or rules out, found by reading only.
#include "EepromError.h"
#include "SimulatedChip.h"
#include "TypePolicy.h"

namespace parvex::eeprom::testing {
namespace {

using TypePolicy = SimulatedChip;

// Random contents show the block bits, the width and where the chip ends: the fitted type
// is confirmed, a type of other block bits or width, or a smaller one, is contradicted; a
// larger one of the same framing is never ruled out by reading (its parts could hold the
// same bytes).
TEST_F(TypePolicy, RandomContentsConfirmTheFittedTypeAndRuleOutTheOthers) {
    for (const ChipType& fitted : chipTypes()) {
        SCOPED_TRACE(std::string(fitted.name));
        const auto contents = fit(fitted, 3000 + fitted.libraryType);
        for (const ChipType& given : chipTypes()) {
            SCOPED_TRACE(std::string(given.name) + " given");
            const TypeVerdict v = checkType(*adapter_, 0, given);
            EXPECT_FALSE(v.reason.empty());
            const bool sameFraming =
                given.blockBits == fitted.blockBits && given.addressBytes == fitted.addressBytes;
            const TypeFit expected = given == fitted ? TypeFit::Confirmed
                                     : sameFraming && given.capacity > fitted.capacity
                                         ? TypeFit::Unproven
                                         : TypeFit::Contradicted;
            EXPECT_EQ(v.fit, expected) << v.reason;
            if (v.fit == TypeFit::Contradicted) {
                ASSERT_NE(v.found.type, nullptr);
                EXPECT_EQ(v.found.type->name, fitted.name);
                EXPECT_NE(v.reason.find("not a " + std::string(given.name)), std::string::npos);
            }
        }
        EXPECT_EQ(sim().readChip(), contents) << "read only";
    }
}

// An erased chip shows its block bits alone: a type of those is left open, with the
// candidates named, and never confirmed.
TEST_F(TypePolicy, ABlankChipLeavesItsTypeOpenAndRulesOutOtherBlockBits) {
    for (const char* name : {"24C02", "24C08", "24C256", "24C1024"}) {
        SCOPED_TRACE(name);
        const ChipType& type = *findChipType(name);
        fit(type);
        const TypeVerdict same = checkType(*adapter_, 0, type);
        EXPECT_EQ(same.fit, TypeFit::Unproven);
        EXPECT_NE(same.reason.find("do not show whether it is a " + std::string(name)),
                  std::string::npos)
            << same.reason;
        for (const ChipType& other : chipTypes()) {
            if (other.blockBits != type.blockBits) {
                EXPECT_EQ(checkType(*adapter_, 0, other).fit, TypeFit::Contradicted) << other.name;
            }
        }
    }
}

// The reads of the check are tried twice, as the work's are: one transfer failing on the
// way gives no verdict of its own. Where every transfer fails, the library cannot tell
// that from a chip that does not answer: the message names both.
TEST_F(TypePolicy, AFailedReadIsTriedAgainAndFailedTransfersAreNamed) {
    const ChipType& type = *findChipType("24C02");
    fit(type, 5);
    bool failed = false;
    Progress progress;
    progress.cancelled = [&] {
        if (!failed)
            sim().failNextTransfers(1); // the first read of the check
        failed = true;
        return false;
    };
    EXPECT_EQ(checkType(*adapter_, 0, type, progress).fit, TypeFit::Confirmed);
    EXPECT_TRUE(failed);

    sim().failNextTransfers(1000);
    try {
        checkType(*adapter_, 0, type);
        ADD_FAILURE() << "a verdict while every transfer fails";
    } catch (const EepromError& e) {
        EXPECT_EQ(e.cause(), Cause::NoDevice);
        EXPECT_NE(std::string(e.what()).find("nothing acknowledges the device address 50H "
                                             "(NAK), or the transfers failed"),
                  std::string::npos)
            << e.what();
    }
}

TEST_F(TypePolicy, NoChipIsItsCause) {
    sim().setNakAddress(0x50);
    try {
        checkType(*adapter_, 0, *findChipType("24C02"));
        ADD_FAILURE() << "a verdict on a missing chip";
    } catch (const EepromError& e) {
        EXPECT_EQ(e.cause(), Cause::NoDevice);
    }
}

} // namespace
} // namespace parvex::eeprom::testing
