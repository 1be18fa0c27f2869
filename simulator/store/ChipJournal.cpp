// SPDX-License-Identifier: MIT
// The chip image's write-ahead journal: records formatted, read back from their slots
// and written with one pwrite and one fdatasync (the format is in ChipJournal.h).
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

constexpr char journalMagic[8] = {'C', 'V', 'X', 'J', 'R', 'N', 'L', '1'};
constexpr char recordMagic[4] = {'C', 'V', 'X', 'R'};

off_t slotOffset(uint64_t sequence) {
    return static_cast<off_t>(journalHeaderSize + (sequence % journalSlots) * journalSlotSize);
}

std::vector<uint8_t> journalHeader() {
    std::vector<uint8_t> header(journalMagic, journalMagic + sizeof journalMagic);
    putLe32(header, journalSlots);
    putLe32(header, static_cast<uint32_t>(journalSlotSize));
    putLe32(header, crc32(header.data(), header.size()));
    return header;
}

// Opened without following a link or blocking on a FIFO, and kept only when it is a
// regular file of the journal's size with no other name.
FileDescriptor openJournal(int folderFd, int access) {
    FileDescriptor fd(
        ::openat(folderFd, "chip.journal", access | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 ||
        st.st_size != static_cast<off_t>(journalFileSize))
        return {};
    return fd;
}

} // namespace

uint64_t currentBoot() {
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
    size_t size = recordFixedSize;
    for (const ChangedRange& range : record.ranges)
        size += recordRangeHeadSize + range.bytes.size();
    out.reserve(size);
    putLe32(out, static_cast<uint32_t>(size));
    putLe64(out, record.imageId);
    putLe64(out, record.sequence);
    putLe64(out, record.boot);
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
    if (length < recordFixedSize || length > size ||
        getLe32(bytes + length - 4) != crc32(bytes, length - 4))
        return std::nullopt;
    JournalRecord record;
    record.imageId = getLe64(bytes + 8);
    record.sequence = getLe64(bytes + 16);
    record.boot = getLe64(bytes + 24);
    record.crcAfter = getLe32(bytes + 32);
    const uint32_t count = getLe32(bytes + 36);
    size_t at = 40;
    const size_t end = length - 4;
    for (uint32_t i = 0; i < count; ++i) {
        if (end - at < recordRangeHeadSize)
            return std::nullopt;
        const uint32_t offset = getLe32(bytes + at);
        const uint32_t rangeSize = getLe32(bytes + at + 4);
        at += recordRangeHeadSize;
        if (rangeSize > end - at || offset > capacity || rangeSize > capacity - offset)
            return std::nullopt;
        record.ranges.push_back({offset, {bytes + at, bytes + at + rangeSize}});
        at += rangeSize;
    }
    if (at != end)
        return std::nullopt;
    return record;
}

FileDescriptor openJournalForReading(int folderFd, bool& writable) {
    FileDescriptor fd = openJournal(folderFd, O_RDWR);
    writable = static_cast<bool>(fd);
    if (!fd)
        fd = openJournal(folderFd, O_RDONLY);
    return fd;
}

bool journalIsCurrent(int fd) {
    const std::vector<uint8_t> expected = journalHeader();
    std::vector<uint8_t> header(expected.size());
    return preadAll(fd, header.data(), header.size(), 0) == ssize_t(header.size()) &&
           header == expected;
}

FileDescriptor openJournalForWriting(int folderFd, const fs::path& shown) {
    FileDescriptor fd = openJournal(folderFd, O_RDWR);
    if (fd && journalIsCurrent(fd.get()))
        return fd;
    // Made once per folder, whole, before any record goes into it. Whatever stood there
    // held no record a reader could use (not a journal of this form), or was linked
    // elsewhere too: the rename takes the name back.
    std::vector<uint8_t> bytes = journalHeader();
    bytes.resize(journalFileSize, 0);
    replaceFile(folderFd, "chip.journal", bytes.data(), bytes.size(), shown);
    fd = openJournal(folderFd, O_RDWR);
    if (!fd)
        throw SimError(systemError("Cannot open", shown, errno ? errno : EIO));
    return fd;
}

std::optional<JournalRecord> readRecord(int fd, uint64_t imageId, uint64_t sequence,
                                        uint32_t capacity) {
    // The head first: most calls find an older record there, or none.
    uint8_t head[recordFixedSize];
    if (preadAll(fd, head, sizeof head, slotOffset(sequence)) != ssize_t(sizeof head) ||
        std::memcmp(head, recordMagic, sizeof recordMagic) != 0 || getLe64(head + 8) != imageId ||
        getLe64(head + 16) != sequence)
        return std::nullopt;
    const uint32_t length = getLe32(head + 4);
    if (length < recordFixedSize || length > journalSlotSize)
        return std::nullopt;
    std::vector<uint8_t> slot(length);
    if (preadAll(fd, slot.data(), slot.size(), slotOffset(sequence)) != ssize_t(length))
        return std::nullopt;
    auto record = parseRecord(slot.data(), slot.size(), capacity);
    if (record && (record->imageId != imageId || record->sequence != sequence))
        record.reset();
    return record;
}

std::vector<JournalRecord> readAllRecords(int fd, uint64_t imageId, uint32_t capacity) {
    std::vector<JournalRecord> records;
    std::vector<uint8_t> slot(journalSlotSize);
    for (uint32_t i = 0; i < journalSlots; ++i) {
        const ssize_t n = preadAll(fd, slot.data(), slot.size(), slotOffset(i));
        if (n <= 0)
            continue;
        auto record = parseRecord(slot.data(), static_cast<size_t>(n), capacity);
        if (record && record->imageId == imageId && record->sequence % journalSlots == i)
            records.push_back(std::move(*record));
    }
    std::sort(records.begin(), records.end(),
              [](const auto& a, const auto& b) { return a.sequence < b.sequence; });
    return records;
}

void writeRecord(int fd, const JournalRecord& record, const fs::path& shown) {
    const std::vector<uint8_t> bytes = formatRecord(record);
    if (bytes.size() > journalSlotSize)
        throw SimError(systemError("Cannot write", shown, EFBIG));
    // One write: a process killed during it leaves a record whose checksum fails.
    ssize_t n;
    do
        n = ::pwrite(fd, bytes.data(), bytes.size(), slotOffset(record.sequence));
    while (n < 0 && errno == EINTR);
    if (n != static_cast<ssize_t>(bytes.size()))
        throw SimError(systemError("Cannot write", shown, n < 0 ? errno : ENOSPC));
    if (::fdatasync(fd) != 0)
        throw SimError(systemError("Cannot write", shown, errno));
}

} // namespace corvanex::sim
