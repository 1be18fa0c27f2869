// SPDX-License-Identifier: MIT
// read, write, verify and erase: whole chips and parts of them, in chunks.
#pragma once

#include "CommandSupport.h"
#include "FileIo.h"
#include "ImageFile.h"

#include <memory>
#include <vector>

namespace parvex::cli {

// The addresses and bytes where the chip differs from the image.
struct Difference {
    uint64_t address;
    uint8_t expected;
    uint8_t found;
    bool operator==(const Difference&) const = default;
};

// What a command needs before the adapter is touched: the image to write or compare (its
// ranges checked against the chip), the output file made ready.
struct Prepared {
    Image image;
    std::unique_ptr<OutputFile> output;
    FileFormat format = FileFormat::Binary;
};

// Throws Failure with exitUsage for a file that cannot be read, is malformed, empty, or
// does not fit the chip from START.
Prepared prepareEepromCommand(const Request& request, const Console& console);

nlohmann::json runEepromCommand(const Request& request, Adapter& adapter, Console& console,
                                Prepared& prepared);

// Compares `found` (one buffer per segment of `image`) with the image; the count of all
// differences and the first `keep` of them.
std::vector<Difference> compareImage(const Image& image,
                                     const std::vector<std::vector<uint8_t>>& found,
                                     uint64_t& count, size_t keep);

} // namespace parvex::cli
