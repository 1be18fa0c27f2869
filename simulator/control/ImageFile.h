// SPDX-License-Identifier: MIT
// The chip image files of `corvanex-sim load` and `save`: raw bytes, exactly the chip's
// size. A load reads only a regular file of that size, so a device, a FIFO or a folder
// named by mistake is refused at once; a save replaces its target whole, so a failed
// save leaves the old backup as it was. The reading and writing are the toolbox's.
#pragma once

#include "SimError.h"

#include <cstdint>
#include <string>
#include <vector>

namespace corvanex::sim {

// A file named that is not one the command can use (the wrong kind or size): the user
// named the wrong file, nothing failed.
class ImageFileRefused : public SimError {
public:
    using SimError::SimError;
};

// The `capacity` bytes of the regular file at `path`; `chipName` names the fitted chip
// in the message when the size differs.
std::vector<uint8_t> readImageFile(const std::string& path, size_t capacity,
                                   const std::string& chipName);

// Writes `bytes` to `path` through a temporary renamed over it (toolbox OutputFile);
// `path` must be a regular file the user may write, or not exist yet. A new file gets
// the mode the umask leaves of 0666, a replaced one keeps its mode.
void saveImageFile(const std::string& path, const std::vector<uint8_t>& bytes);

} // namespace corvanex::sim
