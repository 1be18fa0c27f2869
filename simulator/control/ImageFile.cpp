// SPDX-License-Identifier: MIT
// Reading and saving chip image files: the kinds of file the command takes are checked
// here, the reading and the replacing are the toolbox's.
#include "ImageFile.h"

#include "Files.h"

#include <cctype>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>

namespace corvanex::sim {

namespace {

// The toolbox's message as a sentence of this command's: "Cannot open x: No such file."
SimError failure(const parvex::toolbox::FileError& e) {
    std::string message = e.what();
    if (!message.empty())
        message[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(message[0])));
    return SimError(message + ".");
}

} // namespace

std::vector<uint8_t> readImageFile(const std::string& path, size_t capacity,
                                   const std::string& chipName) {
    // Only a regular file holds an image of the chip's size: a device, a FIFO or a folder
    // named by mistake is refused before it is read (a FIFO would hang the command).
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            throw ImageFileRefused(path +
                                   " is not a regular file: name a binary image of the chip.");
        if (static_cast<uint64_t>(st.st_size) != capacity)
            throw ImageFileRefused(path + " has " + std::to_string(st.st_size) +
                                   " bytes, but the fitted " + chipName + " holds " +
                                   std::to_string(capacity) + " bytes.");
    }
    std::vector<uint8_t> bytes;
    try {
        bytes = parvex::toolbox::readFile(path, capacity);
    } catch (const parvex::toolbox::FileError& e) {
        throw failure(e);
    }
    if (bytes.size() != capacity)
        throw SimError("Cannot read " + path + ": it changed while it was read.");
    return bytes;
}

void saveImageFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    const std::string name = std::filesystem::path(path).filename().string();
    if (name.empty() || name == "." || name == "..")
        throw ImageFileRefused(path + " names a folder: name the file to save to.");
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
        // A link or a device is not what the user meant to overwrite with a backup; the
        // toolbox would write through either.
        if (S_ISLNK(st.st_mode))
            throw ImageFileRefused(path +
                                   " is a symbolic link, which is not replaced: name the file "
                                   "itself.");
        if (!S_ISREG(st.st_mode))
            throw ImageFileRefused(path + " is not a regular file: name a new file, or one "
                                          "to replace.");
    }
    // The user's own file: Shared, so that a new one gets the mode the umask leaves and
    // a replaced one keeps its own, as cp gives them.
    try {
        parvex::toolbox::OutputFile file(path, parvex::toolbox::OutputFile::Access::Shared);
        file.commit(bytes.data(), bytes.size());
    } catch (const parvex::toolbox::FileError& e) {
        throw failure(e);
    }
}

} // namespace corvanex::sim
