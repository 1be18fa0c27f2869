// SPDX-License-Identifier: MIT
// What the command runners share: the failure they throw, the progress bar, and the
// retry of a single transfer.
#pragma once

#include "Commands.h"
#include "EepromError.h"
#include "Progress.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <string>

namespace parvex::cli {

// Stops the command: the message goes to stderr (and into the --json object with
// `details`), the status becomes the exit status.
struct Failure {
    int status;
    std::string message;
    nlohmann::json details = nlohmann::json::object();
    bool difference = false; // verify or blank found other bytes: not a failure to work
};

// The engine's error as a failure: its cause, phase and place also in the JSON object.
// A stop names its signal (`stoppedBy`, "Ctrl+C" when the console does not tell).
Failure failureOf(const eeprom::EepromError& e, const Console& console,
                  nlohmann::json details = nlohmann::json::object());

// One line on a terminal's stderr, redrawn after each chunk and wiped at the end.
class ProgressBar {
public:
    ProgressBar(Console& console, bool shown);
    ~ProgressBar();
    // A progress for the engine: the label follows the phase, the bar the bytes.
    eeprom::Progress progress();
    // Wipes the bar's line, so that what follows starts on a clean one.
    void clear();
    // The chip's work begins (true) or ends (false): see Console::deferStops.
    void hold(bool on);

private:
    void update(uint64_t done, uint64_t total);

    Console& console_;
    bool shown_;
    bool drawn_ = false;
    std::string label_;
    double started_ = 0;
};

// The engine's work under the bar, which is wiped as the work ends, returned or thrown:
// the final message, the differences or the failure then never share the bar's line,
// and nothing wipes them afterwards.
template <class Work> auto underBar(ProgressBar& bar, Work&& work) {
    struct Wipe {
        ProgressBar& bar;
        ~Wipe() {
            bar.clear();
            bar.hold(false);
        }
    } wipe{bar};
    bar.hold(true);
    return work(bar.progress());
}

// A single-byte or stream transfer, tried a few times: an EEPROM busy with the write cycle
// of the command before (the library's single-byte write does not wait for it) does not
// acknowledge for up to 5 ms.
bool withBusyRetries(Console& console, const std::function<bool()>& transfer);

} // namespace parvex::cli
