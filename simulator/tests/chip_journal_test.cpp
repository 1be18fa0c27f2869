// SPDX-License-Identifier: MIT
// The chip image written through its journal: what a write puts on disk, records cut
// short or damaged at every byte, a whole record left unapplied and replayed by the next
// reader (one that cannot write too), bytes lost before a flush brought back from the
// ring, the ring going round, a record after a damaged one never replayed, the journal
// sized to the chip, the checksum kept at the cost of the bytes changed, and chip files
// of earlier formats refused.
#include "TestSupport.h"

#include "ChipJournal.h"
#include "ChipTypes.h"
#include "CorvaneX.h"
#include "FileFormat.h"
#include "StateStore.h"

#include <algorithm>
#include <csignal>
#include <fstream>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvanex::sim::testing {
namespace {

namespace fs = std::filesystem;

// Bytes this process has handed to write calls so far.
uint64_t bytesWritten() {
    std::ifstream io("/proc/self/io");
    std::string key;
    uint64_t value = 0;
    while (io >> key >> value)
        if (key == "wchar:")
            return value;
    return 0;
}

ino_t inodeOf(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// The chip file's header fields (see ChipFile.cpp).
uint64_t sequenceOf(const std::vector<uint8_t>& chipFile) {
    return chipFile.size() >= 36 ? getLe64(chipFile.data() + 24) : 0;
}

// The journal of the fixture's 24C02.
const JournalGeometry geometry = journalGeometry(256);

size_t slotOffset(uint64_t sequence) {
    return geometry.slotOffset(sequence);
}

// ---- what a write costs on disk ----

class WriteCost : public StateDirTest, public ::testing::WithParamInterface<int> {};

TEST_P(WriteCost, A16ByteWriteWritesTheSameFewBytesOnAnyChip) {
    if (!std::ifstream("/proc/self/io"))
        GTEST_SKIP() << "this kernel does not count the bytes a process writes";
    const int type = GetParam();
    const uint32_t capacity = chipType(type).capacity;
    control().setChipType(type);
    control().writeChip(pattern(capacity, 5));
    ASSERT_NE(Corvane_OpenDevice(0), CORVANE_INVALID_HANDLE);
    const auto data = pattern(16, 6);
    ASSERT_NE(Corvane_WriteEEPROM(0, type, 0, 16, data.data()), 0); // the journal is made
    const ino_t inode = inodeOf(dir_ / "chip.bin");

    const uint64_t before = bytesWritten();
    ASSERT_NE(Corvane_WriteEEPROM(0, type, capacity / 2, 16, data.data()), 0);
    const uint64_t written = bytesWritten() - before;
    ASSERT_GT(written, 16u) << "no count of bytes written here";
    EXPECT_LE(written, 512u) << "a 16-byte write put " << written << " bytes on disk";
    EXPECT_EQ(inodeOf(dir_ / "chip.bin"), inode) << "the image was replaced, not written in place";

    auto expected = pattern(capacity, 5);
    std::copy(data.begin(), data.end(), expected.begin());
    std::copy(data.begin(), data.end(), expected.begin() + capacity / 2);
    EXPECT_EQ(control().readChip(), expected);
}

INSTANTIATE_TEST_SUITE_P(Chips, WriteCost,
                         ::testing::Values(CORVANE_24C02, CORVANE_24C64, CORVANE_24C4096),
                         [](const auto& info) { return std::string(chipType(info.param).name); });

// ---- a record left behind by a writer that ended ----

// The files before and after a 16-byte library write at 20H of a 24C02, and its record.
class LeftRecord : public StateDirTest {
protected:
    void SetUp() override {
        StateDirTest::SetUp();
        control().writeChip(before_); // through the journal: it exists from here
        chipBefore_ = readFileBytes(chipPath());
        journalBefore_ = readFileBytes(journalPath());
        ASSERT_EQ(journalBefore_.size(), geometry.fileSize());
        ASSERT_NE(Corvane_OpenDevice(0), CORVANE_INVALID_HANDLE);
        ASSERT_NE(Corvane_WriteEEPROM(0, CORVANE_24C02, 0x20, 16, data_.data()), 0);
        std::copy(data_.begin(), data_.end(), after_.begin() + 0x20);
        chipAfter_ = readFileBytes(chipPath());
        sequence_ = sequenceOf(chipAfter_);
        ASSERT_EQ(sequence_, sequenceOf(chipBefore_) + 1);
        const auto journal = readFileBytes(journalPath());
        const size_t at = slotOffset(sequence_);
        record_.assign(journal.begin() + at, journal.begin() + at + getLe32(&journal[at + 4]));
        const auto parsed = parseRecord(record_.data(), record_.size(), 256);
        ASSERT_TRUE(parsed);
        ASSERT_EQ(parsed->sequence, sequence_);
    }
    fs::path chipPath() const { return dir_ / "chip.bin"; }
    fs::path journalPath() const { return dir_ / "chip.journal"; }
    // The chip file as before the write, and in the record's slot `slot` over what the
    // slot held before.
    void leave(const std::vector<uint8_t>& slot) {
        writeFileBytes(chipPath(), chipBefore_);
        auto journal = journalBefore_;
        std::copy(slot.begin(), slot.end(), journal.begin() + slotOffset(sequence_));
        writeFileBytes(journalPath(), journal);
    }
    std::vector<uint8_t> readAfresh() const {
        StateFolder folder(dir_);
        return folder.readChip().bytes;
    }

    const std::vector<uint8_t> before_ = pattern(256, 11);
    const std::vector<uint8_t> data_ = pattern(16, 12);
    std::vector<uint8_t> after_ = before_;
    std::vector<uint8_t> chipBefore_, journalBefore_, chipAfter_, record_;
    uint64_t sequence_ = 0;
};

TEST_F(LeftRecord, CutShortAtAnyByteIsIgnoredAndTheImageIsIntact) {
    const auto oldSlot = journalBefore_.begin() + static_cast<ptrdiff_t>(slotOffset(sequence_));
    for (size_t cut = 0; cut < record_.size(); ++cut) {
        // Where the slot already held the record's last bytes (a checksum ending in 00H
        // over a zeroed slot), the record cut there is whole: nothing to check.
        if (std::equal(record_.begin() + static_cast<ptrdiff_t>(cut), record_.end(),
                       oldSlot + static_cast<ptrdiff_t>(cut)))
            continue;
        leave({record_.begin(), record_.begin() + static_cast<ptrdiff_t>(cut)});
        EXPECT_EQ(readAfresh(), before_) << "record cut after " << cut << " bytes";
        EXPECT_EQ(readFileBytes(chipPath()), chipBefore_) << "cut after " << cut;
    }
    // The next writer takes the slot and goes on from the image as it was.
    const uint8_t value = 0x3C;
    ASSERT_NE(Corvane_WriteEEPROM(0, CORVANE_24C02, 0x90, 1, &value), 0);
    auto expected = before_;
    expected[0x90] = value;
    EXPECT_EQ(readAfresh(), expected);
}

TEST_F(LeftRecord, DamagedAtAnyByteIsIgnoredAndTheImageIsIntact) {
    for (size_t at = 0; at < record_.size(); ++at) {
        auto damaged = record_;
        damaged[at] ^= 0x01;
        leave(damaged);
        EXPECT_EQ(readAfresh(), before_) << "record damaged at byte " << at;
    }
}

TEST_F(LeftRecord, WholeIsReplayedAndWrittenInPlaceByTheNextReader) {
    leave(record_);
    EXPECT_EQ(readAfresh(), after_);
    EXPECT_EQ(readFileBytes(chipPath()), chipAfter_) << "the record was not written in place";
    EXPECT_EQ(readAfresh(), after_);
}

TEST_F(LeftRecord, WholeIsReplayedByALibraryThatReadTheImageBefore) {
    std::vector<uint8_t> back(256);
    leave({});
    ASSERT_NE(Corvane_ReadEEPROM(0, CORVANE_24C02, 0, 256, back.data()), 0);
    ASSERT_EQ(back, before_);
    // Only the record arrives; the chip file stays as the library last saw it.
    auto journal = readFileBytes(journalPath());
    std::copy(record_.begin(), record_.end(), journal.begin() + slotOffset(sequence_));
    writeFileBytes(journalPath(), journal);
    ASSERT_NE(Corvane_ReadEEPROM(0, CORVANE_24C02, 0, 256, back.data()), 0);
    EXPECT_EQ(back, after_);
}

enum class Reader { Writable, CannotWrite, ReadOnlyMount };

std::string readerName(Reader reader) {
    static const char* const names[] = {"Writable", "CannotWrite", "ReadOnlyMount"};
    return names[static_cast<int>(reader)];
}

class LeftRecordReader : public LeftRecord, public ::testing::WithParamInterface<Reader> {};

// The bind mount of the folder onto itself, read-only, in a mount namespace of the
// child's own; false where that is not allowed.
bool mountReadOnly(const fs::path& dir) {
    return ::unshare(CLONE_NEWNS) == 0 &&
           ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
           ::mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
}

TEST_P(LeftRecordReader, ReplaysAWholeRecordWhetherOrNotItCanWrite) {
    leave(record_);
    const Reader reader = GetParam();
    const ChildResult result = inChild([&] {
        if (reader == Reader::CannotWrite) {
            const rlimit limit{1, 1}; // no write past the first byte of any file
            ::signal(SIGXFSZ, SIG_IGN);
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (reader == Reader::ReadOnlyMount && !mountReadOnly(dir_))
            return 77;
        for (int round = 0; round < 2; ++round)
            if (readAfresh() != after_)
                return 1;
        return 0;
    });
    if (result.exitCode == 77)
        GTEST_SKIP() << "no read-only mount can be made here";
    EXPECT_EQ(result.exitCode, 0) << result.err;
    if (reader == Reader::Writable) {
        EXPECT_EQ(readFileBytes(chipPath()), chipAfter_);
    } else {
        EXPECT_EQ(readFileBytes(chipPath()), chipBefore_) << "written where it could not be";
        EXPECT_EQ(readAfresh(), after_);
        EXPECT_EQ(readFileBytes(chipPath()), chipAfter_);
    }
}

INSTANTIATE_TEST_SUITE_P(Readers, LeftRecordReader,
                         ::testing::Values(Reader::Writable, Reader::CannotWrite,
                                           Reader::ReadOnlyMount),
                         [](const auto& info) { return readerName(info.param); });

// On a read-only mount a read through the library succeeds, and the address counter
// saved before the mount became read-only is not used: a counter that cannot be kept
// starts each call at 0, as after a power loss, instead of standing still at an old value.
TEST_F(LeftRecord, ReadOnlyMountReadsWithTheCounterStartedAfresh) {
    uint8_t value = 0;
    ASSERT_NE(Corvane_ReadI2C(0, 0x50, 0x40, &value), 0); // the counter is 41H now
    const ChildResult result = inChild([&] {
        if (!mountReadOnly(dir_))
            return 77;
        std::vector<uint8_t> back(16);
        if (Corvane_ReadEEPROM(0, CORVANE_24C02, 0x20, 16, back.data()) == 0)
            return 1;
        if (back != data_)
            return 2;
        const uint8_t readAddress = 0xA1;
        for (int round = 0; round < 2; ++round) {
            uint8_t current = 0;
            if (Corvane_StreamI2C(0, 1, &readAddress, 1, &current) == 0)
                return 3;
            if (current != after_[0])
                return 4 + round;
        }
        return 0;
    });
    if (result.exitCode == 77)
        GTEST_SKIP() << "no read-only mount can be made here";
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err.find("Cannot write"), std::string::npos) << result.err;
}

// Bytes written in place but lost before the chip file was flushed: after a power loss
// (records of an earlier boot) the checksum fails, and every record the ring holds,
// replayed in order, brings them back. In the same boot the same loss is damage,
// reported and left as it is.
TEST_F(LeftRecord, BytesLostBeforeAFlushComeBackFromTheRingAfterANewBoot) {
    const uint8_t value = 0x77;
    ASSERT_NE(Corvane_WriteEEPROM(0, CORVANE_24C02, 0xA0, 1, &value), 0);
    auto expected = after_;
    expected[0xA0] = value;
    auto lost = readFileBytes(chipPath());
    std::copy(before_.begin() + 0x20, before_.begin() + 0x30, lost.begin() + 36 + 0x20);
    writeFileBytes(chipPath(), lost);
    EXPECT_THROW(readAfresh(), SimError);
    EXPECT_EQ(readFileBytes(chipPath()), lost);

    auto journal = readFileBytes(journalPath());
    for (uint64_t sequence = sequence_ - 1; sequence <= sequence_ + 1; ++sequence) {
        const size_t at = slotOffset(sequence);
        auto record = parseRecord(&journal[at], geometry.slotSize, 256);
        ASSERT_TRUE(record) << sequence;
        record->boot ^= 1;
        const auto bytes = formatRecord(*record);
        std::copy(bytes.begin(), bytes.end(), journal.begin() + at);
    }
    writeFileBytes(journalPath(), journal);
    EXPECT_EQ(readAfresh(), expected);
}

// The file as it was before three writes, their records left in the ring with the middle
// one damaged: the first is replayed, and the third, made for the image the second would
// have left, is never replayed onto the image the next write makes in the second's slot.
TEST_F(LeftRecord, ARecordAfterADamagedOneIsNeverReplayed) {
    const std::vector<uint8_t> chipBefore = readFileBytes(chipPath());
    const uint8_t values[] = {0x51, 0x52, 0x53};
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(Corvane_WriteEEPROM(0, CORVANE_24C02, 0x80 + i, 1, &values[i]), 0);
    auto journal = readFileBytes(journalPath());
    journal[slotOffset(sequence_ + 2) + recordFixedSize] ^= 0xFF; // in the second's range
    writeFileBytes(journalPath(), journal);
    writeFileBytes(chipPath(), chipBefore);

    auto expected = after_;
    expected[0x80] = values[0];
    EXPECT_EQ(readAfresh(), expected);
    const uint8_t next = 0x99;
    ASSERT_NE(Corvane_WriteEEPROM(0, CORVANE_24C02, 0x90, 1, &next), 0);
    expected[0x90] = next;
    EXPECT_EQ(readAfresh(), expected);
    EXPECT_EQ(control().readChip(), expected);
}

// ---- the journal's size ----

class JournalSize : public StateDirTest, public ::testing::WithParamInterface<int> {};

TEST_P(JournalSize, IsSizedToTheChip) {
    const int type = GetParam();
    const uint32_t capacity = chipType(type).capacity;
    control().setChipType(type);
    ASSERT_NE(Corvane_OpenDevice(0), CORVANE_INVALID_HANDLE);
    const uint8_t value = 0x12;
    ASSERT_NE(Corvane_WriteEEPROM(0, type, capacity - 1, 1, &value), 0);
    const size_t size = readFileBytes(dir_ / "chip.journal").size();
    // 16 slots, each at least twice the chip (up to 16 KiB), and a header.
    EXPECT_LE(size, 4096 + 16 * std::max<size_t>(512, std::min<size_t>(4 * capacity, 16384)))
        << chipType(type).name;
    EXPECT_GE(size, 16 * std::min<size_t>(2 * capacity, 16384)) << chipType(type).name;
    // A whole chip changed at once still fits a record, up to the largest slot.
    control().writeChip(pattern(capacity, 7));
    EXPECT_EQ(control().readChip(), pattern(capacity, 7));
}

INSTANTIATE_TEST_SUITE_P(Chips, JournalSize,
                         ::testing::Values(CORVANE_24C01, CORVANE_24C02, CORVANE_24C16,
                                           CORVANE_24C64, CORVANE_24C4096),
                         [](const auto& info) { return std::string(chipType(info.param).name); });

// A folder its owner closed to writing (0500): the chip's files already there are written
// in place, so reads and small writes go on without making a file.
TEST_F(StateDirTest, AFolderClosedToWritingReadsAndTakesSmallWrites) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to act as a user whom the folder's mode binds";
    std::string templ = (fs::temp_directory_path() / "corvanex-closed-XXXXXX").string();
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    const fs::path base = templ;
    ASSERT_EQ(::chown(base.c_str(), otherUid, otherUid), 0);
    const fs::path folder = base / "sim";
    const auto image = pattern(256, 81);
    const auto data = pattern(16, 82);
    auto expected = image;
    std::copy(data.begin(), data.end(), expected.begin() + 0x30);
    const int code = asOtherUser([&] {
        ::setenv("CORVANEX_SIM_STATE_DIR", folder.c_str(), 1);
        SimControl(folder).writeChip(image); // made at first use, and the journal with it
        uint8_t value = 0;
        if (Corvane_OpenDevice(0) == CORVANE_INVALID_HANDLE ||
            Corvane_ReadI2C(0, 0x50, 0, &value) == 0 || ::chmod(folder.c_str(), 0500) != 0)
            return false;
        std::vector<uint8_t> back(256);
        return Corvane_ReadEEPROM(0, CORVANE_24C02, 0, 256, back.data()) != 0 && back == image &&
               Corvane_WriteEEPROM(0, CORVANE_24C02, 0x30, 16, data.data()) != 0 &&
               SimControl(folder).readChip() == expected;
    });
    ::chmod(folder.c_str(), 0700);
    std::error_code ec;
    fs::remove_all(base, ec);
    EXPECT_EQ(code, 0);
}

// ---- the ring ----

TEST_F(StateDirTest, WritesGoRoundTheRingAndEveryReaderSeesThemAll) {
    auto expected = pattern(256, 21);
    control().writeChip(expected);
    ASSERT_NE(Corvane_OpenDevice(0), CORVANE_INVALID_HANDLE);
    for (uint32_t i = 0; i < 2 * geometry.slotCount + 3; ++i) {
        const uint8_t value = static_cast<uint8_t>(i * 7 + 1);
        const uint32_t cell = (i * 37) % 256;
        ASSERT_NE(Corvane_WriteEEPROM(0, CORVANE_24C02, cell, 1, &value), 0);
        expected[cell] = value;
    }
    EXPECT_EQ(control().readChip(), expected);
    EXPECT_EQ(readFileBytes(dir_ / "chip.journal").size(), geometry.fileSize());
}

// ---- the earlier formats ----

// Reset is their cure: the message says so, and reset starts the folder over.
TEST_F(StateDirTest, AChipFileOfAnEarlierFormatIsRefusedWithTheHintToReset) {
    for (const std::string magic : {"CVXCHIP1", "CVXCHIP2"}) {
        std::vector<uint8_t> file(magic.begin(), magic.end());
        putLe32(file, 1);   // 24C02
        putLe32(file, 256); // its capacity
        const auto image = pattern(256, 31);
        file.insert(file.end(), image.begin(), image.end());
        putLe32(file, crc32(file.data(), file.size()));
        writeFileBytes(dir_ / "chip.bin", file);
        try {
            control().readChip();
            ADD_FAILURE() << magic << " was read";
        } catch (const SimError& e) {
            EXPECT_NE(std::string(e.what()).find("earlier version"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("corvanex-sim reset"), std::string::npos);
        }
        control().reset();
        EXPECT_EQ(control().readChip(), std::vector<uint8_t>(256, 0xFF));
    }
}

// ---- the checksum kept at the cost of the bytes changed ----

TEST(ChecksumChange, MatchesTheChecksumOfTheWholeMessage) {
    auto message = pattern(4096, 41);
    uint32_t crc = crc32(message.data(), message.size());
    const struct {
        size_t at, length;
    } changes[] = {{0, 1}, {0, 4096}, {4095, 1}, {100, 16}, {2048, 300}, {17, 0}};
    unsigned seed = 42;
    for (const auto& change : changes) {
        const auto bytes = pattern(change.length, seed++);
        const uint32_t oldPart = crc32(message.data() + change.at, change.length);
        std::copy(bytes.begin(), bytes.end(), message.begin() + change.at);
        crc = crc32Changed(crc, oldPart, crc32(bytes.data(), bytes.size()),
                           message.size() - change.at - change.length);
        EXPECT_EQ(crc, crc32(message.data(), message.size())) << "at " << change.at;
    }
}

TEST(JournalRecordFormat, RoundTripsAndRefusesRangesBeyondTheChip) {
    const JournalRecord record{0x1122334455667788u, 9,           currentBoot(),
                               0x12345678u,         0xCAFEF00Du, {{4, {1, 2, 3}}, {250, {9}}}};
    const auto bytes = formatRecord(record);
    EXPECT_EQ(parseRecord(bytes.data(), bytes.size(), 256), record);
    EXPECT_FALSE(parseRecord(bytes.data(), bytes.size(), 250)) << "a range beyond the chip";
    EXPECT_FALSE(parseRecord(bytes.data(), bytes.size() - 1, 256)) << "cut short";
}

} // namespace
} // namespace corvanex::sim::testing
