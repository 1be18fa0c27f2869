// SPDX-License-Identifier: MIT
// The next serial of a batch, kept in a small file that is on the disk before a unit's
// first byte is written: a crash or a pulled plug can then lose the unit, never the
// serial's place in the sequence.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace parvex::production {

// File trouble of the counter or the log; what() names the file.
class ProductionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SerialCounter {
public:
    explicit SerialCounter(std::string path) : path_(std::move(path)) {}
    const std::string& path() const { return path_; }

    // The next serial, or nothing when no file exists yet. A file that is not a regular
    // file, or does not hold "next N", throws ProductionError.
    std::optional<uint64_t> read() const;

    // "next N" written to a temporary beside the file, synced, renamed over it, and the
    // folder synced: after this returns, N is what read() gives even after a power cut.
    void commit(uint64_t next) const;

private:
    std::string path_;
};

} // namespace parvex::production
