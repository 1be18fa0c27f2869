// SPDX-License-Identifier: MIT
// What the command runners share: the failure they throw, the progress bar, and the
// retry of a single transfer.
#pragma once

#include "Commands.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <string>

namespace parvex::cli {

inline constexpr uint32_t devIndex = 0;

// Stops the command: the message goes to stderr (and into the --json object with
// `details`), the status becomes the exit status.
struct Failure {
    int status;
    std::string message;
    nlohmann::json details = nlohmann::json::object();
};

// One line on a terminal's stderr, redrawn after each chunk and wiped at the end.
class ProgressBar {
public:
    ProgressBar(Console& console, bool shown, std::string label, uint64_t total);
    ~ProgressBar();
    void update(uint64_t done);

private:
    Console& console_;
    bool shown_;
    bool drawn_ = false;
    std::string label_;
    uint64_t total_;
    double started_;
};

// A single-byte or stream transfer, tried a few times: an EEPROM busy with the write cycle
// of the command before (the library's single-byte write does not wait for it) does not
// acknowledge for up to 5 ms.
bool withBusyRetries(Console& console, const std::function<bool()>& transfer);

} // namespace parvex::cli
