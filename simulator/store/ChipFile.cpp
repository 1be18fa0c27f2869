// SPDX-License-Identifier: MIT
// The chip image file "chip.bin", and how a write reaches it at the cost of the bytes
// it changes.
//
// The file: "CVXCHIP3", chip type (u32), capacity (u32), image id (u64), sequence (u64),
// then the CRC-32 (u32) of those 32 bytes followed by the contents, then the contents;
// little-endian. Files of earlier versions ("CVXCHIP1", "CVXCHIP2") are refused with the
// hint to reset.
//
// A write that changes few bytes goes through the journal "chip.journal" (ChipJournal.h):
// the file is touched (its times change, so that a reader keeping the image reads it
// again), a record of the changed ranges, the next sequence and the file's checksum
// before and after is written and made durable with one fdatasync; then the ranges, and
// the header's sequence and checksum in one small write, go in place without a sync.
// Every reader that reads the file replays the records that follow its sequence
// (JournalReplay.h), so a process killed between the record and its last write in place
// loses nothing; a record cut short fails its checksum, is not there, and the file holds
// the image as it was. Before a slot is used again the chip file is flushed (once every
// 16 records), so that after a power loss the ring still holds every record whose bytes
// the file may have lost. A write too large for a record, or a chip of another type, is
// replaced whole instead (temporary, fsync, rename) under a new image id, so that no
// record of the old file is ever replayed on the new one.
#include "ChipFile.h"

#include "ChipTypes.h"
#include "FileFormat.h"
#include "JournalReplay.h"
#include "SimError.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace corvanex::sim {
namespace fs = std::filesystem;

namespace {

constexpr char chipMagic[8] = {'C', 'V', 'X', 'C', 'H', 'I', 'P', '3'};
constexpr char anyChipMagic[7] = {'C', 'V', 'X', 'C', 'H', 'I', 'P'};
constexpr size_t checkedHeadSize = 32; // magic, type, capacity, id, sequence
constexpr size_t chipHeaderSize = checkedHeadSize + 4;
constexpr off_t sequenceAt = 24; // the sequence and the checksum after it
// Changed bytes closer than this are sent as one range: a range's head costs 8 bytes.
constexpr size_t joinGap = 16;

uint64_t newImageId() {
    std::random_device random;
    return uint64_t(random()) << 32 ^ random();
}

std::vector<uint8_t> formatChipFile(const ChipImage& chip, uint64_t imageId) {
    std::vector<uint8_t> out(chipMagic, chipMagic + sizeof chipMagic);
    out.reserve(chipHeaderSize + chip.bytes.size());
    putLe32(out, static_cast<uint32_t>(chip.type));
    putLe32(out, static_cast<uint32_t>(chip.bytes.size()));
    putLe64(out, imageId);
    putLe64(out, 0);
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

int64_t realTimeNs() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return nanoseconds(now);
}

ChipSource sourceOf(const fs::path& path, const struct stat& st) {
    ChipSource source;
    source.path = path;
    source.device = static_cast<uint64_t>(st.st_dev);
    source.inode = static_cast<uint64_t>(st.st_ino);
    source.size = static_cast<int64_t>(st.st_size);
    source.modifiedNs = nanoseconds(st.st_mtim);
    source.changedNs = nanoseconds(st.st_ctim);
    return source;
}

// The file's times and place, what any change of it changes (the header's fields change
// only with a write, which changes the times).
bool sameFile(const ChipSource& a, const ChipSource& b) {
    return a.path == b.path && a.device == b.device && a.inode == b.inode && a.size == b.size &&
           a.modifiedNs == b.modifiedNs && a.changedNs == b.changedNs;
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

bool writeHeaderTail(int fd, uint64_t sequence, uint32_t crc) {
    std::vector<uint8_t> tail;
    putLe64(tail, sequence);
    putLe32(tail, crc);
    return pwriteAll(fd, tail.data(), tail.size(), sequenceAt);
}

// The records' ranges and the header's sequence and checksum, in place; false when a
// write fails (the records stay in the journal for the next reader).
bool applyInPlace(int fd, const std::vector<JournalRecord>& records, ImagePoint reached) {
    for (const JournalRecord& record : records)
        for (const ChangedRange& range : record.ranges)
            if (!pwriteAll(fd, range.bytes.data(), range.bytes.size(),
                           static_cast<off_t>(chipHeaderSize + range.offset)))
                return false;
    return writeHeaderTail(fd, reached.sequence, reached.crc);
}

// The ranges in [first, end) where `now` differs from the file, read a chunk at a time,
// with the file's bytes of each (for the checksum); nothing when they would not fit a
// journal slot of `slotSize` or the file cannot be read.
struct Changes {
    std::vector<ChangedRange> ranges;
    std::vector<std::vector<uint8_t>> oldBytes;
};

std::optional<Changes> findChanges(int fd, const uint8_t* now, size_t first, size_t end,
                                   size_t slotSize) {
    Changes changes;
    size_t recordSize = recordFixedSize;
    std::vector<uint8_t> chunk(std::max<size_t>(1, std::min<size_t>(end - first, 65536)));
    for (size_t start = first; start < end; start += chunk.size()) {
        const size_t length = std::min(chunk.size(), end - start);
        if (preadAll(fd, chunk.data(), length, off_t(chipHeaderSize + start)) != ssize_t(length))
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
            auto& ranges = changes.ranges;
            const size_t at = start + i;
            const size_t last =
                ranges.empty() ? 0 : ranges.back().offset + ranges.back().bytes.size();
            if (!ranges.empty() && at - last <= joinGap) {
                changes.oldBytes.back().insert(changes.oldBytes.back().end(), now + last, now + at);
                ranges.back().bytes.insert(ranges.back().bytes.end(), now + last, now + at);
                recordSize += at - last;
            } else {
                ranges.push_back({static_cast<uint32_t>(at), {}});
                changes.oldBytes.emplace_back();
                recordSize += recordRangeHeadSize;
            }
            changes.oldBytes.back().push_back(chunk[i]);
            ranges.back().bytes.push_back(now[at]);
            if (++recordSize > slotSize)
                return std::nullopt;
            ++i;
        }
    }
    return changes;
}

// The checksum the file will have, at the cost of the bytes that change: the sequence in
// the header, then each range.
uint32_t checksumAfter(uint32_t crc, uint64_t oldSequence, const Changes& changes,
                       size_t capacity) {
    uint8_t oldSeq[8], newSeq[8];
    for (int i = 0; i < 8; ++i) {
        oldSeq[i] = static_cast<uint8_t>(oldSequence >> (8 * i));
        newSeq[i] = static_cast<uint8_t>((oldSequence + 1) >> (8 * i));
    }
    crc = crc32Changed(crc, crc32(oldSeq, 8), crc32(newSeq, 8), capacity);
    for (size_t r = 0; r < changes.ranges.size(); ++r) {
        const auto& bytes = changes.ranges[r].bytes;
        crc = crc32Changed(crc, crc32(changes.oldBytes[r].data(), bytes.size()),
                           crc32(bytes.data(), bytes.size()),
                           capacity - changes.ranges[r].offset - bytes.size());
    }
    return crc;
}

} // namespace

std::vector<uint8_t> formatChip(const ChipImage& chip) {
    return formatChipFile(chip, newImageId());
}

ChipImage erasedChip(int type) {
    return {type, std::vector<uint8_t>(chipType(type).capacity, 0xFF), std::nullopt, std::nullopt};
}

void ChipFile::read(ChipImage& chip) {
    onDisk_.reset();
    chip.changed.reset();
    if (chip.source && stillHolds(*chip.source)) {
        onDisk_ = OnDisk{chip.source->inode, chip.source->imageId, chip.source->sequence,
                         chip.source->storedCrc, chip.type};
        return;
    }
    chip.source.reset();
    readWhole(chip);
}

// The same file, unchanged since the bytes were read from it or written to it (a writer
// touches the file before its record goes in, so its times change first). Once settled,
// its times say so alone; until then its header is read too.
bool ChipFile::stillHolds(ChipSource& source) {
    struct stat st {};
    if (source.settled)
        return ::fstatat(folder_.get(), "chip.bin", &st, AT_SYMLINK_NOFOLLOW) == 0 &&
               S_ISREG(st.st_mode) && sameFile(sourceOf(path_, st), source);
    const int64_t readStart = realTimeNs();
    const FileDescriptor fd(
        ::openat(folder_.get(), "chip.bin", O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    uint8_t head[chipHeaderSize];
    if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        !sameFile(sourceOf(path_, st), source) ||
        preadAll(fd.get(), head, sizeof head, 0) != ssize_t(sizeof head) ||
        std::memcmp(head, chipMagic, sizeof chipMagic) != 0 ||
        getLe64(head + 16) != source.imageId || getLe64(head + 24) != source.sequence ||
        getLe32(head + 32) != source.storedCrc)
        return false;
    source.settled = settledBefore(st, readStart);
    return true;
}

void ChipFile::readWhole(ChipImage& chip) {
    const auto corrupt = [&](const char* why) {
        return SimError("The simulated adapter's chip image " + path_.string() + " is corrupt (" +
                        why + ")." + resetHint);
    };
    const int64_t readStart = realTimeNs();
    struct stat st {};
    const FileDescriptor fd = openRegularFile(folder_.get(), "chip.bin", path_, &st);
    if (!fd)
        throw SimError("The simulated adapter's chip image " + path_.string() + " is missing." +
                       resetHint);
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    uint8_t head[chipHeaderSize] = {};
    const ssize_t headRead = preadAll(fd.get(), head, sizeof head, 0);
    if (headRead < 0)
        throw SimError(systemError("Cannot read the simulated adapter's file", path_, errno));
    if (size < chipHeaderSize + chipTypes()[0].capacity ||
        size > chipHeaderSize + chipTypes()[chipTypeCount - 1].capacity)
        throw corrupt("its size does not match any chip");
    if (std::memcmp(head, anyChipMagic, sizeof anyChipMagic) == 0 &&
        std::memcmp(head, chipMagic, sizeof chipMagic) != 0)
        throw corrupt(oldVersion);
    if (headRead != ssize_t(sizeof head) || std::memcmp(head, chipMagic, sizeof chipMagic) != 0)
        throw corrupt("it is not a chip image of this version");
    const uint32_t type = getLe32(head + 8);
    const uint32_t capacity = getLe32(head + 12);
    if (!isChipType(type) || capacity != chipType(static_cast<int>(type)).capacity)
        throw corrupt("its chip type is not valid");
    if (size != chipHeaderSize + capacity)
        throw corrupt("its size does not match the chip");
    // Straight into the chip's buffer: this runs at every transfer after another process
    // wrote.
    chip.bytes.resize(capacity);
    if (preadAll(fd.get(), chip.bytes.data(), capacity, off_t(chipHeaderSize)) != ssize_t(capacity))
        throw corrupt("it changed while it was read");
    chip.type = static_cast<int>(type);

    const uint64_t imageId = getLe64(head + 16);
    const ImagePoint inFile{getLe64(head + 24), getLe32(head + 32)};
    const auto checksumAt = [&](uint64_t sequence) {
        std::vector<uint8_t> seq;
        putLe64(seq, sequence);
        std::copy(seq.begin(), seq.end(), head + sequenceAt);
        return crc32(chip.bytes.data(), capacity, crc32(head, checkedHeadSize));
    };
    std::optional<Replay> replay;
    if (journal_.openForReading(capacity))
        replay = replayJournal(journal_, imageId, inFile, chip.bytes, checksumAt);
    else if (checksumAt(inFile.sequence) == inFile.crc)
        replay = Replay{inFile, {}};
    if (!replay)
        throw corrupt("its checksum does not match");
    if (!replay->applied.empty()) {
        // Written back where the file can be written; else (a read-only mount) the image
        // read stands for this call only, and the next one replays the records again.
        struct stat after {};
        FileDescriptor inPlace = openChipInPlace(folder_.get(), st.st_ino, capacity, after);
        if (!inPlace || !applyInPlace(inPlace.get(), replay->applied, replay->reached))
            return;
    }
    onDisk_ = OnDisk{static_cast<uint64_t>(st.st_ino), imageId, replay->reached.sequence,
                     replay->reached.crc, chip.type};
    // Kept only once settled: a file changed in place by another program within the
    // clock's tick keeps its times. The simulator's own writes change them.
    if (replay->applied.empty() && settledBefore(st, readStart)) {
        chip.source = sourceOf(path_, st);
        chip.source->imageId = imageId;
        chip.source->sequence = inFile.sequence;
        chip.source->storedCrc = inFile.crc;
        chip.source->settled = true;
    }
}

std::optional<ChipSource> ChipFile::write(const ChipImage& chip) {
    if (onDisk_ && onDisk_->type == chip.type)
        if (auto source = writeInPlace(chip))
            return source;
    return replace(chip);
}

std::optional<ChipSource> ChipFile::replace(const ChipImage& chip) {
    onDisk_.reset();
    const uint64_t imageId = newImageId();
    const std::vector<uint8_t> bytes = formatChipFile(chip, imageId);
    replaceFile(folder_.get(), "chip.bin", bytes.data(), bytes.size(), path_);
    struct stat st {};
    if (::fstatat(folder_.get(), "chip.bin", &st, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    const uint32_t crc = getLe32(bytes.data() + checkedHeadSize);
    onDisk_ = OnDisk{static_cast<uint64_t>(st.st_ino), imageId, 0, crc, chip.type};
    ChipSource source = sourceOf(path_, st);
    source.imageId = imageId;
    source.storedCrc = crc;
    return source;
}

// Nothing when the change does not fit a record or the file cannot take it in place: the
// caller then replaces the file whole.
std::optional<ChipSource> ChipFile::writeInPlace(const ChipImage& chip) {
    const size_t capacity = chip.bytes.size();
    struct stat st {};
    FileDescriptor fd = openChipInPlace(folder_.get(), onDisk_->inode, capacity, st);
    if (!fd)
        return std::nullopt;
    const size_t end = chip.changed ? std::min<size_t>(chip.changed->second, capacity) : capacity;
    const size_t first = chip.changed ? std::min<size_t>(chip.changed->first, end) : 0;
    const auto changes = findChanges(fd.get(), chip.bytes.data(), first, end,
                                     journalGeometry(static_cast<uint32_t>(capacity)).slotSize);
    if (!changes)
        return std::nullopt;
    ChipSource source = sourceOf(path_, st);
    source.imageId = onDisk_->imageId;
    source.sequence = onDisk_->sequence;
    source.storedCrc = onDisk_->crc;
    if (changes->ranges.empty())
        return source;
    const uint64_t sequence = onDisk_->sequence + 1;
    const uint32_t crc = checksumAfter(onDisk_->crc, onDisk_->sequence, *changes, capacity);
    journal_.openForWriting(static_cast<uint32_t>(capacity));
    const auto failed = [&] {
        return SimError(systemError("Cannot write", path_, errno ? errno : EIO));
    };
    // The slot about to be used held the record 16 before this one: the bytes of that
    // one and all before it are made durable in the chip file first. Touched: a reader
    // keeping the image sees the file changed from here, and looks for the record.
    if (sequence % journalGeometry(static_cast<uint32_t>(capacity)).slotCount == 0 &&
        ::fdatasync(fd.get()) != 0)
        throw failed();
    if (!writeHeaderTail(fd.get(), onDisk_->sequence, onDisk_->crc))
        throw failed();
    std::vector<JournalRecord> records(1);
    records[0] = {onDisk_->imageId, sequence, currentBoot(), onDisk_->crc, crc, changes->ranges};
    journal_.write(records[0]);
    // Committed: from here a reader replays the record whatever becomes of this process.
    if (!applyInPlace(fd.get(), records, {sequence, crc}))
        throw failed();
    onDisk_->sequence = sequence;
    onDisk_->crc = crc;
    if (::fstat(fd.get(), &st) != 0)
        return std::nullopt;
    source = sourceOf(path_, st);
    source.imageId = onDisk_->imageId;
    source.sequence = sequence;
    source.storedCrc = crc;
    return source;
}

} // namespace corvanex::sim
