// SPDX-License-Identifier: MIT
// The wire trace's file "trace": a ring of fixed slots, so that a traced call writes only
// the slots of its own transactions and the small header, never the whole ring.
//
//   header (64 bytes): "CVXTRING", the sequence number the next transaction gets (u64),
//                      the CRC-32 of those 16 bytes
//   slot n % 256:      its sequence number (u64), its length (u32), the CRC-32 of these
//                      and the transaction, then the transaction (WireTrace.h)
//
// The slots of the last 256 numbers before the header's are the ring, oldest first; the
// ring's bound on events is applied as they are read, as WireTrace::append does. Slots
// are written before the header that takes them in, in place and without an fsync: the
// trace is for looking at, and a call killed midway leaves the header as it was, its
// slot beyond the ring. The file is sparse: a slot holds what was written into it.
#include "TraceFile.h"

#include "FileFormat.h"
#include "SimError.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace corvanex::sim {

namespace {

constexpr char ringMagic[8] = {'C', 'V', 'X', 'T', 'R', 'I', 'N', 'G'};
constexpr size_t headerSize = 64;
constexpr size_t slotHeaderSize = 8 + 4 + 4;
constexpr uint64_t slotCount = WireTrace::maxTransactions;
constexpr uint64_t slotSize = slotHeaderSize + maxTransactionSize;

uint64_t slotOffset(uint64_t sequence) {
    return headerSize + (sequence % slotCount) * slotSize;
}

// The whole of `size` bytes at `offset`, or false.
bool readAt(int fd, uint8_t* data, size_t size, uint64_t offset) {
    return preadAll(fd, data, size, static_cast<off_t>(offset)) == static_cast<ssize_t>(size);
}

std::vector<uint8_t> header(uint64_t next) {
    std::vector<uint8_t> bytes(ringMagic, ringMagic + sizeof ringMagic);
    putLe64(bytes, next);
    putLe32(bytes, crc32(bytes.data(), bytes.size()));
    return bytes;
}

std::optional<uint64_t> readNext(int fd) {
    uint8_t bytes[8 + 8 + 4];
    if (!readAt(fd, bytes, sizeof bytes, 0) || std::memcmp(bytes, ringMagic, 8) != 0 ||
        getLe32(bytes + 16) != crc32(bytes, 16))
        return std::nullopt;
    return getLe64(bytes + 8);
}

} // namespace

std::vector<uint8_t> emptyTraceRing() {
    std::vector<uint8_t> bytes = header(0);
    bytes.resize(headerSize, 0);
    return bytes;
}

std::optional<WireTrace> readTraceRing(int fd) {
    const auto next = readNext(fd);
    if (!next)
        return std::nullopt;
    WireTrace trace;
    std::vector<uint8_t> slot;
    for (uint64_t n = *next > slotCount ? *next - slotCount : 0; n < *next; ++n) {
        uint8_t head[slotHeaderSize];
        if (!readAt(fd, head, sizeof head, slotOffset(n)) || getLe64(head) != n)
            return std::nullopt;
        const uint32_t length = getLe32(head + 8);
        if (length > maxTransactionSize)
            return std::nullopt;
        slot.resize(length);
        if (!readAt(fd, slot.data(), length, slotOffset(n) + slotHeaderSize) ||
            getLe32(head + 12) != crc32(slot.data(), length, crc32(head, 12)))
            return std::nullopt;
        auto t = parseTransaction(slot.data(), length);
        if (!t)
            return std::nullopt;
        trace.append(std::move(*t));
    }
    return trace;
}

bool appendTraceRing(int fd, const std::vector<WireTransaction>& added) {
    auto next = readNext(fd);
    if (!next)
        return false;
    for (const auto& t : added) {
        std::vector<uint8_t> slot;
        putLe64(slot, *next);
        const std::vector<uint8_t> body = serialiseTransaction(t);
        putLe32(slot, static_cast<uint32_t>(body.size()));
        putLe32(slot, crc32(body.data(), body.size(), crc32(slot.data(), slot.size())));
        slot.insert(slot.end(), body.begin(), body.end());
        if (!pwriteAll(fd, slot.data(), slot.size(), slotOffset(*next)))
            return false;
        ++*next;
    }
    const auto bytes = header(*next);
    return pwriteAll(fd, bytes.data(), bytes.size(), 0);
}

WireTrace TraceFile::read() const {
    const FileDescriptor fd = openRegularFile(folder_.get(), "trace", path_);
    if (!fd)
        return {};
    auto trace = readTraceRing(fd.get());
    if (!trace)
        throw SimError("The simulated adapter's wire trace " + path_.string() +
                       " is damaged. Run \"corvanex-sim trace on\" to start a new one.");
    return std::move(*trace);
}

void TraceFile::start() {
    const std::vector<uint8_t> bytes = emptyTraceRing();
    replaceFile(folder_.get(), "trace", bytes.data(), bytes.size(), path_);
}

void TraceFile::append(const std::vector<WireTransaction>& added) {
    if (added.empty())
        return;
    // Opened as the other files are: no link followed, only a regular file of no other
    // name. A missing or damaged ring starts again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        FileDescriptor fd(::openat(folder_.get(), "trace",
                                   O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
        struct stat st {};
        if (fd && ::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 &&
            appendTraceRing(fd.get(), added))
            return;
        if (attempt == 0)
            start();
    }
    throw SimError(systemError("Cannot write", path_, errno ? errno : EIO));
}

void TraceFile::remove() {
    ::unlinkat(folder_.get(), "trace", 0);
}

} // namespace corvanex::sim
