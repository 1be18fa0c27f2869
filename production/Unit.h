// SPDX-License-Identifier: MIT
// One unit's image: the job's image with its fields rendered for a serial and a time, the
// CRCs computed last over the bytes as they will be on the chip.
#pragma once

#include "Job.h"

#include <ctime>
#include <string>
#include <utility>
#include <vector>

namespace parvex::production {

struct UnitImage {
    toolbox::Image image; // what is written and verified
    // Each field's value as the log shows it: the serial in decimal, a MAC as
    // 02:00:00:00:10:2A, a date as written, a CRC in hexadecimal.
    std::vector<std::pair<std::string, std::string>> fields;
    uint32_t checksum = 0; // CRC-32 of each run's address (4 bytes, big-endian) and bytes
};

// The bytes of one field for `serial` at `when` (CRCs excepted: see renderUnit).
std::vector<uint8_t> renderField(const Field& field, uint64_t serial, std::time_t when);

// The unit's whole image. The job must have passed checkJob.
UnitImage renderUnit(const Job& job, uint64_t serial, std::time_t when);

} // namespace parvex::production
