// SPDX-License-Identifier: MIT
// Opening, reading, replacing and locking files in places other users may reach.
#include "SafeFiles.h"

#include "SimError.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

namespace corvanex::sim {
namespace fs = std::filesystem;

void FileDescriptor::reset(int fd) {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = fd;
}

std::string systemError(const std::string& what, const fs::path& path, int error) {
    return what + " " + path.string() + ": " + std::strerror(error) + ".";
}

std::string folderInPlace(const std::string& what, const fs::path& path) {
    return what + " " + path.string() +
           ": a folder stands where the simulated adapter keeps a file. Remove it, or run "
           "\"corvanex-sim reset\", which removes it when it is empty.";
}

namespace {

// Asked each time: a program may drop its privileges between two calls.
uid_t effectiveUid() {
    return ::geteuid();
}

std::string octalMode(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

// chmod through the descriptor's own entry in /proc, as fchmod refuses one opened with
// O_PATH.
bool chmodDescriptor(int fd, mode_t mode) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return ::chmod(self.c_str(), mode) == 0;
}

} // namespace

ssize_t preadAll(int fd, void* data, size_t size, off_t offset) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n =
            ::pread(fd, static_cast<uint8_t*>(data) + done, size - done, offset + off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

bool pwriteAll(int fd, const void* data, size_t size, off_t offset) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(fd, static_cast<const uint8_t*>(data) + done, size - done,
                                   offset + off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            errno = ENOSPC;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

void createParentFolders(const fs::path& dir) {
    fs::path done;
    const fs::path parent = dir.lexically_normal().parent_path();
    for (const fs::path& part : parent) {
        done /= part;
        if (::mkdir(done.c_str(), 0700) != 0) {
            if (errno == EEXIST)
                continue;
            throw SimError(systemError("Cannot create the folder", done, errno));
        }
        makePrivateFolder(done);
    }
}

void makePrivateFolder(const fs::path& dir) {
    // O_PATH: a folder made under umask 0777 has mode 0000 and opens no other way.
    FileDescriptor fd(::open(dir.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (!fd || ::fstat(fd.get(), &st) != 0)
        throw SimError(systemError("Cannot create the folder", dir, errno));
    if (st.st_uid != effectiveUid())
        throw SimError(systemError("Cannot create the folder", dir, EPERM));
    if (!chmodDescriptor(fd.get(), 0700))
        throw SimError(systemError("Cannot make private the folder", dir, errno));
}

namespace {

[[noreturn]] void refuseOtherUser(const fs::path& dir, const std::string& what, uid_t owner) {
    throw SimError(what + " " + dir.string() + " belongs to another user (uid " +
                   std::to_string(owner) + ", you are uid " + std::to_string(effectiveUid()) +
                   "): remove it, or name a folder of your own.");
}

} // namespace

FileDescriptor openFolder(const fs::path& dir, const std::string& what) {
    FileDescriptor fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd)
        return fd;
    const int error = errno;
    if (error == ENOENT)
        return {};
    struct stat st {};
    if (::lstat(dir.c_str(), &st) == 0) {
        if (S_ISLNK(st.st_mode))
            throw SimError(what + " " + dir.string() +
                           " is a symbolic link, which is not followed: name the folder "
                           "itself, or remove the link.");
        if (!S_ISDIR(st.st_mode))
            throw SimError(what + " " + dir.string() +
                           " is not a folder: remove it, or name another folder.");
        if (st.st_uid != effectiveUid())
            refuseOtherUser(dir, what, st.st_uid);
    }
    throw SimError(systemError("Cannot open the folder", dir, error));
}

struct stat checkPrivateFolder(int fd, const fs::path& dir, const std::string& what) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        throw SimError(systemError("Cannot open the folder", dir, errno));
    if (st.st_uid != effectiveUid())
        refuseOtherUser(dir, what, st.st_uid);
    // Any access at all: with only read and search, another user could still take the
    // folder's lock and hold up every call of its owner.
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        throw SimError(what + " " + dir.string() + " is open to other users (mode " +
                       octalMode(st.st_mode) + "): run \"chmod 700 " + dir.string() +
                       "\", or name a folder of your own.");
    return st;
}

namespace {

// The process /proc/locks lists as holding an flock on the file.
std::string lockHolder(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return {};
    char key[64];
    std::snprintf(key, sizeof key, "%02x:%02x:%llu", major(st.st_dev), minor(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino));
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
        std::istringstream words(line);
        std::string number, kind, advisory, access, pid, file;
        if (!(words >> number >> kind) || kind != "FLOCK")
            continue; // a waiter ("->") or another kind of lock
        if (!(words >> advisory >> access >> pid >> file) || file != key)
            continue;
        std::ifstream comm("/proc/" + pid + "/comm");
        std::string name;
        std::getline(comm, name);
        return "process " + pid + (name.empty() ? "" : " (" + name + ")");
    }
    return {};
}

} // namespace

bool lockWithin(int fd, std::chrono::milliseconds wait, std::string& holder) {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + wait;
    // Polled: flock has no timeout of its own, and a signal to interrupt it would be
    // the calling program's business, not a library's.
    auto pause = std::chrono::microseconds(50);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK && errno != EINTR)
            throw SimError(std::string("Cannot take a lock: ") + std::strerror(errno) + ".");
        if (Clock::now() >= end)
            break;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(2000));
    }
    holder = lockHolder(fd);
    return false;
}

FileDescriptor openRegularFile(int folderFd, const char* name, const fs::path& shown,
                               struct stat* status) {
    // Non-blocking: a FIFO planted in place of the file must not hang the caller before
    // fstat can tell it apart.
    FileDescriptor fd(
        ::openat(folderFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd) {
        const int error = errno;
        if (error == ENOENT)
            return {};
        if (error == ELOOP)
            throw SimError("Cannot read " + shown.string() +
                           ": it is a symbolic link, which is not followed.");
        throw SimError(systemError("Cannot read", shown, error));
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        throw SimError(systemError("Cannot read", shown, errno));
    if (S_ISDIR(st.st_mode))
        throw SimError(folderInPlace("Cannot read", shown));
    if (!S_ISREG(st.st_mode))
        throw SimError("Cannot read " + shown.string() + ": it is not a regular file.");
    if (status)
        *status = st;
    return fd;
}

size_t readFully(int fd, uint8_t* data, size_t size, const fs::path& shown) {
    size_t done = 0;
    while (done < size) {
        const size_t asked = size - done;
        const ssize_t n = ::read(fd, data + done, asked);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw SimError(systemError("Cannot read", shown, errno));
        done += static_cast<size_t>(n);
        if (static_cast<size_t>(n) < asked)
            break; // short: a regular file has ended
    }
    return done;
}

std::optional<std::vector<uint8_t>> readRegularFile(int folderFd, const char* name, size_t maxSize,
                                                    const fs::path& shown) {
    struct stat st {};
    const FileDescriptor fd = openRegularFile(folderFd, name, shown, &st);
    if (!fd)
        return std::nullopt;
    // Room for what the file holds and one byte more, to see it end; never more than the
    // limit and one byte, which shows a file too large for its format.
    std::vector<uint8_t> bytes(std::min(static_cast<size_t>(st.st_size), maxSize) + 1);
    const size_t done = readFully(fd.get(), bytes.data(), bytes.size(), shown);
    bytes.resize(done);
    return bytes;
}

namespace {

// Removes the temporary unless it was renamed into place.
struct TempRemover {
    int folderFd;
    const std::string& name;
    bool armed = true;
    ~TempRemover() {
        if (armed)
            ::unlinkat(folderFd, name.c_str(), 0);
    }
};

} // namespace

void replaceFile(int folderFd, const std::string& name, const uint8_t* bytes, size_t size,
                 const fs::path& shown) {
    constexpr mode_t mode = 0600;
    const auto fail = [&](int error) { throw SimError(systemError("Cannot write", shown, error)); };
    const std::string temp = name + ".tmp";
    // Whatever a leftover temporary is, it is not followed.
    if (::unlinkat(folderFd, temp.c_str(), 0) != 0 && errno != ENOENT && errno != EISDIR)
        fail(errno);
    FileDescriptor fd(::openat(folderFd, temp.c_str(),
                               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (!fd)
        fail(errno);
    TempRemover remover{folderFd, temp};
    if (::fchmod(fd.get(), mode) != 0)
        fail(errno);
    while (size > 0) {
        const ssize_t n = ::write(fd.get(), bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            fail(errno);
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    if (::fsync(fd.get()) != 0)
        fail(errno);
    if (::close(fd.release()) != 0)
        fail(errno);
    if (::renameat(folderFd, temp.c_str(), folderFd, name.c_str()) != 0) {
        if (errno == EISDIR || errno == ENOTEMPTY || errno == EEXIST)
            throw SimError(folderInPlace("Cannot write", shown));
        fail(errno);
    }
    remover.armed = false;
    ::fsync(folderFd); // makes the rename itself last
}

} // namespace corvanex::sim
