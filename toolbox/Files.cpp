// SPDX-License-Identifier: MIT
// Reading input files and streams, and writing output files whole or not at all.
#include "Files.h"

#include "Temporaries.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace parvex::toolbox {

namespace {

// Builds the user's sentence "<what> <path>: <system text>", for example "cannot open x.bin: No
// such file or directory"; `error` is taken as an argument because errno may change before the
// message is built.
std::string failure(const std::string& what, const std::string& path, int error) {
    return what + " " + path + ": " + std::strerror(error);
}

// Closes on every way out of a scope.
struct Descriptor {
    // A negative value means there is nothing to close, so a failed ::open can be wrapped before
    // it is checked.
    int fd;
    // Runs on every throw in readFile, so each refusal after a successful open still closes the
    // descriptor.
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
};

// compare(0, n, prefix) compares only the first strlen(prefix) characters; a text shorter than the
// prefix compares unequal.
bool startsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// 07777 keeps the permission bits plus setuid, setgid and sticky, at most four octal digits; a
// file of mode 0100444 gives "0444", which fits in the 8-byte buffer with its terminator.
std::string octalMode(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

// A dot and 10 characters from the 62 letters and digits; sizeof letters - 1 leaves out the
// string's terminating null.
std::string randomSuffix() {
    static constexpr char letters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device device;
    std::string suffix(".");
    for (int i = 0; i < 10; ++i)
        suffix += letters[device() % (sizeof letters - 1)];
    return suffix;
}

} // namespace

// The buffer grows by 64 KiB only when full, so each read has room. Reading 100000 bytes: 65536,
// then growth to 131072 and 34464 more, then 0 at the end, then a trim to 100000. The limit is
// checked after each read, so at most one read's bytes beyond maxSize are held before the throw.
std::vector<uint8_t> readStream(int fd, const std::string& name, uint64_t maxSize) {
    std::vector<uint8_t> bytes;
    size_t got = 0;
    while (true) {
        if (got == bytes.size())
            bytes.resize(got + 65536);
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        // An interrupted read is retried rather than reported.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw FileError(failure("cannot read", name, errno));
        if (n == 0)
            break;
        got += static_cast<size_t>(n);
        if (got > maxSize)
            throw FileError(name + " has more than the " + std::to_string(maxSize) +
                            " bytes that fit");
    }
    bytes.resize(got);
    return bytes;
}

std::vector<uint8_t> readFile(const std::string& path, uint64_t maxSize) {
    // Opened once and blocking: a FIFO waits here for its writer, as cp waits. Opened
    // twice (once to look, once to read), a writer already waiting pairs with the first
    // open, and what it writes is lost with it.
    Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY)};
    if (file.fd < 0)
        throw FileError(failure("cannot open", path, errno));
    struct stat st {};
    if (::fstat(file.fd, &st) != 0)
        throw FileError(failure("cannot read", path, errno));
    if (S_ISDIR(st.st_mode))
        throw FileError(path + " is a directory");
    if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode) && !S_ISCHR(st.st_mode))
        throw FileError(path + " is not a file, a pipe or a character device");
    // A regular file's size is known before reading, so it is refused without reading; pipes and
    // devices report no useful size and meet the limit in readStream.
    if (S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) > maxSize)
        throw FileError(path + " has " + std::to_string(st.st_size) + " bytes, more than the " +
                        std::to_string(maxSize) + " that fit");
    return readStream(file.fd, path, maxSize);
}

// A short write advances `done` and writes the rest; EINTR retries the same range.
void writeAll(int fd, const void* data, size_t size, const std::string& name) {
    const auto* bytes = static_cast<const char*>(data);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw FileError(failure("cannot write", name, errno));
        done += static_cast<size_t>(n);
    }
}

OutputFile::OutputFile(std::string path, Access access) : path_(std::move(path)) {
    if (path_.empty())
        throw FileError("an empty file name");
    struct stat st {};
    // stat failing with ENOENT means nothing is there or a link leads nowhere; any other errno,
    // such as EACCES, is refused at once.
    const bool exists = ::stat(path_.c_str(), &st) == 0; // through links, as cp goes
    if (!exists && errno != ENOENT)
        throw FileError(failure("cannot write", path_, errno));
    struct stat link {};
    // stat found nothing, yet lstat finds an entry, so the name is a link whose target is missing.
    if (!exists && ::lstat(path_.c_str(), &link) == 0)
        throw FileError(path_ + " is a symbolic link to nothing; it is not followed");
    if (exists && S_ISDIR(st.st_mode))
        throw FileError(path_ + " is a directory");

    // Devices, pipes and the process's own descriptors are written where they are.
    if (exists &&
        (!S_ISREG(st.st_mode) || startsWith(path_, "/dev/") || startsWith(path_, "/proc/"))) {
        // Written in place with O_TRUNC: no temporary is made and target_ and temporary_ stay
        // empty, which commit takes as the in-place case. Regular files under /dev/ or /proc/ also
        // come here.
        fd_ = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_TRUNC);
        if (fd_ < 0)
            throw FileError(failure("cannot write", path_, errno));
        return;
    }

    if (exists) {
        // A file nobody may write is kept from root as well: its mode says so plainly.
        if ((st.st_mode & 0222) == 0)
            throw FileError(path_ + " is read-only (mode " + octalMode(st.st_mode) +
                            "); it is not replaced");
        // access() checks the real user's permission, so a file the user cannot write is refused
        // before a temporary is made.
        if (::access(path_.c_str(), W_OK) != 0)
            throw FileError(failure("cannot write", path_, errno) + "; it is not replaced");
        // The temporary is made beside the resolved file and renamed over it, so a link is left in
        // place and its target is replaced.
        char resolved[PATH_MAX];
        if (!::realpath(path_.c_str(), resolved))
            throw FileError(failure("cannot write", path_, errno));
        target_ = resolved;
        // Kept for commit's fchmod, because the temporary is created with the umask's mode and not
        // the old file's.
        mode_ = static_cast<int>(st.st_mode & 07777);
    } else {
        target_ = path_;
    }
    // Made with O_EXCL and never through a link; the kernel takes the umask off 0666.
    const mode_t mode = access == Access::Private ? 0600 : 0666;
    // fd_ starts at -1. EEXIST means the random name is taken, so a new suffix is tried, up to 100
    // times; any other error ends the loop with errno intact for the message.
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        temporary_ = target_ + randomSuffix();
        fd_ =
            ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd_ < 0 && errno != EEXIST)
            break;
    }
    if (fd_ < 0)
        throw FileError(failure("cannot create a file beside", path_, errno));
    // Recorded so removeLiveTemporaries can unlink it if a signal ends the program; slot_ is what
    // unregisters it.
    slot_ = detail::registerTemporary(temporary_);
}

OutputFile::~OutputFile() {
    discard();
}

// Can be called again: fd_ becomes -1 and temporary_ is cleared, so a later call, as from the
// destructor after a failed commit, does nothing.
void OutputFile::discard() noexcept {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        detail::unregisterTemporary(slot_);
        temporary_.clear();
    }
}

void OutputFile::commit(const std::string& bytes) {
    commit(bytes.data(), bytes.size());
}

void OutputFile::commit(const void* data, size_t size) {
    // After a commit, or after a failed commit has discarded, fd_ is -1, so a second commit
    // throws.
    if (fd_ < 0)
        throw FileError(path_ + " was already written");
    const std::string& name = temporary_.empty() ? path_ : temporary_;
    try {
        writeAll(fd_, data, size, name);
        if (temporary_.empty()) {
            const int fd = fd_;
            // fd_ is cleared before close so that, if close fails, discard in the catch does not
            // close the same number again.
            fd_ = -1;
            if (::close(fd) != 0)
                throw FileError(failure("cannot write", path_, errno));
            return;
        }
        // The old mode is set before the rename, so the replaced name never shows the temporary's
        // mode.
        if (mode_ >= 0 && ::fchmod(fd_, static_cast<mode_t>(mode_)) != 0)
            throw FileError(failure("cannot set the mode of", name, errno));
        // The data reaches the disk before the name is pointed at it by the rename.
        if (::fsync(fd_) != 0)
            throw FileError(failure("cannot write", name, errno));
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0)
            throw FileError(failure("cannot write", name, errno));
        // The temporary is beside target_, in the same directory, so rename swaps the name in one
        // step; if it fails, discard removes the temporary and the old file stays.
        if (::rename(temporary_.c_str(), target_.c_str()) != 0)
            throw FileError(failure("cannot replace", path_, errno));
    } catch (...) {
        discard();
        throw;
    }
    // After the rename the temporary's name is gone; unregistering keeps the signal handler from
    // unlinking it, and clearing it keeps the destructor's discard from unlinking that name.
    detail::unregisterTemporary(slot_);
    temporary_.clear();
}

} // namespace parvex::toolbox
