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
};

// The engine's error as a failure: its cause, phase and place also in the JSON object.
Failure failureOf(const eeprom::EepromError& e, nlohmann::json details = nlohmann::json::object());

// One line on a terminal's stderr, redrawn after each chunk and wiped at the end.
class ProgressBar {
public:
    ProgressBar(Console& console, bool shown);
    ~ProgressBar();
    // A progress for the engine: the label follows the phase, the bar the bytes.
    eeprom::Progress progress();

private:
    void update(uint64_t done, uint64_t total);

    Console& console_;
    bool shown_;
    bool drawn_ = false;
    std::string label_;
    double started_ = 0;
};

// A single-byte or stream transfer, tried a few times: an EEPROM busy with the write cycle
// of the command before (the library's single-byte write does not wait for it) does not
// acknowledge for up to 5 ms.
bool withBusyRetries(Console& console, const std::function<bool()>& transfer);

} // namespace parvex::cli
