// SPDX-License-Identifier: MIT
// Reading an image file and replacing an output file atomically.
#include "FileIo.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace parvex::cli {

namespace {

// Builds messages of the form "WHAT PATH: strerror text".
std::string failure(const std::string& what, const std::string& path, int error) {
    return what + " " + path + ": " + std::strerror(error);
}

} // namespace

// The size is checked twice: up front from fstat, and again while reading in case the file grows.
std::vector<uint8_t> readInputFile(const std::string& path, uint64_t maxSize) {
    // O_NONBLOCK: a FIFO named by mistake must not hang the open; it is refused below.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        throw FileError(failure("cannot open", path, errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        throw FileError(failure("cannot read", path, error));
    }
    // FIFOs, devices and directories are refused. Thanks to O_NONBLOCK the open itself returned at
    // once.
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        throw FileError(path + " is not a regular file");
    }
    if (static_cast<uint64_t>(st.st_size) > maxSize) {
        ::close(fd);
        throw FileError(path + " has " + std::to_string(st.st_size) + " bytes, more than the " +
                        std::to_string(maxSize) + " that fit");
    }
    // The buffer starts at the fstat size. It grows in 4096-byte steps only if the data does not
    // end there, and the loop stops when read returns 0.
    std::vector<uint8_t> bytes(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (true) {
        if (got == bytes.size())
            bytes.resize(got + 4096); // a file that grew meanwhile
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        // An interrupted read is retried rather than reported.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            throw FileError(failure("cannot read", path, error));
        }
        if (n == 0)
            break;
        got += static_cast<size_t>(n);
        // This catches a file that grew past maxSize after fstat.
        if (got > maxSize) {
            ::close(fd);
            throw FileError(path + " has more than the " + std::to_string(maxSize) +
                            " bytes that fit");
        }
    }
    ::close(fd);
    // The buffer is trimmed to the bytes actually read, which also covers a file that shrank.
    bytes.resize(got);
    return bytes;
}

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
    struct stat st {};
    // An existing link or non-regular file is refused. A missing path is fine, since the rename
    // creates it.
    if (::lstat(path_.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        throw FileError(path_ +
                        (S_ISLNK(st.st_mode) ? " is a symbolic link" : " is not a regular file") +
                        "; it is not replaced");
    // The temporary sits in the same directory as the target, so the later rename replaces the
    // target in one step.
    std::string pattern = path_ + ".XXXXXX";
    // mkstemp creates with O_EXCL and mode 0600: never through a link, private at once.
    fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ < 0)
        throw FileError(failure("cannot create a file beside", path_, errno));
    temporary_ = pattern;
}

// An open descriptor means commit never finished, so the temporary is closed and removed.
OutputFile::~OutputFile() {
    if (fd_ >= 0) {
        ::close(fd_);
        ::unlink(temporary_.c_str());
    }
}

void OutputFile::commit(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // The loop resumes after partial writes and retries interrupted ones. On error fd_ stays
        // open, so the destructor removes the temporary.
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw FileError(failure("cannot write", temporary_, errno));
        done += static_cast<size_t>(n);
    }
    // The sync comes before the rename, so the new contents are on disk before they take the
    // target's name.
    if (::fsync(fd_) != 0)
        throw FileError(failure("cannot write", temporary_, errno));
    if (::rename(temporary_.c_str(), path_.c_str()) != 0)
        throw FileError(failure("cannot replace", path_, errno));
    ::close(fd_);
    // -1 marks the file as committed, so the destructor leaves the renamed file alone.
    fd_ = -1;
}

} // namespace parvex::cli
