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
    std::function<bool()> stopRequested;    // Ctrl+C, SIGTERM or SIGHUP came
    std::function<std::string()> stoppedBy; // which: "Ctrl+C", "SIGTERM" ...
    // On while the chip's chunked work runs: a SIGTERM or SIGHUP then stops it at the next
    // chunk, as Ctrl+C does, so that the message can say how far it got.
    std::function<void(bool)> deferStops;
    std::function<void(std::chrono::milliseconds)> sleep; // before a retry
    std::function<double()> seconds;                      // a steady clock, for the rate
};

// Exit status, as i2c-tools give it: 0 done, 1 the library, the adapter or the chip
// failed (or a signal stopped the work, or stdout could not be written), 2 bad arguments
// (nothing was transferred). The comparing commands, verify and blank, answer as cmp(1)
// does: 0 the same, 1 a difference, 2 trouble (bad arguments or any failure), so that
// "differs" is never mistaken for "could not tell".
enum ExitStatus { exitDone = 0, exitFailed = 1, exitUsage = 2, exitDiffers = 1, exitTrouble = 2 };

// What a failure of this request exits with: 1, or 2 for verify and blank.
int failureStatus(const Request& request);

// `loadLibrary` loads the library if needed and returns why it could not, empty if it could.
int runRequest(const Request& request, Adapter& adapter,
               const std::function<std::string()>& loadLibrary, Console& console);

// "read", "write" ...: the command's name in messages.
const char* commandName(const Request& request);

} // namespace parvex::cli
