// SPDX-License-Identifier: MIT
// The EEPROM engine: everything the tools do with a 24-series chip on the adapter, with
// no user interface in it. parvex-cli, the graphical programmer and the Python module
// are shells over this header, Detect.h and the toolbox's Image.h.
//
// Using it:
//
//     ApiAdapter adapter(loadCorvaneLibraryByName);
//     parvex::eeprom::Connection open(adapter, 0);        // throws EepromError(Unplugged)
//     const ChipType* type = parvex::eeprom::findChipType("24LC256");
//     parvex::eeprom::Eeprom chip(adapter, 0, *type);
//     std::atomic<bool> stop{false};                      // set by a Cancel button
//     Progress progress{{}, [&](uint64_t done, uint64_t total) { ... },
//                       [&] { return stop.load(); }};
//     chip.write(toolbox::loadImage("fw.hex"), {}, progress);   // written, then verified
//
// Rules that hold for every call:
// - Failures are exceptions: EepromError with a cause (Cancelled, Unplugged, NoDevice,
//   DataNak, LibraryError), the phase, the address of the failing chunk and the bytes
//   done; a verify that follows a write and finds differences throws VerifyError (cause
//   Mismatch) with every difference. Ranges outside the chip throw std::out_of_range
//   before the adapter is touched. Nothing else is thrown but std::bad_alloc.
// - A cancel is heard between chunks (16 pages for writes, a sixteenth of the chip for
//   reads), never in the middle of a page write; the chip holds whole pages only.
// - One thread at a time per adapter: the engine keeps no global state, so a worker
//   thread may run all of it while the thread that made the Progress sets a cancel flag.
//   Progress callbacks are called on the working thread.
// - Everything is synchronous: a call returns when the chip is done (the library polls
//   for the chip's acknowledge after each page).
#pragma once

#include "Adapter.h"
#include "ChipTypes.h"
#include "EepromError.h"
#include "Image.h"
#include "Progress.h"

#include <cstdint>
#include <span>
#include <vector>

namespace parvex::eeprom {

using toolbox::Image;
using toolbox::Segment;

// The byte of an erased chip, the default pattern of blankCheck() and erase().
inline constexpr uint8_t erased[1] = {0xFF};

// Opens adapter `device` for the life of the object and closes it after.
class Connection {
public:
    Connection(Adapter& adapter, uint32_t device); // throws EepromError(Unplugged, Open)
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

private:
    Adapter& adapter_;
    uint32_t device_;
};

struct Difference {
    uint64_t address;
    uint8_t expected;
    uint8_t found;
    bool operator==(const Difference&) const = default;
};

// A run of addresses, [first, first + count).
struct Range {
    uint64_t first;
    uint64_t count;
    bool operator==(const Range&) const = default;
};

// Every byte that differs, by address, and the same as runs.
struct Comparison {
    uint64_t compared = 0;
    std::vector<Difference> differences;
    std::vector<Range> ranges;
    bool matches() const { return differences.empty(); }
};

// Thrown by write() and erase() when the verify after them differs.
class VerifyError : public EepromError {
public:
    VerifyError(const std::string& message, Comparison comparison);
    const Comparison& comparison() const { return comparison_; }

private:
    Comparison comparison_;
};

struct WriteOptions {
    bool verify = true;       // read back and compare after writing
    bool changedOnly = false; // read first and write only the pages that differ
};

struct WriteReport {
    uint64_t bytes = 0;          // bytes of the image
    uint64_t bytesWritten = 0;   // of them sent to the chip (fewer with changedOnly)
    uint64_t pagesWritten = 0;   // pages the chip was asked to write
    uint64_t pagesUnchanged = 0; // pages left alone by changedOnly, already right
    bool verified = false;       // read back and found equal
};

class Eeprom {
public:
    // `device` is the adapter index; the adapter must be open (see Connection).
    Eeprom(Adapter& adapter, uint32_t device, const ChipType& type);

    const ChipType& type() const { return type_; }

    // `length` bytes from `start`.
    std::vector<uint8_t> read(uint32_t start, uint32_t length, const Progress& progress = {});

    // Writes every segment (page-aligned chunks; only the image's bytes, the rest of a page
    // untouched), then reads back and compares unless told not to.
    WriteReport write(const Image& image, const WriteOptions& options = {},
                      const Progress& progress = {});
    WriteReport write(uint32_t start, std::span<const uint8_t> bytes,
                      const WriteOptions& options = {}, const Progress& progress = {});

    // The chip against the image: every difference.
    Comparison verify(const Image& image, const Progress& progress = {});

    // The whole chip against `pattern` repeated from address 0 (FFH: erased).
    Comparison blankCheck(std::span<const uint8_t> pattern = erased, const Progress& progress = {});
    // The whole chip filled with `pattern` repeated from address 0.
    WriteReport erase(std::span<const uint8_t> pattern = erased, const WriteOptions& options = {},
                      const Progress& progress = {});

    // The image of the whole chip filled with `pattern` (one byte or several).
    Image filled(std::span<const uint8_t> pattern) const;

private:
    void checkRange(uint64_t start, uint64_t length) const;
    Image readSegments(const Image& ranges, Phase phase, const Progress& progress);
    WriteReport writeImage(const Image& image, const WriteOptions& options,
                           const Progress& progress);

    Adapter& adapter_;
    uint32_t device_;
    ChipType type_;
};

// Throws std::out_of_range when [start, start + length) does not lie within a chip of
// `type`: what every call of Eeprom checks first, for callers that check before the bus.
void checkRange(const ChipType& type, uint64_t start, uint64_t length);

// The differences of `found` (the same segments as `image`, read from the chip).
Comparison compareImages(const Image& image, const Image& found);

} // namespace parvex::eeprom
