// SPDX-License-Identifier: MIT
// The chip image file "chip.bin": a header naming the chip type, its contents, and the
// CRC-32 of both.
#include "ChipFile.h"

#include "ChipTypes.h"
#include "FileFormat.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#include <utility>

namespace corvanex::sim {
namespace fs = std::filesystem;

namespace {

constexpr char chipMagic[8] = {'C', 'V', 'X', 'C', 'H', 'I', 'P', '2'};
constexpr char oldChipMagic[8] = {'C', 'V', 'X', 'C', 'H', 'I', 'P', '1'};
constexpr size_t chipHeaderSize = sizeof chipMagic + 4 + 4; // magic, type, capacity

// A change stamps a file with the file system's clock, which may lag the real time by a
// tick, or keeps whole seconds only. A file last changed longer ago than that before a
// read began cannot be changed after the read and keep its times, so the image read may
// stand for it for as long as its times stay the same.
bool settledBefore(const struct stat& st, int64_t readStartNs) {
    const bool wholeSeconds = st.st_mtim.tv_nsec == 0 && st.st_ctim.tv_nsec == 0;
    const int64_t grain = wholeSeconds ? 2'000'000'000 : 50'000'000;
    return std::max(nanoseconds(st.st_mtim), nanoseconds(st.st_ctim)) + grain <= readStartNs;
}

bool storedCrcIs(int fd, uint64_t size, uint32_t crc) {
    uint8_t stored[4];
    ssize_t n;
    do
        n = ::pread(fd, stored, sizeof stored, static_cast<off_t>(size - sizeof stored));
    while (n < 0 && errno == EINTR);
    return n == sizeof stored && getLe32(stored) == crc;
}

} // namespace

std::vector<uint8_t> formatChip(const ChipImage& chip) {
    std::vector<uint8_t> out(chipMagic, chipMagic + sizeof chipMagic);
    out.reserve(chipHeaderSize + chip.bytes.size() + 4);
    putLe32(out, static_cast<uint32_t>(chip.type));
    putLe32(out, static_cast<uint32_t>(chip.bytes.size()));
    out.insert(out.end(), chip.bytes.begin(), chip.bytes.end());
    putLe32(out, crc32(out.data(), out.size()));
    return out;
}

ChipImage erasedChip(int type) {
    return {type, std::vector<uint8_t>(chipType(type).capacity, 0xFF), std::nullopt};
}

ChipImage StateFolder::readChip() const {
    ChipImage chip;
    readChip(chip);
    return chip;
}

void StateFolder::readChip(ChipImage& chip) const {
    const fs::path path = chipPath();
    const auto readError = [&](int error) {
        return SimError(systemError("Cannot read the simulated adapter's file", path, error));
    };
    const auto corrupt = [&](const char* why) {
        return SimError("The simulated adapter's chip image " + path.string() + " is corrupt (" +
                        why + ")." + resetHint);
    };
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const int64_t readStart = nanoseconds(now);
    FileDescriptor fd;
    struct stat st {};
    try {
        fd = openRegularFile(folder_.get(), "chip.bin", path, &st);
    } catch (const SimError&) {
        chip.source.reset();
        throw;
    }
    if (!fd) {
        chip.source.reset();
        throw SimError("The simulated adapter's chip image " + path.string() + " is missing." +
                       resetHint);
    }
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    ChipSource found{path,
                     static_cast<uint64_t>(st.st_dev),
                     static_cast<uint64_t>(st.st_ino),
                     static_cast<int64_t>(st.st_size),
                     nanoseconds(st.st_mtim),
                     nanoseconds(st.st_ctim),
                     0};
    // The same file, untouched since the bytes were read from it: they still hold. A
    // file written anew is another inode with new times; the checksum it carries is a
    // last check against a number reused with times that happen to match.
    if (chip.source) {
        found.storedCrc = chip.source->storedCrc;
        if (found == *chip.source && storedCrcIs(fd.get(), size, found.storedCrc))
            return;
    }
    chip.source.reset();
    if (size < chipHeaderSize + 4 ||
        size > chipHeaderSize + chipTypes[chipTypeCount - 1].capacity + 4)
        throw corrupt("its size does not match any chip");
    // Header, contents and checksum in one read, straight into the chip's buffer: this runs
    // at every transfer.
    uint8_t header[chipHeaderSize];
    uint8_t stored[4];
    chip.bytes.resize(size - chipHeaderSize - 4);
    iovec parts[3] = {
        {header, sizeof header}, {chip.bytes.data(), chip.bytes.size()}, {stored, sizeof stored}};
    ssize_t n;
    do
        n = ::preadv(fd.get(), parts, 3, 0);
    while (n < 0 && errno == EINTR);
    if (n < 0)
        throw readError(errno);
    if (static_cast<uint64_t>(n) != size)
        throw corrupt("it changed while it was read");
    if (std::memcmp(header, oldChipMagic, sizeof oldChipMagic) == 0)
        throw corrupt(oldVersion);
    if (std::memcmp(header, chipMagic, sizeof chipMagic) != 0)
        throw corrupt("it is not a chip image of this version");
    const uint32_t type = getLe32(header + 8);
    const uint32_t capacity = getLe32(header + 12);
    if (!isChipType(type) || capacity != chipType(static_cast<int>(type)).capacity)
        throw corrupt("its chip type is not valid");
    if (capacity != chip.bytes.size())
        throw corrupt("its size does not match the chip");
    if (getLe32(stored) != crc32(chip.bytes.data(), capacity, crc32(header, sizeof header)))
        throw corrupt("its checksum does not match");
    chip.type = static_cast<int>(type);
    if (settledBefore(st, readStart)) {
        found.storedCrc = getLe32(stored);
        chip.source = std::move(found);
    }
}

void StateFolder::writeChip(const ChipImage& chip) const {
    replaceFile("chip.bin", formatChip(chip));
}
} // namespace corvanex::sim
