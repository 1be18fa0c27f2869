// SPDX-License-Identifier: MIT
// The counter file: replaced atomically and synced with its folder, never followed
// through a symbolic link.
#include "SerialCounter.h"

#include "Files.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace parvex::production {

namespace {

// Names the action and the path, followed by the system's text for the error.
[[noreturn]] void fail(const std::string& what, const std::string& path, int error) {
    throw ProductionError("cannot " + what + " " + path + ": " + std::strerror(error));
}

// After a rename, syncing the folder makes the new directory entry durable. O_DIRECTORY makes open
// fail if the path is not a directory.
void syncFolderOf(const std::string& path) {
    auto folder = std::filesystem::path(path).parent_path();
    if (folder.empty())
        folder = ".";
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        fail("open the folder", folder.string(), errno);
    const int synced = ::fsync(fd);
    // errno is saved before close() can overwrite it.
    const int error = errno;
    ::close(fd);
    if (synced != 0)
        fail("sync the folder", folder.string(), error);
}

} // namespace

std::optional<uint64_t> SerialCounter::read() const {
    // O_NOFOLLOW makes a symbolic link fail to open. O_NONBLOCK keeps a FIFO at this path from
    // blocking the open before fstat rejects it. A missing file means that no serial has been
    // committed yet.
    const int fd = ::open(path_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT)
            return std::nullopt;
        fail("open the counter file", path_, errno);
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        throw ProductionError("the counter file " + path_ + " is not a regular file");
    }
    // At most 63 bytes are read into a zeroed buffer, so sscanf always sees a terminated string.
    char text[64] = {};
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    unsigned long long next = 0;
    int used = 0;
    // text[5] must be a digit because %llu would otherwise skip blanks or accept a sign. %n must
    // equal the bytes read, so nothing may trail the number, and the last byte must be '\n'
    // because "\n" in the format also matches no newline at all. "next 42\n" reads 8 bytes with
    // used equal to 8.
    if (n <= 5 || !std::isdigit(static_cast<unsigned char>(text[5])) ||
        std::sscanf(text, "next %20llu\n%n", &next, &used) != 1 || used != n || text[n - 1] != '\n')
        throw ProductionError("the counter file " + path_ +
                              " is damaged: it should hold one line \"next N\"");
    return next;
}

void SerialCounter::commit(uint64_t next) const {
    // The temporary is created in the same folder as the counter, so the rename below replaces the
    // counter within one file system.
    const std::string temporary = path_ + ".tmp";
    // A temporary left by a process killed while writing it: ours, and of no use now.
    if (::unlink(temporary.c_str()) != 0 && errno != ENOENT)
        fail("remove", temporary, errno);
    // O_EXCL, after the unlink, ensures the data goes into a file this call created, not into
    // something already at that name.
    const int fd =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        fail("create", temporary, errno);
    const std::string text = "next " + std::to_string(next) + "\n";
    try {
        toolbox::writeAll(fd, text.data(), text.size(), temporary);
    } catch (const toolbox::FileError& e) {
        ::close(fd);
        ::unlink(temporary.c_str());
        throw ProductionError(e.what());
    }
    // The contents are synced before the rename, so the name never points at a file whose data is
    // not yet on disk.
    const int synced = ::fsync(fd);
    const int error = errno;
    if (::close(fd) != 0 || synced != 0) {
        ::unlink(temporary.c_str());
        fail("write", temporary, synced != 0 ? error : errno);
    }
    // The rename replaces the counter in one step: a reader sees either the old file or the new
    // one, never a partial one.
    if (::rename(temporary.c_str(), path_.c_str()) != 0) {
        const int renameError = errno;
        ::unlink(temporary.c_str());
        fail("replace", path_, renameError);
    }
    // Done last, so that once commit returns the rename itself survives a power cut.
    syncFolderOf(path_);
}

} // namespace parvex::production
