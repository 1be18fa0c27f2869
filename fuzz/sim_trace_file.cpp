// SPDX-License-Identifier: MIT
// The trace file's ring on any bytes: it is either refused or read as a ring within its
// bounds, which, written into a new ring a call at a time, reads back the same. The first
// input byte chooses whether the header's and the slots' checksums are made true first,
// so that the fuzzer reaches what lies behind them.
#include "FileFormat.h"
#include "FuzzSupport.h"
#include "TraceFile.h"

#include <sys/mman.h>
#include <unistd.h>
#include <vector>

using namespace corvanex::sim;

namespace {

constexpr uint64_t slotSize = 16 + maxTransactionSize;

// The ring's header and its slots with the checksums they should carry.
void makeChecksumsTrue(std::vector<uint8_t>& file) {
    if (file.size() < 20)
        return;
    const uint32_t headerCrc = crc32(file.data(), 16);
    for (int i = 0; i < 4; ++i)
        file[16 + i] = static_cast<uint8_t>(headerCrc >> (8 * i));
    for (uint64_t offset = 64; offset + 16 <= file.size(); offset += slotSize) {
        const uint32_t length = getLe32(file.data() + offset + 8);
        if (length > file.size() - offset - 16)
            break;
        const uint32_t crc =
            crc32(file.data() + offset + 16, length, crc32(file.data() + offset, 12));
        for (int i = 0; i < 4; ++i)
            file[offset + 12 + i] = static_cast<uint8_t>(crc >> (8 * i));
    }
}

int fileWith(const std::vector<uint8_t>& bytes) {
    const int fd = ::memfd_create("trace", MFD_CLOEXEC);
    FUZZ_CHECK(fd >= 0, "no memory file");
    FUZZ_CHECK(::pwrite(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size()),
               "the memory file was not written");
    return fd;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const uint8_t flags = in.byte();
    const auto rest = in.rest();
    std::vector<uint8_t> file(rest.begin(), rest.end());
    if (flags & 1)
        makeChecksumsTrue(file);
    const int fd = fileWith(file);
    const auto trace = readTraceRing(fd);
    ::close(fd);
    if (!trace)
        return 0;
    FUZZ_CHECK(trace->transactions.size() <= WireTrace::maxTransactions, "too many transactions");
    size_t events = 0;
    for (const auto& t : trace->transactions) {
        FUZZ_CHECK(t.events.size() <= WireTrace::maxEventsPerTransaction &&
                       t.bytes.size() <= WireTrace::maxEventsPerTransaction,
                   "a transaction over its bound");
        events += t.bus == WireBus::I2c ? t.events.size() : t.bytes.size();
    }
    FUZZ_CHECK(trace->transactions.size() <= 1 || events <= WireTrace::maxEvents,
               "too many events");
    // Written again one call per transaction (or all in one call, as the flags say).
    const int copy = fileWith(emptyTraceRing());
    const std::vector<WireTransaction> all(trace->transactions.begin(), trace->transactions.end());
    if (flags & 2) {
        FUZZ_CHECK(appendTraceRing(copy, all), "the ring could not be written");
    } else {
        for (const auto& t : all)
            FUZZ_CHECK(appendTraceRing(copy, {t}), "the ring could not be written");
    }
    const auto back = readTraceRing(copy);
    ::close(copy);
    FUZZ_CHECK(back && back->transactions == trace->transactions,
               "the ring changed when written again");
    return 0;
}
