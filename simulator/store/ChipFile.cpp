// SPDX-License-Identifier: MIT
// The chip image file "chip.bin", and how a write reaches it at the cost of the bytes
// it changes.
//
// Version 3, written now: "CVXCHIP3", chip type (u32), capacity (u32), image id (u64),
// sequence (u64), then the CRC-32 (u32) of those 32 bytes followed by the contents, then
// the contents; little-endian. Version 2, still read (a folder of an earlier simulator):
// "CVXCHIP2", type, capacity, contents, and a CRC-32 of all before it; its first write
// turns it into version 3. Version 1 is refused with the hint to reset.
//
// A write that changes few bytes goes through the journal "chip.journal" (ChipJournal.h):
// a record of the changed ranges, the next sequence and the checksum the file will have,
// written and made durable with one fdatasync; then the ranges, and the header's
// sequence and checksum in one small write, go in place without a sync. Every reader
// (the next writer too) replays a whole record that follows the sequence in the file,
// so a process killed between the record and its last write in place loses nothing; a
// record cut short fails its checksum, is not there, and the file holds the image as it
// was. Before a slot is used again the chip file is flushed (once every journalSlots
// records), so that after a power loss the ring still holds every record whose bytes
// the file may have lost; they are replayed when the checksum fails after a new boot. A write too
// large for a record, a chip of another type, a file of version 2 or one with another name too is
// replaced whole instead (temporary, fsync, rename) under a new image id, so that no record of the
// old file is ever replayed on the new one.
#include "ChipFile.h"

#include "ChipJournal.h"
#include "ChipTypes.h"
#include "FileFormat.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#include <utility>

namespace corvanex::sim {
namespace fs = std::filesystem;

namespace {

constexpr char chipMagic[8] = {'C', 'V', 'X', 'C', 'H', 'I', 'P', '3'};
constexpr char v2ChipMagic[8] = {'C', 'V', 'X', 'C', 'H', 'I', 'P', '2'};
constexpr char oldChipMagic[8] = {'C', 'V', 'X', 'C', 'H', 'I', 'P', '1'};
constexpr size_t checkedHeadSize = 32; // magic, type, capacity, id, sequence
constexpr size_t chipHeaderSize = checkedHeadSize + 4;
constexpr off_t sequenceAt = 24; // the sequence and the checksum after it
constexpr size_t v2HeaderSize = sizeof v2ChipMagic + 4 + 4;
// Changed bytes closer than this are sent as one range: a range's head costs 8 bytes.
constexpr size_t joinGap = 16;

uint64_t newImageId() {
    std::random_device random;
    return uint64_t(random()) << 32 ^ random();
}

std::vector<uint8_t> formatChipFile(const ChipImage& chip, uint64_t imageId, uint64_t sequence) {
    std::vector<uint8_t> out(chipMagic, chipMagic + sizeof chipMagic);
    out.reserve(chipHeaderSize + chip.bytes.size());
    putLe32(out, static_cast<uint32_t>(chip.type));
    putLe32(out, static_cast<uint32_t>(chip.bytes.size()));
    putLe64(out, imageId);
    putLe64(out, sequence);
    putLe32(out, crc32(chip.bytes.data(), chip.bytes.size(), crc32(out.data(), out.size())));
    out.insert(out.end(), chip.bytes.begin(), chip.bytes.end());
    return out;
}

// A change stamps a file with the file system's clock, which may lag the real time by a
// tick, or keeps whole seconds only. A file last changed longer ago than that before a
// read began cannot be changed after the read and keep its times, so the image read may
// stand for it for as long as its times stay the same.
bool settledBefore(const struct stat& st, int64_t readStartNs) {
    const bool wholeSeconds = st.st_mtim.tv_nsec == 0 && st.st_ctim.tv_nsec == 0;
    const int64_t grain = wholeSeconds ? 2'000'000'000 : 50'000'000;
    return std::max(nanoseconds(st.st_mtim), nanoseconds(st.st_ctim)) + grain <= readStartNs;
}

ChipSource sourceOf(const fs::path& path, const struct stat& st) {
    return {path,
            static_cast<uint64_t>(st.st_dev),
            static_cast<uint64_t>(st.st_ino),
            static_cast<int64_t>(st.st_size),
            nanoseconds(st.st_mtim),
            nanoseconds(st.st_ctim),
            0,
            0,
            0};
}

// The chip file opened for writing in place: a regular file of `inode` with no other
// name (a hard link planted there must not carry the bytes elsewhere) and of the size
// the image needs.
FileDescriptor openChipInPlace(int folderFd, uint64_t inode, size_t capacity, struct stat& st) {
    FileDescriptor fd(::openat(folderFd, "chip.bin", O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 ||
        static_cast<uint64_t>(st.st_ino) != inode ||
        st.st_size != static_cast<off_t>(chipHeaderSize + capacity))
        return {};
    return fd;
}

// The records' ranges and the header's sequence and checksum, in place; false when a
// write fails (the records stay in the journal for the next reader).
bool applyInPlace(int fd, const std::vector<JournalRecord>& records, uint64_t sequence,
                  uint32_t crc) {
    for (const JournalRecord& record : records)
        for (const ChangedRange& range : record.ranges)
            if (!pwriteAll(fd, range.bytes.data(), range.bytes.size(),
                           static_cast<off_t>(chipHeaderSize + range.offset)))
                return false;
    std::vector<uint8_t> tail;
    putLe64(tail, sequence);
    putLe32(tail, crc);
    return pwriteAll(fd, tail.data(), tail.size(), sequenceAt);
}

uint32_t imageCrc(const uint8_t* head, const std::vector<uint8_t>& bytes) {
    return crc32(bytes.data(), bytes.size(), crc32(head, checkedHeadSize));
}

} // namespace

std::vector<uint8_t> formatChip(const ChipImage& chip) {
    return formatChipFile(chip, newImageId(), 0);
}

ChipImage erasedChip(int type) {
    return {type, std::vector<uint8_t>(chipType(type).capacity, 0xFF), std::nullopt, std::nullopt};
}

ChipImage StateFolder::readChip() const {
    ChipImage chip;
    readChip(chip);
    return chip;
}

void StateFolder::readChip(ChipImage& chip) const {
    chipOnDisk_.reset();
    chip.changed.reset();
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
    ChipSource found = sourceOf(path, st);
    uint8_t head[chipHeaderSize] = {};
    const ssize_t headRead = preadAll(fd.get(), head, sizeof head, 0);
    if (headRead < 0) {
        chip.source.reset();
        throw readError(errno);
    }
    const bool current = headRead == ssize_t(sizeof head) && std::memcmp(head, chipMagic, 8) == 0;
    if (current) {
        found.imageId = getLe64(head + 16);
        found.sequence = getLe64(head + 24);
        found.storedCrc = getLe32(head + 32);
    }
    // The same file, untouched since the bytes were read from it or written to it, with no
    // record in the journal that follows it: they still hold.
    if (current && !journal_)
        journal_ = openJournalForReading(folder_.get(), journalWritable_);
    const FileDescriptor& journal = journal_;
    if (chip.source && current && found == *chip.source) {
        const auto capacity = static_cast<uint32_t>(chip.bytes.size());
        if (!journal || !readRecord(journal.get(), found.imageId, found.sequence + 1, capacity)) {
            chipOnDisk_ =
                ChipOnDisk{found.inode, found.imageId, found.sequence, found.storedCrc, chip.type};
            return;
        }
    }
    // The earlier format carries its checksum last; a file written anew is another inode
    // with new times, and the checksum is a last check against a number reused with
    // times that happen to match.
    if (chip.source && !current && std::memcmp(head, v2ChipMagic, 8) == 0) {
        found.storedCrc = chip.source->storedCrc;
        uint8_t stored[4];
        if (found == *chip.source && size >= sizeof stored &&
            preadAll(fd.get(), stored, sizeof stored, off_t(size - sizeof stored)) == 4 &&
            getLe32(stored) == found.storedCrc)
            return;
    }
    chip.source.reset();
    if (size < v2HeaderSize + 4 || size > chipHeaderSize + chipTypes[chipTypeCount - 1].capacity)
        throw corrupt("its size does not match any chip");
    if (std::memcmp(head, oldChipMagic, sizeof oldChipMagic) == 0)
        throw corrupt(oldVersion);
    const bool v2 = std::memcmp(head, v2ChipMagic, sizeof v2ChipMagic) == 0;
    if (!current && !v2)
        throw corrupt("it is not a chip image of this version");
    const uint32_t type = getLe32(head + 8);
    const uint32_t capacity = getLe32(head + 12);
    if (!isChipType(type) || capacity != chipType(static_cast<int>(type)).capacity)
        throw corrupt("its chip type is not valid");
    const size_t headerSize = current ? chipHeaderSize : v2HeaderSize;
    if (size != headerSize + capacity + (current ? 0 : 4))
        throw corrupt("its size does not match the chip");
    // Contents (and the earlier format's checksum) in one read, straight into the chip's
    // buffer: this runs at every transfer after another process wrote.
    uint8_t stored[4];
    chip.bytes.resize(capacity);
    iovec parts[2] = {{chip.bytes.data(), chip.bytes.size()}, {stored, sizeof stored}};
    ssize_t n;
    do
        n = ::preadv(fd.get(), parts, current ? 1 : 2, static_cast<off_t>(headerSize));
    while (n < 0 && errno == EINTR);
    if (n < 0)
        throw readError(errno);
    if (static_cast<uint64_t>(n) != size - headerSize)
        throw corrupt("it changed while it was read");
    chip.type = static_cast<int>(type);
    if (v2) {
        if (getLe32(stored) != crc32(chip.bytes.data(), capacity, crc32(head, v2HeaderSize)))
            throw corrupt("its checksum does not match");
        if (settledBefore(st, readStart)) {
            found.storedCrc = getLe32(stored);
            chip.source = std::move(found);
        }
        return;
    }

    // The records that follow the file's sequence, from a writer that ended before it
    // wrote them in place.
    const uint64_t imageId = getLe64(head + 16);
    uint64_t sequence = getLe64(head + 24);
    uint32_t expected = getLe32(head + 32);
    std::vector<JournalRecord> replayed;
    while (journal) {
        auto record = readRecord(journal.get(), imageId, sequence + 1, capacity);
        if (!record)
            break;
        sequence = record->sequence;
        expected = record->crcAfter;
        replayed.push_back(std::move(*record));
    }
    const auto apply = [&](const std::vector<JournalRecord>& records) {
        for (const JournalRecord& record : records)
            for (const ChangedRange& range : record.ranges)
                std::copy(range.bytes.begin(), range.bytes.end(),
                          chip.bytes.begin() + range.offset);
        std::vector<uint8_t> seq;
        putLe64(seq, sequence);
        std::copy(seq.begin(), seq.end(), head + sequenceAt);
    };
    apply(replayed);
    if (imageCrc(head, chip.bytes) != expected && journal) {
        // Bytes written in place before a power loss and never flushed: every record of
        // the image the ring still holds, in order, brings them back. Only after a new
        // boot: in the same one the page cache lost nothing, and a checksum that fails
        // is damage to report, not to mend.
        replayed = readAllRecords(journal.get(), imageId, capacity);
        if (std::all_of(replayed.begin(), replayed.end(),
                        [](const JournalRecord& r) { return r.boot == currentBoot(); }))
            replayed.clear();
        if (!replayed.empty() && replayed.back().sequence >= sequence) {
            sequence = replayed.back().sequence;
            expected = replayed.back().crcAfter;
        }
        apply(replayed);
    }
    if (imageCrc(head, chip.bytes) != expected)
        throw corrupt("its checksum does not match");
    found.imageId = imageId;
    found.sequence = sequence;
    found.storedCrc = expected;
    if (!replayed.empty()) {
        // Written back where the file can be written; else (a read-only mount) the image
        // read stands for this call only, and the next one replays the records again.
        struct stat after {};
        FileDescriptor inPlace = openChipInPlace(folder_.get(), found.inode, capacity, after);
        if (!inPlace || !applyInPlace(inPlace.get(), replayed, sequence, expected))
            return;
    }
    chipOnDisk_ = ChipOnDisk{found.inode, imageId, sequence, expected, chip.type};
    // Kept only once settled, as the earlier format: a file changed in place by another
    // program within the clock's tick keeps its times and its header. The simulator's
    // own writes change the sequence.
    if (replayed.empty() && settledBefore(st, readStart))
        chip.source = std::move(found);
}

std::optional<ChipSource> StateFolder::writeChip(const ChipImage& chip) const {
    if (chipOnDisk_ && chipOnDisk_->type == chip.type)
        if (auto source = writeChipInPlace(chip))
            return source;
    return replaceChip(chip);
}

std::optional<ChipSource> StateFolder::replaceChip(const ChipImage& chip) const {
    chipOnDisk_.reset();
    const uint64_t imageId = newImageId();
    const std::vector<uint8_t> bytes = formatChipFile(chip, imageId, 0);
    replaceFile("chip.bin", bytes);
    struct stat st {};
    if (::fstatat(folder_.get(), "chip.bin", &st, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    const uint32_t crc = getLe32(bytes.data() + checkedHeadSize);
    chipOnDisk_ = ChipOnDisk{static_cast<uint64_t>(st.st_ino), imageId, 0, crc, chip.type};
    ChipSource source = sourceOf(chipPath(), st);
    source.imageId = imageId;
    source.storedCrc = crc;
    return source;
}

// Nothing when the change does not fit a record or the file cannot take it in place: the
// caller then replaces the file whole.
std::optional<ChipSource> StateFolder::writeChipInPlace(const ChipImage& chip) const {
    const fs::path path = chipPath();
    const size_t capacity = chip.bytes.size();
    struct stat st {};
    FileDescriptor fd = openChipInPlace(folder_.get(), chipOnDisk_->inode, capacity, st);
    if (!fd)
        return std::nullopt;
    // The changed ranges, found against the file a chunk at a time, within the span the
    // caller says it changed; the old bytes of each too, for the checksum.
    const size_t end = chip.changed ? std::min<size_t>(chip.changed->second, capacity) : capacity;
    const size_t first = chip.changed ? std::min<size_t>(chip.changed->first, end) : 0;
    std::vector<ChangedRange> ranges;
    std::vector<std::vector<uint8_t>> oldBytes;
    size_t recordSize = recordFixedSize;
    const uint8_t* now = chip.bytes.data();
    std::vector<uint8_t> chunk(std::max<size_t>(1, std::min<size_t>(end - first, 65536)));
    for (size_t start = first; start < end; start += chunk.size()) {
        const size_t length = std::min(chunk.size(), end - start);
        if (preadAll(fd.get(), chunk.data(), length, off_t(chipHeaderSize + start)) !=
            ssize_t(length))
            return std::nullopt;
        for (size_t i = 0; i < length;) {
            if (length - i >= 64 && std::memcmp(chunk.data() + i, now + start + i, 64) == 0) {
                i += 64;
                continue;
            }
            if (chunk[i] == now[start + i]) {
                ++i;
                continue;
            }
            const size_t at = start + i;
            const size_t last =
                ranges.empty() ? 0 : ranges.back().offset + ranges.back().bytes.size();
            if (!ranges.empty() && at - last <= joinGap) {
                oldBytes.back().insert(oldBytes.back().end(), now + last, now + at);
                ranges.back().bytes.insert(ranges.back().bytes.end(), now + last, now + at);
                recordSize += at - last;
            } else {
                ranges.push_back({static_cast<uint32_t>(at), {}});
                oldBytes.emplace_back();
                recordSize += recordRangeHeadSize;
            }
            oldBytes.back().push_back(chunk[i]);
            ranges.back().bytes.push_back(now[at]);
            if (++recordSize > journalSlotSize)
                return std::nullopt;
            ++i;
        }
    }
    ChipSource source = sourceOf(path, st);
    source.imageId = chipOnDisk_->imageId;
    if (ranges.empty()) {
        source.sequence = chipOnDisk_->sequence;
        source.storedCrc = chipOnDisk_->crc;
        return source;
    }
    // The checksum the file will have, at the cost of the bytes that change: the
    // sequence in the header, then each range.
    const uint64_t sequence = chipOnDisk_->sequence + 1;
    uint8_t oldSeq[8], newSeq[8];
    for (int i = 0; i < 8; ++i) {
        oldSeq[i] = static_cast<uint8_t>(chipOnDisk_->sequence >> (8 * i));
        newSeq[i] = static_cast<uint8_t>(sequence >> (8 * i));
    }
    uint32_t crc = crc32Changed(chipOnDisk_->crc, crc32(oldSeq, 8), crc32(newSeq, 8), capacity);
    for (size_t r = 0; r < ranges.size(); ++r) {
        const auto& bytes = ranges[r].bytes;
        crc = crc32Changed(crc, crc32(oldBytes[r].data(), bytes.size()),
                           crc32(bytes.data(), bytes.size()),
                           capacity - ranges[r].offset - bytes.size());
    }
    const fs::path journalPath = dir_ / "chip.journal";
    if (!journal_ || !journalWritable_ || !journalIsCurrent(journal_.get())) {
        journal_ = openJournalForWriting(folder_.get(), journalPath);
        journalWritable_ = true;
    }
    const int journal = journal_.get();
    // The slot about to be used held the record journalSlots before this one: the bytes
    // of that one and all before it are made durable in the chip file first.
    if (sequence % journalSlots == 0 && ::fdatasync(fd.get()) != 0)
        throw SimError(systemError("Cannot write", path, errno));
    std::vector<JournalRecord> records(1);
    records[0] = {chipOnDisk_->imageId, sequence, currentBoot(), crc, std::move(ranges)};
    writeRecord(journal, records[0], journalPath);
    // Committed: from here a reader replays the record whatever becomes of this process.
    if (!applyInPlace(fd.get(), records, sequence, crc))
        throw SimError(systemError("Cannot write", path, errno ? errno : EIO));
    chipOnDisk_->sequence = sequence;
    chipOnDisk_->crc = crc;
    if (::fstat(fd.get(), &st) != 0)
        return std::nullopt;
    source = sourceOf(path, st);
    source.imageId = chipOnDisk_->imageId;
    source.sequence = sequence;
    source.storedCrc = crc;
    return source;
}

} // namespace corvanex::sim
