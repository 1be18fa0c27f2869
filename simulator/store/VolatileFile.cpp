// SPDX-License-Identifier: MIT
// The chip's volatile state "chip.volatile": its address counter and the end of its write
// cycle, one small record with its CRC-32, rewritten in place.
#include "VolatileFile.h"

#include "FileFormat.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace corvanex::sim {

namespace {

// The second version added the commit time; a record of the first reads as none.
constexpr char volatileMagic[4] = {'C', 'V', 'X', '2'};
constexpr size_t volatileSize = sizeof volatileMagic + 8 + 4 + 4 + 8 + 8 + 4;

// The volatile file, opened for reading and writing in place: never through a link,
// only a regular file (a FIFO must not hang the call), and only a file of no other name:
// a hard link planted there would have the record written into the file it names, so
// the name is taken back by a file of its own.
int openVolatile(int folderFd, bool create) {
    constexpr int flags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = ::openat(folderFd, "chip.volatile", flags | (create ? O_CREAT : 0), 0600);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    if (st.st_nlink > 1) {
        ::close(fd);
        if (::unlinkat(folderFd, "chip.volatile", 0) != 0)
            return -1;
        fd = ::openat(folderFd, "chip.volatile", flags | O_CREAT | O_EXCL, 0600);
        if (fd < 0 || ::fstat(fd, &st) != 0) {
            if (fd >= 0)
                ::close(fd);
            return -1;
        }
    }
    // 0600 whatever the umask made it: under umask 0777 it would be 0000, and no
    // later open but root's could read it.
    if ((st.st_mode & 07777) != 0600 && ::fchmod(fd, 0600) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

// A transfer repeated (the same block read again) costs one read of 40 bytes.
std::optional<VolatileChipState> VolatileFile::read() {
    lastBytes_.clear();
    if (!fd_)
        fd_.reset(openVolatile(folder_.get(), true));
    if (!fd_)
        return std::nullopt;
    uint8_t bytes[volatileSize];
    ssize_t n;
    do
        n = ::pread(fd_.get(), bytes, sizeof bytes, 0);
    while (n < 0 && errno == EINTR);
    if (n == static_cast<ssize_t>(sizeof bytes))
        lastBytes_.assign(bytes, bytes + sizeof bytes);
    if (n != static_cast<ssize_t>(sizeof bytes) ||
        std::memcmp(bytes, volatileMagic, sizeof volatileMagic) != 0 ||
        getLe32(bytes + volatileSize - 4) != crc32(bytes, volatileSize - 4))
        return std::nullopt;
    const uint8_t* p = bytes + sizeof volatileMagic;
    VolatileChipState state;
    state.plugEvents = uint64_t(getLe32(p)) | uint64_t(getLe32(p + 4)) << 32;
    state.chipType = static_cast<int>(getLe32(p + 8));
    state.addressCounter = getLe32(p + 12);
    state.busyUntilNs =
        static_cast<int64_t>(uint64_t(getLe32(p + 16)) | uint64_t(getLe32(p + 20)) << 32);
    state.committedNs =
        static_cast<int64_t>(uint64_t(getLe32(p + 24)) | uint64_t(getLe32(p + 28)) << 32);
    return state;
}

bool VolatileFile::write(const VolatileChipState& state) {
    std::vector<uint8_t> bytes(volatileMagic, volatileMagic + sizeof volatileMagic);
    putLe32(bytes, static_cast<uint32_t>(state.plugEvents));
    putLe32(bytes, static_cast<uint32_t>(state.plugEvents >> 32));
    putLe32(bytes, static_cast<uint32_t>(state.chipType));
    putLe32(bytes, state.addressCounter);
    putLe32(bytes, static_cast<uint32_t>(static_cast<uint64_t>(state.busyUntilNs)));
    putLe32(bytes, static_cast<uint32_t>(static_cast<uint64_t>(state.busyUntilNs) >> 32));
    putLe32(bytes, static_cast<uint32_t>(static_cast<uint64_t>(state.committedNs)));
    putLe32(bytes, static_cast<uint32_t>(static_cast<uint64_t>(state.committedNs) >> 32));
    putLe32(bytes, crc32(bytes.data(), bytes.size()));
    if (bytes == lastBytes_)
        return true;
    if (!fd_)
        fd_.reset(openVolatile(folder_.get(), true));
    if (!fd_) {
        forget();
        return false;
    }
    // One small write at offset 0: a reader sees the old or the new record, and the
    // checksum turns anything else into a chip just powered up.
    ssize_t n;
    do
        n = ::pwrite(fd_.get(), bytes.data(), bytes.size(), 0);
    while (n < 0 && errno == EINTR);
    if (n != static_cast<ssize_t>(bytes.size())) {
        forget();
        return false;
    }
    lastBytes_ = std::move(bytes);
    return true;
}

void VolatileFile::forget() {
    ::unlinkat(folder_.get(), "chip.volatile", 0);
    fd_.reset();
    lastBytes_.clear();
}
} // namespace corvanex::sim
