// SPDX-License-Identifier: MIT
// The command line of parvex-cli, parsed and checked into one request before anything
// touches the adapter.
#pragma once

#include "Image.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace parvex::cli {

using toolbox::FileFormat;

enum class Command {
    Scan,
    Read,
    Write,
    Verify,
    Erase,
    Blank,
    Detect,
    Get,
    Set,
    Transfer,
    Parallel,
    Leds,
    Switches,
    Buses,
    Produce
};

// The eight parallel-port operations: EPP data or address cycles, MEM cycles at address
// 0 or 1, each as a read or a write.
enum class ParallelCycle { EppData, EppAddr, Mem0, Mem1 };

// One message of transfer on a Linux bus, where i2c-dev joins any messages by repeated
// starts.
struct I2cMessage {
    uint8_t device = 0; // 7-bit
    bool read = false;
    uint32_t length = 0;
    std::vector<uint8_t> bytes; // of a write
};

// -c auto: the type is found by detection before the work.
inline constexpr int autoChipType = -1;

struct Request {
    Command command = Command::Scan;
    bool json = false;
    bool quiet = false;
    uint32_t adapterIndex = 0; // --device
    std::optional<int> bus;    // --bus: a Linux I2C bus, /dev/i2c-N, instead of the adapter

    // read, write, verify, erase, blank
    int eepromType = 0;  // the library's type number, or autoChipType
    uint32_t start = 0;  // first chip address
    uint32_t length = 0; // read: bytes to read (0: the rest of the chip)
    bool lengthGiven = false;
    std::string file;                 // read: -o (empty or "-": stdout); write, verify: image
    std::optional<FileFormat> format; // as given with -f
    bool startGiven = false;
    bool verifyAfterWrite = true;
    bool changedOnly = false;        // write --changed-only
    bool allDifferences = false;     // verify --all
    bool force = false;              // no type check against the fitted chip; on a Linux bus
                                     // also an address a kernel driver holds (I2C_SLAVE_FORCE)
    std::vector<uint8_t> fill{0xFF}; // erase, blank: the pattern
    bool probeWrite = false;         // detect --probe-write

    // scan
    uint8_t first = 0x08, last = 0x77;

    // get, set, leds, switches
    uint8_t device = 0;   // 7-bit
    uint32_t cell = 0;    // below the chip's size with -c (block bits go to the device)
    int addressBytes = 0; // of the cell address; 0: found from the chip by reading
    bool widthGiven = false;
    int getSetType = -1; // -c of get and set, -1 when not given
    uint8_t value = 0;
    int memAddress = 0; // leds, switches: MEM address 0 or 1

    // transfer, epp, mem
    std::vector<uint8_t> bytes;       // bytes to write
    std::vector<I2cMessage> messages; // transfer on a Linux bus: the messages as given
    uint32_t readLength = 0;          // bytes to read
    ParallelCycle cycle = ParallelCycle::EppData;
    bool parallelWrite = false;

    // produce: the job is `file`
    std::string logFile;
    std::vector<uint32_t> produceDevices; // adapters, one station each
    std::vector<int> produceBuses;        // Linux I2C buses, one station each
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
