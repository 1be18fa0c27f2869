// SPDX-License-Identifier: MIT
// read, write, verify, erase, blank and detect: whole chips and parts of them, through
// the EEPROM engine.
#pragma once

#include "CommandSupport.h"
#include "Files.h"
#include "Image.h"

#include <memory>

namespace parvex::cli {

// What a command needs before the adapter is touched: the image to write or compare (its
// ranges checked against the chip when its type is given), the output file made ready.
struct Prepared {
    toolbox::Image image;
    std::unique_ptr<toolbox::OutputFile> output; // null: stdout
    FileFormat format = FileFormat::Binary;
};

// Throws Failure with exitUsage for a file that cannot be read, is malformed, empty, or
// does not fit the chip from START.
Prepared prepareEepromCommand(const Request& request, const Console& console);

nlohmann::json runEepromCommand(const Request& request, Adapter& adapter, Console& console,
                                Prepared& prepared);

} // namespace parvex::cli
