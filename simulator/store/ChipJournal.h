// SPDX-License-Identifier: MIT
// The chip image's write-ahead journal "chip.journal": a ring of fixed slots, each able to
// hold one record of the bytes a write changed. Its format, its reading and its writing;
// ChipFile.cpp decides when a record is written and applied, JournalReplay.cpp which
// records a reader replays.
//
// The file: a header ("CVXJRNL2", slot count, slot size, CRC-32 of those) padded to
// headerSize, then the slots, all written at creation so that a record written later only
// overwrites blocks the file already has (its fdatasync then has no metadata to flush).
// The slots are sized to the chip (journalGeometry): a 24C02's journal is 8.5 KiB, a
// 24C64's and larger ones' 260 KiB. Record n lives in slot n % slots:
//   "CVXR", total length (u32), image id (u64), sequence (u64), boot (u64: the start of
//   the system's boot id, for telling a power loss since the record from damage), the
//   chip file's checksum before the record is applied (u32) and after (u32), range count
//   (u32), then per range its offset in the image (u32), its length (u32) and its bytes,
//   and last a CRC-32 of all before it.
// All numbers little-endian. A record cut short or damaged fails its checksum and is not
// there; a record of another image or sequence is an older one; a record whose checksum
// before is not the image's is not the one that follows it.
#pragma once

#include "SafeFiles.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace corvanex::sim {

// What a record holds besides its ranges' bytes: its head and checksum, and per range
// the offset and length.
inline constexpr size_t recordFixedSize = 44 + 4;
inline constexpr size_t recordRangeHeadSize = 8;

// The ring's shape for a chip: 16 slots, each large enough for a record of the whole
// chip changed at once (the largest slot is 16 KiB: a bigger change replaces the file).
struct JournalGeometry {
    uint32_t slotCount = 16;
    uint32_t slotSize = 16384;
    uint32_t headerSize = 4096;
    size_t fileSize() const { return headerSize + size_t(slotCount) * slotSize; }
    size_t slotOffset(uint64_t sequence) const {
        return headerSize + size_t(sequence % slotCount) * slotSize;
    }
    bool operator==(const JournalGeometry&) const = default;
};

JournalGeometry journalGeometry(uint32_t capacity);

struct ChangedRange {
    uint32_t offset = 0; // in the image
    std::vector<uint8_t> bytes;
    bool operator==(const ChangedRange&) const = default;
};

struct JournalRecord {
    uint64_t imageId = 0;
    uint64_t sequence = 0;
    uint64_t boot = 0;
    uint32_t crcBefore = 0;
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

// The journal of one chip image's folder, opened when a read or write needs it.
class ChipJournal {
public:
    ChipJournal(const FileDescriptor& folder, std::filesystem::path path)
        : folder_(folder), path_(std::move(path)) {}

    // Opens the journal for reading (and writing, where it can be) when it is one of this
    // chip's shape; false when there is none, which holds no record then.
    bool openForReading(uint32_t capacity);
    // Opens it for writing, made anew (zeroed slots, temporary + rename) when it is
    // missing, of another shape or version, or has another name too. Throws SimError.
    void openForWriting(uint32_t capacity);

    // The record of that image and sequence, when its slot holds it whole.
    std::optional<JournalRecord> record(uint64_t imageId, uint64_t sequence) const;
    // Whether the slot of that sequence begins as that image's record of it, whole or not.
    bool claims(uint64_t imageId, uint64_t sequence) const;
    // Every whole record of the image the ring holds, in sequence order.
    std::vector<JournalRecord> allRecords(uint64_t imageId) const;
    // Into its slot, then made durable (fdatasync). Throws SimError.
    void write(const JournalRecord& record);
    // Records of the image after `sequence` lose their magic, so that no reader ever
    // replays them onto an image they were not made for: best effort, where the journal
    // can be written (a record later written durably makes the cut durable too).
    void cutAfter(uint64_t imageId, uint64_t sequence);

private:
    const FileDescriptor& folder_;
    std::filesystem::path path_;
    FileDescriptor fd_;
    bool writable_ = false;
    uint32_t capacity_ = 0;
    JournalGeometry geometry_;
};

} // namespace corvanex::sim
