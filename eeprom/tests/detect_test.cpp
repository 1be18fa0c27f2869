// SPDX-License-Identifier: MIT
// Detection of every type on the simulated adapter, blank and random, with and without
// probe writes; the chip is never changed; the bus scan over a range.
#include "Detect.h"
#include "EepromError.h"
#include "SimulatedChip.h"

#include <array>

namespace parvex::eeprom::testing {
namespace {

using Detection = SimulatedChip;

std::vector<std::string> names(const std::vector<const ChipType*>& types) {
    std::vector<std::string> out;
    for (const ChipType* t : types)
        out.emplace_back(t->name);
    return out;
}

// At 400 kHz a byte takes nine clocks: 50 ms is 2222 bytes.
constexpr uint64_t busBytesIn50ms = 50'000 * 400 / 9 / 1000;

// Random contents show the block bits, the width and the size; only the largest type of
// each framing is certain, as a larger chip could hold the same bytes in each part of it
// (detect_contents_test.cpp tries such contents).
TEST_F(Detection, RandomContentsShowEveryTypeWithoutWritingInFewBytes) {
    for (const ChipType& type : chipTypes()) {
        SCOPED_TRACE(std::string(type.name));
        const auto contents = fit(type, 1000 + type.libraryType);
        const eeprom::Detection d = detect(*adapter_, 0);
        ASSERT_NE(d.type, nullptr);
        EXPECT_EQ(d.type->name, type.name);
        std::vector<std::string> left;
        for (const ChipType& t : chipTypes())
            if (t.blockBits == type.blockBits && t.addressBytes == type.addressBytes &&
                t.capacity >= type.capacity)
                left.emplace_back(t.name);
        EXPECT_EQ(names(d.candidates), left);
        EXPECT_EQ(d.certainty, left.size() == 1 ? Certainty::Certain : Certainty::Probable);
        EXPECT_EQ(d.blockBits, type.blockBits);
        EXPECT_EQ(d.addressBytes, type.addressBytes);
        EXPECT_FALSE(d.probed);
        EXPECT_LE(d.busBytes, busBytesIn50ms);
        EXPECT_FALSE(d.reasons.empty());
        EXPECT_EQ(sim().readChip(), contents);
    }
}

TEST_F(Detection, ABlankChipIsNamedAmongItsCandidatesAndAProbeWriteSettlesIt) {
    for (const ChipType& type : chipTypes()) {
        SCOPED_TRACE(std::string(type.name));
        const auto contents = fit(type);
        const eeprom::Detection blank = detect(*adapter_, 0);
        EXPECT_EQ(blank.certainty, Certainty::Unknown);
        const auto left = names(blank.candidates);
        EXPECT_NE(std::find(left.begin(), left.end(), type.name), left.end());
        EXPECT_GT(left.size(), 1u);
        for (const ChipType* t : blank.candidates)
            EXPECT_EQ(t->blockBits, type.blockBits) << t->name;
        EXPECT_FALSE(blank.probed);
        EXPECT_LE(blank.busBytes, busBytesIn50ms);
        EXPECT_NE(blank.reasons.back().find("probe write"), std::string::npos);
        EXPECT_EQ(sim().readChip(), contents);

        DetectOptions probe;
        probe.probeWrite = true;
        const eeprom::Detection probed = detect(*adapter_, 0, probe);
        ASSERT_NE(probed.type, nullptr);
        EXPECT_EQ(probed.type->name, type.name);
        EXPECT_EQ(probed.certainty, Certainty::Certain);
        EXPECT_TRUE(probed.probed);
        EXPECT_EQ(sim().readChip(), contents) << "the probe bytes were restored";
    }
}

TEST_F(Detection, FewValuesMakeItProbableAndAProbeMakesItCertain) {
    const ChipType& type = *findChipType("24C64");
    auto contents = fit(type);
    contents[0x10] = 0x00; // one byte apart from the erased rest
    sim().writeChip(contents);
    const eeprom::Detection d = detect(*adapter_, 0);
    EXPECT_NE(d.certainty, Certainty::Certain);
    DetectOptions probe;
    probe.probeWrite = true;
    const eeprom::Detection p = detect(*adapter_, 0, probe);
    ASSERT_NE(p.type, nullptr);
    EXPECT_EQ(p.type->name, "24C64");
    EXPECT_EQ(p.certainty, Certainty::Certain);
    EXPECT_EQ(sim().readChip(), contents);
}

// A stop asked for at any moment of a probing detection is heard, but never while a probe
// byte is on the chip: the user's bytes are always back in place.
TEST_F(Detection, AStopAtAnyMomentOfAProbeLeavesTheChipAsItWas) {
    for (const char* name : {"24C02", "24C16", "24C256"}) {
        SCOPED_TRACE(name);
        const auto contents = fit(*findChipType(name));
        DetectOptions probe;
        probe.probeWrite = true;
        bool finished = false;
        for (int stopAt = 1; !finished && stopAt < 200; ++stopAt) {
            int asked = 0;
            Progress progress{{}, {}, [&] { return ++asked >= stopAt; }};
            try {
                detect(*adapter_, 0, probe, progress);
                finished = true;
            } catch (const EepromError& e) {
                ASSERT_EQ(e.cause(), Cause::Cancelled);
            }
            ASSERT_EQ(sim().readChip(), contents) << "stopped at check " << stopAt;
        }
        EXPECT_TRUE(finished);
    }
}

// The check before whole-chip work confirms the type fitted and no other, and never a
// type that the contents cannot show.
TEST_F(Detection, OnlyTheFittedTypeIsConfirmed) {
    for (const ChipType& fitted : chipTypes()) {
        SCOPED_TRACE(std::string(fitted.name));
        const auto contents = fit(fitted, 2000 + fitted.libraryType);
        for (const ChipType& given : chipTypes())
            EXPECT_EQ(confirmType(*adapter_, 0, given), given == fitted) << given.name;
        EXPECT_EQ(sim().readChip(), contents);
    }
    for (const char* name : {"24C02", "24C256"}) {
        fit(*findChipType(name));
        EXPECT_FALSE(confirmType(*adapter_, 0, *findChipType(name))) << name << " erased";
    }
}

// Contents that repeat every few bytes, as erase --fill leaves them, look the same at
// every boundary; they must not pass for a wrap, nor for a one-byte chip.
TEST_F(Detection, AFillPatternIsNoProofOfAWrapOrAWidth) {
    for (const char* name : {"24C02", "24C64", "24C512"}) {
        SCOPED_TRACE(name);
        const ChipType& type = *findChipType(name);
        fit(type);
        std::vector<uint8_t> contents(type.capacity);
        for (size_t i = 0; i < contents.size(); ++i)
            contents[i] = std::array<uint8_t, 4>{0xDE, 0xAD, 0xBE, 0xEF}[i % 4];
        sim().writeChip(contents);
        const eeprom::Detection d = detect(*adapter_, 0);
        EXPECT_EQ(d.addressBytes, type.addressBytes);
        EXPECT_EQ(d.certainty, Certainty::Unknown);
        const auto left = names(d.candidates);
        EXPECT_NE(std::find(left.begin(), left.end(), type.name), left.end());
        EXPECT_EQ(sim().readChip(), contents);
    }
}

// The width alone, at any device address and from any cell: what get and set use.
TEST_F(Detection, TheAddressWidthIsReadFromTheCellAskedWithoutWriting) {
    struct Row {
        const char* type;
        unsigned seed; // 0: erased
        uint8_t device7, cell;
        int addressBytes;
    } rows[] = {
        {"24C01", 1, 0x50, 0x10, 1}, {"24C02", 2, 0x50, 0xF0, 1},  {"24C16", 3, 0x57, 0x80, 1},
        {"24C32", 4, 0x50, 0x10, 2}, {"24C512", 5, 0x50, 0x00, 2}, {"24C1024", 6, 0x51, 0x00, 2},
        {"24C02", 0, 0x50, 0x10, 0}, {"24C256", 0, 0x50, 0x10, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.type) + " seed " + std::to_string(row.seed));
        const auto contents = fit(*findChipType(row.type), row.seed);
        const AddressWidth w = findAddressWidth(*adapter_, 0, row.device7, row.cell);
        EXPECT_EQ(w.addressBytes, row.addressBytes) << w.reason;
        EXPECT_FALSE(w.reason.empty());
        EXPECT_GT(w.busBytes, 0u);
        EXPECT_EQ(sim().readChip(), contents);
    }
    fit(*findChipType("24C02"), 7);
    try {
        findAddressWidth(*adapter_, 0, 0x48, 0);
        ADD_FAILURE() << "a width at an address nothing answers";
    } catch (const EepromError& e) {
        EXPECT_EQ(e.cause(), Cause::NoDevice);
        EXPECT_NE(std::string(e.what()).find("48H"), std::string::npos);
    }
}

TEST_F(Detection, AWriteProtectedBlankChipStaysUnknownAndUnchanged) {
    const ChipType& type = *findChipType("24C256");
    const auto contents = fit(type);
    sim().setWriteProtect(true);
    DetectOptions probe;
    probe.probeWrite = true;
    const eeprom::Detection d = detect(*adapter_, 0, probe);
    EXPECT_EQ(d.certainty, Certainty::Unknown);
    bool said = false;
    for (const std::string& reason : d.reasons)
        said = said || reason.find("write-protected") != std::string::npos;
    EXPECT_TRUE(said);
    EXPECT_EQ(sim().readChip(), contents);
}

TEST_F(Detection, NoChipAndNoAdapterAreTheirCauses) {
    sim().setNakAddress(0x50);
    try {
        detect(*adapter_, 0);
        ADD_FAILURE() << "detected a missing chip";
    } catch (const EepromError& e) {
        EXPECT_EQ(e.cause(), Cause::NoDevice);
        EXPECT_EQ(e.phase(), Phase::Detect);
        EXPECT_NE(std::string(e.what()).find("50H"), std::string::npos);
    }
    sim().setNakAddress(std::nullopt);
    sim().unplug();
    try {
        detect(*adapter_, 0);
        ADD_FAILURE() << "detected without an adapter";
    } catch (const EepromError& e) {
        EXPECT_EQ(e.cause(), Cause::Unplugged);
    }
}

TEST_F(Detection, ScanListsWhatAnswersInTheRange) {
    fit(*findChipType("24C08"));
    EXPECT_EQ(scan(*adapter_, 0), (std::vector<uint8_t>{0x50, 0x51, 0x52, 0x53}));
    EXPECT_EQ(scan(*adapter_, 0, 0x52, 0x60), (std::vector<uint8_t>{0x52, 0x53}));
    EXPECT_EQ(scan(*adapter_, 0, 0x08, 0x4F), std::vector<uint8_t>{});
    EXPECT_THROW(scan(*adapter_, 0, 0x60, 0x50), std::out_of_range);
    sim().unplug();
    try {
        scan(*adapter_, 0);
        ADD_FAILURE() << "an empty bus without an adapter";
    } catch (const EepromError& e) {
        EXPECT_EQ(e.cause(), Cause::Unplugged);
    }
}

} // namespace
} // namespace parvex::eeprom::testing
