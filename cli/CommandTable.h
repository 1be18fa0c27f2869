// SPDX-License-Identifier: MIT
// The commands of parvex-cli, one entry each: what it takes on the command line and how
// its words become the request. A new command is one more entry.
#pragma once

#include "CommandLine.h"

#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace parvex::cli {

// The words of a command line as typed; the checks turn them into a Request.
struct Words {
    std::string adapterIndex;                            // --device
    std::string bus;                                     // --bus
    std::string type, start, length, file, format, fill; // the chip commands
    std::string device, cell, width, value;              // get, set, leds
    std::string writeBytes, readCount;                   // transfer -w, -r
    std::vector<std::string> messages;                   // transfer's i2ctransfer form
    std::string action, target;                          // epp, mem
    std::vector<std::string> values;
    std::string memAddress = "0"; // leds, switches
    std::string first, last;      // scan
    bool noVerify = false;
    std::string stations, logFile; // produce
};

struct CommandEntry {
    const char* name;
    const char* help;
    Command command;
    // Adds the command's options and positionals, bound to `w` (and flags to `r`).
    void (*declare)(CLI::App& command, Words& w, Request& r);
    // Checks the words into `r`; throws BadArgument naming the word and its rule.
    void (*check)(const CLI::App& command, const Words& w, Request& r);
};

// In the order --help lists them.
const std::vector<CommandEntry>& commandTable();

} // namespace parvex::cli
