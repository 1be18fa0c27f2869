// SPDX-License-Identifier: MIT
// Reading and saving chip image files.
#include "ImageFile.h"

#include "SafeFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace corvanex::sim {
namespace fs = std::filesystem;

namespace {

// The process's umask, read without changing it where the kernel shows it.
mode_t currentUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8) & 0777);
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

} // namespace

std::vector<uint8_t> readImageFile(const std::string& path, size_t capacity,
                                   const std::string& chipName) {
    // Non-blocking: a FIFO must not hang the command before fstat tells it apart.
    const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd)
        throw SimError(systemError("Cannot open", path, errno));
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        throw SimError(systemError("Cannot read", path, errno));
    if (!S_ISREG(st.st_mode))
        throw ImageFileRefused(path + " is not a regular file: name a binary image of the chip.");
    if (static_cast<uint64_t>(st.st_size) != capacity)
        throw ImageFileRefused(path + " has " + std::to_string(st.st_size) +
                               " bytes, but the fitted " + chipName + " holds " +
                               std::to_string(capacity) + " bytes.");
    // One byte more than the chip holds, to see a file that grew meanwhile.
    std::vector<uint8_t> bytes(capacity + 1);
    const size_t done = readFully(fd.get(), bytes.data(), bytes.size(), path);
    if (done != capacity)
        throw SimError("Cannot read " + path + ": it changed while it was read.");
    bytes.resize(capacity);
    return bytes;
}

void saveImageFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    const fs::path target(path);
    const std::string name = target.filename().string();
    if (name.empty() || name == "." || name == "..")
        throw ImageFileRefused(path + " names a folder: name the file to save to.");
    // A new file gets the mode the umask leaves, an existing one keeps its own, as cp
    // does: these are the user's files, not the state folder's.
    mode_t mode = 0666 & ~currentUmask();
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
        // Replaced by a rename, a link would lose its meaning and a device or a FIFO its
        // place; neither is what the user meant to overwrite.
        if (S_ISLNK(st.st_mode))
            throw ImageFileRefused(path +
                                   " is a symbolic link, which is not replaced: name the file "
                                   "itself.");
        if (!S_ISREG(st.st_mode))
            throw ImageFileRefused(path + " is not a regular file: name a new file, or one "
                                          "to replace.");
        mode = st.st_mode & 07777;
    } else if (errno != ENOENT) {
        throw SimError(systemError("Cannot write", path, errno));
    }
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    const FileDescriptor folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folderFd)
        throw SimError(systemError("Cannot write", path, errno));
    // A unique temporary: the folder may be shared, and no lock keeps other writers out.
    replaceFile(folderFd.get(), name, bytes.data(), bytes.size(), target, TempName::Unique, mode);
}

} // namespace corvanex::sim
