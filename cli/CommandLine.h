// SPDX-License-Identifier: MIT
// The command line of parvex-cli, parsed and checked into one request before anything
// touches the adapter.
#pragma once

#include "ImageFile.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace parvex::cli {

enum class Command {
    Scan,
    Read,
    Write,
    Verify,
    Erase,
    Get,
    Set,
    Transfer,
    Parallel,
    Leds,
    Switches
};

// The eight parallel-port operations: EPP data or address cycles, MEM cycles at address
// 0 or 1, each as a read or a write.
enum class ParallelCycle { EppData, EppAddr, Mem0, Mem1 };

struct Request {
    Command command = Command::Scan;
    bool json = false;
    bool quiet = false;

    // read, write, verify, erase
    int eepromType = 0;               // index into corvane::eepromTypes
    uint32_t start = 0;               // first chip address
    uint32_t length = 0;              // read: bytes to read (the rest of the chip by default)
    std::string file;                 // read: -o (empty: stdout); write, verify: the image
    std::optional<FileFormat> format; // as given with -f
    bool startGiven = false;
    bool verifyAfterWrite = true;
    uint8_t fill = 0xFF;

    // get, set, leds, switches
    uint8_t device = 0; // 7-bit
    uint8_t cell = 0;
    uint8_t value = 0;
    int memAddress = 0; // leds, switches: MEM address 0 or 1

    // transfer, epp, mem
    std::vector<uint8_t> bytes; // bytes to write
    uint32_t readLength = 0;    // bytes to read
    ParallelCycle cycle = ParallelCycle::EppData;
    bool parallelWrite = false;
};

// Largest read of one transfer, epp or mem command: the programs' own buffers are 4096
// bytes, and nothing on the bench needs more in one call.
inline constexpr uint32_t maxStreamLength = 4096;

struct ParseResult {
    std::optional<Request> request; // set when there is work to do
    int exitStatus = 0;             // otherwise: 0 after --help or --version, 2 on bad usage
    std::string out;                // help or version text
    std::string err;                // the message naming the bad argument
};

ParseResult parseCommandLine(const std::vector<std::string>& args);

} // namespace parvex::cli
