// SPDX-License-Identifier: MIT
// The chip image's write-ahead journal "chip.journal": a ring of fixed slots, each able to
// hold one record of the bytes a write changed. Its format, its reading and its writing;
// ChipFile.cpp decides when a record is written, applied and replayed.
//
// The file: a header page ("CVXJRNL1", slot count, slot size, CRC-32 of those) and
// journalSlots slots of journalSlotSize bytes, all written at creation so that a record
// written later only overwrites blocks the file already has (its fdatasync then has no
// metadata to flush). Record n lives in slot n % journalSlots:
//   "CVXR", total length (u32), image id (u64), sequence (u64), boot (u64: the start of
//   the system's boot id, for telling a power loss since the record from damage), the
//   chip file's checksum once the record is applied (u32), range count (u32), then per
//   range its offset in the image (u32), its length (u32) and its bytes, and last a
//   CRC-32 of all before it.
// All numbers little-endian. A record cut short or damaged fails its checksum and is not
// there; a record of another image or sequence is an older one.
#pragma once

#include "SafeFiles.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace corvanex::sim {

inline constexpr uint32_t journalSlots = 16;
inline constexpr size_t journalSlotSize = 16384;
inline constexpr size_t journalHeaderSize = 4096;
inline constexpr size_t journalFileSize = journalHeaderSize + journalSlots * journalSlotSize;
// What a record holds besides its ranges' bytes: its head and checksum, and per range
// the offset and length.
inline constexpr size_t recordFixedSize = 40 + 4;
inline constexpr size_t recordRangeHeadSize = 8;

struct ChangedRange {
    uint32_t offset = 0; // in the image
    std::vector<uint8_t> bytes;
    bool operator==(const ChangedRange&) const = default;
};

struct JournalRecord {
    uint64_t imageId = 0;
    uint64_t sequence = 0;
    uint64_t boot = 0;
    uint32_t crcAfter = 0;
    std::vector<ChangedRange> ranges;
    bool operator==(const JournalRecord&) const = default;
};

// The first 16 hex digits of the system's boot id (0 when it cannot be read): the same
// for every record written since the system started.
uint64_t currentBoot();

std::vector<uint8_t> formatRecord(const JournalRecord& record);
// The record in `bytes` (a slot's bytes), when it is whole and its ranges lie within an
// image of `capacity` bytes.
std::optional<JournalRecord> parseRecord(const uint8_t* bytes, size_t size, uint32_t capacity);

// The journal opened for reading, and for writing too where it can be (`writable` says);
// an invalid descriptor when there is none (or it is not a journal of this size: records
// are then not looked for).
FileDescriptor openJournalForReading(int folderFd, bool& writable);
// Whether the journal open as `fd` has this version's header, so that records may go in.
bool journalIsCurrent(int fd);
// The journal opened for writing, made anew (zeroed slots, temporary + rename) when it is
// missing, not whole, or has another name too. Throws SimError when it cannot be.
FileDescriptor openJournalForWriting(int folderFd, const std::filesystem::path& shown);

// The record of that image and sequence, when its slot holds it whole.
std::optional<JournalRecord> readRecord(int fd, uint64_t imageId, uint64_t sequence,
                                        uint32_t capacity);
// Every whole record of the image the ring holds, in sequence order.
std::vector<JournalRecord> readAllRecords(int fd, uint64_t imageId, uint32_t capacity);
// Into its slot, then made durable (fdatasync). Throws SimError.
void writeRecord(int fd, const JournalRecord& record, const std::filesystem::path& shown);

} // namespace corvanex::sim
