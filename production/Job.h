// SPDX-License-Identifier: MIT
// A production job: the chip, the image every unit gets, the range of serial numbers and
// the fields that make each unit its own. Read from a small TOML file (see
// docs/PRODUCTION.md) and checked whole before the first unit, so that a job that could
// not finish the batch is refused before anything is written.
#pragma once

#include "ChipTypes.h"
#include "Image.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace parvex::production {

// what() names the job file and, where it is about one, the field.
class JobError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class FieldKind {
    Decimal,  // the serial as decimal ASCII, `size` digits with leading zeros
    Hex,      // the serial as upper-case hexadecimal ASCII, `size` digits
    BinaryBE, // the serial in `size` bytes (1-8), most significant first
    BinaryLE, // ... least significant first
    Bcd,      // the serial in packed BCD, two digits a byte, most significant first
    Mac,      // a MAC-48 in 6 bytes: the base plus the serial
    Date,     // the time the unit is programmed (UTC), as ASCII in a fixed layout
    Crc16,    // CRC-16/CCITT of a range of the unit's bytes
    Crc32,    // CRC-32 of a range of the unit's bytes
};

// "decimal", "hex", "be", "le", "bcd", "mac", "date", "crc16", "crc32".
const char* fieldKindName(FieldKind kind);

struct Field {
    std::string name;
    FieldKind kind = FieldKind::Decimal;
    uint32_t at = 0;      // first chip address written
    uint32_t size = 0;    // bytes written
    uint64_t macBase = 0; // Mac
    std::string layout;   // Date: %Y %y %m %d %H %M %S %j %% and plain characters
    uint32_t from = 0;    // Crc16, Crc32: the range checked, [from, from + length)
    uint32_t length = 0;
    bool littleEndian = false; // Crc16, Crc32: the order the checksum is stored in
    bool isCrc() const { return kind == FieldKind::Crc16 || kind == FieldKind::Crc32; }
};

struct Job {
    std::string path; // the job file, for messages
    const eeprom::ChipType* chip = nullptr;
    std::string imagePath; // as resolved from the job file's folder
    toolbox::Image image;
    uint64_t first = 0, step = 1, last = 0; // serials first, first + step, ... up to last
    std::string counterPath;                // the committed next serial
    std::vector<Field> fields;              // in the file's order; CRCs are computed in it

    // The largest serial the batch reaches.
    uint64_t lastSerial() const { return first + (last - first) / step * step; }
    // Serials in the batch.
    uint64_t unitCount() const { return (last - first) / step + 1; }
};

// The job file at `path`, its image loaded and the whole job checked; relative paths in
// it are taken from the job file's folder. Throws JobError.
Job loadJob(const std::string& path);

// The same from the file's text; `folder` resolves relative paths.
Job parseJob(const std::string& text, const std::string& path, const std::string& folder);

// The whole-job check (parseJob calls it): fields that overlap, run past the chip, a
// serial that would not fit its field, a CRC over bytes the job does not write. Throws
// JobError naming the field.
void checkJob(const Job& job);

} // namespace parvex::production
