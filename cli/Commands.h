// SPDX-License-Identifier: MIT
// Running a checked request against the adapter: the input files first, then the
// library and the open, then the work; the exit status at the end.
#pragma once

#include "Adapter.h"
#include "CommandLine.h"

#include <chrono>
#include <functional>
#include <iosfwd>
#include <string>

namespace parvex::cli {

struct Console {
    std::ostream& out; // data and --json objects
    std::ostream& err; // messages and the progress bar
    bool outIsTerminal = false;
    bool errIsTerminal = false;
    std::function<bool()> stopRequested;                  // Ctrl+C was pressed
    std::function<void(std::chrono::milliseconds)> sleep; // before a retry
    std::function<double()> seconds;                      // a steady clock, for the rate
};

// Exit status: 0 done, 1 the library, the adapter or the chip failed (or a verify found a
// difference, or Ctrl+C stopped the work, or stdout could not be written), 2 bad arguments
// (nothing was transferred).
enum ExitStatus { exitDone = 0, exitFailed = 1, exitUsage = 2 };

// `loadLibrary` loads the library if needed and returns why it could not, empty if it could.
int runRequest(const Request& request, Adapter& adapter,
               const std::function<std::string()>& loadLibrary, Console& console);

// "read", "write" ...: the command's name in messages.
const char* commandName(const Request& request);

} // namespace parvex::cli
