// SPDX-License-Identifier: MIT
// The trace file's ring of fixed slots: it keeps what WireTrace::append keeps, a call
// writes only its own slots and the header, damage is found, and the library updates the
// file in place.
#include "TestSupport.h"

#include "CorvaneX.h"
#include "TraceFile.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvanex::sim::testing {
namespace {

namespace fs = std::filesystem;

// An anonymous in-memory file, made by memfd_create, that starts out holding an empty trace ring,
// so the ring functions work on a real descriptor without writing to disk.
class MemoryFile {
public:
    // The empty ring's bytes are written at offset 0, and a short write fails the test through
    // EXPECT_EQ rather than going unnoticed.
    MemoryFile() : fd_(::memfd_create("trace", MFD_CLOEXEC)) {
        const auto empty = emptyTraceRing();
        EXPECT_EQ(::pwrite(fd_, empty.data(), empty.size(), 0), ssize_t(empty.size()));
    }
    ~MemoryFile() { ::close(fd_); }
    int fd() const { return fd_; }
    // Reads the whole file, sized by fstat, so a test can compare every byte before and after a
    // call.
    std::vector<uint8_t> bytes() const {
        struct stat st {};
        ::fstat(fd_, &st);
        std::vector<uint8_t> all(static_cast<size_t>(st.st_size));
        EXPECT_EQ(::pread(fd_, all.data(), all.size(), 0), ssize_t(all.size()));
        return all;
    }

private:
    int fd_;
};

// A parallel EPP data write whose wall time is n and whose bytes all equal n's low byte, so each
// entry can be told apart by its content.
WireTransaction parallelWrite(uint32_t n, size_t size) {
    WireTransaction t;
    t.bus = WireBus::EppData;
    t.write = true;
    t.wallNs = n;
    t.bytes.assign(size, static_cast<uint8_t>(n));
    return t;
}

struct RingCase {
    const char* name;
    uint32_t calls;
    uint32_t perCall;
    size_t bytesEach; // 8192 makes the event bound strike before the count bound
};

void PrintTo(const RingCase& c, std::ostream* out) {
    *out << c.name;
}

class TraceRing : public ::testing::TestWithParam<RingCase> {};

// The file ring and an in-memory WireTrace are fed the same transactions, call by call, and the
// file must read back exactly the list that WireTrace::append kept, whether or not the ring has
// wrapped.
TEST_P(TraceRing, KeepsWhatTheRingKeeps) {
    const RingCase& c = GetParam();
    MemoryFile file;
    WireTrace expected;
    uint32_t n = 0;
    for (uint32_t call = 0; call < c.calls; ++call) {
        std::vector<WireTransaction> added;
        // n keeps counting across calls, so every transaction in a case gets its own mark and
        // time.
        for (uint32_t i = 0; i < c.perCall; ++i, ++n)
            added.push_back(parallelWrite(n, c.bytesEach));
        for (const auto& t : added)
            expected.append(t);
        ASSERT_TRUE(appendTraceRing(file.fd(), added));
    }
    const auto read = readTraceRing(file.fd());
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->transactions, expected.transactions);
}

// Each case gives calls × perCall transactions, e.g. WrappedRoundManyAtATime is 7 × 50 = 350 and
// NotYetFull is 100 × 2 = 200; Empty makes no call, so the empty ring must read back as an empty
// list.
const RingCase ringCases[] = {
    {"Empty", 0, 1, 1},
    {"OneCall", 1, 1, 3},
    {"NotYetFull", 100, 2, 1},
    {"WrappedRoundOneAtATime", 300, 1, 1},
    {"WrappedRoundManyAtATime", 7, 50, 2},
    {"EventBound", 12, 1, 8192},
};

INSTANTIATE_TEST_SUITE_P(Rings, TraceRing, ::testing::ValuesIn(ringCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Five 4096-byte appends come first, and then a sixth 16-byte append must leave every byte past
// the header alone, except those in slot 5.
TEST(TraceRingFile, ACallWritesOnlyItsSlotAndTheHeader) {
    MemoryFile file;
    for (uint32_t n = 0; n < 5; ++n)
        ASSERT_TRUE(appendTraceRing(file.fd(), {parallelWrite(n, 4096)}));
    const auto before = file.bytes();
    ASSERT_TRUE(appendTraceRing(file.fd(), {parallelWrite(5, 16)}));
    const auto after = file.bytes();
    // The layout the test assumes: 64 bytes come before the first slot, and each slot is 16 bytes
    // plus maxTransactionSize, so slot 5 starts at 64 + 5 × slotSize.
    const size_t slotSize = 16 + maxTransactionSize;
    const size_t slot5 = 64 + 5 * slotSize;
    size_t changedOutside = 0;
    // Bytes 0 to 19 are skipped because each append may rewrite the header; bytes 20 to 63 must
    // stay as they were.
    for (size_t i = 20; i < before.size(); ++i) // past the header's 20 bytes
        if ((i < slot5 || i >= slot5 + slotSize) && before[i] != after[i])
            ++changedOutside;
    EXPECT_EQ(changedOutside, 0u);
}

// One bit is flipped at a time, twice in the header (0, 9), twice in the first slot (64+8, 64+20)
// and once in the second slot (17 bytes into it). Every flip must make readTraceRing refuse the
// file.
TEST(TraceRingFile, DamageIsFound) {
    MemoryFile file;
    ASSERT_TRUE(appendTraceRing(file.fd(), {parallelWrite(0, 8), parallelWrite(1, 8)}));
    const auto good = file.bytes();
    const size_t slotSize = 16 + maxTransactionSize;
    for (size_t at : {size_t(0), size_t(9), size_t(64 + 8), size_t(64 + 20), 64 + slotSize + 17}) {
        auto bad = good;
        bad[at] ^= 0x40;
        ASSERT_EQ(::pwrite(file.fd(), bad.data(), bad.size(), 0), ssize_t(bad.size()));
        EXPECT_FALSE(readTraceRing(file.fd()).has_value()) << "byte " << at;
        // Only header damage (offset below 20) is checked against appending, and the append must
        // fail. For slot damage the && stops before appendTraceRing, so it is not called.
        EXPECT_FALSE(at < 20 && appendTraceRing(file.fd(), {parallelWrite(2, 1)}))
            << "appended to a ring with a damaged header";
    }
}

// The library appends to the file it has, in place: the file is never replaced.
TEST_F(StateDirTest, TracedCallsUpdateTheTraceFileInPlace) {
    // One 64-byte read and then three 16-byte reads are traced. The trace file's inode must stay
    // the same across them, and the four calls must show as four traced transactions.
    control().setTrace(true);
    ASSERT_NE(Corvane_OpenDevice(0), CORVANE_INVALID_HANDLE);
    uint8_t block[64];
    ASSERT_NE(Corvane_ReadEEPROM(0, CORVANE_24C02, 0, sizeof block, block), 0);
    struct stat first {};
    ASSERT_EQ(::stat((dir_ / "trace").c_str(), &first), 0);
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(Corvane_ReadEEPROM(0, CORVANE_24C02, 0, 16, block), 0);
    struct stat later {};
    ASSERT_EQ(::stat((dir_ / "trace").c_str(), &later), 0);
    EXPECT_EQ(later.st_ino, first.st_ino);
    EXPECT_EQ(control().readTrace().transactions.size(), 4u);
    EXPECT_EQ(control().status().traced, 4u);
}

} // namespace
} // namespace corvanex::sim::testing
