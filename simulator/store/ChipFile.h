// SPDX-License-Identifier: MIT
// The chip image file "chip.bin": the fitted chip's type and contents, read whole or
// kept while the file does not change, and written at the cost of the bytes a write
// changed through the journal (ChipFile.cpp).
#pragma once

#include "ChipJournal.h"
#include "SafeFiles.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

namespace corvanex::sim {

// The chip image file as it was when an image was read from it.
struct ChipSource {
    std::filesystem::path path;
    uint64_t device = 0;
    uint64_t inode = 0; // new when the file is replaced whole
    int64_t size = 0;
    int64_t modifiedNs = 0;
    int64_t changedNs = 0;
    // From the file's header: new with every file written whole, and one more with every
    // write in place; the checksum the header holds.
    uint64_t imageId = 0;
    uint64_t sequence = 0;
    uint32_t storedCrc = 0;
    // Whether the file's times were older than the clock's grain when it was last looked
    // at: only then do its times alone show that it has not changed since.
    bool settled = false;
    bool operator==(const ChipSource&) const = default;
};

struct ChipImage {
    int type = 1;
    std::vector<uint8_t> bytes; // the type's capacity
    // Set by ChipFile::read when the bytes may stand for the file until it changes;
    // whoever changes the bytes without writing them clears it.
    std::optional<ChipSource> source;
    // Set by whoever knows which bytes it changed since the read: those in [first, end)
    // may differ from the file, no other. Nothing: any may.
    std::optional<std::pair<uint32_t, uint32_t>> changed;
};

ChipImage erasedChip(int type);
// The whole file, under a new image id.
std::vector<uint8_t> formatChip(const ChipImage& chip);

class ChipFile {
public:
    ChipFile(const FileDescriptor& folder, const std::filesystem::path& dir)
        : folder_(folder), path_(dir / "chip.bin"), journal_(folder, dir / "chip.journal") {}

    // The image into `chip`, which every I2C transfer needs whole: left as it is when
    // chip.source shows the file unchanged since, else read again into the same buffer,
    // with the journal's records that follow the file replayed (and written back in
    // place where the file can be written). Throws SimError for a missing, unreadable
    // or corrupt file.
    void read(ChipImage& chip);
    // Makes the file hold `chip`: the bytes that changed since this object's read
    // through the journal (one fdatasync), anything else by replacing the file whole.
    // What the chip's bytes now stand for, to keep as chip.source.
    std::optional<ChipSource> write(const ChipImage& chip);

    const std::filesystem::path& path() const { return path_; }

private:
    // The file as this object's last read or write left it, every journal record
    // applied, for the write that follows under the same lock.
    struct OnDisk {
        uint64_t inode = 0;
        uint64_t imageId = 0;
        uint64_t sequence = 0;
        uint32_t crc = 0;
        int type = 0;
    };

    bool stillHolds(ChipSource& source);
    void readWhole(ChipImage& chip);
    std::optional<ChipSource> writeInPlace(const ChipImage& chip);
    std::optional<ChipSource> replace(const ChipImage& chip);

    const FileDescriptor& folder_;
    std::filesystem::path path_;
    ChipJournal journal_;
    std::optional<OnDisk> onDisk_;
};

} // namespace corvanex::sim
