// SPDX-License-Identifier: MIT
// The chip image's write-ahead journal: records formatted, read back from their slots,
// written with one pwrite and one fdatasync, and cut (the format is in ChipJournal.h).
#include "ChipJournal.h"

#include "FileFormat.h"
#include "SimError.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace corvanex::sim {
namespace fs = std::filesystem;

namespace {

// The journal's first eight bytes. openJournal compares the whole header byte for byte, so a file
// with any other magic is not opened, and openForWriting then makes the journal anew.
constexpr char journalMagic[8] = {'C', 'V', 'X', 'J', 'R', 'N', 'L', '2'};
constexpr char recordMagic[4] = {'C', 'V', 'X', 'R'};

// The header is 20 bytes: magic, slot count, slot size, then a CRC-32 over the first 16.
// openForWriting pads it with zeros to headerSize, and openJournal checks only these 20 bytes.
std::vector<uint8_t> journalHeader(const JournalGeometry& geometry) {
    std::vector<uint8_t> header(journalMagic, journalMagic + sizeof journalMagic);
    putLe32(header, geometry.slotCount);
    putLe32(header, geometry.slotSize);
    putLe32(header, crc32(header.data(), header.size()));
    return header;
}

// Opened without following a link or blocking on a FIFO, and kept only when it is a
// regular file of the journal's size with no other name and this version's header.
FileDescriptor openJournal(int folderFd, int access, const JournalGeometry& geometry) {
    FileDescriptor fd(
        ::openat(folderFd, "chip.journal", access | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    // The size check also refuses a journal made for another capacity. A 256-byte chip gives 512 +
    // 16 × 512 = 8704 bytes, while an 8192-byte chip gives 4096 + 16 × 16384 = 266240.
    if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 ||
        st.st_size != static_cast<off_t>(geometry.fileSize()))
        return {};
    const std::vector<uint8_t> expected = journalHeader(geometry);
    std::vector<uint8_t> header(expected.size());
    if (preadAll(fd.get(), header.data(), header.size(), 0) != ssize_t(header.size()) ||
        header != expected)
        return {};
    return fd;
}

} // namespace

// Doubles the slot from 512 until it reaches twice the capacity or 16 KiB. That leaves room for a
// record of the whole chip (capacity + 56 bytes) up to 8 KiB chips. For capacity 512: 512 → 1024,
// header 1024. For capacity 0: slot 512.
JournalGeometry journalGeometry(uint32_t capacity) {
    JournalGeometry geometry;
    uint32_t slot = 512;
    while (slot < 2 * capacity && slot < 16384)
        slot *= 2;
    geometry.slotSize = slot;
    geometry.headerSize = std::min<uint32_t>(slot, 4096);
    return geometry;
}

uint64_t currentBoot() {
    // Read once per process; a function-local static is initialised once even under threads. An
    // unreadable file leaves the text empty and the value 0.
    static const uint64_t boot = [] {
        std::ifstream file("/proc/sys/kernel/random/boot_id");
        std::string text;
        std::getline(file, text);
        uint64_t value = 0;
        int digits = 0;
        for (char c : text) {
            const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                              : c >= 'a' && c <= 'f'                      ? c - 'a' + 10
                                                                          : -1;
            // Dashes and any character outside 0–9 and a–f are skipped. Digits after the sixteenth
            // are ignored, so the value keeps the first 16 hex digits in order.
            if (digit < 0 || digits == 16)
                continue;
            value = value << 4 | static_cast<uint64_t>(digit);
            ++digits;
        }
        return value;
    }();
    return boot;
}

std::vector<uint8_t> formatRecord(const JournalRecord& record) {
    std::vector<uint8_t> out(recordMagic, recordMagic + sizeof recordMagic);
    // The total is known before writing, so the length field can precede the content. One range of
    // 3 bytes gives 48 + 8 + 3 = 59 bytes, and the final CRC covers the first 55.
    size_t size = recordFixedSize;
    for (const ChangedRange& range : record.ranges)
        size += recordRangeHeadSize + range.bytes.size();
    out.reserve(size);
    // The length counts the trailing CRC too; parseRecord reads the checksum at length − 4.
    putLe32(out, static_cast<uint32_t>(size));
    putLe64(out, record.imageId);
    putLe64(out, record.sequence);
    putLe64(out, record.boot);
    putLe32(out, record.crcBefore);
    putLe32(out, record.crcAfter);
    putLe32(out, static_cast<uint32_t>(record.ranges.size()));
    for (const ChangedRange& range : record.ranges) {
        putLe32(out, range.offset);
        putLe32(out, static_cast<uint32_t>(range.bytes.size()));
        out.insert(out.end(), range.bytes.begin(), range.bytes.end());
    }
    putLe32(out, crc32(out.data(), out.size()));
    return out;
}

std::optional<JournalRecord> parseRecord(const uint8_t* bytes, size_t size, uint32_t capacity) {
    if (size < recordFixedSize || std::memcmp(bytes, recordMagic, sizeof recordMagic) != 0)
        return std::nullopt;
    const uint32_t length = getLe32(bytes + 4);
    // `size` may exceed `length` when it is a whole slot. Checking the bounds first keeps the CRC
    // read inside the buffer, and a length below 48 could not hold the fixed fields.
    if (length < recordFixedSize || length > size ||
        getLe32(bytes + length - 4) != crc32(bytes, length - 4))
        return std::nullopt;
    JournalRecord record;
    record.imageId = getLe64(bytes + 8);
    record.sequence = getLe64(bytes + 16);
    record.boot = getLe64(bytes + 24);
    record.crcBefore = getLe32(bytes + 32);
    record.crcAfter = getLe32(bytes + 36);
    const uint32_t count = getLe32(bytes + 40);
    size_t at = 44;
    const size_t end = length - 4;
    // `at` never passes `end`, so `end - at` cannot wrap. A huge range count fails at the first
    // range head that does not fit.
    for (uint32_t i = 0; i < count; ++i) {
        if (end - at < recordRangeHeadSize)
            return std::nullopt;
        const uint32_t offset = getLe32(bytes + at);
        const uint32_t rangeSize = getLe32(bytes + at + 4);
        at += recordRangeHeadSize;
        // Compared as `rangeSize > capacity - offset` rather than `offset + rangeSize > capacity`,
        // so the sum cannot overflow. A range may end exactly at capacity.
        if (rangeSize > end - at || offset > capacity || rangeSize > capacity - offset)
            return std::nullopt;
        record.ranges.push_back({offset, {bytes + at, bytes + at + rangeSize}});
        at += rangeSize;
    }
    // Bytes left between the last range and the CRC make the record malformed.
    if (at != end)
        return std::nullopt;
    return record;
}

bool ChipJournal::openForReading(uint32_t capacity) {
    // Already open for this chip size: nothing to do. A different capacity recomputes the geometry
    // and opens again.
    if (fd_ && capacity_ == capacity)
        return true;
    capacity_ = capacity;
    geometry_ = journalGeometry(capacity);
    fd_ = openJournal(folder_.get(), O_RDWR, geometry_);
    writable_ = static_cast<bool>(fd_);
    // A journal that cannot be opened for writing is still read; writable_ tells write paths which
    // case holds.
    if (!fd_)
        fd_ = openJournal(folder_.get(), O_RDONLY, geometry_);
    return static_cast<bool>(fd_);
}

void ChipJournal::openForWriting(uint32_t capacity) {
    if (openForReading(capacity) && writable_)
        return;
    // Made once per folder and chip size, whole, before any record goes into it. Whatever
    // stood there held no record a reader could use (not a journal of this form), or was
    // linked elsewhere too: the rename takes the name back.
    std::vector<uint8_t> bytes = journalHeader(geometry_);
    // Zeroed slots carry no record magic, so every slot starts empty.
    bytes.resize(geometry_.fileSize(), 0);
    replaceFile(folder_.get(), "chip.journal", bytes.data(), bytes.size(), path_);
    fd_ = openJournal(folder_.get(), O_RDWR, geometry_);
    writable_ = static_cast<bool>(fd_);
    if (!fd_)
        throw SimError(systemError("Cannot open", path_, errno ? errno : EIO));
}

bool ChipJournal::claims(uint64_t imageId, uint64_t sequence) const {
    uint8_t head[24];
    // Only the first 24 bytes are read: magic, length, image id and sequence. A torn record with a
    // failing checksum still counts here.
    return fd_ &&
           preadAll(fd_.get(), head, sizeof head, off_t(geometry_.slotOffset(sequence))) ==
               ssize_t(sizeof head) &&
           std::memcmp(head, recordMagic, sizeof recordMagic) == 0 &&
           getLe64(head + 8) == imageId && getLe64(head + 16) == sequence;
}

std::optional<JournalRecord> ChipJournal::record(uint64_t imageId, uint64_t sequence) const {
    // The head first: most calls find an older record there, or none.
    uint8_t head[recordFixedSize];
    const off_t at = off_t(geometry_.slotOffset(sequence));
    if (!fd_ || preadAll(fd_.get(), head, sizeof head, at) != ssize_t(sizeof head) ||
        std::memcmp(head, recordMagic, sizeof recordMagic) != 0 || getLe64(head + 8) != imageId ||
        getLe64(head + 16) != sequence)
        return std::nullopt;
    const uint32_t length = getLe32(head + 4);
    // A length above the slot would read into the next slot or allocate without bound.
    if (length < recordFixedSize || length > geometry_.slotSize)
        return std::nullopt;
    std::vector<uint8_t> slot(length);
    if (preadAll(fd_.get(), slot.data(), slot.size(), at) != ssize_t(length))
        return std::nullopt;
    auto record = parseRecord(slot.data(), slot.size(), capacity_);
    // The parsed fields come from the second read, not the head, so the image id and sequence are
    // checked again.
    if (record && (record->imageId != imageId || record->sequence != sequence))
        record.reset();
    return record;
}

std::vector<JournalRecord> ChipJournal::allRecords(uint64_t imageId) const {
    std::vector<JournalRecord> records;
    std::vector<uint8_t> slot(geometry_.slotSize);
    for (uint32_t i = 0; fd_ && i < geometry_.slotCount; ++i) {
        const ssize_t n =
            preadAll(fd_.get(), slot.data(), slot.size(), off_t(geometry_.slotOffset(i)));
        if (n <= 0)
            continue;
        auto record = parseRecord(slot.data(), static_cast<size_t>(n), capacity_);
        // A record found in a slot other than sequence % slotCount is not accepted.
        if (record && record->imageId == imageId && record->sequence % geometry_.slotCount == i)
            records.push_back(std::move(*record));
    }
    // Slot order wraps. With 16 slots holding sequences 16–20 in slots 0–4 and 5–15 in slots 5–15,
    // sorting yields 5…20.
    std::sort(records.begin(), records.end(),
              [](const auto& a, const auto& b) { return a.sequence < b.sequence; });
    return records;
}

void ChipJournal::write(const JournalRecord& record) {
    const std::vector<uint8_t> bytes = formatRecord(record);
    // Refused before touching the slot, so the record there stays intact. The caller must have
    // called openForWriting first, since fd_ must be writable.
    if (bytes.size() > geometry_.slotSize)
        throw SimError(systemError("Cannot write", path_, EFBIG));
    // One write: a process killed during it leaves a record whose checksum fails.
    ssize_t n;
    do
        n = ::pwrite(fd_.get(), bytes.data(), bytes.size(),
                     off_t(geometry_.slotOffset(record.sequence)));
    while (n < 0 && errno == EINTR);
    // A short write is reported as ENOSPC.
    if (n != static_cast<ssize_t>(bytes.size()))
        throw SimError(systemError("Cannot write", path_, n < 0 ? errno : ENOSPC));
    // The record is durable before this returns, so the caller may then change the image in place.
    if (::fdatasync(fd_.get()) != 0)
        throw SimError(systemError("Cannot write", path_, errno));
}

void ChipJournal::cutAfter(uint64_t imageId, uint64_t sequence) {
    if (!fd_ || !writable_)
        return;
    // Only the four magic bytes are zeroed, and the rest of the slot is left. parseRecord, claims
    // and record all reject the slot from then on. pwriteAll's result is ignored. For example,
    // cutAfter(id, 7) clears records 8 and later of that image and leaves other images' records.
    static constexpr uint8_t cut[sizeof recordMagic] = {};
    for (uint32_t i = 0; i < geometry_.slotCount; ++i) {
        uint8_t head[24];
        const off_t at = off_t(geometry_.slotOffset(i));
        if (preadAll(fd_.get(), head, sizeof head, at) == ssize_t(sizeof head) &&
            std::memcmp(head, recordMagic, sizeof recordMagic) == 0 &&
            getLe64(head + 8) == imageId && getLe64(head + 16) > sequence)
            pwriteAll(fd_.get(), cut, sizeof cut, at);
    }
}

} // namespace corvanex::sim
