// SPDX-License-Identifier: MIT
// Files the tools read and write. An input is read from a regular file, a pipe or a
// character device such as /dev/stdin, never from a directory; an output file appears
// whole or not at all, with the mode cp and the shell's > would give it, and no
// temporary of ours is left behind by a signal that ends the program.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

namespace parvex::toolbox {

// what() is a sentence for the user naming the file: "cannot open x.bin: No such file".
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The whole file; refuses a directory or socket, and more than `maxSize` bytes. The file
// is opened once: a FIFO is waited for as cp waits for it, and what a writer waiting on
// it writes is read. "-" is a file of that name: callers that take "-"
// for stdin call readStream(0, ...) themselves.
std::vector<uint8_t> readFile(const std::string& path, uint64_t maxSize);
// Everything an open descriptor gives until its end; `name` goes into messages.
std::vector<uint8_t> readStream(int fd, const std::string& name, uint64_t maxSize);

// Writes all of `data`, again after EINTR and short writes. Throws FileError naming `name`.
void writeAll(int fd, const void* data, size_t size, const std::string& name);

// An output file, opened at construction so that a path that cannot be written is
// refused before any work is done:
// - a new file is made with mode 0666 less the umask (Private: 0600);
// - an existing regular file (or one a symbolic link leads to) is replaced by a
//   temporary written beside it, synced and renamed over it, with the old file's mode;
//   a file the user may not write is refused, as cp refuses it, and so is a file with
//   no write permission at all even for root;
// - a device, a pipe, and anything under /dev or /proc (/dev/stdout, /dev/null) is
//   written in place, as cp and dd write it.
// Dropped without a commit, it leaves no temporary behind (and the old file untouched).
class OutputFile {
public:
    enum class Access { Shared, Private };
    explicit OutputFile(std::string path, Access access = Access::Shared);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Writes the bytes and puts the file in place; throws FileError.
    void commit(const std::string& bytes);
    void commit(const void* data, size_t size);
    const std::string& path() const { return path_; }

private:
    void discard() noexcept;

    std::string path_;   // as given, for messages
    std::string target_; // the file replaced (a link's target), empty when in place
    std::string temporary_;
    int slot_ = -1; // in the registry of live temporaries
    int fd_ = -1;
    int mode_ = -1; // an existing file's mode to keep, -1 for a new file
};

// Unlinks every temporary of OutputFile still being written. Safe in a signal handler.
void removeLiveTemporaries() noexcept;

// For each signal not ignored at the moment: a handler that removes the live temporaries,
// then ends the program by the same signal as it would have ended without the handler.
// For programs; a library never calls this itself.
void removeTemporariesOnSignals(std::initializer_list<int> signalNumbers);

} // namespace parvex::toolbox
