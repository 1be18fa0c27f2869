// SPDX-License-Identifier: MIT
// Reads, writes, verify, changed-only writes, blank checks, erase, cancel and the causes
// of failures, on the simulated adapter.
#include "Eeprom.h"
#include "SimulatedChip.h"

#include <atomic>
#include <thread>

namespace parvex::eeprom::testing {
namespace {

using Engine = SimulatedChip;

// Returns the table entry for a part name such as "24C32", so that each test can pick its chip by
// name.
const ChipType& type(const char* name) {
    return *findChipType(name);
}

// Runs a full write over every chip type in the table, then checks the same bytes three ways: the
// simulated chip's raw contents, a read through the engine, and a verify against an image of the
// data.
TEST_F(Engine, WritesReadsAndVerifiesEveryType) {
    for (const ChipType& t : chipTypes()) {
        SCOPED_TRACE(std::string(t.name));
        fit(t);
        Eeprom chip(*adapter_, 0, t);
        // The seed differs for each type (7 plus its library type), so no two types are written
        // with the same bytes.
        const auto data = randomBytes(t.capacity, 7 + t.libraryType);
        std::vector<std::pair<uint64_t, uint64_t>> reports;
        Progress progress;
        progress.report = [&](uint64_t done, uint64_t total) { reports.emplace_back(done, total); };
        // With default options every page is written, so the count is capacity over page size: a
        // 24C256, with its 64-byte pages and last address 7FFFH, gives 32768 / 64 = 512.
        const WriteReport report = chip.write(0, data, {}, progress);
        EXPECT_TRUE(report.verified);
        EXPECT_EQ(report.pagesWritten, t.capacity / t.pageSize);
        EXPECT_EQ(sim().readChip(), data);
        EXPECT_EQ(chip.read(0, t.capacity), data);
        ASSERT_FALSE(reports.empty());
        // The last report must show the whole chip both as done and as total, so a progress bar
        // ends at exactly 100%.
        EXPECT_EQ(reports.back(), std::make_pair(uint64_t(t.capacity), uint64_t(t.capacity)));
        EXPECT_TRUE(chip.verify({{0, data}}).matches());
    }
}

// Verify compares only the bytes the image holds, and lists each difference with its address
// before merging neighbours into ranges.
TEST_F(Engine, VerifyListsEveryDifferenceAndItsRanges) {
    const ChipType& t = type("24C32");
    auto contents = fit(t, 3);
    Eeprom chip(*adapter_, 0, t);
    // The image is taken before the flips below: bytes 10H up to but not including 100H, so 100H -
    // 10H = F0H bytes are compared.
    const Image image{{0x10, {contents.begin() + 0x10, contents.begin() + 0x100}}};
    // Flipping after the image is built leaves the image with the old bytes and the chip with the
    // new ones.
    for (uint64_t a : {0x20, 0x21, 0x22, 0x80, 0xFF})
        contents[a] ^= 0x5A;
    sim().writeChip(contents);
    const Comparison c = chip.verify(image);
    EXPECT_EQ(c.compared, 0xF0u);
    ASSERT_EQ(c.differences.size(), 5u);
    // A difference holds its address, the image's byte and then the chip's byte; XOR with 5AH
    // again turns the flipped byte back into the image's original.
    EXPECT_EQ(c.differences[0], (Difference{0x20, uint8_t(contents[0x20] ^ 0x5A), contents[0x20]}));
    // Adjacent addresses merge: 20H, 21H and 22H become one range of 3, while 80H and FFH, the
    // image's last byte, each stand alone.
    EXPECT_EQ(c.ranges, (std::vector<Range>{{0x20, 3}, {0x80, 1}, {0xFF, 1}}));
}

// A changed-only write first reads the chip, then writes only the pages whose bytes differ, then
// verifies.
TEST_F(Engine, ChangedOnlyWritesThePagesThatDiffer) {
    const ChipType& t = type("24C256"); // 64-byte pages
    const auto contents = fit(t, 5);
    auto image = contents;
    // 1234H / 64 = 48H, so this flip dirties a single page in the middle of the chip.
    image[0x1234] ^= 1; // page 48H
    image[0x7FFF] ^= 1; // the last page
    Eeprom chip(*adapter_, 0, t);
    WriteOptions options;
    options.changedOnly = true;
    std::vector<Phase> phases;
    Progress progress;
    progress.phase = [&](Phase p) { phases.push_back(p); };
    const WriteReport report = chip.write(0, image, options, progress);
    EXPECT_EQ(report.pagesWritten, 2u);
    // 512 pages less the 2 that changed leaves 510 unchanged.
    EXPECT_EQ(report.pagesUnchanged, t.capacity / t.pageSize - 2);
    EXPECT_TRUE(report.verified);
    // The read must come first, because the pages to write are found by comparing the image with
    // what the chip holds.
    EXPECT_EQ(phases, (std::vector<Phase>{Phase::Read, Phase::Write, Phase::Verify}));
    EXPECT_EQ(sim().readChip(), image);
    // Nothing to do: no page written.
    EXPECT_EQ(chip.write(0, image, options).pagesWritten, 0u);
}

// With no argument, blank check and erase use FFH; given a pattern, they repeat it across the
// chip, so byte i gets pattern[i % 4].
TEST_F(Engine, BlankCheckAndEraseTakeOneByteOrAPattern) {
    const ChipType& t = type("24C16");
    // The first blank check below must match, so the chip fitted here without a seed starts
    // erased.
    fit(t);
    Eeprom chip(*adapter_, 0, t);
    EXPECT_TRUE(chip.blankCheck().matches());
    const std::vector<uint8_t> pattern{0xDE, 0xAD, 0xBE, 0xEF};
    EXPECT_TRUE(chip.erase(pattern).verified);
    const auto after = sim().readChip();
    // Every byte is checked, and the failing index is printed, to show that the pattern repeats
    // cleanly up to the chip's end.
    for (size_t i = 0; i < after.size(); ++i)
        ASSERT_EQ(after[i], pattern[i % 4]) << i;
    EXPECT_TRUE(chip.blankCheck(pattern).matches());
    const Comparison c = chip.blankCheck();
    EXPECT_EQ(c.differences.size(), t.capacity);
    // The default blank check expects FFH everywhere, so each byte differs (the pattern holds no
    // FFH). They merge into one range over the whole chip, the first being address 0, where DEH
    // was found.
    EXPECT_EQ(c.differences.front(), (Difference{0, 0xFF, 0xDE}));
    EXPECT_EQ(c.ranges, (std::vector<Range>{{0, t.capacity}}));
}

// Each row stops a write in a different phase; the changed-only row is the one that starts with a
// Read. The engine must notice the stop between chunks and report the phase it was in.
TEST_F(Engine, ACancelFromAnotherThreadStopsBetweenChunksAndNamesThePhase) {
    const ChipType& t = type("24C512");
    fit(t);
    Eeprom chip(*adapter_, 0, t);
    const auto data = randomBytes(t.capacity, 11);
    struct Row {
        Phase stopIn;
        bool changedOnly;
    } rows[] = {{Phase::Write, false}, {Phase::Verify, false}, {Phase::Read, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(phaseName(row.stopIn));
        std::atomic<bool> stop{false};
        // Open is only the starting value; the phase hook updates it as the write moves on.
        Phase current = Phase::Open;
        Progress progress;
        progress.phase = [&](Phase p) { current = p; };
        progress.cancelled = [&] { return stop.load(); };
        // The stop is set only after at least one chunk of the wanted phase has been reported. The
        // join ensures that the store is finished before the engine next polls cancelled.
        progress.report = [&](uint64_t done, uint64_t) {
            // A button pressed on another thread once the phase is under way.
            if (current == row.stopIn && done > 0)
                std::thread([&] { stop = true; }).join();
        };
        WriteOptions options;
        options.changedOnly = row.changedOnly;
        try {
            chip.write(0, data, options, progress);
            ADD_FAILURE() << "not stopped";
        } catch (const EepromError& e) {
            EXPECT_EQ(e.cause(), Cause::Cancelled);
            EXPECT_EQ(e.phase(), row.stopIn);
            // done strictly between 0 and total shows that the stop came between two chunks, not
            // before the first or after the last.
            EXPECT_GT(e.done(), 0u);
            EXPECT_LT(e.done(), e.total());
        }
    }
}

// Each row stages one fault and then reads or writes the whole 256-byte chip. The error must give
// the cause, the phase and a message naming the failing range, which starts at 0000H because the
// first chunk fails.
TEST_F(Engine, FailuresNameTheirCause) {
    const ChipType& t = type("24C02");
    fit(t, 9);
    Eeprom chip(*adapter_, 0, t);
    const auto data = randomBytes(256, 4);
    struct Row {
        const char* name;
        std::function<void()> scene;
        bool write;
        Cause cause;
        const char* says;
    } rows[] = {
        {"library", [&] { sim().failNextTransfers(2); }, false, Cause::LibraryError,
         "failed twice in the library; the chip answers at 50H"},
        {"no chip", [&] { sim().setNakAddress(0x50); }, false, Cause::NoDevice,
         "nothing acknowledges the device address 50H (NAK)"},
        {"unplugged", [&] { sim().unplug(); }, true, Cause::Unplugged, "is unplugged"},
        {"replugged", [&] { sim().unplug(), sim().plug(); }, false, Cause::Unplugged,
         "pulled out and plugged in again"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from a working adapter: faults cleared, plugged in and reopened. The
        // unplug of one row therefore does not leak into the next.
        sim().clearFaults();
        sim().plug();
        adapter_->Corvane_OpenDevice(0);
        // The scene runs after the open, so the replugged row removes and reinserts the adapter
        // under an open device, which still counts as Unplugged.
        row.scene();
        try {
            if (row.write)
                chip.write(0, data);
            else
                chip.read(0, 256);
            ADD_FAILURE() << "no failure";
        } catch (const EepromError& e) {
            EXPECT_EQ(e.cause(), row.cause) << e.what();
            EXPECT_EQ(e.phase(), row.write ? Phase::Write : Phase::Read);
            EXPECT_NE(std::string(e.what()).find(row.says), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("0000H-"), std::string::npos) << e.what();
        }
    }
}

TEST_F(Engine, AWriteProtectedChipFailsTheVerifyAndSaysWhy) {
    const ChipType& t = type("24C08");
    const auto contents = fit(t);
    sim().setWriteProtect(true);
    Eeprom chip(*adapter_, 0, t);
    try {
        chip.write(0, randomBytes(t.capacity, 2));
        ADD_FAILURE() << "verified";
    } catch (const VerifyError& e) {
        EXPECT_EQ(e.cause(), Cause::Mismatch);
        EXPECT_EQ(e.phase(), Phase::Verify);
        // New random data against the fitted contents leaves only chance matches equal, far fewer
        // than a sixteenth of the chip.
        EXPECT_GT(e.comparison().differences.size(), t.capacity * 15 / 16);
        EXPECT_NE(std::string(e.what()).find("write-protected"), std::string::npos) << e.what();
    }
    // The protected chip keeps its fitted contents, so the differences come from writes that did
    // not take.
    EXPECT_EQ(sim().readChip(), contents);
}

// No fit is needed: the ranges are refused before any transfer. read(80H, 81H) ends at 101H, past
// the 24C02's 100H bytes; the write starts at 100H, and the verify at FFH runs 2 bytes.
TEST_F(Engine, RangesOutsideTheChipAreRefusedBeforeTheBus) {
    const ChipType& t = type("24C02");
    Eeprom chip(*adapter_, 0, t);
    sim().setTrace(true);
    EXPECT_THROW(chip.read(0x80, 0x81), std::out_of_range);
    EXPECT_THROW(chip.write(0x100, std::vector<uint8_t>{1}), std::out_of_range);
    EXPECT_THROW(chip.verify({{0xFF, {1, 2}}}), std::out_of_range);
    // With tracing on, a count of zero shows that no bus transfer happened for any of the three
    // calls.
    EXPECT_EQ(sim().status().traced, 0u);
}

} // namespace
} // namespace parvex::eeprom::testing
