// SPDX-License-Identifier: MIT
// Files in places other users may reach: a private folder checked like ssh checks its
// own, files opened without following links and accepted only when regular, reads
// bounded by what the format allows, files replaced whole through a temporary created
// exclusively, and a lock whose wait has an end and names the process that holds it.
// Every failure throws SimError with one sentence for the user.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

namespace corvanex::sim {

class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        reset(other.release());
        return *this;
    }
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset(int fd = -1);

private:
    int fd_ = -1;
};

// "<what> <path>: <strerror(error)>."
std::string systemError(const std::string& what, const std::filesystem::path& path, int error);

// "<what> <path>: a folder stands where ... file", with what mends it.
std::string folderInPlace(const std::string& what, const std::filesystem::path& path);

// Creates the missing folders on the way to `dir` (not `dir` itself), each 0700 whatever
// the umask.
void createParentFolders(const std::filesystem::path& dir);

// Opens `dir` itself without following a link; an invalid descriptor when it does not
// exist. Throws for a link or a non-folder: `what` names the folder in the message ("The
// simulated adapter's state folder").
FileDescriptor openFolder(const std::filesystem::path& dir, const std::string& what);

// The status of the folder open as `fd`; throws for a folder of another user or one that
// group or others have any access to, with the fix in the message.
struct stat checkPrivateFolder(int fd, const std::filesystem::path& dir, const std::string& what);

// Gives the folder just made mode 0700, whatever the umask made it; throws when it is
// not a folder of this user's (any more).
void makePrivateFolder(const std::filesystem::path& dir);

// Takes an exclusive flock on `fd`, waiting at most `wait`; false when it is still held
// then. `holder` gets a text naming the process holding it, when one can be found.
bool lockWithin(int fd, std::chrono::milliseconds wait, std::string& holder);

// Opens the regular file `name` in the folder for reading, without following a link and
// without blocking on a FIFO or a device. An invalid descriptor when it does not exist;
// throws when it is not a regular file or cannot be opened. `shown` is its path; the
// file's status goes to `status` when given.
FileDescriptor openRegularFile(int folderFd, const char* name, const std::filesystem::path& shown,
                               struct stat* status = nullptr);

// Reads a regular file until `size` bytes are in or it ends (a read comes back short);
// the count read.
size_t readFully(int fd, uint8_t* data, size_t size, const std::filesystem::path& shown);

// Reads `size` bytes at `offset`, again after an interrupted or short read, until they are
// in or the file ends; the count read, or -1 with errno set.
ssize_t preadAll(int fd, void* data, size_t size, off_t offset);

// Writes `size` bytes at `offset`, again after an interrupted or short write; false with
// errno set when a write fails (ENOSPC when one takes nothing).
bool pwriteAll(int fd, const void* data, size_t size, off_t offset);

// The bytes of the regular file `name`, at most maxSize + 1 of them (so that a caller
// sees a file that is too large), or nothing when it does not exist.
std::optional<std::vector<uint8_t>> readRegularFile(int folderFd, const char* name, size_t maxSize,
                                                    const std::filesystem::path& shown);

// Replaces `name` in the folder whole with `bytes`, mode 0600 whatever the umask: the
// bytes go into the temporary "<name>.tmp" created exclusively, are flushed, and the
// temporary is renamed over `name`. Only a process holding the folder's lock writes
// there, so a temporary found is left over from one that was killed. On every failure
// the temporary is removed and nothing else is touched. `shown` is the path of `name`
// for messages.
void replaceFile(int folderFd, const std::string& name, const uint8_t* bytes, size_t size,
                 const std::filesystem::path& shown);

} // namespace corvanex::sim
