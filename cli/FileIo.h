// SPDX-License-Identifier: MIT
// Files the tool reads and writes: an image is read only from a regular file, and an output
// file appears whole or not at all, private to its owner, never through a symbolic link.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace parvex::cli {

class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The whole file; refuses anything but a regular file and a file larger than `maxSize`.
std::vector<uint8_t> readInputFile(const std::string& path, uint64_t maxSize);

// A temporary beside `path`, made at once so that a path that cannot be written is
// refused before any transfer; commit() writes the bytes, syncs and renames it over
// `path`. Dropped without a commit, it leaves nothing behind.
class OutputFile {
public:
    explicit OutputFile(std::string path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void commit(const std::string& bytes);
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::string temporary_;
    int fd_ = -1;
};

} // namespace parvex::cli
